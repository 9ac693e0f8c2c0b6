// Readers and writers of the canonical texts of KRGenTime and KRGenTimeDiff.
#include "KRGenConvert.h"
#include "KRGenConvertDetail.h"
#include "KRGenTime.h"

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace Gen {

namespace {

using detail::IsDigit;
using detail::NarrowAscii;
using detail::WidenAscii;

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// A tick is 100 nanoseconds, so a day has 864,000,000,000 of them and 64 signed bits reach about
// 29,000 years to either side of tick zero, 1970-01-01 UTC.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
// Seven decimals are exactly one tick. This must stay in step with kTicksPerSecond, which is 10 to
// the power of 7.
constexpr int kFractionDigits = 7;

// The tick range written in calendar form: 0001-01-01T00:00:00Z up to the last tick of
// 9999-12-31. Everything else is written "@<ticks>".
constexpr std::int64_t kFirstCalendarTick =
    std::chrono::sys_days{std::chrono::year{1} / 1 / 1}.time_since_epoch().count() * kTicksPerDay;
// One tick before year 10000 starts, so 9999-12-31T23:59:59.9999999 still gets four year digits.
constexpr std::int64_t kLastCalendarTick =
    std::chrono::sys_days{std::chrono::year{10000} / 1 / 1}.time_since_epoch().count() *
        kTicksPerDay -
    1;

// Reads exactly `count` decimal digits at `p`, advancing it.
bool ReadFixed(const wchar_t*& p, const wchar_t* end, int count, int* value) noexcept {
    // The length is checked once here, which lets the loop read `*p` without testing for the end.
    if (end - p < count) {
        return false;
    }
    int v = 0;
    for (int i = 0; i < count; ++i, ++p) {
        // On failure `p` may already have moved while `*value` is untouched; the callers give up
        // at the first failure, so neither matters to them.
        if (!IsDigit(*p)) {
            return false;
        }
        v = v * 10 + (*p - L'0');
    }
    *value = v;
    return true;
}

// Leaves `p` where it was on a mismatch. The end test has to come first, since `*p` may not be
// read there.
bool ReadChar(const wchar_t*& p, const wchar_t* end, wchar_t c) noexcept {
    if (p == end || *p != c) {
        return false;
    }
    ++p;
    return true;
}

// Reads one or more digits; values beyond kSaturated stay there (they overflow any tick count
// anyway), so that no number of digits can overflow.
constexpr std::uint64_t kSaturated = 1'000'000'000'000'000;

bool ReadRun(const wchar_t*& p, const wchar_t* end, std::size_t* digits,
             std::uint64_t* value) noexcept {
    const wchar_t* const first = p;
    std::uint64_t v = 0;
    for (; p != end && IsDigit(*p); ++p) {
        // The test precedes the multiplication, so the largest value computed is
        // 9,999,999,999,999,999. A saturated count times the ticks of an hour or a day exceeds 64
        // bits, so ReadDuration's overflow checks refuse it.
        v = v >= kSaturated ? kSaturated : v * 10 + static_cast<std::uint64_t>(*p - L'0');
    }
    *digits = static_cast<std::size_t>(p - first);
    *value = v;
    return p != first;
}

// Reads ".f{1,7}" if present, as ticks; true also when there is no fraction.
bool ReadFraction(const wchar_t*& p, const wchar_t* end, std::int64_t* ticks) noexcept {
    *ticks = 0;
    if (p == end || *p != L'.') {
        return true;
    }
    ++p;
    std::int64_t v = 0;
    int count = 0;
    for (; p != end && IsDigit(*p); ++p, ++count) {
        // An eighth digit is refused rather than rounded or cut off, even if it is zero.
        if (count == kFractionDigits) {
            return false;
        }
        v = v * 10 + (*p - L'0');
    }
    // A point without digits is an error, unlike a missing fraction.
    if (count == 0) {
        return false;
    }
    // Scales to ticks by the missing places: ".5" has one digit, so 5 is multiplied by ten six
    // times and becomes 5,000,000.
    for (; count < kFractionDigits; ++count) {
        v *= 10;
    }
    *ticks = v;
    return true;
}

// "@" [-] 1 to 19 digits, the value within 64 bits.
bool ReadTickForm(const wchar_t* p, const wchar_t* end, std::int64_t* ticks) noexcept {
    ++p;  // '@'
    const std::size_t count = static_cast<std::size_t>(end - p);
    const std::size_t sign = count != 0 && *p == L'-' ? 1 : 0;
    // The length test guards the read of `p[sign]`. The longest accepted text, a minus and 19
    // digits, is 20 characters and fits `buf`.
    if (count <= sign || count - sign > 19 || !IsDigit(p[sign])) {
        return false;
    }
    char buf[24];
    if (!NarrowAscii(p, count, buf)) {
        return false;
    }
    // Nineteen digits can still exceed the 64-bit range, which from_chars reports in `ec`; the
    // pointer comparison refuses trailing characters, as in "@12x".
    const auto [ptr, ec] = std::from_chars(buf, buf + count, *ticks);
    return ec == std::errc{} && ptr == buf + count;
}

bool ReadTime(const std::wstring& text, std::int64_t* ticks) noexcept {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    if (p != end && *p == L'@') {
        return ReadTickForm(p, end, ticks);
    }
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Each reader advances `p`, so the order of these conditions is the order of the fields in the
    // text.
    if (!ReadFixed(p, end, 4, &year) || !ReadChar(p, end, L'-') || !ReadFixed(p, end, 2, &month) ||
        !ReadChar(p, end, L'-') || !ReadFixed(p, end, 2, &day)) {
        return false;
    }
    // Either separator is read, but convert2str writes 'T'.
    if (p == end || (*p != L'T' && *p != L' ')) {
        return false;
    }
    ++p;
    if (!ReadFixed(p, end, 2, &hour) || !ReadChar(p, end, L':') || !ReadFixed(p, end, 2, &minute) ||
        !ReadChar(p, end, L':') || !ReadFixed(p, end, 2, &second)) {
        return false;
    }
    std::int64_t fraction = 0;
    if (!ReadFraction(p, end, &fraction)) {
        return false;
    }
    // Stays zero when the text names no zone, so such a text is read as UTC.
    std::int64_t offset = 0;  // ticks east of UTC
    if (p != end && *p == L'Z') {
        ++p;
    } else if (p != end && (*p == L'+' || *p == L'-')) {
        const bool west = *p == L'-';
        ++p;
        int offsetHour = 0;
        int offsetMinute = 0;
        if (!ReadFixed(p, end, 2, &offsetHour) || !ReadChar(p, end, L':') ||
            !ReadFixed(p, end, 2, &offsetMinute) || offsetHour > 23 || offsetMinute > 59) {
            return false;
        }
        // "12:00:00+02:00" gives an offset of 72,000,000,000 ticks, which is subtracted below and
        // yields 10:00:00 UTC; a western offset is negative and so moves the time later.
        offset = offsetHour * kTicksPerHour + offsetMinute * kTicksPerMinute;
        offset = west ? -offset : offset;
    }
    // Refuses leftover text, year 0000, hour 24 and leap second 60. Month and day are left to the
    // calendar check below.
    if (p != end || year < 1 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Refuses month 13 or 2023-02-29 before the conversion to days, which needs a valid date.
    if (!date.ok()) {
        return false;
    }
    // Years 1-9999 and offsets below a day keep every term far inside 64 bits.
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    *ticks = days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
             second * kTicksPerSecond + fraction - offset;
    // The offset may push the result out of the calendar range: 0001-01-01T00:00:00+01:00 lies an
    // hour before kFirstCalendarTick. It is accepted, and convert2str writes it in the "@" form.
    return true;
}

// `[-][d.]h:mm:ss[.f{1,7}]`; hours 1 or 2 digits up to 23 after days, any number of digits
// without days. Unsigned arithmetic with overflow checks: no text can overflow.
bool ReadDuration(const std::wstring& text, std::int64_t* ticks) noexcept {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    const bool negative = p != end && *p == L'-';
    p += negative ? 1 : 0;
    std::uint64_t days = 0;
    std::uint64_t hours = 0;
    std::size_t digits = 0;
    // The first number is taken as hours until a point after it shows that it was days.
    if (!ReadRun(p, end, &digits, &hours)) {
        return false;
    }
    if (p != end && *p == L'.') {
        ++p;
        days = hours;
        // The digit count is tested besides the value because leading zeros count: "1.005:00:00"
        // is refused.
        if (!ReadRun(p, end, &digits, &hours) || digits > 2 || hours > 23) {
            return false;
        }
    }
    int minute = 0;
    int second = 0;
    std::int64_t fraction = 0;
    if (!ReadChar(p, end, L':') || !ReadFixed(p, end, 2, &minute) || !ReadChar(p, end, L':') ||
        !ReadFixed(p, end, 2, &second) || !ReadFraction(p, end, &fraction) || p != end ||
        minute > 59 || second > 59) {
        return false;
    }
    std::uint64_t magnitude = 0;
    std::uint64_t hourTicks = 0;
    // "1.02:03:04.5" adds 864,000,000,000 for the day, 72,000,000,000 for the hours and
    // 1,845,000,000 for the rest, giving 937,845,000,000 ticks.
    if (__builtin_mul_overflow(days, static_cast<std::uint64_t>(kTicksPerDay), &magnitude) ||
        __builtin_mul_overflow(hours, static_cast<std::uint64_t>(kTicksPerHour), &hourTicks) ||
        __builtin_add_overflow(magnitude, hourTicks, &magnitude) ||
        __builtin_add_overflow(magnitude,
                               static_cast<std::uint64_t>(minute * kTicksPerMinute +
                                                          second * kTicksPerSecond + fraction),
                               &magnitude)) {
        return false;
    }
    constexpr auto kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one tick further, to 2^63.
    if (magnitude > kMaxPositive + (negative ? 1 : 0)) {
        return false;
    }
    // Modular conversion (defined since C++20) gives INT64_MIN for a magnitude of 2^63.
    *ticks = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

// Fills exactly `count` places from the right, padding with zeros: 7 in two places is "07". Digits
// beyond `count` would be lost, so callers pass values that fit.
char* WriteDigits(char* p, unsigned value, int count) noexcept {
    for (int i = count - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + count;
}

// ".fffffff" with trailing zeros dropped; nothing for a zero fraction.
char* WriteFraction(char* p, std::uint64_t fraction) noexcept {
    // Besides omitting the point, this keeps zero out of the loop below, which would not end for
    // it.
    if (fraction == 0) {
        return p;
    }
    int count = kFractionDigits;
    // Each dropped zero shortens the field, so leading zeros survive: 500,000 ticks become 5 in
    // two places, ".05".
    while (fraction % 10 == 0) {
        fraction /= 10;
        --count;
    }
    *p++ = '.';
    return WriteDigits(p, static_cast<unsigned>(fraction), count);
}

}  // namespace

// Parses into a local, so `*out` is left untouched when the text is refused.
template <>
bool convert<KRGenTime>(const std::wstring& text, KRGenTime* out) {
    std::int64_t ticks = 0;
    if (!ReadTime(text, &ticks)) {
        return false;
    }
    *out = KRGenTime::FromTicks(ticks);
    return true;
}

template <>
bool convert<KRGenTimeDiff>(const std::wstring& text, KRGenTimeDiff* out) {
    std::int64_t ticks = 0;
    if (!ReadDuration(text, &ticks)) {
        return false;
    }
    *out = KRGenTimeDiff::FromTicks(ticks);
    return true;
}

std::wstring convert2str(const KRGenTime& value) {
    const std::int64_t ticks = value.GetTicks();
    // The calendar form takes at most 28 characters and the "@" form at most 21.
    char buf[40];
    char* p = buf;
    if (ticks < kFirstCalendarTick || ticks > kLastCalendarTick) {
        *p++ = '@';
        p = std::to_chars(p, buf + sizeof buf, ticks).ptr;
        return WidenAscii(buf, p);
    }
    const std::chrono::sys_time<Ticks> point{Ticks{ticks}};
    // Rounds towards the past, so the time of day is not negative before 1970: tick -1 gives
    // 1969-12-31 and 23:59:59.9999999.
    const auto day = std::chrono::floor<std::chrono::days>(point);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss<Ticks> clock{point - day};
    p = WriteDigits(p, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    *p++ = '-';
    p = WriteDigits(p, static_cast<unsigned>(date.month()), 2);
    *p++ = '-';
    p = WriteDigits(p, static_cast<unsigned>(date.day()), 2);
    *p++ = 'T';
    p = WriteDigits(p, static_cast<unsigned>(clock.hours().count()), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<unsigned>(clock.minutes().count()), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<unsigned>(clock.seconds().count()), 2);
    p = WriteFraction(p, static_cast<std::uint64_t>(clock.subseconds().count()));
    *p++ = 'Z';
    return WidenAscii(buf, p);
}

std::wstring convert2str(const KRGenTimeDiff& value) {
    const std::int64_t ticks = value.GetTimeDiff();
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const std::uint64_t magnitude =
        ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
    // For INT64_MIN the magnitude splits into 10675199 days and 02:48:05.4775808.
    const std::uint64_t seconds = magnitude / kTicksPerSecond;
    const std::uint64_t days = seconds / 86'400;
    char buf[40];
    char* p = buf;
    if (ticks < 0) {
        *p++ = '-';
    }
    // Days appear from 24 hours on, so "100:00:00" is read but written back as "4.04:00:00".
    if (days != 0) {
        p = std::to_chars(p, buf + sizeof buf, days).ptr;
        *p++ = '.';
    }
    p = WriteDigits(p, static_cast<unsigned>(seconds / 3'600 % 24), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<unsigned>(seconds / 60 % 60), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<unsigned>(seconds % 60), 2);
    p = WriteFraction(p, magnitude % kTicksPerSecond);
    return WidenAscii(buf, p);
}

}  // namespace Gen
