// The typed ordering of two payloads of one number or time type: an order of canonical texts
// that decides from their characters alone and gives exactly the result of the reading path
// (LessRead, with the table of value types), which parses both texts. Header-only and not
// exported, so that tests can set the two side by side.
#ifndef KRSTV_VALUE_ORDER_H_
#define KRSTV_VALUE_ORDER_H_

#include "KRGenTime.h"
#include "KRStvValue.h"
#include "KRStvValueDetail.h"
#include "KRStvValueTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Stv::detail {

// ---------------------------------------------------------------------------------------------
// The order of canonical texts
//
// Each text is first recognised: its shape is checked strictly, every character included, and
// anything the recogniser does not know (another spelling, a value the reader would refuse)
// makes the answer eUnknown, on which the caller reads both texts instead.

enum class EOrderResult : signed char { eLess, eNotLess, eUnknown };

namespace order {

// A character's distance from '0' as an unsigned number: a digit exactly when below ten, for
// 16- and 32-bit wchar_t alike.
inline std::uint32_t DigitOf(wchar_t c) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c)) - U'0';
}

// Whether p[0, n) are all digits.
inline bool AllDigits(const wchar_t* p, std::size_t n) noexcept {
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bad |= DigitOf(p[i]) > 9 ? 1u : 0u;
    }
    return bad == 0;
}

// Bit i set where p[i] is not a digit, for n <= 32. A block of characters at a time where
// SSE2 is there, the last block overlapping the one before it, so that nothing past p[n - 1]
// is read and no character is looked at one by one.
#if defined(__SSE2__)
inline std::uint32_t NonDigitBlock(const wchar_t* p) noexcept {
    // A digit is below ten after subtracting '0', unsigned; SSE2 compares signed numbers, so
    // both sides have their top bit flipped.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (sizeof(wchar_t) == 4) {
        const __m128i offset = _mm_set1_epi32(static_cast<int>(0x80000000u - U'0'));
        const __m128i limit = _mm_set1_epi32(static_cast<int>(0x80000000u + 10));
        const __m128i digit = _mm_cmplt_epi32(_mm_add_epi32(x, offset), limit);
        return ~static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(digit))) & 0xFu;
    } else {
        const __m128i offset = _mm_set1_epi16(static_cast<short>(0x8000 - u'0'));
        const __m128i limit = _mm_set1_epi16(static_cast<short>(0x8000 + 10));
        const __m128i digit = _mm_cmplt_epi16(_mm_add_epi16(x, offset), limit);
        // One byte per character, then one bit per byte.
        return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(digit, digit))) &
               0xFFu;
    }
}
#endif

inline std::uint32_t NonDigitMask(const wchar_t* p, std::size_t n) noexcept {
    std::uint32_t mask = 0;
#if defined(__SSE2__)
    constexpr std::size_t kPerBlock = 16 / sizeof(wchar_t);
    if (n >= kPerBlock) {
        std::size_t i = 0;
        for (; i + kPerBlock < n; i += kPerBlock) {
            mask |= NonDigitBlock(p + i) << i;
        }
        return mask | NonDigitBlock(p + n - kPerBlock) << (n - kPerBlock);
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        mask |= (DigitOf(p[i]) > 9 ? 1u : 0u) << i;
    }
    return mask;
}

