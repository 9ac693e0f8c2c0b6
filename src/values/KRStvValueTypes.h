// The value types in one table: per type its native type, the preset a parse starts from, what
// an empty payload reads as, the canonical writer, the order of natives and the checker and
// formatter kinds that serve it; and the one dispatch from a run-time type to its entry.
// Internal and header-only; read-only, so usable on any thread.
#ifndef KRSTV_VALUE_TYPES_H_
#define KRSTV_VALUE_TYPES_H_

#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvValue.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Stv::detail {

// Which checker of the checker container serves a value type (the null checker serves every
// number that is not a value type).
enum class ECheckKind : unsigned char {
    eOwnDefault,  // a default checker of the type's own: accepts what reads as the type
    eDouble,      // the double checker, against the variable's predefinition
    eText,        // the text checker, against the variable's predefined strings
};

// Which formatter of the formatter container shows a value of the type.
enum class EFormatKind : unsigned char { ePayload, eBoolean, eDouble, eTime, eDuration };

// One entry per value type. Every entry has Native, kText, Default() (what an empty payload
// reads as), kCheck and kFormat; a parsed type also Preset() (where a parse starts), Write()
// (the canonical text) and Less() (the typed order of natives).
template <EValueType T>
struct ValueType;

// A type held as text: stored, read and written unchanged; ordered by code units.
template <EValueType T>
struct TextValueType {
    using Native = std::wstring;
    static constexpr bool kText = true;
    static const Native& Default() noexcept { return KRStvValueTypeTraits<T>::ms_tDefault; }
};

// A type read by Gen::convert into its native type and written by Gen::convert2str, whose
// text reads back as the same value.
template <EValueType T, class N>
struct ParsedValueType {
    using Native = N;
    static constexpr bool kText = false;
    // What an empty payload reads as.
    static const Native& Default() noexcept { return KRStvValueTypeTraits<T>::ms_tDefault; }
    // The canonical text of a native value.
    static std::wstring Write(const Native& v) { return Gen::convert2str(v); }
};

template <>
struct ValueType<eVtBool> : ParsedValueType<eVtBool, bool> {
    static Native Preset() noexcept { return false; }
    static bool Less(Native a, Native b) noexcept { return !a && b; }  // false before true
    static constexpr ECheckKind kCheck = ECheckKind::eOwnDefault;
    static constexpr EFormatKind kFormat = EFormatKind::eBoolean;
};

// The two integer types: alike but for the default of an empty payload.
template <EValueType T>
struct IntValueType : ParsedValueType<T, int> {
    static int Preset() noexcept { return 0; }  // also for int-or-none: a failed parse leaves 0
    static bool Less(int a, int b) noexcept { return a < b; }
    static constexpr ECheckKind kCheck = ECheckKind::eOwnDefault;
    static constexpr EFormatKind kFormat = EFormatKind::ePayload;
};

template <>
struct ValueType<eVtInt> : IntValueType<eVtInt> {
    static constexpr std::wstring_view kDefaultText = L"0";  // Write(Default())
};

template <>
struct ValueType<eVtDouble> : ParsedValueType<eVtDouble, double> {
    static Native Preset() noexcept { return 0.0; }
    static bool Less(Native a, Native b) noexcept { return a < b; }  // IEEE: false beside NaN
    static constexpr ECheckKind kCheck = ECheckKind::eDouble;
    static constexpr EFormatKind kFormat = EFormatKind::eDouble;
};

template <>
struct ValueType<eVtString> : TextValueType<eVtString> {
    static constexpr ECheckKind kCheck = ECheckKind::eText;
    static constexpr EFormatKind kFormat = EFormatKind::ePayload;
};

template <>
struct ValueType<eVtTime> : ParsedValueType<eVtTime, KRGenTime> {
    static Native Preset() noexcept { return KRGenTime(KRGenTime::eInitNull); }
    static bool Less(const Native& a, const Native& b) { return a.Less(b); }
    static constexpr ECheckKind kCheck = ECheckKind::eOwnDefault;
    static constexpr EFormatKind kFormat = EFormatKind::eTime;
};

template <>
struct ValueType<eVtDuration> : ParsedValueType<eVtDuration, KRGenTimeDiff> {
    static Native Preset() noexcept { return KRGenTimeDiff(); }
    static bool Less(const Native& a, const Native& b) noexcept {
        return a.GetTimeDiff() < b.GetTimeDiff();
    }
    static constexpr ECheckKind kCheck = ECheckKind::eOwnDefault;
    static constexpr EFormatKind kFormat = EFormatKind::eDuration;
};

template <>
struct ValueType<eVtStringFree> : TextValueType<eVtStringFree> {
    static constexpr ECheckKind kCheck = ECheckKind::eOwnDefault;  // any text reads
    static constexpr EFormatKind kFormat = EFormatKind::ePayload;
};

template <>
struct ValueType<eVtIntOrNone> : IntValueType<eVtIntOrNone> {
    static constexpr std::wstring_view kDefaultText = L"-1";  // Write(Default())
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
