// Checking and formatting: check_text and its bulk form check_texts, check, format,
// is_format_valid and the default locale.
#include "KRGenOsInfo.h"
#include "KRStvPy.h"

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
// text when it is accepted. No Value object is made.
py::list CheckTexts(const PyVar* var, const std::vector<Text>& texts) {
    const KRStvStorageVariable* stv = StvOf(var);
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    py::list out(texts.size());
    std::size_t i = 0;
    for (const Text& text : texts) {
        KRStvValue value;
        const Stv::ECheckResult result = checkers->CheckText(stv, text.s, &value);
        const bool read = result == Stv::eCheckAccepted || result == Stv::eCheckNotAllowed;
        py::object canonical = read ? py::object(ToStr(value.GetAsString())) : py::none();
        py::object shown = result == Stv::eCheckAccepted
                               ? py::object(ToStr(formatters->Format(0, stv, value)))
                               : py::none();
        out[i++] = py::make_tuple(Member(EEnum::eCheckResult, result), std::move(canonical),
                                  std::move(shown));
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
