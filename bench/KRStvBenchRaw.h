// The raw limits: the least work that any implementation of the measured interfaces must do,
// written directly against the standard library. Each reads the same grammar as ours where
// that costs something (an optional '+', the refusal of non-ASCII text, calendar checks).
#ifndef KRSTV_BENCH_RAW_H_
#define KRSTV_BENCH_RAW_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace krbench::raw {

// Narrows an ASCII text onto a stack buffer; false for a non-ASCII character or a text longer
// than the buffer. An optional leading '+' is dropped when `plus` is set (from_chars takes
// none).
inline bool Narrow(const std::wstring& text, char* buf, std::size_t cap, std::size_t* n,
                   bool plus) noexcept {
    const wchar_t* p = text.data();
    std::size_t count = text.size();
    if (plus && count != 0 && *p == L'+') {
        ++p;
        --count;
    }
    if (count > cap) {
        return false;
    }
    char32_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        seen |= static_cast<char32_t>(p[i]);
        buf[i] = static_cast<char>(p[i]);
    }
    *n = count;
    return seen < 0x80;
}

inline bool ParseDouble(const std::wstring& text, double* out) noexcept {
    char buf[64];
    std::size_t n = 0;
    if (!Narrow(text, buf, sizeof buf, &n, true)) {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(buf, buf + n, *out);
    return ec == std::errc{} && ptr == buf + n;
}

inline bool ParseInt(const std::wstring& text, int* out) noexcept {
    char buf[16];
    std::size_t n = 0;
    if (!Narrow(text, buf, sizeof buf, &n, true)) {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(buf, buf + n, *out);
    return ec == std::errc{} && ptr == buf + n;
}

inline std::wstring Widen(const char* first, const char* last) {
    return std::wstring(first, last);
}

// from_chars, to_chars shortest, the std::wstring.
inline std::wstring RoundTripDouble(const std::wstring& text) {
    double v = 0.0;
    ParseDouble(text, &v);
    char out[32];
    const auto r = std::to_chars(out, out + sizeof out, v);
    return Widen(out, r.ptr);
}

inline std::wstring RoundTripInt(const std::wstring& text) {
    int v = 0;
    ParseInt(text, &v);
    char out[16];
    const auto r = std::to_chars(out, out + sizeof out, v);
    return Widen(out, r.ptr);
}

// Days of a civil date counted from 0000-03-01 and back (the well-known era arithmetic, for
// years from 0001 on, in unsigned numbers so that every division is by a constant).
constexpr std::uint64_t DaysFromCivil(unsigned y, unsigned m, unsigned d) noexcept {
    y -= m <= 2 ? 1 : 0;
    const unsigned era = y / 400;
    const unsigned yoe = y - era * 400;
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::uint64_t>(era) * 146097 + doe;
}

struct Civil {
    unsigned y, m, d;
};

constexpr Civil CivilFromDays(std::uint64_t days) noexcept {
    const auto era = static_cast<unsigned>(days / 146097);
    const auto doe = static_cast<unsigned>(days % 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Civil{yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// 1970-01-01 counted from 0000-03-01.
constexpr std::uint64_t kEpochDays = 719468;

constexpr std::int64_t kTicksPerSecond = 10'000'000;

inline bool Digits(const wchar_t*& p, const wchar_t* end, int count, int* value) noexcept {
    if (end - p < count) {
        return false;
    }
    int v = 0;
    for (int i = 0; i < count; ++i, ++p) {
        const unsigned digit = static_cast<unsigned>(*p) - L'0';
        if (digit > 9) {
            return false;
        }
        v = v * 10 + static_cast<int>(digit);
    }
    *value = v;
    return true;
}

inline bool Expect(const wchar_t*& p, const wchar_t* end, wchar_t c) noexcept {
    if (p == end || *p != c) {
        return false;
    }
    ++p;
    return true;
}

inline bool Fraction(const wchar_t*& p, const wchar_t* end, std::int64_t* ticks) noexcept {
    *ticks = 0;
    if (p == end || *p != L'.') {
        return true;
    }
    ++p;
    int count = 0;
    std::int64_t v = 0;
    for (; p != end && static_cast<unsigned>(*p) - L'0' <= 9; ++p, ++count) {
        v = v * 10 + (*p - L'0');
    }
    if (count == 0 || count > 7) {
        return false;
    }
    for (; count < 7; ++count) {
        v *= 10;
    }
    *ticks = v;
    return true;
}

// YYYY-MM-DD(T| )hh:mm:ss[.f{1,7}][Z|(+|-)hh:mm] into ticks since the epoch.
inline bool ParseTime(const std::wstring& text, std::int64_t* ticks) noexcept {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!Digits(p, end, 4, &y) || !Expect(p, end, L'-') || !Digits(p, end, 2, &mo) ||
        !Expect(p, end, L'-') || !Digits(p, end, 2, &d) || p == end || (*p != L'T' && *p != L' ')) {
        return false;
    }
    ++p;
    std::int64_t fraction = 0;
    if (!Digits(p, end, 2, &h) || !Expect(p, end, L':') || !Digits(p, end, 2, &mi) ||
        !Expect(p, end, L':') || !Digits(p, end, 2, &s) || !Fraction(p, end, &fraction)) {
        return false;
    }
    std::int64_t offset = 0;
    if (p != end && *p == L'Z') {
        ++p;
    } else if (p != end && (*p == L'+' || *p == L'-')) {
        const bool west = *p++ == L'-';
        int oh = 0, om = 0;
        if (!Digits(p, end, 2, &oh) || !Expect(p, end, L':') || !Digits(p, end, 2, &om) ||
            oh > 23 || om > 59) {
            return false;
        }
        offset = (oh * 60 + om) * 60 * kTicksPerSecond;
        offset = west ? -offset : offset;
    }
    static constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (p != end || y < 1 || mo < 1 || mo > 12 || d < 1 ||
        d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0) || h > 23 || mi > 59 || s > 59) {
        return false;
    }
    const auto days =
        static_cast<std::int64_t>(DaysFromCivil(static_cast<unsigned>(y), static_cast<unsigned>(mo),
                                                static_cast<unsigned>(d))) -
        static_cast<std::int64_t>(kEpochDays);
    *ticks = (days * 86'400 + h * 3'600 + mi * 60 + s) * kTicksPerSecond + fraction - offset;
    return true;
}

inline char* Put(char* p, unsigned v, int count) noexcept {
    for (int i = count - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p + count;
}

inline char* PutFraction(char* p, std::uint64_t fraction) noexcept {
    if (fraction == 0) {
        return p;
    }
    int count = 7;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --count;
    }
    *p++ = '.';
    return Put(p, static_cast<unsigned>(fraction), count);
}

// YYYY-MM-DDThh:mm:ss[.f]Z (years 0001-9999 only: the corpus stays there). Counted from
// 0000-03-01 every number is non-negative, so all divisions are unsigned by constants.
inline std::wstring PrintTime(std::int64_t ticks) {
    const std::uint64_t u = static_cast<std::uint64_t>(ticks) +
                            kEpochDays * 86'400 * static_cast<std::uint64_t>(kTicksPerSecond);
    const std::uint64_t seconds = u / kTicksPerSecond;
    const std::uint64_t fraction = u % kTicksPerSecond;
    const auto rest = static_cast<unsigned>(seconds % 86'400);
    const Civil c = CivilFromDays(seconds / 86'400);
    char buf[40];
    char* p = Put(buf, c.y, 4);
    *p++ = '-';
    p = Put(p, c.m, 2);
    *p++ = '-';
    p = Put(p, c.d, 2);
    *p++ = 'T';
    p = Put(p, rest / 3600, 2);
    *p++ = ':';
    p = Put(p, rest / 60 % 60, 2);
    *p++ = ':';
    p = Put(p, rest % 60, 2);
    p = PutFraction(p, fraction);
    *p++ = 'Z';
    return Widen(buf, p);
}

inline std::wstring RoundTripTime(const std::wstring& text) {
    std::int64_t ticks = 0;
    ParseTime(text, &ticks);
    return PrintTime(ticks);
}

// A run of decimal digits with leading zeros skipped; false when there is none or when more
// than 18 significant digits follow (no duration has that many hours or days).
inline bool Run(const wchar_t*& p, const wchar_t* end, std::uint64_t* value) noexcept {
    const wchar_t* const first = p;
    while (p != end && *p == L'0') {
        ++p;
    }
    const wchar_t* const significant = p;
    std::uint64_t v = 0;
    for (; p != end && static_cast<unsigned>(*p) - L'0' <= 9; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - L'0');
    }
    *value = v;
    return p != first && p - significant <= 18;
}

// [-][d.]h:mm:ss[.f{1,7}] to its canonical text [-][d.]hh:mm:ss[.f], written from the fields
// of the text itself, with no tick count in between: hours beyond a day carry into the days,
// minutes, seconds and the fraction's digits are copied (trailing zeros of the fraction
// dropped), and a zero duration loses its sign. The one piece of arithmetic is the check that
// the duration fits in a signed 64-bit count of 100 ns. A text that is no duration gives the
// zero duration, as a value made of it holds.
inline std::wstring RoundTripDuration(const std::wstring& text) {
    static const std::wstring kZero = L"00:00:00";
    constexpr std::uint64_t kMaxSeconds = 922'337'203'685;  // (2^63 - 1) ticks: .4775807 more
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    const bool negative = p != end && *p == L'-';
    p += negative ? 1 : 0;
    std::uint64_t days = 0;
    std::uint64_t hours = 0;
    if (!Run(p, end, &hours)) {
        return kZero;
    }
    if (p != end && *p == L'.') {
        ++p;
        days = hours;
        const wchar_t* const h = p;
        if (!Run(p, end, &hours) || p - h > 2 || hours > 23) {
            return kZero;
        }
    }
    const wchar_t* const clock = p;  // ":mm:ss"
    int minutes = 0;
    int seconds = 0;
    if (!Expect(p, end, L':') || !Digits(p, end, 2, &minutes) || !Expect(p, end, L':') ||
        !Digits(p, end, 2, &seconds) || minutes > 59 || seconds > 59) {
        return kZero;
    }
    const wchar_t* fraction = p;
    const wchar_t* fractionEnd = p;
    if (p != end && *p == L'.') {
        fraction = ++p;
        while (p != end && static_cast<unsigned>(*p) - L'0' <= 9) {
            ++p;
        }
        fractionEnd = p;
        if (fractionEnd == fraction || fractionEnd - fraction > 7) {
            return kZero;
        }
    }
    if (p != end) {
        return kZero;
    }
    while (fractionEnd != fraction && fractionEnd[-1] == L'0') {
        --fractionEnd;
    }
    days += hours / 24;
    hours %= 24;
    std::uint64_t total = 0;  // whole seconds
    if (__builtin_mul_overflow(days, std::uint64_t{86'400}, &total) ||
        __builtin_add_overflow(total, hours * 3'600 + static_cast<unsigned>(minutes * 60 + seconds),
                               &total) ||
        total > kMaxSeconds) {
        return kZero;
    }
    if (total == kMaxSeconds) {  // only here does the fraction decide
        std::uint64_t ticks = 0;
        int count = 0;
        for (const wchar_t* f = fraction; f != fractionEnd; ++f, ++count) {
            ticks = ticks * 10 + static_cast<unsigned>(*f - L'0');
        }
        for (; count < 7; ++count) {
            ticks *= 10;
        }
        if (ticks > 4'775'807u + (negative ? 1u : 0u)) {
            return kZero;
        }
    }
    wchar_t buf[48];
    wchar_t* o = buf;
    if (negative && (total != 0 || fractionEnd != fraction)) {
        *o++ = L'-';
    }
    if (days != 0) {
        char digits[24];
        const char* const last = std::to_chars(digits, digits + sizeof digits, days).ptr;
        for (const char* d = digits; d != last; ++d) {
            *o++ = static_cast<wchar_t>(*d);
        }
        *o++ = L'.';
    }
    *o++ = static_cast<wchar_t>(L'0' + hours / 10);
    *o++ = static_cast<wchar_t>(L'0' + hours % 10);
    for (const wchar_t* c = clock; c != clock + 6; ++c) {
        *o++ = *c;
    }
    if (fractionEnd != fraction) {
        *o++ = L'.';
        for (const wchar_t* f = fraction; f != fractionEnd; ++f) {
            *o++ = *f;
        }
    }
    return std::wstring(buf, o);
}

}  // namespace krbench::raw

#endif  // KRSTV_BENCH_RAW_H_
