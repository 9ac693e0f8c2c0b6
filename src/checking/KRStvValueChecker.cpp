#include "KRStvValueChecker.h"

#include "KRGenConvert.h"
#include "KRStvNameTable.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "checking/KRStvFormatDetail.h"
#include "values/KRStvValueDetail.h"
#include "values/KRStvValueTypes.h"

namespace {

constexpr Stv::detail::NameEntry kCheckResultNames[] = {{L"accepted", Stv::eCheckAccepted},
                                                        {L"unreadable", Stv::eCheckUnreadable},
                                                        {L"not-allowed", Stv::eCheckNotAllowed},
                                                        {L"no-variable", Stv::eCheckNoVariable}};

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

// The checker kind that serves T, as the table of value types names it.
template <Stv::EValueType T>
constexpr Stv::detail::ECheckKind kCheckOf = Stv::detail::ValueType<T>::kCheck;

// The decision of the checker that serves T on a payload that has been read: `v` is what it
// read as, null for the empty payload. Check reads and then decides with this, and so does
// CheckText, which has read the text once already.
template <Stv::EValueType T, class N>
bool IsAllowedAs(const KRStvStorageVariable& variable, const N* v) {
    using Stv::detail::ECheckKind;
    if constexpr (kCheckOf<T> == ECheckKind::eDouble) {
        // The empty payload reads as the type, but the double checker wants a number.
        return v != nullptr && IsDoubleAllowed(variable, *v);
    } else if constexpr (kCheckOf<T> == ECheckKind::eText) {
        // The empty payload reads as the empty text, the type's default.
        return IsTextAllowed(variable, v != nullptr ? *v : Stv::detail::ValueType<T>::Default());
    } else {
        // The default checker accepts what KRStvValueDataUtil::IsType accepts: the empty
        // payload, and any text that reads as the type, which the reading has established.
        static_assert(kCheckOf<T> == ECheckKind::eDefault);
        return true;
    }
}

// What the formatter container shows for a value of the variable's type T that read as `v`
// (not empty), whose stored form is `stored`: the formatter of the kind of T, given the reading.
template <Stv::EValueType T, class N>
std::wstring DisplayAs(const KRStvStorageVariable& variable, const N& v,
                       const std::wstring& stored) {
    using Stv::detail::EFormatKind;
    constexpr EFormatKind kind = Stv::detail::ValueType<T>::kFormat;
    if constexpr (kind == EFormatKind::eBoolean) {
        return Stv::detail::FormatBoolean(variable, v);
    } else if constexpr (kind == EFormatKind::eDouble) {
        return Stv::detail::FormatDouble(variable, v);
    } else if constexpr (kind == EFormatKind::eTime) {
        return Stv::detail::FormatTime(variable, v);
    } else if constexpr (kind == EFormatKind::eDuration) {
        return Stv::detail::FormatDuration(variable, v);
    } else {
        static_assert(kind == EFormatKind::ePayload);
        return stored;  // the payload as it is stored
    }
}

// CheckText for a variable of type T: the text read once, then the verdict of the checker that
// serves T; when `value` is not null, the value of the stored form is moved in last, and when
// `display` is not null and the text is accepted, the display text before it (both left alone
// when the text does not read; the display also when it is not allowed).
template <Stv::EValueType T>
Stv::ECheckResult CheckTextAs(const KRStvStorageVariable& variable, const std::wstring& text,
                              KRStvValue* value, std::wstring* display) {
    using VT = Stv::detail::ValueType<T>;
    bool allowed = false;
    std::wstring stored;
    std::wstring shown;
    if (text.empty()) {
        // Every formatter shows the empty payload as the empty text.
        allowed = IsAllowedAs<T>(variable, static_cast<const typename VT::Native*>(nullptr));
    } else if constexpr (VT::kText) {
        // Reading a payload as text never fails and gives the text itself.
        allowed = IsAllowedAs<T>(variable, &text);
        if (value != nullptr) {
            stored = text;
        }
        if (display != nullptr && allowed) {
            shown = DisplayAs<T>(variable, text, text);
        }
    } else {
        typename VT::Native v = VT::Preset();
        if (!Gen::convert<typename VT::Native>(text, &v)) {
            return Stv::eCheckUnreadable;
        }
        allowed = IsAllowedAs<T>(variable, &v);
        const bool show = display != nullptr && allowed;
        if (value != nullptr || (show && VT::kFormat == Stv::detail::EFormatKind::ePayload)) {
            // Gen's canonical text reads again as the same value: the check holds for it too.
            stored = VT::Write(v);
        }
        if (show) {
            shown = DisplayAs<T>(variable, v, stored);
        }
    }
    if (display != nullptr && allowed) {
        *display = std::move(shown);
    }
    if (value != nullptr) {
        Stv::detail::KRStvValuePayload::Set(value, T, std::move(stored));
    }
    return allowed ? Stv::eCheckAccepted : Stv::eCheckNotAllowed;
}

// Check of the checker that serves type T: the same decision on the value's payload.
template <Stv::EValueType T>
bool CheckPayloadAs(const KRStvStorageVariable* variable, const KRStvValue& value) {
    return variable != nullptr && CheckTextAs<T>(*variable, PayloadOf(value).m_str, nullptr,
                                                 nullptr) == Stv::eCheckAccepted;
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
    return CheckPayloadAs<Stv::eVtDouble>(variable, value);
}

KRStvValueCheckerText::~KRStvValueCheckerText() = default;

bool KRStvValueCheckerText::Check(const KRStvStorageVariable* variable,
                                  const KRStvValue& value) const {
    return CheckPayloadAs<Stv::eVtString>(variable, value);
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
    return Stv::detail::VisitValueType(
        type,
        [this](auto tag) -> const KRStvValueChecker* {
            constexpr Stv::EValueType T = decltype(tag)::value;
            using Stv::detail::ECheckKind;
            if constexpr (kCheckOf<T> == ECheckKind::eDouble) {
                return &m_checkerDouble;
            } else if constexpr (kCheckOf<T> == ECheckKind::eText) {
                return &m_checkerString;
            } else if constexpr (T == Stv::eVtBool) {
                return &m_checkerBool;
            } else if constexpr (T == Stv::eVtInt) {
                return &m_checkerInt;
            } else if constexpr (T == Stv::eVtTime) {
                return &m_checkerTime;
            } else if constexpr (T == Stv::eVtDuration) {
                return &m_checkerDuration;
            } else if constexpr (T == Stv::eVtStringFree) {
                return &m_checkerStringFree;
            } else if constexpr (T == Stv::eVtIntOrNone) {
                return &m_checkerIntOrNone;
            } else {
                // A type without a member of its own: one default checker of the type serves
                // every container, as immutable as the members.
                static const KRStvValueCheckerDefault s_checker(T);
                return &s_checker;
            }
        },
        [this]() -> const KRStvValueChecker* { return &m_checkerNull; });
}

Stv::ECheckResult KRStvValueCheckerContainer::CheckText(const KRStvStorageVariable* variable,
                                                        const std::wstring& text,
                                                        KRStvValue* value) const {
    return CheckText(variable, text, value, nullptr);
}

Stv::ECheckResult KRStvValueCheckerContainer::CheckText(const KRStvStorageVariable* variable,
                                                        const std::wstring& text, KRStvValue* value,
                                                        std::wstring* display) const {
    if (variable == nullptr) {
        return Stv::eCheckNoVariable;
    }
    const Stv::EValueType type = variable->GetValueType();
    return Stv::detail::VisitValueType(
        type,
        [&](auto tag) {
            return CheckTextAs<decltype(tag)::value>(*variable, text, value, display);
        },
        [&] {
            // -1 reads every text and keeps it; any other number reads only the empty text.
            if (type != Stv::eVtInvalid && !text.empty()) {
                return Stv::eCheckUnreadable;
            }
            const KRStvValue made(type, text);
            const bool allowed = GetChecker(type)->Check(variable, made);
            std::wstring shown;
            if (display != nullptr && allowed) {
                shown = made.GetAsString();  // the null formatter shows the payload
            }
            if (value != nullptr) {
                *value = made;
            }
            if (display != nullptr && allowed) {
                *display = std::move(shown);
            }
            return allowed ? Stv::eCheckAccepted : Stv::eCheckNotAllowed;
        });
}

const wchar_t* Stv::GetCheckResultName(ECheckResult result) noexcept {
    return detail::NameOfNumber(kCheckResultNames, result);
}
