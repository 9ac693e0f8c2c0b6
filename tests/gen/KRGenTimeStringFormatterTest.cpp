/*
 * Checks how points in time and durations are written under a mask, counted in ticks of 100 ns;
 * points count from 1970. The usual path is one formatter per row: a setter stores the mask and
 * locale and answers whether the mask is valid, then Format2String writes the value, also after a
 * refusal. Further tests compare the output with that of the platform (ICU, or the Windows API),
 * and the last ones look at the locale data underneath and its sharing between threads. Local time
 * depends on the TZ variable, which ScopedTimeZone holds for the length of a test.
 */
#include "KRGenLocaleData.h"
#include "KRGenTimeStringFormatter.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KRTestEnv.h"

namespace {

constexpr unsigned long kEnUs = 0x0409;
constexpr unsigned long kDeDe = 0x0407;
// Stands for no locale; the tests expect it to give the same results as en-US.
constexpr unsigned long kUnknown = 0x7777;

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// Ticks of a UTC civil time.
std::int64_t Ticks(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0,
                   std::int64_t fraction = 0) {
    using namespace std::chrono;
    // sys_days counts from 1970-01-01, so earlier dates give negative ticks and 1970-01-02 gives
    // 864'000'000'000. The sum is formed in 64 bits: the end of year 9999 is about 2.5e18 ticks,
    // well within the limit of about 9.2e18.
    const std::int64_t days = sys_days{year{y} / month{mo} / day{d}}.time_since_epoch().count();
    return (days * 86'400 + h * 3600 + mi * 60 + s) * kTicksPerSecond + fraction;
}

std::int64_t DurationTicks(std::int64_t d, std::int64_t h, std::int64_t m, std::int64_t s,
                           std::int64_t fraction = 0) {
    // Units are added up without any limit on each: 2 days 3 hours are 51 hours. With 4 minutes
    // and 5 seconds that makes 183845 seconds.
    return (((d * 24 + h) * 60 + m) * 60 + s) * kTicksPerSecond + fraction;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    // For failure messages only. Characters outside ASCII are spelled by their code as a decimal
    // number, 228 for ä.
    for (const wchar_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "<U+" + std::to_string(static_cast<unsigned long>(c)) + ">";
        }
    }
    return out;
}

// Sets TZ for one test and restores it afterwards.
class ScopedTimeZone {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. tzset
    // then makes the C library take up the new zone.
    explicit ScopedTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            m_previous = previous;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        // An absent TZ and an empty one are different settings, so the optional records which it
        // was. Being in the destructor, the restoring also happens when an ASSERT leaves the test
        // early.
        if (m_previous) {
            setenv("TZ", m_previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // A copy would put the old zone back when it dies, while the original may still need the new
    // one.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

struct TimeCase {
    std::wstring mask;
    unsigned long locale;
    std::int64_t ticks;
    bool valid;  // what the setter answers
    // Given for refused masks as well, since a refusal does not stop the formatter from writing.
    std::wstring expected;
};

void ExpectTimeCases(const std::vector<TimeCase>& cases, bool localTime) {
    for (const TimeCase& c : cases) {
        // A new formatter for each row, so no row can pass on its mask or locale to a later one.
        KRGenTimeStringFormatter formatter;
        EXPECT_EQ(formatter.SetAbsoluteMask(c.mask, c.locale), c.valid)
            << Narrow(c.mask) << " locale " << c.locale;
        EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(c.ticks), localTime), c.expected)
            << Narrow(c.mask) << " locale " << c.locale << " ticks " << c.ticks;
    }
}

// Tuesday 2026-12-22 16:58:01.2345678 UTC.
const std::int64_t kEvening = Ticks(2026, 12, 22, 16, 58, 1, 2'345'678);

// The default patterns at kEvening: ICU's medium date and time on Linux, Windows' short date
// and long time (as Wine's locale data give them) on Windows.
// German abbreviated month names differ as well.
#if defined(_WIN32)
const std::wstring kEnUsDefault = L"12/22/2026 4:58:01 PM";
const std::wstring kDeDeDefault = L"22.12.2026 16:58:01";
const std::wstring kDeDec = L"Dez";
const std::wstring kDeMar = L"M\u00e4r";
#else
const std::wstring kEnUsDefault = L"Dec 22, 2026, 4:58:01 PM";
const std::wstring kDeDeDefault = L"22.12.2026, 16:58:01";
const std::wstring kDeDec = L"Dez.";
const std::wstring kDeMar = L"M\u00e4rz";
#endif

TEST(KRGenTimeStringFormatterTest, WritesNumericFields) {
    const std::int64_t morning = Ticks(2026, 3, 5, 7, 4, 9);
    // The number of letters is the least width, filled with zeros: 2026 under yyyyy is 02026, 7
    // under HHH is 007. Two letters for the year are the exception and take its last two digits,
    // 26.
    ExpectTimeCases(
        {
            {L"yyyy-MM-dd HH:mm:ss", kEnUs, kEvening, true, L"2026-12-22 16:58:01"},
            {L"y", kEnUs, kEvening, true, L"2026"},
            {L"yy", kEnUs, kEvening, true, L"26"},
            {L"yyy", kEnUs, kEvening, true, L"2026"},
            {L"yyyyy", kEnUs, kEvening, true, L"02026"},
            {L"y yy yyyy", kEnUs, Ticks(7, 1, 1), true, L"7 07 0007"},
            {L"M/d/yy", kEnUs, morning, true, L"3/5/26"},
            {L"MM/dd", kEnUs, morning, true, L"03/05"},
            {L"H:m:s", kEnUs, morning, true, L"7:4:9"},
            {L"HH:mm:ss", kEnUs, morning, true, L"07:04:09"},
            {L"HHH ddd", kEnUs, morning, true, L"007 005"},
            {L"HH:mm", kEnUs, Ticks(2026, 3, 5, 0, 30), true, L"00:30"},
            {L"H", kEnUs, Ticks(2026, 3, 5, 0, 30), true, L"0"},
        },
        false);
}

TEST(KRGenTimeStringFormatterTest, WritesTheTwelveHourClock) {
    // The hour is taken modulo 12 with 0 written as 12, so 00:05 is 12:05 AM, 12:30 is 12:30 PM
    // and 16:58 is 4:58 PM. The half of the day reads the same under a and under aaaa.
    ExpectTimeCases(
        {
            {L"h:mm a", kEnUs, Ticks(2026, 3, 5, 0, 5), true, L"12:05 AM"},
            {L"hh:mm a", kEnUs, Ticks(2026, 3, 5, 0, 5), true, L"12:05 AM"},
            {L"h:mm a", kEnUs, Ticks(2026, 3, 5, 1, 0), true, L"1:00 AM"},
            {L"h:mm a", kEnUs, Ticks(2026, 3, 5, 11, 59), true, L"11:59 AM"},
            {L"h:mm a", kEnUs, Ticks(2026, 3, 5, 12, 30), true, L"12:30 PM"},
            {L"hh:mm aaaa", kEnUs, kEvening, true, L"04:58 PM"},
            {L"h a", kDeDe, Ticks(2026, 3, 5, 0, 5), true, L"12 AM"},
            {L"h a", kDeDe, kEvening, true, L"4 PM"},
        },
        false);
}

TEST(KRGenTimeStringFormatterTest, WritesNamesOfTheLocale) {
    const std::int64_t march = Ticks(2026, 3, 5, 7);  // a Thursday
    // Up to three letters E give the short name, four the full one, five a single letter and six
    // two letters. M turns from number to name at three letters. Years 1 and 9999 try the first
    // and last years that a mask can write.
    ExpectTimeCases(
        {
            {L"MMM", kEnUs, kEvening, true, L"Dec"},
            {L"MMMM", kEnUs, kEvening, true, L"December"},
            {L"MMMMM", kEnUs, kEvening, true, L"D"},
            {L"E EE EEE", kEnUs, kEvening, true, L"Tue Tue Tue"},
            {L"EEEE", kEnUs, kEvening, true, L"Tuesday"},
            {L"EEEEE", kEnUs, kEvening, true, L"T"},
            {L"EEEEEE", kEnUs, kEvening, true, L"Tu"},
            {L"EEEE, MMMM d, y", kEnUs, march, true, L"Thursday, March 5, 2026"},
            {L"MMM", kDeDe, kEvening, true, kDeDec},
            {L"MMMM", kDeDe, kEvening, true, L"Dezember"},
            {L"EEE", kDeDe, kEvening, true, L"Di."},
            {L"EEEE, d. MMMM y", kDeDe, kEvening, true, L"Dienstag, 22. Dezember 2026"},
            {L"MMM MMMM", kDeDe, march, true, kDeMar + L" M\u00e4rz"},
            {L"EEEE", kDeDe, march, true, L"Donnerstag"},
            {L"EEEE d MMMM y", kEnUs, Ticks(1, 1, 1), true, L"Monday 1 January 1"},
            {L"EEEE d MMMM y", kEnUs, Ticks(9999, 12, 31), true, L"Friday 31 December 9999"},
            {L"d MMM", kEnUs, Ticks(2024, 2, 29), true, L"29 Feb"},
        },
        false);
}

TEST(KRGenTimeStringFormatterTest, CutsFractionsWithoutRounding) {
    const std::int64_t almost = Ticks(2026, 12, 31, 23, 59, 59, 9'999'999);
    // Digits past the asked ones are dropped. Rounding .9999999 to three would carry through the
    // seconds up to a new year. A tick gives seven digits, so nine are filled up with zeros,
    // 2345678 becoming 234567800.
    ExpectTimeCases(
        {
            {L"S", kEnUs, kEvening, true, L"2"},
            {L"ss.SSS", kEnUs, kEvening, true, L"01.234"},
            {L"SSSSSSS", kEnUs, kEvening, true, L"2345678"},
            {L"SSSSSSSSS", kEnUs, kEvening, true, L"234567800"},
            {L"HH:mm:ss.SSS", kEnUs, almost, true, L"23:59:59.999"},
            {L"SS", kEnUs, Ticks(2026, 1, 1, 0, 0, 0, 99), true, L"00"},
        },
        false);
}

TEST(KRGenTimeStringFormatterTest, TakesQuotedAndOtherTextLiterally) {
    // Inside quotes nothing is a field. A doubled quote means one quote character, inside or
    // outside, so four in a row give two. In '%n%s' %d the percent signs are plain text, while the
    // last d is the day, 22.
    ExpectTimeCases(
        {
            {L"'at' HH 'o''clock'", kEnUs, kEvening, true, L"at 16 o'clock"},
            {L"''", kEnUs, kEvening, true, L"'"},
            {L"h''mm", kEnUs, kEvening, true, L"4'58"},
            {L"'yyyy MM'", kEnUs, kEvening, true, L"yyyy MM"},
            {L"''''", kEnUs, kEvening, true, L"''"},
            {L"'%n%s' %d", kEnUs, kEvening, true, L"%n%s %22"},
            {L"d\u00e4\u00df\u65e5", kEnUs, kEvening, true, L"22\u00e4\u00df\u65e5"},
            {L"HH\u00a0mm", kEnUs, kEvening, true, L"16\u00a058"},
            // Unknown letters are written as themselves; an unterminated quote runs to the end.
            {L"yyyy Q", kEnUs, kEvening, false, L"2026 Q"},
            {L"%n%s", kEnUs, kEvening, false, L"%n%1"},  // no printf directives: n, s letters
            {L"GGG d zzzz", kEnUs, kEvening, false, L"GGG 22 zzzz"},
            {L"'abc", kEnUs, kEvening, false, L"abc"},
            {L"d 'x", kEnUs, kEvening, false, L"22 x"},
        },
        false);
}

TEST(KRGenTimeStringFormatterTest, EmptyMaskIsTheDefaultPattern) {
    // An empty mask counts as valid even when the locale is unknown or 0. Both then get the en-US
    // pattern, and an unknown locale gets English month names too.
    std::vector<TimeCase> cases = {
        {L"", kEnUs, kEvening, true, kEnUsDefault},
        {L"", kDeDe, kEvening, true, kDeDeDefault},
        {L"", kUnknown, kEvening, true, kEnUsDefault},
        {L"", 0, kEvening, true, kEnUsDefault},
        {L"MMMM", kUnknown, kEvening, true, L"December"},
    };
    if (sizeof(unsigned long) > 4) {  // identifiers beyond 32 bits (not on Windows)
        cases.push_back({L"MMMM", static_cast<unsigned long>(std::uint64_t{0x1'0000'0409}),
                         kEvening, true, L"December"});
    }
    ExpectTimeCases(cases, false);
}

TEST(KRGenTimeStringFormatterTest, WithoutAMaskWritesTheEnUsDefault) {
    const KRGenTimeStringFormatter formatter;
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(kEvening), false), kEnUsDefault);
    // A duration mask does not govern points in time.
    KRGenTimeStringFormatter durations;
    // The locale given with a duration mask does carry over, though the mask does not: the point
    // in time comes out in the German default, not the en-US one.
    durations.SetDurationMask(L"mm", Gen::eLeadTypeTotal, kDeDe);
    EXPECT_EQ(durations.Format2String(KRGenTime::FromTicks(kEvening), false), kDeDeDefault);
}

