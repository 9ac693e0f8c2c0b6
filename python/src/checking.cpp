// Checking and formatting: check_text and its bulk form check_texts, check, format,
// is_format_valid and the default locale.
#include "KRGenOsInfo.h"
#include "KRStvPy.h"

#include <string>
#include <vector>

namespace KRStvPy {
namespace {

const KRStvStorageVariable* StvOf(const PyVar* var) {
    return var == nullptr ? nullptr : var->Get();
}

py::tuple CheckText(const PyVar* var, const Text& text) {
    const KRStvStorageVariable* stv = StvOf(var);
    KRStvValue value;
    const Stv::ECheckResult result =
        KRStvValueCheckerContainer::Instance()->CheckText(stv, text.s, &value);
    const bool read = result == Stv::eCheckAccepted || result == Stv::eCheckNotAllowed;
    return py::make_tuple(Member(EEnum::eCheckResult, result),
                          read ? py::cast(std::move(value)) : py::none());
}

// For each text: the result, the canonical text when it reads as the type, and the display
// text when it is accepted. No Value object is made. All texts are checked before the first
// Python object is made: making one may run arbitrary Python code (a collection, a __del__),
// which could take the variable out of its container.
py::list CheckTexts(const PyVar* var, const std::vector<Text>& texts) {
    struct Row {
        Stv::ECheckResult result;
        std::wstring canonical;
        std::wstring shown;
    };
    std::vector<Row> rows(texts.size());
    {
        const KRStvStorageVariable* stv = StvOf(var);
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            KRStvValue value;
            rows[i].result = checkers->CheckText(stv, texts[i].s, &value);
            if (rows[i].result == Stv::eCheckAccepted) {
                rows[i].shown = formatters->Format(0, stv, value);
            }
            rows[i].canonical = value.GetAsString();
        }
    }
    py::list out(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Stv::ECheckResult result = rows[i].result;
        const bool read = result == Stv::eCheckAccepted || result == Stv::eCheckNotAllowed;
        out[i] = py::make_tuple(
            Member(EEnum::eCheckResult, result),
            read ? py::object(ToStr(rows[i].canonical)) : py::none(),
            result == Stv::eCheckAccepted ? py::object(ToStr(rows[i].shown)) : py::none());
    }
    return out;
}

}  // namespace

void BindChecking(py::module_& m) {
    m.def("check_text", &CheckText, py::arg("var"), py::arg("text"),
          "Reads `text` as the variable's value type and checks it: (result, value), the value "
          "only when the text reads as the type. None for `var` gives NO_VARIABLE.");
    m.def("check_texts", &CheckTexts, py::arg("var"), py::arg("texts"),
          "check_text and format for many texts in one call: a list of (result, canonical "
          "text or None when unreadable, display text or None when not accepted).");
    m.def(
        "check",
        [](const PyVar* var, const KRStvValue& value) {
            const KRStvStorageVariable* stv = StvOf(var);
            if (stv == nullptr) {
                return false;
            }
            return KRStvValueCheckerContainer::Instance()
                ->GetChecker(stv->GetValueType())
                ->Check(stv, value);
        },
        py::arg("var"), py::arg("value"),
        "Whether the variable's checker accepts the value; False for None.");
    m.def(
        "format",
        [](const PyVar* var, const KRStvValue& value) {
            return ToStr(KRStvValueFormatterContainer::Instance()->Format(0, StvOf(var), value));
        },
        py::arg("var"), py::arg("value"),
        "The display text of the value for the variable; the empty text for None.");
    m.def(
        "is_format_valid",
        [](const PyVar* var) {
            return KRStvValueFormatterContainer::Instance()->IsFormatValid(StvOf(var));
        },
        py::arg("var"));
    m.def(
        "set_default_locale", [](std::uint32_t lcid) { KRGenOsInfo::SetDefaultLocale(lcid); },
        py::arg("lcid"),
        "Sets the process's default locale (a Windows LCID such as 0x0409); 0 removes it.");
    m.def("get_default_locale",
          [] { return static_cast<std::uint32_t>(KRGenOsInfo::GetDefaultLocale()); });
}

}  // namespace KRStvPy
