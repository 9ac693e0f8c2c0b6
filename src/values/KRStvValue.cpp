// Typed values: making them from text and ordering them.
#include "KRStvValue.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "values/KRStvValueDetail.h"
#include "values/KRStvValueTypes.h"

namespace {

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

// The typed order of two payloads of a parsed type T from the steps S of its order of
// canonical texts on: the first step inline, the rest out of line behind it, reading both
// texts last. One function per type, so that its first step is inlined whole; for double the
// short readings, the other shapes out of line behind them.
template <Stv::EValueType T, class S>
[[gnu::noinline]] bool LessBySteps(const std::wstring& a, const std::wstring& b) {
    if constexpr (S::kEmpty) {
        return Stv::detail::LessReadAs<T>(a, b);
    } else {
        return LessOr(S::kFirst(a, b), a, b, LessBySteps<T, typename S::Next>);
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
                constexpr Stv::EValueType T = decltype(tag)::value;
                return LessBySteps<T, typename Stv::detail::ValueType<T>::Order>(x, y);
            }
        },
        [] { return false; });  // no two values of a number that is no value type are ordered
}

bool KRStvValue::IsLessTotal(const KRStvValue& other) const {
    if (m_eVt != other.m_eVt || m_eVt != Stv::eVtDouble) {
        return *this < other;
    }
    using VT = Stv::detail::ValueType<Stv::eVtDouble>;
    const double a = Stv::detail::ReadForOrder(m_data.m_str, VT::Preset(), VT::Default());
    const double b = Stv::detail::ReadForOrder(other.m_data.m_str, VT::Preset(), VT::Default());
    // NaN after every number, and equivalent to every NaN.
    if (std::isnan(a) || std::isnan(b)) {
        return !std::isnan(a) && std::isnan(b);
    }
    return a < b;
}

// ---------------------------------------------------------------------------------------------
// Names of the value types

const wchar_t* Stv::GetValueTypeName(EValueType type) noexcept {
    if (type == eVtInvalid) {
        return detail::kInvalidTypeName;
    }
    return detail::VisitValueType(
        type, [](auto tag) noexcept { return detail::ValueTypeOf<decltype(tag)>::kName; },
        []() noexcept -> const wchar_t* { return nullptr; });
}

bool Stv::FindValueType(std::wstring_view name, EValueType* type) noexcept {
    EValueType found = eVtInvalid;
    bool known = name == detail::kInvalidTypeName;
    for (const EValueType candidate : detail::kValueTypes) {
        if (!known && name == GetValueTypeName(candidate)) {
            found = candidate;
            known = true;
        }
    }
    if (known && type != nullptr) {
        *type = found;
    }
    return known;
}

Stv::ValueTypeList Stv::GetValueTypes() noexcept {
    return {detail::kValueTypes, std::size(detail::kValueTypes)};
}

Stv::EValueType Stv::GetValueTypeEnd() noexcept {
    return static_cast<EValueType>(std::end(detail::kValueTypes)[-1] + 1);
}

std::uint32_t Stv::GetValueTypeUses(EValueType type) noexcept {
    return detail::VisitValueType(
        type, [](auto tag) noexcept { return detail::ValueTypeOf<decltype(tag)>::kUses; },
        []() noexcept -> std::uint32_t { return 0; });
}
