// The typed ordering of two payloads of one number or time type: an order of canonical texts
// that decides from their characters alone and gives exactly the result of the reading path
// (LessRead, with the table of value types), which parses both texts. Header-only and not
// exported, so that tests can set the two side by side.
#ifndef KRSTV_VALUE_ORDER_H_
#define KRSTV_VALUE_ORDER_H_

#include "KRStvValue.h"

#include <string>

#include "values/KRStvValueDetail.h"
#include "values/KRStvValueTypes.h"

namespace Stv::detail {

// The order of canonical texts (one file per type under order/, its steps in the table)
//
// Each text is first recognised: its shape is checked strictly, every character included, and
// anything the recogniser does not know (another spelling, a value the reader would refuse)
// makes the answer eUnknown, on which the caller reads both texts instead.

// The order of canonical texts of type T: operator< of two payloads decided from their
// characters, eUnknown when either text is not recognised or T has no such order (bool and
// the text types).
template <EValueType T>
EOrderResult LessCanonicalAs(const std::wstring& a, const std::wstring& b) noexcept {
    return ValueType<T>::Order::Decide(a, b);
}

// LessCanonicalAs of a type given at run time; eUnknown for a number that is no value type.
// For tests, fuzz targets and benchmarks; the values' operator< dispatches by itself.
inline EOrderResult LessCanonical(EValueType type, const std::wstring& a,
                                  const std::wstring& b) noexcept {
    return VisitValueType(
        type, [&](auto tag) noexcept { return LessCanonicalAs<decltype(tag)::value>(a, b); },
        []() noexcept { return EOrderResult::eUnknown; });
}

}  // namespace Stv::detail

#endif  // KRSTV_VALUE_ORDER_H_
