#include "KRStvValueChecker.h"

#include "KRGenConvert.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "values/KRStvValueDetail.h"

namespace {

// The value's payload, read in place: a check only reads it.
const KRStvValueData& PayloadOf(const KRStvValue& value) noexcept {
    return Stv::detail::KRStvValuePayload::Of(value);
}

// The double checker's verdict on a number that has been read.
bool IsDoubleAllowed(const KRStvStorageVariable& variable, double number) {
    switch (variable.GetPredefinitionType()) {
        case Stv::ePredefTypeList: {
            if (variable.IsOtherValueAllowed()) {
                return true;
            }
            // The emptiness of the STRING list decides here, not that of the double list: a
            // variable without predefined labels accepts every number.
            if (variable.GetPredefinedString().empty()) {
                return true;
            }
            const std::vector<double> doubles = variable.GetPredefinedDouble();
            return std::find(doubles.begin(), doubles.end(), number) != doubles.end();
        }
        case Stv::ePredefTypeRange: {
            const Stv::Range range = variable.GetRange();
            if (range.IsEmpty() || !range.IsValid()) {
                return true;
            }
            return range.IsInRange(number);
        }
        default:
            return true;
    }
}

// The text checker's verdict.
bool IsTextAllowed(const KRStvStorageVariable& variable, const std::wstring& text) {
    if (variable.IsOtherValueAllowed()) {
        return true;
    }
    const std::vector<std::wstring> strings = variable.GetPredefinedString();
    if (strings.empty()) {
        return true;
    }
    return std::find(strings.begin(), strings.end(), text) != strings.end();
}

}  // namespace

KRStvValueChecker::~KRStvValueChecker() = default;

KRStvValueCheckerDefault::~KRStvValueCheckerDefault() = default;

bool KRStvValueCheckerDefault::Check(const KRStvStorageVariable* /*variable*/,
                                     const KRStvValue& value) const {
    return KRStvValueDataUtil::IsType(m_eVt, PayloadOf(value));
}

KRStvValueCheckerDouble::~KRStvValueCheckerDouble() = default;

bool KRStvValueCheckerDouble::Check(const KRStvStorageVariable* variable,
                                    const KRStvValue& value) const {
    const std::wstring& text = PayloadOf(value).m_str;
    if (variable == nullptr || text.empty()) {
        return false;
    }
    double number = 0.0;
    if (!Gen::convert<double>(text, &number)) {
        return false;
    }
    return IsDoubleAllowed(*variable, number);
}

KRStvValueCheckerText::~KRStvValueCheckerText() = default;

bool KRStvValueCheckerText::Check(const KRStvStorageVariable* variable,
                                  const KRStvValue& value) const {
    // Reading a payload as text never fails and gives the text itself.
    return variable != nullptr && IsTextAllowed(*variable, PayloadOf(value).m_str);
}

KRStvValueCheckerNull::~KRStvValueCheckerNull() = default;

bool KRStvValueCheckerNull::Check(const KRStvStorageVariable* /*variable*/,
                                  const KRStvValue& /*value*/) const {
    return true;
}

KRStvValueCheckerContainer::KRStvValueCheckerContainer()
    : m_checkerBool(Stv::eVtBool),
      m_checkerInt(Stv::eVtInt),
      m_checkerTime(Stv::eVtTime),
      m_checkerDuration(Stv::eVtDuration),
      m_checkerStringFree(Stv::eVtStringFree),
      m_checkerIntOrNone(Stv::eVtIntOrNone) {}

KRStvValueCheckerContainer::~KRStvValueCheckerContainer() = default;

KRStvValueCheckerContainer* KRStvValueCheckerContainer::Instance() {
    // Built on first use; the compiler guards the construction against concurrent first calls.
    static KRStvValueCheckerContainer s_container;
    return &s_container;
}

const KRStvValueChecker* KRStvValueCheckerContainer::GetChecker(Stv::EValueType type) const {
    switch (type) {
        case Stv::eVtBool:
            return &m_checkerBool;
        case Stv::eVtInt:
            return &m_checkerInt;
        case Stv::eVtDouble:
            return &m_checkerDouble;
        case Stv::eVtString:
            return &m_checkerString;
        case Stv::eVtTime:
            return &m_checkerTime;
        case Stv::eVtDuration:
            return &m_checkerDuration;
        case Stv::eVtStringFree:
            return &m_checkerStringFree;
        case Stv::eVtIntOrNone:
            return &m_checkerIntOrNone;
        default:
            return &m_checkerNull;
    }
}

Stv::ECheckResult KRStvValueCheckerContainer::CheckText(const KRStvStorageVariable* variable,
                                                        const std::wstring& text,
                                                        KRStvValue* value) const {
    if (variable == nullptr) {
        return Stv::eCheckNoVariable;
    }
    const Stv::EValueType type = variable->GetValueType();
    // What IsType, KRStvValue(type, text) and the type's checker would do in turn, with the
    // text read once: the stored form is built aside (only when asked for) and moved in last.
    bool allowed = true;
    std::wstring stored;
    switch (type) {
        case Stv::eVtDouble: {
            if (text.empty()) {
                allowed = false;  // reads as the type, but the double checker wants a number
                break;
            }
            double number = 0.0;
            if (!Gen::convert<double>(text, &number)) {
                return Stv::eCheckUnreadable;
            }
            allowed = IsDoubleAllowed(*variable, number);
            if (value != nullptr) {
                stored = Gen::convert2str(number);
            }
            break;
        }
        case Stv::eVtString:
            allowed = IsTextAllowed(*variable, text);
            [[fallthrough]];
        case Stv::eVtStringFree:
            if (value != nullptr) {
                stored = text;
            }
            break;
        case Stv::eVtBool:
        case Stv::eVtInt:
        case Stv::eVtTime:
        case Stv::eVtDuration:
        case Stv::eVtIntOrNone:
            // The empty text is the empty payload, which the default checkers accept. A text
            // that reads gives a canonical text, which reads again as the same value, so the
            // default checker accepts it too without reading it once more.
            if (!text.empty() &&
                !Stv::detail::NormaliseText(type, text, value != nullptr ? &stored : nullptr)) {
                return Stv::eCheckUnreadable;
            }
            break;
        default: {
            // -1 reads every text and keeps it; any other number reads only the empty text.
            if (type != Stv::eVtInvalid && !text.empty()) {
                return Stv::eCheckUnreadable;
            }
            const KRStvValue made(type, text);
            allowed = GetChecker(type)->Check(variable, made);
            if (value != nullptr) {
                *value = made;
            }
            return allowed ? Stv::eCheckAccepted : Stv::eCheckNotAllowed;
        }
    }
    if (value != nullptr) {
        Stv::detail::KRStvValuePayload::Set(value, type, std::move(stored));
    }
    return allowed ? Stv::eCheckAccepted : Stv::eCheckNotAllowed;
}
