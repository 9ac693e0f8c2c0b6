// The order of canonical double texts. Not exported.
#ifndef KRSTV_ORDER_DOUBLE_H_
#define KRSTV_ORDER_DOUBLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "values/order/KRStvOrderDigits.h"

namespace Stv::detail::order {

// A recognised double text. `first` and `length` give its significant digits from the first
// non-zero one to the end of the mantissa, a decimal point at offset `dot` among them
// (-1: none); `exponent` is the power of ten of the first digit.
struct DoubleShape {
    enum EKind : unsigned char { eZero, eFinite, eInfinite, eNaN };
    EKind kind = eZero;
    bool negative = false;
    int exponent = 0;
    const wchar_t* first = nullptr;
    int length = 0;
    int dot = -1;
};

// The decimal exponents within which a finite non-zero text is taken: every such text reads
// as a non-zero double that is neither refused nor rounded to zero. The top one holds only
// texts up to the largest double, the bottom one only texts above half the smallest
// subnormal (see RecogniseDouble).
constexpr int kLowestExponent = -324;
constexpr int kHighestExponent = 308;
// Significant digits of a shortest double text at most; the 17-digit integers of a text's
// digits (ReadMantissa17) are compared against the spacing of doubles.
constexpr int kMantissaDigits = 17;

// The first 17 significant digits of a shape as an integer (zeros appended); `inexact` tells
// whether a non-zero digit follows them, so that the text's value lies above the integer.
inline std::uint64_t ReadMantissa17(const DoubleShape& s, bool* inexact = nullptr) noexcept {
    std::uint64_t m = 0;
    int taken = 0;
    int i = 0;
    for (; i < s.length && taken < kMantissaDigits; ++i) {
        if (i == s.dot) {
            continue;
        }
        m = m * 10 + DigitOf(s.first[i]);
        ++taken;
    }
    for (; taken < kMantissaDigits; ++taken) {
        m *= 10;
    }
    if (inexact != nullptr) {
        *inexact = false;
        for (; i < s.length; ++i) {
            *inexact = *inexact || (s.first[i] != L'0' && s.first[i] != L'.');
        }
    }
    return m;
}

// The shape of a double text as the canonical writer makes it: an optional '-', then "inf" or
// "nan" (not after '-'), or digits without a leading zero (a single "0" before a point), an
// optional point with digits after it, and an optional exponent 'e', a sign and 1 to 3
// digits. Any number of significant digits (the writer gives the exact digits of a large
// integral double), up to 32 characters in all.
template <class V = simd::Scan>
inline bool RecogniseDouble(const wchar_t* s, std::size_t n, DoubleShape* out) noexcept {
    if (n == 0) {
        *out = DoubleShape{};  // an empty payload reads as 0.0
        return true;
    }
    if (n > 32) {
        return false;  // the longest canonical text has 24 characters
    }
    out->negative = s[0] == L'-';
    const std::size_t start = out->negative ? 1 : 0;
    if (start == n) {
        return false;
    }
    const std::uint32_t nonDigits = V::NonDigitMask(s, n);
    // The non-digits after the sign: none, '.', 'e' and its sign, or '.', 'e' and its sign.
    std::uint32_t rest = nonDigits & ~static_cast<std::uint32_t>(start);
    std::size_t mantissaEnd = n;
    std::size_t dotAt = n;
    if (rest != 0) {
        std::size_t at = static_cast<std::size_t>(std::countr_zero(rest));
        if (at == start) {
            if (n - start == 3 && s[start] == L'i' && s[start + 1] == L'n' &&
                s[start + 2] == L'f') {
                out->kind = DoubleShape::eInfinite;
                return true;
            }
            if (n == 3 && s[0] == L'n' && s[1] == L'a' && s[2] == L'n') {
                out->kind = DoubleShape::eNaN;
                return true;
            }
            return false;
        }
        if (s[at] == L'.') {
            dotAt = at;
            rest &= rest - 1;
            mantissaEnd = rest == 0 ? n : static_cast<std::size_t>(std::countr_zero(rest));
            if (mantissaEnd == dotAt + 1) {
                return false;  // no digit after the point
            }
            at = mantissaEnd;
        } else {
            mantissaEnd = at;
        }
        if (rest != 0) {
            // 'e', a sign, then 1 to 3 digits and nothing else.
            if (s[at] != L'e' || n - at < 3 || n - at > 5 ||
                (s[at + 1] != L'+' && s[at + 1] != L'-') || (rest & ~(3u << at)) != 0) {
                return false;
            }
        }
    }
    int exponent = 0;
    if (mantissaEnd != n) {
        for (std::size_t q = mantissaEnd + 2; q < n; ++q) {
            exponent = exponent * 10 + static_cast<int>(DigitOf(s[q]));
        }
        exponent = s[mantissaEnd + 1] == L'-' ? -exponent : exponent;
    }
    const std::size_t intEnd = dotAt < mantissaEnd ? dotAt : mantissaEnd;
    const int intLength = static_cast<int>(intEnd - start);
    if (s[start] != L'0') {
        out->first = s + start;
        out->length = static_cast<int>(mantissaEnd - start);
        out->dot = dotAt < mantissaEnd ? intLength : -1;
        out->exponent = intLength - 1 + exponent;
    } else {
        if (intLength > 1) {
            return false;  // a leading zero
        }
        // The first non-zero digit of the fraction.
        std::size_t q = dotAt + 1;
        while (q < mantissaEnd && s[q] == L'0') {
            ++q;
        }
        if (q >= mantissaEnd) {
            out->kind = DoubleShape::eZero;
            return true;
        }
        out->first = s + q;
        out->length = static_cast<int>(mantissaEnd - q);
        out->dot = -1;
        out->exponent = -static_cast<int>(q - dotAt) + exponent;
    }
    out->kind = DoubleShape::eFinite;
    if (out->exponent < kLowestExponent || out->exponent > kHighestExponent) {
        return false;
    }
    // The largest double is 1.7976931348623157e+308; the reader refuses what lies beyond.
    if (out->exponent == kHighestExponent) {
        return ReadMantissa17(*out) <= 17'976'931'348'623'157u;
    }
    // Half the smallest subnormal, 2.4703282292062327e-324, and below read as zero.
    if (out->exponent == kLowestExponent) {
        return ReadMantissa17(*out) >= 24'703'282'292'062'328u;
    }
    return true;
}

// The least difference of two 17-digit mantissas, in units of the last digit of the larger
// value's mantissa (power of ten `exponent`), that no two texts reading as the same double
// can have: more than the spacing of doubles there, which is at most the value times 2^-52
// and at least the smallest subnormal 2^-1074 = 4.9406564584124654e-324.
inline std::uint64_t SafeDistance(std::uint64_t larger, int exponent) noexcept {
    std::uint64_t d = (larger >> 52) + 1;
    if (exponent <= -308) {
        std::uint64_t sub = 49'406'564'584'124'654u;  // 2^-1074 in units of 1e-340
        for (int e = -324; e < exponent; ++e) {
            sub /= 10;
        }
        d = sub + 1 > d ? sub + 1 : d;
    }
    return d;
}

// -1, 0 or 1 for |a| against |b| from the 17-digit mantissas; 2 when the two are too close to
// tell whether they read as one double. The exponents differ by at most one.
inline int CompareMagnitudeExact(const DoubleShape& a, const DoubleShape& b) noexcept {
    bool inexactA = false;
    bool inexactB = false;
    const std::uint64_t ma = ReadMantissa17(a, &inexactA);
    const std::uint64_t mb = ReadMantissa17(b, &inexactB);
    if (a.exponent == b.exponent) {
        // Each value lies in [m, m + 1) where digits were cut off, exactly at m elsewhere.
        const std::uint64_t slack = inexactA || inexactB ? 1 : 0;
        if (ma == mb) {
            return slack == 0 ? 0 : 2;
        }
        const bool aLess = ma < mb;
        const std::uint64_t hi = aLess ? mb : ma;
        const std::uint64_t diff = aLess ? mb - ma : ma - mb;
        return diff >= SafeDistance(hi, a.exponent) + slack ? (aLess ? -1 : 1) : 2;
    }
    const bool aLess = a.exponent < b.exponent;
    const std::uint64_t hi = aLess ? mb : ma;
    // The smaller value in units of the larger one's 17th digit lies in [lo, lo + 1), the
    // larger one at or above hi.
    const std::uint64_t lo = (aLess ? ma : mb) / 10;
    const int exponent = aLess ? b.exponent : a.exponent;
    return hi - lo - 1 >= SafeDistance(hi, exponent) ? (aLess ? -1 : 1) : 2;
}

// The next significant digit after offset i of a shape's digits (0 beyond the end).
inline std::uint32_t NextDigit(const DoubleShape& s, int i) noexcept {
    ++i;
    if (i == s.dot) {
        ++i;
    }
    return i < s.length ? DigitOf(s.first[i]) : 0;
}

// -1, 0 or 1 for |a| against |b| of two finite non-zero shapes, 2 when undecided. Where the
// digits are compared as text, a difference of at least 100 units of the 17th significant
// digit is required, far more than the spacing of doubles (at most 22.2 such units above
// 1e-307), so that the two cannot read as one double; closer pairs are left to the mantissas.
template <class V = simd::Scan>
inline int CompareMagnitude(const DoubleShape& a, const DoubleShape& b) noexcept {
    if (a.exponent != b.exponent) {
        const bool aLess = a.exponent < b.exponent;
        const DoubleShape& lo = aLess ? a : b;
        const DoubleShape& hi = aLess ? b : a;
        // Apart by a factor of ten and more unless lo is 9… and hi is 1… one exponent higher.
        // (Below 1e-322 the spacing of subnormals is too coarse for that shortcut.)
        if (hi.exponent - lo.exponent >= 2 ||
            (hi.exponent > kLowestExponent + 1 && (lo.first[0] != L'9' || hi.first[0] != L'1'))) {
            return aLess ? -1 : 1;
        }
        return CompareMagnitudeExact(a, b);
    }
    if (a.exponent <= -308) {
        return CompareMagnitudeExact(a, b);  // subnormal spacing: only the mantissas tell
    }
    // The digits of both line up when their points (where they have one) do.
    const bool aligned =
        a.dot == b.dot || (a.dot < 0 && a.length <= b.dot) || (b.dot < 0 && b.length <= a.dot);
    if (!aligned) {
        return CompareMagnitudeExact(a, b);
    }
    const int n = a.length < b.length ? a.length : b.length;
    const int m = static_cast<int>(V::MismatchIndex(a.first, b.first, static_cast<std::size_t>(n)));
    const int dot = a.dot >= 0 ? a.dot : b.dot;
    if (m == n) {
        if (a.length == b.length) {
            return 0;
        }
        // One is a prefix of the other: the longer is greater by its first non-zero digit.
        const DoubleShape& longer = a.length > b.length ? a : b;
        for (int i = m; i < longer.length; ++i) {
            if (longer.first[i] != L'0' && longer.first[i] != L'.') {
                const int place = i - (longer.dot >= 0 && longer.dot < i ? 1 : 0);
                if (place <= kMantissaDigits - 3) {
                    return a.length > b.length ? 1 : -1;
                }
                return CompareMagnitudeExact(a, b);
            }
        }
        return 0;
    }
    const std::uint32_t da = DigitOf(a.first[m]);
    const std::uint32_t db = DigitOf(b.first[m]);
    const bool aLess = da < db;
    const int place = m - (dot >= 0 && dot < m ? 1 : 0);  // index among the significant digits
    const std::uint32_t gap = aLess ? db - da : da - db;
    // The difference exceeds (gap - 1) * 10^(16 - place) units; with gap 1 it still exceeds
    // 10^(15 - place) unless the smaller goes on with 9 and the larger with 0.
    if (place <= kMantissaDigits - 3 && gap >= 2) {
        return aLess ? -1 : 1;
    }
    if (place <= kMantissaDigits - 4) {
        const DoubleShape& lo = aLess ? a : b;
        const DoubleShape& hi = aLess ? b : a;
        if (NextDigit(lo, m) <= 8 || NextDigit(hi, m) >= 1) {
            return aLess ? -1 : 1;
        }
    }
    return CompareMagnitudeExact(a, b);
}

// The rank of a shape's class: -inf, negative, zero, positive, +inf.
inline int DoubleClass(const DoubleShape& s) noexcept {
    switch (s.kind) {
        case DoubleShape::eZero:
            return 0;
        case DoubleShape::eFinite:
            return s.negative ? -1 : 1;
        default:
            return s.negative ? -2 : 2;
    }
}

// ---------------------------------------------------------------------------------------------
// Short readings
//
// A reading as the writer gives it ("21.5", "-3.25", "7"): 1 to 8 characters, an optional '-',
// digits without a leading zero (a single "0" before a point), an optional point with digits
// after it, no exponent. It has at most 8 significant digits and lies between 1e-6 and 1e8,
// where every decimal of at most 15 significant digits reads as a double of its own: the order
// of two such decimals is the order of what they read as, equal ones included. Without leading
// zeros, the magnitude of such a text is ordered by the length of its integer part, then by its
// characters: the points of two texts with integer parts of one length stand at one place.
// Both texts are checked and keyed together, without a branch on their characters.

constexpr std::size_t kShortReadingLength = 8;

// The bytes of v in reverse order (compilers make this one instruction).
inline std::uint64_t ReverseBytes(std::uint64_t v) noexcept {
    v = ((v & 0x00FF'00FF'00FF'00FFu) << 8) | ((v >> 8) & 0x00FF'00FF'00FF'00FFu);
    v = ((v & 0x0000'FFFF'0000'FFFFu) << 16) | ((v >> 16) & 0x0000'FFFF'0000'FFFFu);
    return (v << 32) | (v >> 32);
}

// A short reading's key: the length of its integer part less one in the top four bits, then
// its digits as bytes, the first on top (the sign and the point as 0), negated below zero; all
// zeros have the key 0.
inline std::int64_t ShortReadingKey(std::uint64_t values, std::uint32_t negative,
                                    std::uint32_t points, std::size_t n) noexcept {
    const auto dot = static_cast<std::uint64_t>(std::countr_zero(points | (1u << n)));
    const auto key = static_cast<std::int64_t>(ReverseBytes(values) | ((dot - negative - 1) << 60));
    return negative != 0 ? -key : key;
}

// The order of two short readings; eUnknown unless both are such texts.
template <class V = simd::Scan>
inline EOrderResult DecideShortReadings(const std::wstring& a, const std::wstring& b) noexcept {
    const std::size_t na = a.size();
    const std::size_t nb = b.size();
    if ((na - 1 >= kShortReadingLength) | (nb - 1 >= kShortReadingLength)) {
        return EOrderResult::eUnknown;
    }
    const ByteClasses c = V::ClassifyShortTexts(a.data(), na, b.data(), nb, '.', '-');
    // The masks of both texts at once: bits 0-7 for a's characters, 8-15 for b's.
    const std::uint32_t chars = ((1u << na) - 1) | (((1u << nb) - 1) << 8);
    const std::uint32_t first = 0x0101 + c.equalD;  // after the sign, where there is one
    const std::uint32_t last = (1u << (na - 1)) | (1u << (nb + 7));
    const std::uint32_t pointsA = c.equalC & 0xFF;
    const std::uint32_t pointsB = c.equalC >> 8;
    const bool ok = ((c.equalD & ~0x0101u) == 0) &                 // a sign only first
                    (chars == (c.digits | c.equalC | c.equalD)) &  // digits, points, signs
                    (((first | last) & ~c.digits) == 0) &          // a digit first and last
                    ((pointsA & (pointsA - 1)) == 0) & ((pointsB & (pointsB - 1)) == 0) &
                    // a first zero only alone or before the point
                    ((c.zeros & first & (c.digits >> 1)) == 0);
    if (!ok) {
        return EOrderResult::eUnknown;
    }
    const std::uint32_t negativeA = c.equalD & 1;
    const std::uint32_t negativeB = (c.equalD >> 8) & 1;
    return ShortReadingKey(c.valuesX, negativeA, pointsA, na) <
                   ShortReadingKey(c.valuesY, negativeB, pointsB, nb)
               ? EOrderResult::eLess
               : EOrderResult::eNotLess;
}

// The order of two double texts of any shape the recogniser knows.
template <class V = simd::Scan>
inline EOrderResult DecideDoubleShapes(const std::wstring& a, const std::wstring& b) noexcept {
    DoubleShape x;
    DoubleShape y;
    if (!RecogniseDouble<V>(a.data(), a.size(), &x) ||
        !RecogniseDouble<V>(b.data(), b.size(), &y)) {
        return EOrderResult::eUnknown;
    }
    if (x.kind == DoubleShape::eNaN || y.kind == DoubleShape::eNaN) {
        return EOrderResult::eNotLess;  // NaN is neither less nor greater than anything
    }
    const int cx = DoubleClass(x);
    const int cy = DoubleClass(y);
    if (cx != cy) {
        return cx < cy ? EOrderResult::eLess : EOrderResult::eNotLess;
    }
    if (x.kind != DoubleShape::eFinite) {
        return EOrderResult::eNotLess;  // both zero, or the same infinity
    }
    const int c = CompareMagnitude<V>(x, y);
    if (c == 2) {
        return EOrderResult::eUnknown;
    }
    return FromThreeWay(x.negative ? -c : c);
}

}  // namespace Stv::detail::order

#endif  // KRSTV_ORDER_DOUBLE_H_
