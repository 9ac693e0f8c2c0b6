// The value types in one table: per type its native type, the preset a parse starts from, what
// an empty payload reads as, the canonical writer, the order of natives, the steps of its order
// of canonical texts, the checker kind that serves it, the formatter kind that shows it, its
// name and the fields of a definition that these two read; the list of the types, and the
// one dispatch from a run-time type to its entry. What the public traits and readers say
// (native type, text type, default) is taken from them. Internal and header-only; read-only,
// so usable on any thread.
#ifndef KRSTV_VALUE_TYPES_H_
#define KRSTV_VALUE_TYPES_H_

#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "values/order/KRStvOrderDouble.h"
#include "values/order/KRStvOrderDuration.h"
#include "values/order/KRStvOrderInt.h"
#include "values/order/KRStvOrderTime.h"

namespace Stv::detail {

// Which checker of the checker container serves the type: the default checker of the type,
// which accepts what reads as the type; the double checker; the text checker.
enum class ECheckKind : unsigned char { eDefault, eDouble, eText };

// Which formatter of the formatter container shows a value of the type.
enum class EFormatKind : unsigned char { ePayload, eBoolean, eDouble, eTime, eDuration };

// The order of canonical texts of a type as steps, each a function of two texts that decides
// or leaves the pair to the next step (eUnknown); after the last, the texts are read. No step:
// the type has no such order (bool and the text types).
template <auto... Steps>
struct OrderSteps;

template <>
struct OrderSteps<> {
    static constexpr bool kEmpty = true;
    static EOrderResult Decide(const std::wstring& /*a*/, const std::wstring& /*b*/) noexcept {
        return EOrderResult::eUnknown;
    }
};

template <auto First, auto... Rest>
struct OrderSteps<First, Rest...> {
    static constexpr bool kEmpty = false;
    static constexpr auto kFirst = First;
    using Next = OrderSteps<Rest...>;
    // Every step in turn, inline.
    static EOrderResult Decide(const std::wstring& a, const std::wstring& b) noexcept {
        const EOrderResult first = First(a, b);
        return first != EOrderResult::eUnknown ? first : Next::Decide(a, b);
    }
};

// One entry per value type. Every entry has Native, kText, Default() (what an empty payload
// reads as), Order (the steps of its order of canonical texts), kCheck (the checker that
// serves it) and kFormat, kName (its name, as documents spell
// it) and kUses (the fields of a definition that its checker and formatter read); a parsed type
// also Preset() (where a parse starts), Write() (the canonical text) and Less() (the typed order of
// natives).
template <EValueType T>
struct ValueType;

// What the public interface says of type T: its reader's native type, whether it is a text
// type, and its default.
template <EValueType T>
struct PublicValueType {
    using Native = typename KRStvValueDataConvert<T>::NativeType;
    static constexpr bool kText = KRStvValueTypeTraits<T>::ms_bStringType;
    // What an empty payload reads as.
    static const Native& Default() noexcept { return KRStvValueTypeTraits<T>::ms_tDefault; }