TEST(KRGenTimeStringFormatterTest, KeepsItsMaskBetweenCalls) {
    KRGenTimeStringFormatter formatter;
    ASSERT_TRUE(formatter.SetAbsoluteMask(L"MMMM yyyy", kDeDe));
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(kEvening), false), L"Dezember 2026");
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(Ticks(2026, 3, 1)), false),
              L"M\u00e4rz 2026");
    // A second call replaces mask and locale together: the month is now English.
    ASSERT_TRUE(formatter.SetAbsoluteMask(L"MMMM", kEnUs));
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(kEvening), false), L"December");
}

TEST(KRGenTimeStringFormatterTest, WritesTicksOutsideTheCivilYears) {
    const std::int64_t first = Ticks(1, 1, 1);
    const std::int64_t end = Ticks(10000, 1, 1);
    // Beyond the years 1 to 9999 a value is written as @ and its ticks, in UTC and local time
    // alike. The range is half open: first and end - 1 still get dates, first - 1 and end do not.
    const std::int64_t cases[] = {kMin64, kMax64, first - 1, end, -900'000'000'000'000'000};
    KRGenTimeStringFormatter formatter;
    ASSERT_TRUE(formatter.SetAbsoluteMask(L"yyyy-MM-dd", kEnUs));
    for (const std::int64_t ticks : cases) {
        const std::wstring expected = L"@" + std::to_wstring(ticks);
        EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(ticks), false), expected) << ticks;
        EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(ticks), true), expected) << ticks;
    }
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(first), false), L"0001-01-01");
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(end - 1), false), L"9999-12-31");
}

