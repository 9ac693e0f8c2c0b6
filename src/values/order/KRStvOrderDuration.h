// The order of canonical duration texts. Not exported.
#ifndef KRSTV_ORDER_DURATION_H_
#define KRSTV_ORDER_DURATION_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "values/order/KRStvOrderDigits.h"

namespace Stv::detail::order {

// "[-][d.]hh:mm:ss[.f{1,7}]": days from 1 without a leading zero, hours up to 23, minutes and
// seconds up to 59, within 64 bits of ticks; a '-' only before a non-zero duration.
struct DurationShape {
    bool negative = false;
    const wchar_t* days = nullptr;
    std::size_t dayCount = 0;
    const wchar_t* clock = nullptr;  // "hh:mm:ss"
    const wchar_t* fraction = nullptr;
    std::size_t fractionCount = 0;
};

// Bounds of the bytes of p[0, 8) and p[n - 8, n) of a duration "hh:mm:ss[.f{1,7}]" without
// days or sign, n from 8 to 16.
constexpr ByteBounds DurationBounds(std::size_t n) noexcept {
    constexpr char kLo[] = "00:00:00";
    constexpr char kHi[] = "29:59:59";
    ByteBounds b{};
    for (std::size_t lane = 0; lane < 16; ++lane) {
        const std::size_t c = lane < 8 ? lane : n - 16 + lane;
        char lo = c == 8 ? '.' : '0';
        char hi = c == 8 ? '.' : '9';
        if (c < 8) {
            lo = kLo[c];
            hi = kHi[c];
        }
        b.lo[lane] = static_cast<unsigned char>(lo);
        b.hi[lane] = static_cast<unsigned char>(hi);
    }
    return b;
}

inline constexpr ByteBounds kDurationBounds[] = {
    DurationBounds(8),  DurationBounds(9),  DurationBounds(10),
    DurationBounds(11), DurationBounds(12), DurationBounds(13),
    DurationBounds(14), DurationBounds(15), DurationBounds(16)};

// The common shape, "hh:mm:ss" and up to 7 fraction digits without days, recognised without
// branches on the data; false sends the text to the general recogniser.
template <class V = simd::Scan>
inline bool RecogniseShortDuration(const wchar_t* p, std::size_t n, bool negative,
                                   DurationShape* out) noexcept {
    if ((n < 8) | (n == 9) | (n > 16)) {
        return false;
    }
    const typename V::Bytes16 v(p, p + n - 8);
    const bool inBounds = v.Within(kDurationBounds[n - 8]);
    // A non-zero digit somewhere: only a non-zero duration carries the sign.
    const bool ok =
        inBounds & !((p[0] == L'2') & (p[1] > L'3')) & (!negative | v.AnyNonZeroDigit());
    if (!ok) {
        return false;
    }
    *out = DurationShape{negative, p, 0, p, p + 9, n > 8 ? n - 9 : 0};
    return true;
}

// Any duration text after its sign (out->negative set already): days, the clock, a fraction.
template <class V = simd::Scan>
inline bool RecogniseAnyDuration(const wchar_t* p, std::size_t n, DurationShape* out) noexcept {
    if (n < 8 || n > 25) {
        return false;
    }
    const std::uint32_t nonDigits = V::NonDigitMask(p, n);
    if (nonDigits == 0) {
        return false;
    }
    // Days and their point, or the first ':' after two hour digits.
    const auto first = static_cast<std::size_t>(std::countr_zero(nonDigits));
    std::size_t clock = 0;
    std::uint32_t expected = 0;
    out->days = p;
    out->dayCount = 0;
    if (p[first] == L'.') {
        if (first == 0 || first > 8 || p[0] == L'0' ||
            (first == 8 && CompareSameLength<V>(p, L"10675199", 8) > 0)) {
            return false;
        }
        out->dayCount = first;
        clock = first + 1;
        expected = 1u << first;
    }
    if (n < clock + 8) {
        return false;
    }
    expected |= 1u << (clock + 2) | 1u << (clock + 5);
    const std::size_t fractionCount = n > clock + 8 ? n - clock - 9 : 0;
    if (n > clock + 8) {
        expected |= 1u << (clock + 8);
        if (fractionCount == 0 || fractionCount > 7 || p[clock + 8] != L'.') {
            return false;
        }
    }
    if (nonDigits != expected || p[clock + 2] != L':' || p[clock + 5] != L':' || p[clock] > L'2' ||
        (p[clock] == L'2' && p[clock + 1] > L'3') || p[clock + 3] > L'5' || p[clock + 6] > L'5') {
        return false;
    }
    out->clock = p + clock;
    out->fraction = p + clock + 9;
    out->fractionCount = fractionCount;
    if (out->dayCount == 8 && CompareSameLength<V>(out->days, L"10675199", 8) == 0) {
        // The last day of 64 bits of ticks: up to 02:48:05.4775807, or .4775808 before zero.
        int c = CompareSameLength<V>(out->clock, L"02:48:05", 8);
        if (c == 0) {
            c = CompareFractions<V>(out->fraction, out->fractionCount,
                                    out->negative ? L"4775808" : L"4775807", 7);
        }
        if (c > 0) {
            return false;  // beyond 64 bits: the reader refuses it
        }
    }
    if (out->negative && out->dayCount == 0) {
        // "-00:00:00" reads as zero: only a non-zero duration carries the sign here.
        bool zero = CompareSameLength<V>(out->clock, L"00:00:00", 8) == 0;
        for (std::size_t i = 0; zero && i < out->fractionCount; ++i) {
            zero = out->fraction[i] == L'0';
        }
        if (zero) {
            return false;
        }
    }
    return true;
}

template <class V = simd::Scan>
inline bool RecogniseDuration(const std::wstring& text, DurationShape* out) noexcept {
    const wchar_t* p = text.data();
    std::size_t n = text.size();
    if (n == 0) {
        *out = DurationShape{false, nullptr, 0, L"00:00:00", nullptr, 0};
        return true;
    }
    const bool negative = *p == L'-';
    p += static_cast<std::size_t>(negative);
    n -= static_cast<std::size_t>(negative);
    if (RecogniseShortDuration<V>(p, n, negative, out)) {
        return true;
    }
    out->negative = negative;
    return RecogniseAnyDuration<V>(p, n, out);
}

template <class V = simd::Scan>
inline EOrderResult DecideDuration(const std::wstring& a, const std::wstring& b) noexcept {
    DurationShape x;
    DurationShape y;
    if (!RecogniseDuration<V>(a, &x) || !RecogniseDuration<V>(b, &y)) {
        return EOrderResult::eUnknown;
    }
    // The magnitudes first, then the signs, without a branch on them.
    int c = CompareDigitRuns<V>(x.days, x.dayCount, y.days, y.dayCount);
    if (c == 0) {
        c = CompareSameLength<V>(x.clock, y.clock, 8);
    }
    if (c == 0) {
        c = CompareFractions<V>(x.fraction, x.fractionCount, y.fraction, y.fractionCount);
    }
    return DecideBySign(x.negative, y.negative, c);
}

}  // namespace Stv::detail::order

#endif  // KRSTV_ORDER_DURATION_H_