    static_assert(KRStvValueTypeTraits<T>::ms_eVt == T);
    static_assert(
        std::is_same_v<std::remove_cv_t<decltype(KRStvValueTypeTraits<T>::ms_tDefault)>, Native>);
};

// A type held as text: stored, read and written unchanged; ordered by code units.
template <EValueType T>
struct TextValueType : PublicValueType<T> {
    static_assert(PublicValueType<T>::kText);
    using Order = OrderSteps<>;
};

// A type read by Gen::convert into its native type and written by Gen::convert2str, whose
// text reads back as the same value.
template <EValueType T>
struct ParsedValueType : PublicValueType<T> {
    static_assert(!PublicValueType<T>::kText);
    using Native = typename PublicValueType<T>::Native;
    // The canonical text of a native value.
    static std::wstring Write(const Native& v) { return Gen::convert2str(v); }
};

template <>
struct ValueType<eVtBool> : ParsedValueType<eVtBool> {
    static Native Preset() noexcept { return false; }
    static bool Less(Native a, Native b) noexcept { return !a && b; }  // false before true
    using Order = OrderSteps<>;
    static constexpr ECheckKind kCheck = ECheckKind::eDefault;
    static constexpr EFormatKind kFormat = EFormatKind::eBoolean;
    static constexpr const wchar_t* kName = L"bool";
    static constexpr std::uint32_t kUses = eUsesPredefinedStrings;  // the two labels
};

// The order of canonical int texts of type T, whose empty payload orders as its kDefaultText.
template <EValueType T>
inline EOrderResult DecideIntAs(const std::wstring& a, const std::wstring& b) noexcept {
    constexpr std::wstring_view empty = ValueType<T>::kDefaultText;
    return order::DecideInt(a, b, empty.data(), empty.size());
}

// The two integer types: alike but for the default of an empty payload.
template <EValueType T>
struct IntValueType : ParsedValueType<T> {
    static int Preset() noexcept { return 0; }  // also for int-or-none: a failed parse leaves 0
    static bool Less(int a, int b) noexcept { return a < b; }
    using Order = OrderSteps<&DecideIntAs<T>>;
    static constexpr EFormatKind kFormat = EFormatKind::ePayload;
};

template <>
struct ValueType<eVtInt> : IntValueType<eVtInt> {
    static constexpr std::wstring_view kDefaultText = L"0";  // Write(Default())
    static constexpr ECheckKind kCheck = ECheckKind::eDefault;
    static constexpr const wchar_t* kName = L"int";
    static constexpr std::uint32_t kUses = 0;
};

template <>
struct ValueType<eVtDouble> : ParsedValueType<eVtDouble> {
    static Native Preset() noexcept { return 0.0; }
    static bool Less(Native a, Native b) noexcept { return a < b; }  // IEEE: false beside NaN
    // The short readings first, then any shape.
    using Order = OrderSteps<&order::DecideShortReadings<>, &order::DecideDoubleShapes<>>;
    static constexpr ECheckKind kCheck = ECheckKind::eDouble;
    static constexpr EFormatKind kFormat = EFormatKind::eDouble;
    static constexpr const wchar_t* kName = L"double";
    static constexpr std::uint32_t kUses =
        eUsesPredefType | eUsesPredefinedStrings | eUsesPredefinedDoubles | eUsesRange |
        eUsesOtherValueAllowed | eUsesPrecision | eUsesScientific | eUsesUnit;
};

template <>
struct ValueType<eVtString> : TextValueType<eVtString> {
    static constexpr ECheckKind kCheck = ECheckKind::eText;
    static constexpr EFormatKind kFormat = EFormatKind::ePayload;
    static constexpr const wchar_t* kName = L"string";
    static constexpr std::uint32_t kUses = eUsesPredefinedStrings | eUsesOtherValueAllowed;
};

template <>
struct ValueType<eVtTime> : ParsedValueType<eVtTime> {
    static Native Preset() noexcept { return KRGenTime(KRGenTime::eInitNull); }
    static bool Less(const Native& a, const Native& b) { return a.Less(b); }
    using Order = OrderSteps<&order::DecideTime<>>;
    static constexpr ECheckKind kCheck = ECheckKind::eDefault;
    static constexpr EFormatKind kFormat = EFormatKind::eTime;
    static constexpr const wchar_t* kName = L"time";
    static constexpr std::uint32_t kUses = eUsesMask;
};

template <>
struct ValueType<eVtDuration> : ParsedValueType<eVtDuration> {
    static Native Preset() noexcept { return KRGenTimeDiff(); }
    static bool Less(const Native& a, const Native& b) noexcept {
        return a.GetTimeDiff() < b.GetTimeDiff();
    }
    using Order = OrderSteps<&order::DecideDuration<>>;
    static constexpr ECheckKind kCheck = ECheckKind::eDefault;
    static constexpr EFormatKind kFormat = EFormatKind::eDuration;
    static constexpr const wchar_t* kName = L"duration";
    static constexpr std::uint32_t kUses = eUsesMask;
};

template <>
struct ValueType<eVtStringFree> : TextValueType<eVtStringFree> {
    static constexpr ECheckKind kCheck = ECheckKind::eDefault;  // any text
    static constexpr EFormatKind kFormat = EFormatKind::ePayload;
    static constexpr const wchar_t* kName = L"string-free";
    static constexpr std::uint32_t kUses = 0;
};

template <>
struct ValueType<eVtIntOrNone> : IntValueType<eVtIntOrNone> {
    static constexpr std::wstring_view kDefaultText = L"-1";  // Write(Default())
    static constexpr ECheckKind kCheck = ECheckKind::eDefault;
    static constexpr const wchar_t* kName = L"int-or-none";
    static constexpr std::uint32_t kUses = 0;
};

// The tag that VisitValueType passes for a value type: `decltype(tag)::value` is the type.
template <EValueType T>
using ValueTypeTag = std::integral_constant<EValueType, T>;

// The table entry of a tag.
template <class Tag>
using ValueTypeOf = ValueType<Tag::value>;

// The one dispatch on a run-time value type: onType(ValueTypeTag<T>{}) for the value type T
// that `type` names (0 to 7), onOther() for -1 and every other number. Both give onOther's
// result type.
template <class F, class G>
constexpr std::invoke_result_t<G&> VisitValueType(EValueType type, F&& onType, G&& onOther) {
    switch (type) {
        case eVtBool:
            return onType(ValueTypeTag<eVtBool>{});
        case eVtInt:
            return onType(ValueTypeTag<eVtInt>{});
        case eVtDouble:
            return onType(ValueTypeTag<eVtDouble>{});
        case eVtString:
            return onType(ValueTypeTag<eVtString>{});
        case eVtTime:
            return onType(ValueTypeTag<eVtTime>{});
        case eVtDuration:
            return onType(ValueTypeTag<eVtDuration>{});
        case eVtStringFree:
            return onType(ValueTypeTag<eVtStringFree>{});
        case eVtIntOrNone:
            return onType(ValueTypeTag<eVtIntOrNone>{});
        default:
            return onOther();
    }
}

// Every value type of the table, ascending by number: what GetValueTypes lists. VisitValueType
// dispatches on the same types (the tests hold the two together).
inline constexpr EValueType kValueTypes[] = {eVtBool, eVtInt,      eVtDouble,     eVtString,
                                             eVtTime, eVtDuration, eVtStringFree, eVtIntOrNone};

// The name of eVtInvalid, which has no entry.
inline constexpr const wchar_t* kInvalidTypeName = L"invalid";

// Whether `type` is a text type (3 and 6), stored and read unchanged.
constexpr bool IsTextType(EValueType type) noexcept {
    return VisitValueType(
        type, [](auto tag) noexcept { return ValueTypeOf<decltype(tag)>::kText; },
        []() noexcept { return false; });
}

// The formatting kind of `type`; ePayload for a number that is no value type.
constexpr EFormatKind FormatKindOf(EValueType type) noexcept {
    return VisitValueType(
        type, [](auto tag) noexcept { return ValueTypeOf<decltype(tag)>::kFormat; },
        []() noexcept { return EFormatKind::ePayload; });
}

// ---------------------------------------------------------------------------------------------
// Reading and writing by the table

// Reads `text` into *v: the empty text sets `emptyDefault` and gives false; any other text is
// parsed by Gen's reader, which leaves *v as it was (the caller's preset) where it fails.
template <class N>
bool ReadInto(const std::wstring& text, N* v, const N& emptyDefault) {
    if (text.empty()) {
        *v = emptyDefault;
        return false;
    }
    return Gen::convert<N>(text, v);
}

// KRStvValueDataConvert<T>::Convert of a type that is parsed: *out is the caller's preset.
template <EValueType T>
bool ReadPayload(const KRStvValueData& data, typename ValueType<T>::Native* out) {
    return out != nullptr && ReadInto(data.m_str, out, ValueType<T>::Default());
}

// The out-parameter ConvertToType of one type: the canonical text of what `text` read as
// (from the preset) into *out when not null; whether it read.
template <EValueType T>
bool NormaliseAs(const std::wstring& text, std::wstring* out) {
    using VT = ValueType<T>;
    if constexpr (VT::kText) {
        if (out != nullptr) {
            *out = text;  // std::basic_string assignment has no effect when it throws
        }
        return true;
    } else {
        typename VT::Native v = VT::Preset();
        const bool ok = ReadInto(text, &v, VT::Default());
        if (out != nullptr) {
            *out = VT::Write(v);  // a fresh text moved in: no half-written payload
        }
        return ok;
    }
}

// The stored form of a text that is not empty, returned: the text itself for a text type,
// else the canonical text of what it read as from the preset, read or not.
template <EValueType T>
std::wstring StoredAs(const std::wstring& text) {
    using VT = ValueType<T>;
    if constexpr (VT::kText) {
        return text;
    } else {
        typename VT::Native v = VT::Preset();
        Gen::convert<typename VT::Native>(text, &v);
        return VT::Write(v);
    }
}

// ---------------------------------------------------------------------------------------------
// The reading path of the typed order

// What a payload reads as for the ordering: the empty-payload default, or what the parse
// gave or left in a variable set to `preset` (success is not looked at).
template <class N>
N ReadForOrder(const std::wstring& text, const N& preset, const N& emptyDefault) {
    N v = preset;
    ReadInto(text, &v, emptyDefault);
    return v;
}

// The typed order of two payloads of a parsed type T by reading both.
template <EValueType T>
bool LessReadAs(const std::wstring& a, const std::wstring& b) {
    using VT = ValueType<T>;
    return VT::Less(ReadForOrder(a, VT::Preset(), VT::Default()),
                    ReadForOrder(b, VT::Preset(), VT::Default()));
}

// The typed order of two payloads of one type by reading both (false for a number that is no
// value type, and for the text types, which are not read).
inline bool LessRead(EValueType type, const std::wstring& a, const std::wstring& b) {
    return VisitValueType(
        type,
        [&](auto tag) {
            if constexpr (ValueTypeOf<decltype(tag)>::kText) {
                return false;
            } else {
                return LessReadAs<decltype(tag)::value>(a, b);
            }
        },
        [] { return false; });
}

}  // namespace Stv::detail

#endif  // KRSTV_VALUE_TYPES_H_