#if defined(__SSE2__)
// Characters as bytes, for checks against per-position bounds: a character outside 0-255
// becomes 0 or 255 (saturation), which no bound of an ASCII character lets through.
inline __m128i LoadBlock(const wchar_t* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The bytes of p[0, 16).
inline __m128i PackBytes16(const wchar_t* p) noexcept {
    if constexpr (sizeof(wchar_t) == 4) {
        return _mm_packus_epi16(_mm_packs_epi32(LoadBlock(p), LoadBlock(p + 4)),
                                _mm_packs_epi32(LoadBlock(p + 8), LoadBlock(p + 12)));
    } else {
        return _mm_packus_epi16(LoadBlock(p), LoadBlock(p + 8));
    }
}

// The bytes of a[0, 8) in lanes 0-7 and of b[0, 8) in lanes 8-15.
inline __m128i PackBytes8x2(const wchar_t* a, const wchar_t* b) noexcept {
    if constexpr (sizeof(wchar_t) == 4) {
        return _mm_packus_epi16(_mm_packs_epi32(LoadBlock(a), LoadBlock(a + 4)),
                                _mm_packs_epi32(LoadBlock(b), LoadBlock(b + 4)));
    } else {
        return _mm_packus_epi16(LoadBlock(a), LoadBlock(b));
    }
}

// Inclusive bounds of each of 16 bytes.
struct ByteBounds {
    alignas(16) unsigned char lo[16];
    alignas(16) unsigned char hi[16];
};

inline bool WithinBounds(__m128i v, const ByteBounds& b) noexcept {
    const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(b.lo));
    const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(b.hi));
    const __m128i outside = _mm_or_si128(_mm_subs_epu8(v, hi), _mm_subs_epu8(lo, v));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Three-way comparison of two digit runs of equal length: -1, 0 or 1.
inline int CompareSameLength(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
    const std::size_t i = MismatchIndex(a, b, n);
    if (i == n) {
        return 0;
    }
    return DigitOf(a[i]) < DigitOf(b[i]) ? -1 : 1;
}

// Three-way comparison of two runs of digits without leading zeros as numbers.
inline int CompareDigitRuns(const wchar_t* a, std::size_t na, const wchar_t* b,
                            std::size_t nb) noexcept {
    if (na != nb) {
        return na < nb ? -1 : 1;
    }
    return CompareSameLength(a, b, na);
}

