// The order of canonical int texts (also of int-or-none). Not exported.
#ifndef KRSTV_ORDER_INT_H_
#define KRSTV_ORDER_INT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "values/order/KRStvOrderDigits.h"

namespace Stv::detail::order {

// A canonical int text: "0", or an optional '-' and 1 to 10 digits without a leading zero,
// within 32 bits. `digits` and `count` give the digits, `negative` the sign.
struct IntShape {
    const wchar_t* digits = nullptr;
    std::size_t count = 0;
    bool negative = false;
};

template <class V = simd::Scan>
inline bool RecogniseInt(const wchar_t* s, std::size_t n, IntShape* out) noexcept {
    if (n - 1 > 10) {
        return false;  // empty, or longer than "-2147483648"
    }
    const bool negative = s[0] == L'-';
    const wchar_t* p = s + static_cast<std::size_t>(negative);
    const std::size_t count = n - static_cast<std::size_t>(negative);
    // The whole text at once, whatever its length; the sign's place is left out.
    const bool digits = (V::NonDigitMaskShort(s, n) & ~static_cast<std::uint32_t>(negative)) == 0;
    if (!digits | (count - 1 > 9) || (p[0] == L'0' && (count > 1 || negative))) {
        return false;
    }
    if (count == 10 && CompareSameLength<V>(p, negative ? L"2147483648" : L"2147483647", 10) > 0) {
        return false;  // outside 32 bits: the reader refuses it
    }
    *out = IntShape{p, count, negative};
    return true;
}

// `emptyText` is what an empty payload orders as ("0" for int, "-1" for int-or-none).
template <class V = simd::Scan>
inline EOrderResult DecideInt(const std::wstring& a, const std::wstring& b,
                              const wchar_t* emptyText, std::size_t emptySize) noexcept {
    IntShape x;
    IntShape y;
    if (!RecogniseInt<V>(a.empty() ? emptyText : a.data(), a.empty() ? emptySize : a.size(), &x) ||
        !RecogniseInt<V>(b.empty() ? emptyText : b.data(), b.empty() ? emptySize : b.size(), &y)) {
        return EOrderResult::eUnknown;
    }
    // The magnitudes by length, then (rarely needed) by digits; then the signs, without a
    // branch on either.
    int c = static_cast<int>(x.count) - static_cast<int>(y.count);
    if (c == 0) {
        c = CompareSameLength<V>(x.digits, y.digits, x.count);
    }
    return DecideBySign(x.negative, y.negative, c);
}

}  // namespace Stv::detail::order

#endif  // KRSTV_ORDER_INT_H_
