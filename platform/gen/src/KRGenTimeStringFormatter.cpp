#include "KRGenTimeStringFormatter.h"

#include "KRGenLocaleData.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace {

using Gen::detail::LocaleData;

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::size_t kFractionDigits = 7;

// The civil calendar shows the years 0001 to 9999.
constexpr std::int64_t kMinSeconds =
    std::chrono::sys_days{std::chrono::year{1} / 1 / 1}.time_since_epoch().count() * kSecondsPerDay;
constexpr std::int64_t kMaxSeconds =
    (std::chrono::sys_days{std::chrono::year{10000} / 1 / 1}.time_since_epoch().count() *
     kSecondsPerDay) -
    1;
// Local offsets stay well within a day; farther out no zone needs to be asked.
constexpr std::int64_t kOffsetMargin = 2 * kSecondsPerDay;

static_assert(sizeof(std::time_t) >= 8, "time_t must hold the years 0001-9999");

constexpr std::wstring_view kDefaultDurationMask = L"HH:mm:ss";

// Units of a duration mask, ordered so that the largest one can be taken with max.
enum EUnit : int { eUnitNone = 0, eUnitSeconds, eUnitMinutes, eUnitHours, eUnitDays };

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// 'B' (flexible day period) is read as the AM/PM marker: it is the only other letter found in
// the default patterns of the locales that identifiers reach (zh-TW).
bool IsAbsoluteLetter(wchar_t c) {
    switch (c) {
        case L'y':
        case L'M':
        case L'd':
        case L'E':
        case L'a':
        case L'B':
        case L'h':
        case L'H':
        case L'm':
        case L's':
        case L'S':
            return true;
        default:
            return false;
    }
}

bool IsDurationLetter(wchar_t c) {
    return c == L'd' || c == L'H' || c == L'm' || c == L's' || c == L'S';
}