TEST(KRGenTimeStringFormatterTest, WritesLocalTimeOfTheZone) {
#if defined(_WIN32)
    // The C runtime takes a zone name and offset from TZ, no daylight saving rules.
    const ScopedTimeZone zone("CET-1");
    const std::wstring july = L"2026-07-01 11:00";
#else
    // A POSIX rule needs no time zone database: CET, CEST from March to October.
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // TZ counts westwards, so CET-1 lies one hour ahead of UTC, and two in summer time.
    const std::wstring july = L"2026-07-01 12:00";
#endif
    // 23:30 UTC on the last day of 2026 is 00:30 on Friday in 2027. The same hour in 9999 would
    // fall into the year 10000, so the ticks appear instead, as given and without the shift.
    ExpectTimeCases(
        {
            {L"yyyy-MM-dd HH:mm", kEnUs, Ticks(2026, 1, 15, 10, 0), true, L"2026-01-15 11:00"},
            {L"yyyy-MM-dd HH:mm", kEnUs, Ticks(2026, 7, 1, 10, 0), true, july},
            {L"EEEE HH:mm", kDeDe, Ticks(2026, 12, 31, 23, 30), true, L"Freitag 00:30"},
            {L"yyyy", kEnUs, Ticks(2026, 12, 31, 23, 30), true, L"2027"},
            {L"yyyy", kEnUs, Ticks(9999, 12, 31, 23, 30), true,
             L"@" + std::to_wstring(Ticks(9999, 12, 31, 23, 30))},
        },
        true);
    KRGenTimeStringFormatter formatter;
    ASSERT_TRUE(formatter.SetAbsoluteMask(L"HH:mm", kEnUs));
    // The zone is still in force here, and asking for UTC must ignore it.
    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(Ticks(2026, 7, 1, 10, 0)), false),
              L"10:00");
}