// Three-way comparison of two fraction digit runs (the digits after a decimal point): digits
// that one run lacks count as zeros.
inline int CompareFractions(const wchar_t* a, std::size_t na, const wchar_t* b,
                            std::size_t nb) noexcept {
    const std::size_t n = na < nb ? na : nb;
    const std::size_t i = MismatchIndex(a, b, n);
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

// --- int ---------------------------------------------------------------------------------------

// A canonical int text: "0", or an optional '-' and 1 to 10 digits without a leading zero,
// within 32 bits. `digits` and `count` give the digits, `negative` the sign.
struct IntShape {
    const wchar_t* digits = nullptr;
    std::size_t count = 0;
    bool negative = false;
};

inline bool ShapeInt(const wchar_t* s, std::size_t n, IntShape* out) noexcept {
    if (n - 1 > 10) {
        return false;  // empty, or longer than "-2147483648"
    }
    const bool negative = s[0] == L'-';
    const wchar_t* p = s + static_cast<std::size_t>(negative);
    const std::size_t count = n - static_cast<std::size_t>(negative);
    bool digits = false;
#if defined(__SSE2__)
    if constexpr (sizeof(wchar_t) == 4) {
        if (n >= 4) {
            // Three blocks of four cover up to eleven characters whatever the length, without
            // a loop; the sign's place is left out.
            const std::size_t middle = n < 8 ? n - 4 : 4;
            const std::uint32_t mask = NonDigitBlock(s) | NonDigitBlock(s + middle) << middle |
                                       NonDigitBlock(s + n - 4) << (n - 4);
            digits = (mask & ~static_cast<std::uint32_t>(negative)) == 0;
        } else {
            digits = NonDigitMask(p, count) == 0;
        }
    } else {
        digits = NonDigitMask(p, count) == 0;
    }
#else
    digits = NonDigitMask(p, count) == 0;
#endif
    if (!digits | (count - 1 > 9) || (p[0] == L'0' && (count > 1 || negative))) {
        return false;
    }
    if (count == 10 && CompareSameLength(p, negative ? L"2147483648" : L"2147483647", 10) > 0) {
        return false;  // outside 32 bits: the reader refuses it
    }
    *out = IntShape{p, count, negative};
    return true;
}

// `emptyText` is what an empty payload orders as ("0" for int, "-1" for int-or-none).
inline EOrderResult LessInt(const std::wstring& a, const std::wstring& b, const wchar_t* emptyText,
                            std::size_t emptySize) noexcept {
    IntShape x;
    IntShape y;
    if (!ShapeInt(a.empty() ? emptyText : a.data(), a.empty() ? emptySize : a.size(), &x) ||
        !ShapeInt(b.empty() ? emptyText : b.data(), b.empty() ? emptySize : b.size(), &y)) {
        return EOrderResult::eUnknown;
    }
    // The magnitudes by length, then (rarely needed) by digits; then the signs, without a
    // branch on either.
    int c = static_cast<int>(x.count) - static_cast<int>(y.count);
    if (c == 0) {
        c = CompareSameLength(x.digits, y.digits, x.count);
    }
    const bool less =
        (x.negative & !y.negative) | ((x.negative == y.negative) & (x.negative ? c > 0 : c < 0));
    return less ? EOrderResult::eLess : EOrderResult::eNotLess;
}

// --- double ------------------------------------------------------------------------------------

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
// subnormal (see ShapeDouble).
constexpr int kLowestExponent = -324;
constexpr int kHighestExponent = 308;
// Significant digits of a shortest double text at most; the 17-digit integers of a text's
// digits (Mantissa17) are compared against the spacing of doubles.
constexpr int kMantissaDigits = 17;

// The first 17 significant digits of a shape as an integer (zeros appended); `inexact` tells
// whether a non-zero digit follows them, so that the text's value lies above the integer.
inline std::uint64_t Mantissa17(const DoubleShape& s, bool* inexact = nullptr) noexcept {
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
inline bool ShapeDouble(const wchar_t* s, std::size_t n, DoubleShape* out) noexcept {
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
    const std::uint32_t nonDigits = NonDigitMask(s, n);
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
        return Mantissa17(*out) <= 17'976'931'348'623'157u;
    }
    // Half the smallest subnormal, 2.4703282292062327e-324, and below read as zero.
    if (out->exponent == kLowestExponent) {
        return Mantissa17(*out) >= 24'703'282'292'062'328u;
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
    const std::uint64_t ma = Mantissa17(a, &inexactA);
    const std::uint64_t mb = Mantissa17(b, &inexactB);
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
    const int m = static_cast<int>(MismatchIndex(a.first, b.first, static_cast<std::size_t>(n)));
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

inline EOrderResult LessDouble(const std::wstring& a, const std::wstring& b) noexcept {
    DoubleShape x;
    DoubleShape y;
    if (!ShapeDouble(a.data(), a.size(), &x) || !ShapeDouble(b.data(), b.size(), &y)) {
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
    const int c = CompareMagnitude(x, y);
    if (c == 2) {
        return EOrderResult::eUnknown;
    }
    return FromThreeWay(x.negative ? -c : c);
}

// --- time --------------------------------------------------------------------------------------

// Tick counts written in the "@" form lie outside the calendar years 1 to 9999: below
// -621355968000000000 or above 2534023007999999999.
struct TimeShape {
    int tickSide = 0;  // -1 or 1 for the "@" form below or above the calendar, 0 for a date
    const wchar_t* p = nullptr;  // the date's text, or the "@" form's digits
    std::size_t count = 0;       // fraction digits of a date, digit count of the "@" form
};

// The bounds of the characters of "YYYY-MM-DDThh:mm:ss" that one character alone decides.
constexpr char kTimeLo[] = "0000-00-00T00:00:00";
constexpr char kTimeHi[] = "9999-19-39T29:59:59";

#if defined(__SSE2__)
// Bounds of the bytes of the second vector of ShapeTime for a text of n characters (20 to
// 28): with 32-bit wchar_t its lanes hold s[16, 20), s[n - 8, n) and s[n - 4, n) again, with
// 16-bit wchar_t s[12, 20) and s[n - 8, n).
constexpr ByteBounds TimeTailBounds(std::size_t n) noexcept {
    ByteBounds b{};
    for (std::size_t lane = 0; lane < 16; ++lane) {
        std::size_t c = 0;
        if constexpr (sizeof(wchar_t) == 4) {
            c = lane < 4 ? 16 + lane : (lane < 12 ? n - 12 + lane : n - 16 + lane);
        } else {
            c = lane < 8 ? 12 + lane : n - 16 + lane;
        }
        char lo = '0';
        char hi = '9';
        if (c < 19) {
            lo = kTimeLo[c];
            hi = kTimeHi[c];
        } else if (c == n - 1) {
            lo = hi = 'Z';
        } else if (c == 19) {
            lo = hi = '.';
        }
        b.lo[lane] = static_cast<unsigned char>(lo);
        b.hi[lane] = static_cast<unsigned char>(hi);
    }
    return b;
}

constexpr ByteBounds TimeHeadBounds() noexcept {
    ByteBounds b{};
    for (std::size_t c = 0; c < 16; ++c) {
        b.lo[c] = static_cast<unsigned char>(kTimeLo[c]);
        b.hi[c] = static_cast<unsigned char>(kTimeHi[c]);
    }
    return b;
}

inline constexpr ByteBounds kTimeHead = TimeHeadBounds();
inline constexpr ByteBounds kTimeTail[] = {
    TimeTailBounds(20), TimeTailBounds(21), TimeTailBounds(22),
    TimeTailBounds(23), TimeTailBounds(24), TimeTailBounds(25),
    TimeTailBounds(26), TimeTailBounds(27), TimeTailBounds(28)};
#endif

// Whether s[0, n) has the characters of "YYYY-MM-DDThh:mm:ss[.f{1,7}]Z" with the bounds of
// kTimeLo and kTimeHi, n from 20 to 28 but not 21.
inline bool TimeCharacters(const wchar_t* s, std::size_t n) noexcept {
#if defined(__SSE2__)
    const __m128i head = PackBytes16(s);
    __m128i tail;
    if constexpr (sizeof(wchar_t) == 4) {
        const __m128i last = LoadBlock(s + n - 4);
        tail = _mm_packus_epi16(_mm_packs_epi32(LoadBlock(s + 16), LoadBlock(s + n - 8)),
                                _mm_packs_epi32(last, last));
    } else {
        tail = PackBytes8x2(s + 12, s + n - 8);
    }
    const bool headOk = WithinBounds(head, kTimeHead);
    const bool tailOk = WithinBounds(tail, kTimeTail[n - 20]);
    return headOk & tailOk;
#else
    bool ok = s[n - 1] == L'Z' && s[19] == (n > 20 ? L'.' : L'Z');
    for (std::size_t i = 0; i < 19; ++i) {
        ok &= s[i] >= kTimeLo[i] && s[i] <= kTimeHi[i];
    }
    for (std::size_t i = 20; i + 1 < n; ++i) {
        ok &= DigitOf(s[i]) <= 9;
    }
    return ok;
#endif
}

// "YYYY-MM-DDThh:mm:ss[.f{1,7}]Z" with a real date of the years 1 to 9999, or "@" with the
// tick count of the canonical writer outside them.
inline bool ShapeTime(const std::wstring& text, TimeShape* out) noexcept {
    const wchar_t* s = text.data();
    const std::size_t n = text.size();
    if (n == 0) {
        *out = TimeShape{0, L"1970-01-01T00:00:00Z", 0};  // the default reads as the epoch
        return true;
    }
    if (s[0] == L'@') {
        const bool negative = n > 1 && s[1] == L'-';
        const wchar_t* digits = s + (negative ? 2 : 1);
        const std::size_t count = n - (negative ? 2 : 1);
        if (count == 0 || count > 19 || !AllDigits(digits, count) || digits[0] == L'0') {
            return false;
        }
        if (negative) {
            // Below the first calendar tick, within 64 bits.
            if (count < 18 ||
                (count == 18 && CompareSameLength(digits, L"621355968000000000", 18) <= 0) ||
                (count == 19 && CompareSameLength(digits, L"9223372036854775808", 19) > 0)) {
                return false;
            }
        } else if (count < 19 || CompareSameLength(digits, L"2534023008000000000", 19) < 0 ||
                   CompareSameLength(digits, L"9223372036854775807", 19) > 0) {
            return false;
        }
        *out = TimeShape{negative ? -1 : 1, digits, count};
        return true;
    }
    if ((n < 20) | (n == 21) | (n > 28) || !TimeCharacters(s, n)) {
        return false;
    }
    // The fields in range where one character does not tell: month 01-12, the day within
    // its month, hour up to 23, the year from 0001.
    static constexpr unsigned char kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const std::uint32_t monthIndex = DigitOf(s[5]) * 10 + DigitOf(s[6]) - 1;  // wraps below 1
    const std::uint32_t day = DigitOf(s[8]) * 10 + DigitOf(s[9]);
    const bool fields = (monthIndex < 12) & (day - 1 < kDays[monthIndex < 12 ? monthIndex : 0]) &
                        !((s[11] == L'2') & (s[12] > L'3')) & ((s[0] | s[1] | s[2] | s[3]) != L'0');
    if (!fields) {
        return false;
    }
    if ((monthIndex == 1) & (day == 29)) {
        const std::uint32_t year =
            (DigitOf(s[0]) * 10 + DigitOf(s[1])) * 100 + DigitOf(s[2]) * 10 + DigitOf(s[3]);
        if (year % 4 != 0 || (year % 100 == 0 && year % 400 != 0)) {
            return false;
        }
    }
    *out = TimeShape{0, s, n > 20 ? n - 21 : 0};
    return true;
}

inline EOrderResult LessTime(const std::wstring& a, const std::wstring& b) noexcept {
    TimeShape x;
    TimeShape y;
    if (!ShapeTime(a, &x) || !ShapeTime(b, &y)) {
        return EOrderResult::eUnknown;
    }
    if (x.tickSide != y.tickSide) {
        return x.tickSide < y.tickSide ? EOrderResult::eLess : EOrderResult::eNotLess;
    }
    if (x.tickSide != 0) {
        const int c = CompareDigitRuns(x.p, x.count, y.p, y.count);
        return FromThreeWay(x.tickSide < 0 ? -c : c);
    }
    // Fixed-width fields from the year to the seconds, then the fraction.
    const std::size_t i = MismatchIndex(x.p, y.p, 19);
    if (i < 19) {
        return DigitOf(x.p[i]) < DigitOf(y.p[i]) ? EOrderResult::eLess : EOrderResult::eNotLess;
    }
    return FromThreeWay(CompareFractions(x.p + 20, x.count, y.p + 20, y.count));
}

// --- duration ----------------------------------------------------------------------------------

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

#if defined(__SSE2__)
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
inline bool ShapeShortDuration(const wchar_t* p, std::size_t n, bool negative,
                               DurationShape* out) noexcept {
    if ((n < 8) | (n == 9) | (n > 16)) {
        return false;
    }
    const __m128i v = PackBytes8x2(p, p + n - 8);
    // A non-zero digit somewhere: only a non-zero duration carries the sign.
    const __m128i nonZero =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0')), _mm_cmplt_epi8(v, _mm_set1_epi8(':')));
    const bool inBounds = WithinBounds(v, kDurationBounds[n - 8]);
    const bool ok = inBounds & !((p[0] == L'2') & (p[1] > L'3')) &
                    (!negative | (_mm_movemask_epi8(nonZero) != 0));
    if (!ok) {
        return false;
    }
    *out = DurationShape{negative, p, 0, p, p + 9, n > 8 ? n - 9 : 0};
    return true;
}
#endif

// Any duration text after its sign (out->negative set already): days, the clock, a fraction.
inline bool ShapeAnyDuration(const wchar_t* p, std::size_t n, DurationShape* out) noexcept {
    if (n < 8 || n > 25) {
        return false;
    }
    const std::uint32_t nonDigits = NonDigitMask(p, n);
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
            (first == 8 && CompareSameLength(p, L"10675199", 8) > 0)) {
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
    if (out->dayCount == 8 && CompareSameLength(out->days, L"10675199", 8) == 0) {
        // The last day of 64 bits of ticks: up to 02:48:05.4775807, or .4775808 before zero.
        int c = CompareSameLength(out->clock, L"02:48:05", 8);
        if (c == 0) {
            c = CompareFractions(out->fraction, out->fractionCount,
                                 out->negative ? L"4775808" : L"4775807", 7);
        }
        if (c > 0) {
            return false;  // beyond 64 bits: the reader refuses it
        }
    }
    if (out->negative && out->dayCount == 0) {
        // "-00:00:00" reads as zero: only a non-zero duration carries the sign here.
        bool zero = CompareSameLength(out->clock, L"00:00:00", 8) == 0;
        for (std::size_t i = 0; zero && i < out->fractionCount; ++i) {
            zero = out->fraction[i] == L'0';
        }
        if (zero) {
            return false;
        }
    }
    return true;
}

inline bool ShapeDuration(const std::wstring& text, DurationShape* out) noexcept {
    const wchar_t* p = text.data();
    std::size_t n = text.size();
    if (n == 0) {
        *out = DurationShape{false, nullptr, 0, L"00:00:00", nullptr, 0};
        return true;
    }
    const bool negative = *p == L'-';
    p += static_cast<std::size_t>(negative);
    n -= static_cast<std::size_t>(negative);
#if defined(__SSE2__)
    if (ShapeShortDuration(p, n, negative, out)) {
        return true;
    }
#endif
    out->negative = negative;
    return ShapeAnyDuration(p, n, out);
}

inline EOrderResult LessDuration(const std::wstring& a, const std::wstring& b) noexcept {
    DurationShape x;
    DurationShape y;
    if (!ShapeDuration(a, &x) || !ShapeDuration(b, &y)) {
        return EOrderResult::eUnknown;
    }
    // The magnitudes first, then the signs, without a branch on them.
    int c = CompareDigitRuns(x.days, x.dayCount, y.days, y.dayCount);
    if (c == 0) {
        c = CompareSameLength(x.clock, y.clock, 8);
    }
    if (c == 0) {
        c = CompareFractions(x.fraction, x.fractionCount, y.fraction, y.fractionCount);
    }
    const bool less =
        (x.negative & !y.negative) | ((x.negative == y.negative) & (x.negative ? c > 0 : c < 0));
    return less ? EOrderResult::eLess : EOrderResult::eNotLess;
}

}  // namespace order

// The order of canonical texts of type T: operator< of two payloads decided from their
// characters, eUnknown when either text is not recognised or T has no such order (bool and
// the text types).
template <EValueType T>
EOrderResult LessCanonicalAs(const std::wstring& a, const std::wstring& b) noexcept {
    if constexpr (T == eVtInt || T == eVtIntOrNone) {
        constexpr std::wstring_view empty = ValueType<T>::kDefaultText;
        return order::LessInt(a, b, empty.data(), empty.size());
    } else if constexpr (T == eVtDouble) {
        return order::LessDouble(a, b);
    } else if constexpr (T == eVtTime) {
        return order::LessTime(a, b);
    } else if constexpr (T == eVtDuration) {
        return order::LessDuration(a, b);
    } else {
        return EOrderResult::eUnknown;
    }
}

// LessCanonicalAs of a type given at run time; eUnknown for a number that is no value type.
inline EOrderResult LessCanonical(EValueType type, const std::wstring& a,
                                  const std::wstring& b) noexcept {
    return VisitValueType(
        type, [&](auto tag) noexcept { return LessCanonicalAs<decltype(tag)::value>(a, b); },
        []() noexcept { return EOrderResult::eUnknown; });
}

}  // namespace Stv::detail

#endif  // KRSTV_VALUE_ORDER_H_
