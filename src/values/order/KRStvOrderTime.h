// The order of canonical time texts. Not exported.
#ifndef KRSTV_ORDER_TIME_H_
#define KRSTV_ORDER_TIME_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "values/order/KRStvOrderDigits.h"

namespace Stv::detail::order {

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

// Bounds of the bytes s[12, 20) and s[n - 8, n) of a text of n characters (20 to 28): the
// second block of RecogniseTimeCharacters.
constexpr ByteBounds TimeTailBounds(std::size_t n) noexcept {
    ByteBounds b{};
    for (std::size_t lane = 0; lane < 16; ++lane) {
        const std::size_t c = lane < 8 ? 12 + lane : n - 16 + lane;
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

// Whether s[0, n) has the characters of "YYYY-MM-DDThh:mm:ss[.f{1,7}]Z" with the bounds of
// kTimeLo and kTimeHi, n from 20 to 28 but not 21: two blocks of 16 bytes, the second
// overlapping the first.
template <class V = simd::Scan>
inline bool RecogniseTimeCharacters(const wchar_t* s, std::size_t n) noexcept {
    using Bytes = typename V::Bytes16;
    const bool headOk = Bytes(s).Within(kTimeHead);
    const bool tailOk = Bytes(s + 12, s + n - 8).Within(kTimeTail[n - 20]);
    return headOk & tailOk;
}

// "YYYY-MM-DDThh:mm:ss[.f{1,7}]Z" with a real date of the years 1 to 9999, or "@" with the
// tick count of the canonical writer outside them.
template <class V = simd::Scan>
inline bool RecogniseTime(const std::wstring& text, TimeShape* out) noexcept {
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
                (count == 18 && CompareSameLength<V>(digits, L"621355968000000000", 18) <= 0) ||
                (count == 19 && CompareSameLength<V>(digits, L"9223372036854775808", 19) > 0)) {
                return false;
            }
        } else if (count < 19 || CompareSameLength<V>(digits, L"2534023008000000000", 19) < 0 ||
                   CompareSameLength<V>(digits, L"9223372036854775807", 19) > 0) {
            return false;
        }
        *out = TimeShape{negative ? -1 : 1, digits, count};
        return true;
    }
    if ((n < 20) | (n == 21) | (n > 28) || !RecogniseTimeCharacters<V>(s, n)) {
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

template <class V = simd::Scan>
inline EOrderResult DecideTime(const std::wstring& a, const std::wstring& b) noexcept {
    TimeShape x;
    TimeShape y;
    if (!RecogniseTime<V>(a, &x) || !RecogniseTime<V>(b, &y)) {
        return EOrderResult::eUnknown;
    }
    if (x.tickSide != y.tickSide) {
        return x.tickSide < y.tickSide ? EOrderResult::eLess : EOrderResult::eNotLess;
    }
    if (x.tickSide != 0) {
        const int c = CompareDigitRuns<V>(x.p, x.count, y.p, y.count);
        return FromThreeWay(x.tickSide < 0 ? -c : c);
    }
    // Fixed-width fields from the year to the seconds, then the fraction.
    const std::size_t i = V::MismatchIndex(x.p, y.p, 19);
    if (i < 19) {
        return DigitOf(x.p[i]) < DigitOf(y.p[i]) ? EOrderResult::eLess : EOrderResult::eNotLess;
    }
    return FromThreeWay(CompareFractions<V>(x.p + 20, x.count, y.p + 20, y.count));
}

}  // namespace Stv::detail::order

#endif  // KRSTV_ORDER_TIME_H_