// Walks a mask once, left to right. Literal text goes to `literal(first, count)`; a run of
// `count` equal letters that `known` accepts goes to `field(letter, count)`, an unknown run
// goes to `literal` as itself. Quoting: '...' is literal, '' is one apostrophe inside and
// outside quotes; an unterminated quote takes the rest literally. Returns false when the mask
// holds an unknown letter or an unterminated quote. Each element of the mask is looked at once.
template <class Known, class Literal, class Field>
bool WalkMask(std::wstring_view mask, Known known, Literal literal, Field field) {
    bool bOk = true;
    const wchar_t* p = mask.data();
    const wchar_t* const end = p + mask.size();
    while (p < end) {
        const wchar_t c = *p;
        if (c == L'\'') {
            if (p + 1 < end && p[1] == L'\'') {
                literal(p, 1);
                p += 2;
                continue;
            }
            ++p;
            for (;;) {
                const wchar_t* q = std::find(p, end, L'\'');
                if (q > p) {
                    literal(p, static_cast<std::size_t>(q - p));
                }
                if (q == end) {
                    bOk = false;
                    p = end;
                    break;
                }
                if (q + 1 < end && q[1] == L'\'') {
                    literal(q, 1);
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                break;
            }
        } else if (IsAsciiLetter(c)) {
            const wchar_t* q = p + 1;
            while (q < end && *q == c) {
                ++q;
            }
            const auto count = static_cast<std::size_t>(q - p);
            if (known(c)) {
                field(c, count);
            } else {
                bOk = false;
                literal(p, count);
            }
            p = q;
        } else {
            const wchar_t* q = p + 1;
            while (q < end && *q != L'\'' && !IsAsciiLetter(*q)) {
                ++q;
            }
            literal(p, static_cast<std::size_t>(q - p));
            p = q;
        }
    }
    return bOk;
}

void AppendNumber(std::wstring& out, std::uint64_t value, std::size_t width) {
    // Digits are written straight as wide characters: appending narrow ones would go through a
    // temporary text.
    wchar_t digits[20];
    wchar_t* first = digits + 20;
    do {
        *--first = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    const auto length = static_cast<std::size_t>(digits + 20 - first);
    if (width > length) {
        out.append(width - length, L'0');
    }
    out.append(first, length);
}

// The first `count` digits of the 7-digit tick fraction, cut, not rounded; beyond 7 digits
// zeros follow (the ticks hold no finer digits).
void AppendFraction(std::wstring& out, std::uint64_t fraction, std::size_t count) {
    wchar_t digits[kFractionDigits];
    for (std::size_t i = kFractionDigits; i-- > 0;) {
        digits[i] = static_cast<wchar_t>(L'0' + fraction % 10);
        fraction /= 10;
    }
    out.append(digits, std::min(count, kFractionDigits));
    if (count > kFractionDigits) {
        out.append(count - kFractionDigits, L'0');
    }
}

std::wstring TicksText(std::int64_t ticks) {
    char buf[24];
    buf[0] = '@';
    char* const last = std::to_chars(buf + 1, buf + sizeof(buf), ticks).ptr;
    return std::wstring(buf, last);
}

struct CivilTime {
    int iYear;
    unsigned uMonth;    // 1-12
    unsigned uDay;      // 1-31
    unsigned uWeekday;  // 0 Sunday - 6 Saturday
    unsigned uHour;
    unsigned uMinute;
    unsigned uSecond;
    std::uint64_t uFraction;  // 100 ns ticks within the second
};

// The local zone's offset from UTC in seconds (east positive) at a point in time; false when
// the C library cannot place it.
bool LocalOffset(std::int64_t utcSeconds, std::int64_t& offset) {
    const auto utc = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
#if defined(_WIN32)
    // The C runtime places the years 1970 to 3000 only; outside them the zone's standard offset
    // holds (no daylight saving time).
    if (_localtime64_s(&local, &utc) != 0) {
        _tzset();
        offset = -static_cast<std::int64_t>(_timezone);  // seconds west of UTC
        return true;
    }
    using namespace std::chrono;
    const sys_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    offset = day.time_since_epoch().count() * kSecondsPerDay + local.tm_hour * 3600 +
             local.tm_min * 60 + local.tm_sec - utcSeconds;
    return true;
#else
    if (localtime_r(&utc, &local) == nullptr) {
        return false;
    }
    offset = local.tm_gmtoff;
    return true;
#endif
}

// The calendar fields of a point in time in UTC or in the local zone; false when the point
// (after the local offset) lies outside the years 0001-9999 or the C library cannot place it.
bool ToCivilTime(std::int64_t ticks, bool localTime, CivilTime& civil) {
    std::int64_t seconds = ticks / kTicksPerSecond;
    std::int64_t fraction = ticks % kTicksPerSecond;
    if (fraction < 0) {
        fraction += kTicksPerSecond;
        --seconds;
    }
    if (seconds < kMinSeconds - kOffsetMargin || seconds > kMaxSeconds + kOffsetMargin) {
        return false;
    }
    if (localTime) {
        std::int64_t offset = 0;
        if (!LocalOffset(seconds, offset)) {
            return false;
        }
        seconds += offset;
    }
    if (seconds < kMinSeconds || seconds > kMaxSeconds) {
        return false;
    }
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t secondOfDay = seconds % kSecondsPerDay;
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --days;
    }
    const std::chrono::sys_days day{std::chrono::days{days}};
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss<std::chrono::seconds> hms{std::chrono::seconds{secondOfDay}};
    civil.iYear = static_cast<int>(ymd.year());
    civil.uMonth = static_cast<unsigned>(ymd.month());
    civil.uDay = static_cast<unsigned>(ymd.day());
    civil.uWeekday = std::chrono::weekday{day}.c_encoding();
    civil.uHour = static_cast<unsigned>(hms.hours().count());
    civil.uMinute = static_cast<unsigned>(hms.minutes().count());
    civil.uSecond = static_cast<unsigned>(hms.seconds().count());
    civil.uFraction = static_cast<std::uint64_t>(fraction);
    return true;
}

// MMM abbreviated, MMMM wide, five or more narrow (as in Unicode patterns).
const std::wstring& MonthName(const LocaleData& data, unsigned month, std::size_t count) {
    const std::size_t i = month - 1;
    if (count == 3) {
        return data.arrShortMonths[i];
    }
    return count == 4 ? data.arrMonths[i] : data.arrNarrowMonths[i];
}

// E to EEE abbreviated, EEEE wide, EEEEE narrow, six or more the shortest form ("Su").
const std::wstring& WeekdayName(const LocaleData& data, unsigned weekday, std::size_t count) {
    if (count <= 3) {
        return data.arrShortWeekdays[weekday];
    }
    if (count == 4) {
        return data.arrWeekdays[weekday];
    }
    return count == 5 ? data.arrNarrowWeekdays[weekday] : data.arrShorterWeekdays[weekday];
}

void AppendTimeField(std::wstring& out, const LocaleData& data, const CivilTime& civil,
                     wchar_t letter, std::size_t count) {
    switch (letter) {
        case L'y':
            // y the full year, yy its two low digits, more: zero-padded to the count.
            if (count == 2) {
                AppendNumber(out, static_cast<std::uint64_t>(civil.iYear % 100), 2);
            } else {
                AppendNumber(out, static_cast<std::uint64_t>(civil.iYear), count);
            }
            break;
        case L'M':
            if (count <= 2) {
                AppendNumber(out, civil.uMonth, count);
            } else {
                out += MonthName(data, civil.uMonth, count);
            }
            break;
        case L'E':
            out += WeekdayName(data, civil.uWeekday, count);
            break;
        case L'a':
        case L'B':
            out += data.arrAmPm[civil.uHour >= 12 ? 1 : 0];
            break;
        case L'h':
            AppendNumber(out, civil.uHour % 12 == 0 ? 12 : civil.uHour % 12, count);
            break;
        case L'S':
            AppendFraction(out, civil.uFraction, count);
            break;
        default: {
            // d, H, m, s: zero-padded to the count.
            const unsigned value = letter == L'd'   ? civil.uDay
                                   : letter == L'H' ? civil.uHour
                                   : letter == L'm' ? civil.uMinute
                                                    : civil.uSecond;
            AppendNumber(out, value, count);
            break;
        }
    }
}

int LargestUnit(std::wstring_view mask) {
    int unit = eUnitNone;
    WalkMask(
        mask, IsDurationLetter, [](const wchar_t*, std::size_t) {},
        [&unit](wchar_t letter, std::size_t) {
            const int fieldUnit = letter == L'd'   ? eUnitDays
                                  : letter == L'H' ? eUnitHours
                                  : letter == L'm' ? eUnitMinutes
                                  : letter == L's' ? eUnitSeconds
                                                   : eUnitNone;
            unit = std::max(unit, fieldUnit);
        });
    return unit;
}

}  // namespace

