// Typed values: making them from text and ordering them.
#include "KRStvValue.h"

#include "KRStvValueDetail.h"
#include "KRStvValueOrder.h"
#include "KRStvValueTypes.h"

#include <string>
#include <utility>

namespace {

// Reads both payloads of type T and compares what they read as; out of line, so that its
// stack frame and saved registers stay off the path of canonical texts.
template <Stv::EValueType T>
[[gnu::noinline]] bool LessReadOutOfLine(const std::wstring& a, const std::wstring& b) {
    return Stv::detail::LessReadAs<T>(a, b);
}

// The answer of an order of canonical texts, else what `fallback` gives.
template <class Fallback>
bool LessOr(Stv::detail::EOrderResult decided, const std::wstring& a, const std::wstring& b,
            Fallback fallback) {
    switch (decided) {
        case Stv::detail::EOrderResult::eLess:
            return true;
        case Stv::detail::EOrderResult::eNotLess:
            return false;
        case Stv::detail::EOrderResult::eUnknown:
            break;
    }
    return fallback(a, b);
}

// The double texts that are not both short readings: every shape, else reading both.
[[gnu::noinline]] bool LessDoubleShapes(const std::wstring& a, const std::wstring& b) {
    return LessOr(Stv::detail::order::DecideDoubleShapes(a, b), a, b,
                  LessReadOutOfLine<Stv::eVtDouble>);
}

// What decides the typed order of two payloads of a parsed type T: the order of canonical
// texts where it recognises both, else reading both. One function per type, so that its order
// of canonical texts is inlined whole; for double only the short readings, the other shapes
// out of line behind them.
template <Stv::EValueType T>
[[gnu::noinline]] bool LessParsed(const std::wstring& a, const std::wstring& b) {
    if constexpr (T == Stv::eVtDouble) {
        return LessOr(Stv::detail::order::DecideShortReadings(a, b), a, b, LessDoubleShapes);
    } else {
        return LessOr(Stv::detail::LessCanonicalAs<T>(a, b), a, b, LessReadOutOfLine<T>);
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
    const std::wstring& x = a.m_data.m_str;
    const std::wstring& y = b.m_data.m_str;
    // Texts compare in place, ahead of the dispatch, and the parsed types go out of line: so
    // this path needs no stack frame.
    if (Stv::detail::IsTextType(a.m_eVt)) {
        return Stv::detail::CompareText(x, y) < 0;
    }
    return Stv::detail::VisitValueType(
        a.m_eVt,
        [&](auto tag) {
            if constexpr (Stv::detail::ValueTypeOf<decltype(tag)>::kText) {
                return false;  // not reached: the text types are ordered above
            } else {
                return LessParsed<decltype(tag)::value>(x, y);
            }
        },
        [] { return false; });  // no two values of a number that is no value type are ordered
}
