// Typed values: making them from text and ordering them.
#include "KRStvValue.h"

#include "KRStvValueDetail.h"
#include "KRStvValueOrder.h"

#include <string>
#include <utility>

namespace {

// Reading both payloads, out of line: its stack frame and saved registers stay off the path
// of canonical texts.
[[gnu::noinline]] bool LessByReading(Stv::EValueType type, const std::wstring& a,
                                     const std::wstring& b) {
    return Stv::detail::LessRead(type, a, b);
}

// The typed ordering of two payloads of type T: from the characters of canonical texts where
// both are, else by reading both. One function per type, so that its order of canonical texts
// is inlined whole.
template <Stv::EValueType T>
[[gnu::noinline]] bool LessOf(const std::wstring& a, const std::wstring& b) {
    switch (Stv::detail::LessCanonical(T, a, b)) {
        case Stv::detail::EOrderResult::eLess:
            return true;
        case Stv::detail::EOrderResult::eNotLess:
            return false;
        case Stv::detail::EOrderResult::eUnknown:
            break;
    }
    return LessByReading(T, a, b);
}

// The typed ordering of two payloads of one type that is not a text type.
bool LessTyped(Stv::EValueType type, const std::wstring& a, const std::wstring& b) {
    switch (type) {
        case Stv::eVtInt:
            return LessOf<Stv::eVtInt>(a, b);
        case Stv::eVtDouble:
            return LessOf<Stv::eVtDouble>(a, b);
        case Stv::eVtTime:
            return LessOf<Stv::eVtTime>(a, b);
        case Stv::eVtDuration:
            return LessOf<Stv::eVtDuration>(a, b);
        case Stv::eVtIntOrNone:
            return LessOf<Stv::eVtIntOrNone>(a, b);
        default:
            return LessByReading(type, a, b);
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
    return LessTyped(a.m_eVt, a.m_data.m_str, b.m_data.m_str);
}