KRGenTimeStringFormatter::KRGenTimeStringFormatter() = default;

KRGenTimeStringFormatter::~KRGenTimeStringFormatter() = default;

bool KRGenTimeStringFormatter::SetAbsoluteMask(const std::wstring& mask, unsigned long locale) {
    m_strMask = mask;
    const LocaleData& data = Gen::detail::GetLocaleData(locale);
    m_ulLocale = locale;
    m_eMode = EMode::eAbsolute;
    m_eLead = Gen::eLeadTypeWrap;
    m_iLeadUnit = eUnitNone;
    m_pLocaleData = &data;
    const std::wstring_view effective =
        mask.empty() ? std::wstring_view(data.strDateTimePattern) : std::wstring_view(mask);
    return WalkMask(
        effective, IsAbsoluteLetter, [](const wchar_t*, std::size_t) {},
        [](wchar_t, std::size_t) {});
}

bool KRGenTimeStringFormatter::SetDurationMask(const std::wstring& mask, Gen::ELeadType lead,
                                               unsigned long locale) {
    m_strMask = mask;
    const std::wstring_view effective =
        mask.empty() ? kDefaultDurationMask : std::wstring_view(mask);
    const bool bKnownLead = lead == Gen::eLeadTypeWrap || lead == Gen::eLeadTypeTotal;
    m_ulLocale = locale;
    m_eMode = EMode::eDuration;
    m_eLead = lead == Gen::eLeadTypeTotal ? Gen::eLeadTypeTotal : Gen::eLeadTypeWrap;
    m_iLeadUnit = LargestUnit(effective);
    m_pLocaleData = nullptr;  // durations use no names
    const bool bKnownLetters = WalkMask(
        effective, IsDurationLetter, [](const wchar_t*, std::size_t) {},
        [](wchar_t, std::size_t) {});
    return bKnownLead && bKnownLetters;
}