TEST(KRGenTimeStringFormatterTest, LocalTimeBeforeTheFirstYearIsWrittenAsTicks) {
    const ScopedTimeZone zone("EST5");
    // EST5 is five hours behind UTC. 02:00 on the first day of year 1 is thus 21:00 in the year
    // before, which has no date text; 05:00 is exactly midnight, the earliest local time that has
    // one.
    const std::int64_t ticks = Ticks(1, 1, 1, 2, 0);
    ExpectTimeCases({{L"yyyy HH", kEnUs, ticks, true, L"@" + std::to_wstring(ticks)},
                     {L"yyyy HH", kEnUs, Ticks(1, 1, 1, 5, 0), true, L"0001 00"}},
                    true);
}

TEST(KRGenTimeStringFormatterTest, DefaultPatternsOfTheLocale) {
    struct Case {
        unsigned long locale;
        bool date;
        bool time;
        std::wstring expected;
    };
#if defined(_WIN32)
    // Windows' short date and long time, as Wine's locale data give them (Windows itself has
    // dd.MM.yyyy for de-DE).
    const Case cases[] = {
        {kEnUs, true, true, L"M/d/y h:mm:ss a"}, {kEnUs, true, false, L"M/d/y"},
        {kEnUs, false, true, L"h:mm:ss a"},      {kEnUs, false, false, L""},
        {kDeDe, true, true, L"d.M.y HH:mm:ss"},  {kDeDe, true, false, L"d.M.y"},
        {kDeDe, false, true, L"HH:mm:ss"},       {kUnknown, true, true, L"M/d/y h:mm:ss a"},
        {0, true, true, L"M/d/y h:mm:ss a"},
    };
#else
    // With neither date nor time asked for, the pattern is empty. With both, the two are joined in
    // the way of the locale, here with a comma and a blank.
    const Case cases[] = {
        {kEnUs, true, true, L"MMM d, y, h:mm:ss a"}, {kEnUs, true, false, L"MMM d, y"},
        {kEnUs, false, true, L"h:mm:ss a"},          {kEnUs, false, false, L""},
        {kDeDe, true, true, L"dd.MM.y, HH:mm:ss"},   {kDeDe, true, false, L"dd.MM.y"},
        {kDeDe, false, true, L"HH:mm:ss"},           {kUnknown, true, true, L"MMM d, y, h:mm:ss a"},
        {0, true, true, L"MMM d, y, h:mm:ss a"},
    };
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(KRGenTimeStringFormatter::GetDefaultDateTimeFormat(c.locale, c.date, c.time),
                  c.expected)
            << "locale " << c.locale << " date " << c.date << " time " << c.time;
    }
    // The duration pattern is the same for all three locales; the flag only adds the seconds.
    for (const unsigned long locale : {kEnUs, kDeDe, kUnknown}) {
        EXPECT_EQ(KRGenTimeStringFormatter::GetDefaultDurationFormat(locale, true), L"HH:mm:ss");
        EXPECT_EQ(KRGenTimeStringFormatter::GetDefaultDurationFormat(locale, false), L"HH:mm");
    }
}

