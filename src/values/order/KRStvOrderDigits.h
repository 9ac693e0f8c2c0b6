// The parts shared by the orders of canonical texts of the number and time types: the result
// of an order, and three-way comparisons of digit runs. Not exported.
#ifndef KRSTV_ORDER_DIGITS_H_
#define KRSTV_ORDER_DIGITS_H_

#include <cstddef>

#include "values/KRStvSimd.h"

namespace Stv::detail {

// What an order of canonical texts decides; eUnknown when a text is not one it recognises,
// on which the caller reads both texts instead.
enum class EOrderResult : signed char { eLess, eNotLess, eUnknown };

namespace order {

// Three-way comparison of two digit runs of equal length: -1, 0 or 1. V is the scanning unit
// (simd::Scan but in the tests that set the units side by side), as for the recognisers.
template <class V = simd::Scan>
inline int CompareSameLength(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
    const std::size_t i = V::MismatchIndex(a, b, n);
    if (i == n) {
        return 0;
    }
    return DigitOf(a[i]) < DigitOf(b[i]) ? -1 : 1;
}

// Three-way comparison of two runs of digits without leading zeros as numbers.
template <class V = simd::Scan>
inline int CompareDigitRuns(const wchar_t* a, std::size_t na, const wchar_t* b,
                            std::size_t nb) noexcept {
    if (na != nb) {
        return na < nb ? -1 : 1;
    }
    return CompareSameLength<V>(a, b, na);
}

// Three-way comparison of two fraction digit runs (the digits after a decimal point): digits
// that one run lacks count as zeros.
template <class V = simd::Scan>
inline int CompareFractions(const wchar_t* a, std::size_t na, const wchar_t* b,
                            std::size_t nb) noexcept {
    const std::size_t n = na < nb ? na : nb;
    const std::size_t i = V::MismatchIndex(a, b, n);
    if (i < n) {
        return DigitOf(a[i]) < DigitOf(b[i]) ? -1 : 1;
    }
    const wchar_t* rest = na > nb ? a : b;
    const std::size_t restEnd = na > nb ? na : nb;
    for (std::size_t k = n; k < restEnd; ++k) {
        if (rest[k] != L'0') {
            return na > nb ? 1 : -1;
        }
    }
    return 0;
}

inline EOrderResult FromThreeWay(int c) noexcept {
    return c < 0 ? EOrderResult::eLess : EOrderResult::eNotLess;
}

// Less of two signed magnitudes from the three-way comparison `c` of the magnitudes, without a
// branch on the signs.
inline EOrderResult DecideBySign(bool negativeA, bool negativeB, int c) noexcept {
    const bool less =
        (negativeA & !negativeB) | ((negativeA == negativeB) & (negativeA ? c > 0 : c < 0));
    return less ? EOrderResult::eLess : EOrderResult::eNotLess;
}

}  // namespace order

}  // namespace Stv::detail

#endif  // KRSTV_ORDER_DIGITS_H_