std::wstring KRGenTimeStringFormatter::Format2String(const KRGenTime& t, bool localTime) const {
    CivilTime civil{};
    if (!ToCivilTime(t.GetTicks(), localTime, civil)) {
        return TicksText(t.GetTicks());
    }
    const LocaleData& data = m_pLocaleData != nullptr
                                 ? *static_cast<const LocaleData*>(m_pLocaleData)
                                 : Gen::detail::GetLocaleData(m_ulLocale);
    const std::wstring_view mask = m_eMode == EMode::eAbsolute && !m_strMask.empty()
                                       ? std::wstring_view(m_strMask)
                                       : std::wstring_view(data.strDateTimePattern);
    std::wstring out;
    out.reserve(mask.size() + 16);
    WalkMask(
        mask, IsAbsoluteLetter,
        [&out](const wchar_t* first, std::size_t count) { out.append(first, count); },
        [&](wchar_t letter, std::size_t count) {
            AppendTimeField(out, data, civil, letter, count);
        });
    return out;
}

std::wstring KRGenTimeStringFormatter::Format2String(const KRGenTimeDiff& d, bool sign) const {
    const bool bOwnMask = m_eMode == EMode::eDuration;
    const std::wstring_view mask =
        bOwnMask && !m_strMask.empty() ? std::wstring_view(m_strMask) : kDefaultDurationMask;
    const bool bTotal = bOwnMask ? m_eLead == Gen::eLeadTypeTotal : true;
    const int leadUnit = bTotal ? (bOwnMask ? m_iLeadUnit : eUnitHours) : eUnitDays;

    const std::int64_t ticks = d.GetTimeDiff();
    // The magnitude in unsigned arithmetic: INT64_MIN has no signed negation.
    const std::uint64_t magnitude = ticks < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(ticks)
                                              : static_cast<std::uint64_t>(ticks);
    const std::uint64_t fraction = magnitude % kTicksPerSecond;
    const std::uint64_t totalSeconds = magnitude / kTicksPerSecond;
    const std::uint64_t days = totalSeconds / kSecondsPerDay;
    const std::uint64_t hours = totalSeconds / 3600;
    const std::uint64_t minutes = totalSeconds / 60;
    // The lead unit carries the whole rest; days never wrap (there is no larger unit).
    const std::uint64_t hourField = leadUnit == eUnitHours ? hours : hours % 24;
    const std::uint64_t minuteField = leadUnit == eUnitMinutes ? minutes : minutes % 60;
    const std::uint64_t secondField = leadUnit == eUnitSeconds ? totalSeconds : totalSeconds % 60;

    std::wstring out;
    out.reserve(mask.size() + 16);
    if (sign && ticks < 0) {
        out.push_back(L'-');
    }
    WalkMask(
        mask, IsDurationLetter,
        [&out](const wchar_t* first, std::size_t count) { out.append(first, count); },
        [&](wchar_t letter, std::size_t count) {
            switch (letter) {
                case L'd':
                    AppendNumber(out, days, count);
                    break;
                case L'H':
                    AppendNumber(out, hourField, count);
                    break;
                case L'm':
                    AppendNumber(out, minuteField, count);
                    break;
                case L's':
                    AppendNumber(out, secondField, count);
                    break;
                default:
                    AppendFraction(out, fraction, count);
                    break;
            }
        });
    return out;
}

std::wstring KRGenTimeStringFormatter::GetDefaultDateTimeFormat(unsigned long locale, bool date,
                                                                bool time) {
    if (!date && !time) {
        return {};
    }
    const LocaleData& data = Gen::detail::GetLocaleData(locale);
    if (date && time) {
        return data.strDateTimePattern;
    }
    return date ? data.strDatePattern : data.strTimePattern;
}

std::wstring KRGenTimeStringFormatter::GetDefaultDurationFormat(unsigned long /*locale*/,
                                                                bool seconds) {
    return seconds ? std::wstring(kDefaultDurationMask) : std::wstring(L"HH:mm");
}