// Every default pattern of the locales that identifiers reach is a valid mask.
TEST(KRGenTimeStringFormatterTest, DefaultPatternsAreValidMasks) {
    const unsigned long locales[] = {kEnUs,  kDeDe,  0x0809, 0x040C, 0x0410, 0x0411, 0x0412,
                                     0x0404, 0x0804, 0x0401, 0x041E, 0x0419, 0x040D, 0x0439};
    for (const unsigned long locale : locales) {
        KRGenTimeStringFormatter formatter;
        // The setter refuses letters it does not know, so a default pattern of some locale with
        // such a letter would fail here, whether reached through the empty mask or handed over as
        // text.
        EXPECT_TRUE(formatter.SetAbsoluteMask(L"", locale)) << locale;
        EXPECT_TRUE(formatter.SetAbsoluteMask(
            KRGenTimeStringFormatter::GetDefaultDateTimeFormat(locale, true, true), locale))
            << locale;
        EXPECT_FALSE(formatter.Format2String(KRGenTime::FromTicks(kEvening), false).empty());
    }
}

#if defined(_WIN32)
// Windows' date and time pictures in mask letters.
TEST(KRGenLocaleDataTest, TranslatesWindowsPictures) {
    // The letters differ in meaning: yyyy becomes y and a single y becomes yy, ddd and dddd become
    // weekday names, t and tt both a. Runs like hhh shrink to two. The era gg is dropped with the
    // blank after it, letters without a meaning are quoted, and an open quote is closed.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"M/d/yyyy", L"M/d/y"},
        {L"dd.MM.yy", L"dd.MM.yy"},
        {L"dddd, MMMM d, yyyy", L"EEEE, MMMM d, y"},
        {L"ddd MMM y", L"EEE MMM yy"},
        {L"h:mm:ss tt", L"h:mm:ss a"},
        {L"HH:mm:ss t", L"HH:mm:ss a"},
        {L"hhh HHH mmm sss", L"hh HH mm ss"},
        {L"dddd, d' de 'MMMM' de 'yyyy", L"EEEE, d' de 'MMMM' de 'y"},
        {L"d 'o''clock' ''", L"d 'o''clock' ''"},
        {L"gg yyyy", L"y"},
        {L"yyyy\u5e74M\u6708d\u65e5", L"y\u5e74M\u6708d\u65e5"},
        {L"d x Q", L"d 'x' 'Q'"},
        {L"'unterminated", L"'unterminated'"},
        {L"", L""},
    };
    for (const auto& [picture, mask] : cases) {
        EXPECT_EQ(Gen::detail::MaskFromWindowsPattern(picture), mask) << Narrow(picture);
    }
}

