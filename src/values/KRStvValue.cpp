// Typed values: making them from text and ordering them.
#include "KRStvValue.h"

#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvValueDetail.h"

#include <string>
#include <utility>

namespace {

// What a payload reads as for the ordering: the empty-payload default, or what the parse
// gave or left in a variable set to `preset` (success is not looked at).
template <class T>
T ReadForOrder(const KRStvValueData& data, const T& preset, const T& emptyDefault) {
    if (data.m_str.empty()) {
        return emptyDefault;
    }
    T v = preset;
    Gen::convert<T>(data.m_str, &v);
    return v;
}

// The typed ordering of two payloads of one type that is read by parsing (or of no type).
[[gnu::noinline]] bool LessParsed(Stv::EValueType type, const KRStvValueData& a,
                                  const KRStvValueData& b) {
    switch (type) {
        case Stv::eVtBool: {
            const bool x = ReadForOrder<bool>(a, false, KRStvValueTypeTraits<0>::ms_tDefault);
            const bool y = ReadForOrder<bool>(b, false, KRStvValueTypeTraits<0>::ms_tDefault);
            return !x && y;
        }
        case Stv::eVtInt:
            return ReadForOrder<int>(a, 0, KRStvValueTypeTraits<1>::ms_tDefault) <
                   ReadForOrder<int>(b, 0, KRStvValueTypeTraits<1>::ms_tDefault);
        case Stv::eVtDouble:
            // IEEE less-than: false when either side is NaN.
            return ReadForOrder<double>(a, 0.0, KRStvValueTypeTraits<2>::ms_tDefault) <
                   ReadForOrder<double>(b, 0.0, KRStvValueTypeTraits<2>::ms_tDefault);
        case Stv::eVtTime: {
            const KRGenTime preset(KRGenTime::eInitNull);
            const KRGenTime x = ReadForOrder(a, preset, KRStvValueTypeTraits<4>::ms_tDefault);
            const KRGenTime y = ReadForOrder(b, preset, KRStvValueTypeTraits<4>::ms_tDefault);
            return x.Less(y);
        }
        case Stv::eVtDuration: {
            const KRGenTimeDiff preset;
            const KRGenTimeDiff x = ReadForOrder(a, preset, KRStvValueTypeTraits<5>::ms_tDefault);
            const KRGenTimeDiff y = ReadForOrder(b, preset, KRStvValueTypeTraits<5>::ms_tDefault);
            return x.GetTimeDiff() < y.GetTimeDiff();
        }
        case Stv::eVtIntOrNone:
            return ReadForOrder<int>(a, 0, KRStvValueTypeTraits<7>::ms_tDefault) <
                   ReadForOrder<int>(b, 0, KRStvValueTypeTraits<7>::ms_tDefault);
        default:
            return false;  // -1 and out-of-range numbers: values of such a type are unordered
    }
}

}  // namespace

KRStvValue::KRStvValue(Stv::EValueType type, const std::wstring& text)
    : m_eVt(type), m_data(Stv::detail::StoredText(type, text)) {}

KRStvValue::KRStvValue(Stv::EValueType type, std::wstring&& text) : m_eVt(type) {
    if (Stv::detail::IsStoredUnchanged(type, text)) {
        m_data.m_str = std::move(text);
    } else {
        m_data.m_str = Stv::detail::StoredText(type, text);
    }
    text.clear();
}

KRStvValue KRStvValue::MakeStvValue(Stv::EValueType type, std::wstring&& text) {
    return KRStvValue(type, std::move(text));
}

KRStvValue KRStvValue::MakeStvValue(Stv::EValueType type, const std::wstring& text) {
    return KRStvValue(type, text);
}

bool KRStvValue::MakeStvValue(Stv::EValueType type, const std::wstring& text, KRStvValue* out) {
    if (out == nullptr) {
        return false;
    }
    *out = KRStvValue(type, text);
    return true;
}

bool KRStvValue::IsLessFast(const KRStvValue& other) const noexcept {
    if (m_eVt != other.m_eVt) {
        return m_eVt < other.m_eVt;
    }
    return Stv::detail::CompareText(m_data.m_str, other.m_data.m_str) < 0;
}

bool operator<(const KRStvValue& a, const KRStvValue& b) {
    if (a.m_eVt != b.m_eVt) {
        return a.m_eVt < b.m_eVt;
    }
    // Texts compare in place; the parsing types go out of line, so that this path needs no
    // stack frame.
    if (a.m_eVt == Stv::eVtString || a.m_eVt == Stv::eVtStringFree) {
        return Stv::detail::CompareText(a.m_data.m_str, b.m_data.m_str) < 0;
    }
    return LessParsed(a.m_eVt, a.m_data, b.m_data);
}