// Our fields agree with the system's own formatting of the same Windows picture (the system
// formats the years 1601 onwards, and no fractions).
TEST(KRGenTimeStringFormatterTest, AgreesWithTheSystem) {
    const wchar_t* dates[] = {L"d dd ddd dddd", L"M MM MMM MMMM", L"yy yyyy",
                              L"dddd, d. MMMM yyyy"};
    const wchar_t* times[] = {L"h hh H HH tt", L"m mm s ss", L"'It''s' h:mm tt"};
    const std::int64_t instants[] = {kEvening,
                                     Ticks(2026, 3, 5, 0, 5, 9),
                                     Ticks(2000, 2, 29, 12),
                                     Ticks(1969, 7, 20, 20, 17, 40),
                                     Ticks(1601, 1, 1),
                                     Ticks(9999, 12, 31, 23, 59, 59)};
    const struct {
        unsigned long lcid;
        const wchar_t* name;
    } locales[] = {{kEnUs, L"en-US"}, {kDeDe, L"de-DE"}, {0x040C, L"fr-FR"}, {0x0411, L"ja-JP"}};
    for (const auto& locale : locales) {
        for (const std::int64_t ticks : instants) {
            using namespace std::chrono;
            // The division cuts towards zero, which is exact for the instants before 1970 because
            // they are whole seconds. The day needs floor instead, or the time of day would be
            // negative for them.
            const sys_seconds point{std::chrono::seconds{ticks / kTicksPerSecond}};
            const sys_days day = floor<days>(point);
            const year_month_day ymd{day};
            const hh_mm_ss<std::chrono::seconds> hms{point - day};
            SYSTEMTIME st{};
            st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
            st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
            st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
            // Both sides count Sunday as 0.
            st.wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
            st.wHour = static_cast<WORD>(hms.hours().count());
            st.wMinute = static_cast<WORD>(hms.minutes().count());
            st.wSecond = static_cast<WORD>(hms.seconds().count());
            for (const bool date : {true, false}) {
                for (const wchar_t* picture :
                     date ? std::vector<const wchar_t*>(std::begin(dates), std::end(dates))
                          : std::vector<const wchar_t*>(std::begin(times), std::end(times))) {
                    wchar_t buf[256];
                    const int len =
                        date ? GetDateFormatEx(locale.name, 0, &st, picture, buf, 256, nullptr)
                             : GetTimeFormatEx(locale.name, 0, &st, picture, buf, 256);
                    // 0 means failure; otherwise the length counts the terminating null, which is
                    // why one is taken off below.
                    ASSERT_GT(len, 0) << Narrow(picture);
                    KRGenTimeStringFormatter formatter;
                    ASSERT_TRUE(formatter.SetAbsoluteMask(
                        Gen::detail::MaskFromWindowsPattern(picture), locale.lcid));
                    EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(ticks), false),
                              std::wstring(buf, static_cast<std::size_t>(len - 1)))
                        << Narrow(locale.name) << " " << Narrow(picture) << " ticks " << ticks;
                }
            }
        }
    }
}
#else
// Our fields agree with ICU's own formatting of the same pattern (at whole milliseconds,
// which is all that ICU's time holds).
TEST(KRGenTimeStringFormatterTest, AgreesWithIcu) {
    const wchar_t* masks[] = {
        L"y yy yyy yyyy yyyyy",
        L"M MM MMM MMMM MMMMM",
        L"d dd ddd",
        L"E EE EEE EEEE EEEEE EEEEEE",
        L"h hh H HH a",
        L"m mm s ss S SS SSS",
        L"'It''s' EEEE, d. MMMM y 'at' h:mm a",
    };
    // Each instant is a whole number of milliseconds, or ICU's text could not match: kEvening ends
    // in 2'345'678 ticks, less 5'678 leaves 2'340'000, that is 234 ms.
    const std::int64_t instants[] = {kEvening - 5'678,
                                     Ticks(2026, 3, 5, 0, 5, 9, 10'000),
                                     Ticks(2000, 2, 29, 12),
                                     Ticks(1969, 7, 20, 20, 17, 40),
                                     Ticks(1, 1, 1),
                                     Ticks(9999, 12, 31, 23, 59, 59),
                                     Ticks(1970, 1, 4, 13, 1, 2, 30'000)};
    const struct {
        unsigned long lcid;
        const char* name;
    } locales[] = {{kEnUs, "en_US@calendar=gregorian"},
                   {kDeDe, "de_DE@calendar=gregorian"},
                   {0x040C, "fr_FR@calendar=gregorian"},
                   {0x0411, "ja_JP@calendar=gregorian"}};
    const UChar utc[] = u"UTC";
    for (const auto& locale : locales) {
        for (const wchar_t* mask : masks) {
            // The masks are plain ASCII, so each wide character is one UTF-16 unit.
            std::u16string pattern(mask, mask + std::wcslen(mask));
            UErrorCode err = U_ZERO_ERROR;
            UDateFormat* icu =
                udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.name, utc, -1, pattern.data(),
                          static_cast<int32_t>(pattern.size()), &err);
            ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);
            // The proleptic Gregorian calendar, as std::chrono counts it.
            UCalendar* cal = ucal_open(utc, -1, locale.name, UCAL_GREGORIAN, &err);
            ucal_setGregorianChange(cal, -std::numeric_limits<double>::max(), &err);
            // udat_setCalendar takes a copy, so the calendar can be closed right away.
            udat_setCalendar(icu, cal);
            ucal_close(cal);
            ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);
            KRGenTimeStringFormatter formatter;
            ASSERT_TRUE(formatter.SetAbsoluteMask(mask, locale.lcid));
            for (const std::int64_t ticks : instants) {
                UChar buf[256];
                // ICU counts milliseconds from 1970 in a double; 10'000 ticks are one.
                const int32_t len =
                    udat_format(icu, static_cast<double>(ticks / 10'000), buf, 256, nullptr, &err);
                ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);
                std::wstring expected;
                for (int32_t i = 0; i < len; ++i) {
                    expected.push_back(static_cast<wchar_t>(buf[i]));  // BMP only here
                }
                EXPECT_EQ(formatter.Format2String(KRGenTime::FromTicks(ticks), false), expected)
                    << locale.name << " " << Narrow(mask) << " ticks " << ticks;
            }
            udat_close(icu);
        }
    }
}
#endif

TEST(KRGenTimeStringFormatterTest, OutputStaysLinearInTheMask) {
    const std::size_t size = std::size_t{1} << 20;
    KRGenTimeStringFormatter formatter;
    const KRGenTime t = KRGenTime::FromTicks(kEvening);
    // A mask of a million letters S: seven digits come from the ticks, the rest must be zeros.
    ASSERT_TRUE(formatter.SetAbsoluteMask(std::wstring(size, L'S'), kEnUs));
    const std::wstring fraction = formatter.Format2String(t, false);
    ASSERT_EQ(fraction.size(), size);
    EXPECT_EQ(fraction.substr(0, 8), L"23456780");
    ASSERT_TRUE(formatter.SetAbsoluteMask(std::wstring(size, L'M'), kEnUs));
    // A month run longer than five letters still gives one letter, not more text.
    EXPECT_EQ(formatter.Format2String(t, false), L"D");
    std::wstring names;
    for (std::size_t i = 0; i < size / 8; ++i) {
        names += L"MMMM'%n'";
    }
    ASSERT_TRUE(formatter.SetAbsoluteMask(names, kEnUs));
    // Each piece of 8 mask characters yields December%n, 10 characters, so the text has 1'310'720.
    EXPECT_EQ(formatter.Format2String(t, false).size(), size / 8 * 10);
    ASSERT_TRUE(formatter.SetDurationMask(std::wstring(size, L'H'), Gen::eLeadTypeTotal, kEnUs));
    // The width covers the digits, 256204778 hours filled with zeros; the sign comes on top, hence
    // size + 1.
    EXPECT_EQ(formatter.Format2String(KRGenTimeDiff::FromTicks(kMin64), true).size(), size + 1);
}

struct DurationCase {
    std::wstring mask;
    Gen::ELeadType lead;
    std::int64_t ticks;
    // When false, the magnitude alone is written, even for negative spans.
    bool sign;
    bool valid;
    std::wstring expected;
};

// 2 days 3 hours 4 minutes 5.1234567 seconds.
const std::int64_t kSpan = DurationTicks(2, 3, 4, 5, 1'234'567);

TEST(KRGenTimeStringFormatterTest, WritesDurations) {
    using Gen::eLeadTypeTotal;
    using Gen::eLeadTypeWrap;
    // Total lets the leading unit take in everything above it, Wrap leaves it at its own
    // remainder: 2 days 3 hours under HH:mm are 51:04 or 03:04. Days never wrap. An unknown letter
    // takes no part, so in h:mm the minutes lead with 51 * 60 + 4 = 3064. An unknown lead type is
    // refused and then acts like Wrap. kMin64 is the hard case, as its magnitude does not fit in
    // 64 signed bits.
    const DurationCase cases[] = {
        {L"HH:mm", eLeadTypeTotal, kSpan, true, true, L"51:04"},
        {L"HH:mm", eLeadTypeWrap, kSpan, true, true, L"03:04"},
        {L"d.HH:mm:ss", eLeadTypeTotal, kSpan, true, true, L"2.03:04:05"},
        {L"d.HH:mm:ss", eLeadTypeWrap, kSpan, true, true, L"2.03:04:05"},
        {L"mm:ss", eLeadTypeTotal, kSpan, true, true, L"3064:05"},
        {L"mm:ss", eLeadTypeWrap, kSpan, true, true, L"04:05"},
        {L"s", eLeadTypeTotal, kSpan, true, true, L"183845"},
        {L"s", eLeadTypeWrap, kSpan, true, true, L"5"},
        {L"HH:mm:ss.SSS", eLeadTypeTotal, kSpan, true, true, L"51:04:05.123"},
        {L"H:m:s.SSSSSSSS", eLeadTypeTotal, kSpan, true, true, L"51:4:5.12345670"},
        {L"HHHH ddd", eLeadTypeWrap, kSpan, true, true, L"0003 002"},
        {L"H 'h' m 'min'", eLeadTypeTotal, kSpan, true, true, L"51 h 4 min"},
        {L"HH:mm:ss", eLeadTypeTotal, 0, true, true, L"00:00:00"},
        {L"HH:mm:ss.SSS", eLeadTypeTotal, DurationTicks(0, 0, 0, 1, 9'999'999), true, true,
         L"00:00:01.999"},
        // Signs.
        {L"HH:mm", eLeadTypeTotal, -kSpan, true, true, L"-51:04"},
        {L"HH:mm", eLeadTypeTotal, -kSpan, false, true, L"51:04"},
        {L"'in' HH:mm", eLeadTypeWrap, -kSpan, true, true, L"-in 03:04"},
        {L"ss.S", eLeadTypeTotal, -5'000'000, true, true, L"-00.5"},
        // The extremes.
        {L"d.HH:mm:ss.SSSSSSS", eLeadTypeTotal, kMin64, true, true, L"-10675199.02:48:05.4775808"},
        {L"d.HH:mm:ss.SSSSSSS", eLeadTypeTotal, kMin64, false, true, L"10675199.02:48:05.4775808"},
        {L"d.HH:mm:ss.SSSSSSS", eLeadTypeWrap, kMax64, true, true, L"10675199.02:48:05.4775807"},
        {L"HH", eLeadTypeTotal, kMin64, true, true, L"-256204778"},
        {L"s", eLeadTypeTotal, kMin64, true, true, L"-922337203685"},
        // Empty mask: HH:mm:ss.
        {L"", eLeadTypeTotal, kSpan, true, true, L"51:04:05"},
        {L"", eLeadTypeWrap, kSpan, true, true, L"03:04:05"},
        // Unknown letters and bad lead types.
        {L"HH:mm:ss y", eLeadTypeTotal, kSpan, true, false, L"51:04:05 y"},
        {L"h:mm", eLeadTypeTotal, kSpan, true, false, L"h:3064"},
        {L"HH:mm", static_cast<Gen::ELeadType>(7), kSpan, true, false, L"03:04"},
    };
    for (const DurationCase& c : cases) {
        KRGenTimeStringFormatter formatter;
        EXPECT_EQ(formatter.SetDurationMask(c.mask, c.lead, kDeDe), c.valid)
            << Narrow(c.mask) << " lead " << c.lead;
        EXPECT_EQ(formatter.Format2String(KRGenTimeDiff::FromTicks(c.ticks), c.sign), c.expected)
            << Narrow(c.mask) << " lead " << c.lead << " ticks " << c.ticks << " sign " << c.sign;
    }
}

TEST(KRGenTimeStringFormatterTest, WithoutADurationMaskWritesTotalHours) {
    const KRGenTimeStringFormatter formatter;
    EXPECT_EQ(formatter.Format2String(KRGenTimeDiff::FromTicks(-kSpan), true), L"-51:04:05");
    KRGenTimeStringFormatter absolute;
    ASSERT_TRUE(absolute.SetAbsoluteMask(L"yyyy", kEnUs));
    // A mask for points in time does not govern durations, so the default with total hours
    // applies.
    EXPECT_EQ(absolute.Format2String(KRGenTimeDiff::FromTicks(kSpan), false), L"51:04:05");
}

// Distinct formatters on several threads, all asking the cache for the same new locales.
TEST(KRGenTimeStringFormatterTest, DistinctFormattersRunOnSeveralThreads) {
    const unsigned long locales[] = {0x0410, 0x0C0A, 0x0413, 0x0416};  // it, es, nl, pt-BR
    std::vector<std::wstring> expected;
    for (const unsigned long locale : locales) {
        // The right answers are taken on one thread before the others start.
        expected.push_back(KRGenTimeStringFormatter::GetDefaultDateTimeFormat(locale, true, true));
    }
    std::vector<std::thread> threads;
    // Each thread counts in an element of its own, so no lock is needed, and the main thread
    // checks the counts after joining.
    std::vector<int> failures(8, 0);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 200; ++round) {
                // Neighbouring threads start one locale apart and go round all four, so they keep
                // meeting on the same locales.
                const std::size_t which = (i + static_cast<std::size_t>(round)) % 4;
                KRGenTimeStringFormatter formatter;
                // Threads with an odd i add 0x10000, turning 0x0410 into 0x10410: identifiers that
                // this test has not asked for before, so it first looks them up while the threads
                // run.
                formatter.SetAbsoluteMask(L"MMMM EEEE", locales[which] + 0x10000UL * (i % 2));
                formatter.Format2String(KRGenTime::FromTicks(kEvening), true);
                if (KRGenTimeStringFormatter::GetDefaultDateTimeFormat(locales[which], true,
                                                                       true) != expected[which]) {
                    ++failures[i];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const int count : failures) {
        EXPECT_EQ(count, 0);
    }
}

TEST(KRGenLocaleDataTest, JoinsSurrogatePairs) {
    // U+1E900 as a pair, a lone high and a lone low surrogate.
    const char16_t text[] = {u'a', 0xD83A, 0xDD00, u'\u00e4', 0xD800, u'b', 0xDC00, 0xD800};
    // 0xD83A and 0xDD00 join as 0x10000 + (0x3A << 10) + 0x100 = 0x1E900. Each lone half becomes
    // U+FFFD, and the last one, a high half with nothing after it, checks that reading stops at
    // the length given.
    EXPECT_EQ(Gen::detail::WideFromUtf16(text, 8),
              std::wstring(L"a\U0001E900\u00e4\uFFFDb\uFFFD\uFFFD"));
}

TEST(KRGenLocaleDataTest, LooksUpEachLocaleOnce) {
    const Gen::detail::LocaleData& enUs = Gen::detail::GetLocaleData(kEnUs);
    // Addresses are compared: a repeated lookup has to return the same object, and the unknown
    // locale and 0 share the one of en-US instead of having copies.
    EXPECT_EQ(&Gen::detail::GetLocaleData(kEnUs), &enUs);
    EXPECT_EQ(&Gen::detail::GetLocaleData(kUnknown), &enUs);
    EXPECT_EQ(&Gen::detail::GetLocaleData(0), &enUs);
    EXPECT_NE(&Gen::detail::GetLocaleData(kDeDe), &enUs);
    // The order is fixed: weekdays start with Sunday at 0, and PM follows AM.
    EXPECT_EQ(enUs.arrWeekdays[0], L"Sunday");
    EXPECT_EQ(enUs.arrAmPm[1], L"PM");
    EXPECT_EQ(enUs.strTimePattern, L"h:mm:ss a");
}

}  // namespace
