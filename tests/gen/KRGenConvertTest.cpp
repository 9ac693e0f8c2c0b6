// Readers and writers of the canonical texts: accepted and refused texts, canonical texts,
// and round trips over the extremes and random values of every type.
#include "KRGenConvert.h"
#include "KRGenTime.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

using I64 = std::numeric_limits<std::int64_t>;
using Dbl = std::numeric_limits<double>;

// One tick is 100 nanoseconds, which is why fractions in the time texts have at most seven digits:
// .0000001 is one tick.
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// Ticks count from 1970-01-01T00:00:00Z, so year 1 is negative. Both bounds are near 10^18 in size
// and fit in 64 bits.
constexpr std::int64_t kFirstCalendarTick = -62'135'596'800 * kSecond;     // 0001-01-01
// The seconds value is the start of year 10000. Subtracting one tick gives the last moment whose
// year still has four digits, 23:59:59.9999999.
constexpr std::int64_t kLastCalendarTick = 253'402'300'800 * kSecond - 1;  // 9999-12-31 end

// Sameness: bit-exact for doubles (NaNs are all the same), by ticks for the time types.
bool Same(bool a, bool b) {
    return a == b;
}
bool Same(int a, int b) {
    return a == b;
}
// Plain == would call 0.0 and -0.0 equal and a NaN unequal to itself. Comparing bits keeps the
// sign of zero under test, and the isnan branch accepts a NaN of any sign or payload.
bool Same(double a, double b) {
    return std::isnan(a) ? std::isnan(b)
                         : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool Same(const KRGenTime& a, const KRGenTime& b) {
    return a.GetTicks() == b.GetTicks();
}
bool Same(const KRGenTimeDiff& a, const KRGenTimeDiff& b) {
    return a.GetTimeDiff() == b.GetTimeDiff();
}

std::string Show(bool v) {
    return v ? "true" : "false";
}
std::string Show(int v) {
    return std::to_string(v);
}
// to_chars without a format writes the shortest text that reads back as the same double, at most a
// few dozen characters, so the buffer suffices and only the end pointer is used.
std::string Show(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
std::string Show(const KRGenTime& v) {
    return "ticks " + std::to_string(v.GetTicks());
}
std::string Show(const KRGenTimeDiff& v) {
    return "ticks " + std::to_string(v.GetTimeDiff());
}

// Time and Diff keep the tables below short; both take raw ticks, with no calendar involved.
KRGenTime Time(std::int64_t ticks) {
    return KRGenTime::FromTicks(ticks);
}
KRGenTimeDiff Diff(std::int64_t ticks) {
    return KRGenTimeDiff::FromTicks(ticks);
}

// One table line, used in both directions: ExpectAccepted reads text and compares with value,
// ExpectCanonical writes value and compares with text. The text is a wstring so that it can hold
// an embedded null or a lone surrogate.
template <class T>
struct Row {
    std::wstring text;
    T value;
};

// Every text reads as its value.
template <class T>
void ExpectAccepted(const std::vector<Row<T>>& rows, T preset) {
    for (const auto& row : rows) {
        // The preset should differ from the expected values. Otherwise a reader that returns true
        // without writing its output would pass.
        T out = preset;
        EXPECT_TRUE(Gen::convert<T>(row.text, &out)) << row.text;
        EXPECT_TRUE(Same(out, row.value))
            << row.text << ": " << Show(out) << " instead of " << Show(row.value);
    }
}

// Every text is refused with the output left as preset; run with two presets so that a
// write of the preset's own value would not go unseen.
template <class T>
void ExpectRefused(const std::vector<std::wstring>& texts, T preset, T otherPreset) {
    for (const auto& text : texts) {
        // With a single preset, a refusing reader that still stored, say, 0 would go unnoticed if
        // the preset were 0. The two presets must therefore differ under Same.
        for (const T& p : {preset, otherPreset}) {
            T out = p;
            EXPECT_FALSE(Gen::convert<T>(text, &out)) << text;
            // The output is checked even after a refusal, because callers may rely on it keeping
            // its old value.
            EXPECT_TRUE(Same(out, p)) << text << ": output changed to " << Show(out);
        }
    }
}

// Every value writes as its canonical text.
template <class T>
void ExpectCanonical(const std::vector<Row<T>>& rows) {
    for (const auto& row : rows) {
        // The comparison is of exact text, so a spelling that merely reads back as the same value
        // fails here.
        EXPECT_EQ(Gen::convert2str(row.value), row.text) << Show(row.value);
    }
}

// Writes the value, reads the text back and compares with Same. The preset plays the same part as
// in ExpectAccepted; when a random value happens to equal it, that one case only proves less.
template <class T>
void ExpectRoundTrip(const T& value, T preset) {
    const std::wstring text = Gen::convert2str(value);
    T out = preset;
    EXPECT_TRUE(Gen::convert<T>(text, &out)) << Show(value) << " wrote " << text;
    EXPECT_TRUE(Same(out, value)) << Show(value) << " wrote " << text << ", read " << Show(out);
}

// Characters that must never be taken for ASCII: U+0131 ends in 0x31 ('1'), U+FF11 is a
// full-width '1', U+0661 an Arabic-Indic '1', U+0154 ends in 0x54 ('T').
const std::wstring kDotlessI(1, static_cast<wchar_t>(L'1' + 256));
// Lone surrogates (UTF-16 code units of their own where wchar_t has 16 bits) ending in 0x31
// ('1') and 0x30 ('0').
const std::wstring kLoneHighOne(1, static_cast<wchar_t>(0xD831));
// Cut to its low byte, 0xDC30 becomes 0x30, so a reader that narrows each wide character before
// looking at it would see a '0'.
const std::wstring kLoneLowZero(1, static_cast<wchar_t>(0xDC30));
// This one and the Arabic-Indic digit do not end in the byte of an ASCII digit. They catch readers
// that ask whether a character is a digit in Unicode rather than whether it lies between '0' and
// '9'.
const std::wstring kFullWidthOne = L"\uFF11";
const std::wstring kArabicOne = L"\u0661";

// ----- bool -----

TEST(KRGenConvertBool, AcceptsWordsInAnyCaseAndDigits) {
    // With a preset of false, the rows that expect false cannot show that the output was written.
    // The second call repeats two of them with a preset of true.
    ExpectAccepted<bool>({{L"true", true},
                          {L"TRUE", true},
                          {L"tRuE", true},
                          {L"false", false},
                          {L"False", false},
                          {L"FALSE", false},
                          {L"1", true},
                          {L"0", false}},
                         false);
    ExpectAccepted<bool>({{L"false", false}, {L"0", false}}, true);
}

TEST(KRGenConvertBool, RefusesEverythingElse) {
    // The wstring built with length 2 keeps its null character, so a reader that stops at the null
    // would see a plain 1. U+0141 ends in 0x41 ('A'), which a case-insensitive match after
    // narrowing would take for the a of false.
    ExpectRefused<bool>(
        {L"",          L"t",         L"f",         L"yes",       L"no",
         L"2",         L"01",        L"-1",        L"+1",        L" true",
         L"true ",     L"truee",     L"fals",      L"on",        std::wstring(L"1\0", 2),
         kDotlessI,    kLoneHighOne, kLoneLowZero, L"\u0154rue", L"f\u0141lse",
         kFullWidthOne},
        true, false);
}

TEST(KRGenConvertBool, CanonicalTextsRoundTrip) {
    ExpectCanonical<bool>({{L"true", true}, {L"false", false}});
    // Each preset is the opposite of the value, so the read has to write its output in both cases.
    ExpectRoundTrip(true, false);
    ExpectRoundTrip(false, true);
}

// ----- int -----

TEST(KRGenConvertInt, AcceptsSignedDecimalsWithin32Bits) {
    // The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit in an int
    // and the minus is applied only afterwards. The text with many leading zeros shows that
    // overflow depends on the value, not on the number of digits.
    ExpectAccepted<int>({{L"0", 0},
                         {L"-0", 0},
                         {L"+0", 0},
                         {L"42", 42},
                         {L"+42", 42},
                         {L"-42", -42},
                         {L"007", 7},
                         {L"-000000000000000000000000002147483648", -2147483647 - 1},
                         {L"2147483647", 2147483647},
                         {L"-2147483648", -2147483647 - 1},
                         {L"+2147483647", 2147483647}},
                        99);
}

TEST(KRGenConvertInt, RefusesOverflowSignsAndNonDigits) {
    // 4294967296 is 2^32 and would wrap to 0 in 32-bit arithmetic, while 99999999999 fits in 64
    // bits but not in an int. 0-5 and 00-5 catch a reader that skips leading zeros and hands the
    // rest to a signed parser, which would then read -5.
    ExpectRefused<int>({L"",
                        L"+",
                        L"-",
                        L"2147483648",
                        L"-2147483649",
                        L"99999999999",
                        L"4294967296",
                        L"+-1",
                        L"-+1",
                        L"--1",
                        L"++1",
                        L"1.0",
                        L"1e3",
                        L"0x10",
                        L" 1",
                        L"1 ",
                        L"1a",
                        L"0-5",
                        L"00-5",
                        L"1,000",
                        std::wstring(L"1\0", 2),
                        kDotlessI,
                        L"4" + kDotlessI,
                        L"4" + kLoneHighOne,
                        kLoneLowZero + L"1",
                        kFullWidthOne,
                        kArabicOne},
                       7, -7);
}

TEST(KRGenConvertInt, CanonicalTextsRoundTrip) {
    ExpectCanonical<int>(
        {{L"0", 0}, {L"-1", -1}, {L"2147483647", 2147483647}, {L"-2147483648", -2147483647 - 1}});
    // The minimum is the delicate value here: its magnitude has no positive int, so negating it
    // before writing the digits would overflow.
    for (int v : {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        ExpectRoundTrip(v, 5);
    }
    // The seed is fixed and the standard defines the sequence of mt19937, so a failure repeats on
    // every run. Each draw has 32 bits, and the cast maps the upper half to negative values, so
    // the whole range of int is reached.
    std::mt19937 random(20260101);
    for (int i = 0; i < 5000; ++i) {
        ExpectRoundTrip(static_cast<int>(random()), 5);
    }
}

// ----- double -----

const double kMinSubnormal = Dbl::denorm_min();

TEST(KRGenConvertDouble, AcceptsDecimalsAndSpecialWords) {
    // Rows for zero depend on the bitwise Same: -0 must keep its sign. The last rows sit at the
    // lower edge: half the smallest subnormal is about 2.47032822920623272e-324, so a text ending
    // in 328 is just above it and rounds up to the subnormal instead of down to zero.
    ExpectAccepted<double>({{L"1", 1.0},
                            {L".5", 0.5},
                            {L"2.", 2.0},
                            {L"1e-3", 1e-3},
                            {L"6.02E23", 6.02e23},
                            {L"+1.5", 1.5},
                            {L"-1.5", -1.5},
                            {L"1E+2", 100.0},
                            {L"00012.5000", 12.5},
                            {L"0", 0.0},
                            {L"-0", -0.0},
                            {L"-0.0e10", -0.0},
                            {L"0.1", 0.1},
                            {L"inf", Dbl::infinity()},
                            {L"INF", Dbl::infinity()},
                            {L"+Infinity", Dbl::infinity()},
                            {L"-infinity", -Dbl::infinity()},
                            {L"-inf", -Dbl::infinity()},
                            {L"nan", Dbl::quiet_NaN()},
                            {L"NaN", Dbl::quiet_NaN()},
                            {L"-nan", Dbl::quiet_NaN()},
                            {L"1.7976931348623157e308", Dbl::max()},
                            {L"2.2250738585072014e-308", Dbl::min()},
                            {L"4.9406564584124654e-324", kMinSubnormal},
                            {L"3e-324", kMinSubnormal},
                            {L"2.4703282292062328e-324", kMinSubnormal}},
                           42.0);
}

TEST(KRGenConvertDouble, UnderflowReadsAsZeroOfItsSign) {
    // from_chars reports underflow and overflow with the same error code, yet here the first is
    // accepted as a signed zero and the second is refused. The long exponents do not fit in 64
    // bits; with zero digits even a huge positive one still gives 0.
    ExpectAccepted<double>({{L"1e-400", 0.0},
                            {L"-1e-400", -0.0},
                            {L"2e-324", 0.0},
                            {L"2.4703282292062327e-324", 0.0},  // just below half the smallest
                            {L"-0.000000000000001e-310", -0.0},
                            {L"1e-99999999999999999999999", 0.0},
                            {L"0e99999999999999999999999", 0.0}},
                           42.0);
}

TEST(KRGenConvertDouble, RefusesOverflowHexadecimalAndMalformedTexts) {
    // 1.7976931348623159e308 lies beyond the halfway point above the largest double, so it would
    // round to infinity and counts as overflow. The nan(...) forms and hexadecimal are spellings
    // that strtod accepts. U+0131 before nf catches case folding, since its upper case is a plain
    // I. The preset -0.0 reveals a stray write of 0.0.
    ExpectRefused<double>({L"",
                           L" 1",
                           L"1 ",
                           L"1e",
                           L"1e+",
                           L"1e-",
                           L".",
                           L"-.",
                           L"e5",
                           L".e5",
                           L"+-1",
                           L"-+1",
                           L"++1",
                           L"--1",
                           L"+",
                           L"-",
                           L"0x10",
                           L"0x1p3",
                           L"1p3",
                           L"nan(1)",
                           L"nan()",
                           L"-nan(abc)",
                           L"nan(",
                           L"inf ",
                           L"infinit",
                           L"infinityy",
                           L"in",
                           L"1e400",
                           L"-1e400",
                           L"1.7976931348623159e308",
                           L"1e99999999999999999999",
                           L"1,5",
                           L"1.5.",
                           L"1..5",
                           L"1ee5",
                           L"1e5.5",
                           std::wstring(L"1\0", 2),
                           kDotlessI,
                           kFullWidthOne,
                           kArabicOne,
                           L"2" + kDotlessI,
                           L"\u0131nf"},
                          1.25, -0.0);
}

TEST(KRGenConvertDouble, WritesShortestRoundTripText) {
    // Every NaN is written as nan, without sign or payload, while zero keeps its sign. The
    // smallest subnormal is about 4.94e-324, but one digit is enough to identify it, hence 5e-324.
    ExpectCanonical<double>({{L"0.1", 0.1},
                             {L"1e+100", 1e100},
                             {L"-0", -0.0},
                             {L"0", 0.0},
                             {L"1", 1.0},
                             {L"123", 123.0},
                             {L"inf", Dbl::infinity()},
                             {L"-inf", -Dbl::infinity()},
                             {L"nan", Dbl::quiet_NaN()},
                             {L"nan", -Dbl::quiet_NaN()},
                             {L"nan", Dbl::signaling_NaN()},
                             {L"5e-324", kMinSubnormal},
                             {L"1.7976931348623157e+308", Dbl::max()},
                             {L"-2.2250738585072014e-308", -Dbl::min()}});
}

TEST(KRGenConvertDouble, EveryValueRoundTrips) {
    // nextafter from the smallest normal value towards zero gives the largest subnormal, so both
    // sides of that border are covered.
    for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, Dbl::max(), -Dbl::max(), Dbl::min(), -Dbl::min(),
                     kMinSubnormal, -kMinSubnormal, std::nextafter(Dbl::min(), 0.0),
                     Dbl::infinity(), -Dbl::infinity(), Dbl::quiet_NaN(), Dbl::epsilon()}) {
        ExpectRoundTrip(v, 42.0);
    }
    std::mt19937_64 random(20260102);
    for (int i = 0; i < 5000; ++i) {
        // Reinterpreting 64 random bits spreads the values over all exponents, which a uniform
        // distribution over a range would not do. About one pattern in 2048 has the exponent of
        // infinities and NaNs; Same accepts such a NaN whatever its payload.
        ExpectRoundTrip(std::bit_cast<double>(random()), 42.0);
    }
}

// Long texts: the exact decimal expansions of points halfway between adjacent doubles need up
// to ~770 significant digits, and texts beyond the stack buffer go through a compaction.

// Decimal digits of n * 5^fives (n < 2^63), most significant first.
std::string DigitsTimesPowerOfFive(std::uint64_t n, int fives, int twos) {
    // The result is n * 5^fives * 2^twos, built by repeated small multiplications. n must not be
    // 0, or limbs stays empty and back() is undefined; Halfway passes 2m + 1, which is odd and so
    // meets this.
    std::vector<std::uint32_t> limbs;  // base 1e9, least significant first
    for (; n != 0; n /= 1'000'000'000) {
        limbs.push_back(static_cast<std::uint32_t>(n % 1'000'000'000));
    }
    auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            // A limb is below 10^9 and the factor is 2 or 5, so the product fits easily in 64 bits
            // and the carry stays below the factor. One new limb at the top is therefore enough
            // for what is left.
            const std::uint64_t x = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(x % 1'000'000'000);
            carry = x / 1'000'000'000;
        }
        if (carry != 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry));
        }
    };
    for (int i = 0; i < fives; ++i) {
        multiply(5);
    }
    for (int i = 0; i < twos; ++i) {
        multiply(2);
    }
    std::string digits = std::to_string(limbs.back());
    // The top limb is printed as it is and each lower one is padded to nine digits. Limbs {7, 1}
    // stand for 1000000007: without the padding they would print as 17.
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
        const std::string part = std::to_string(*it);
        digits += std::string(9 - part.size(), '0') + part;
    }
    return digits;
}

// The exact point halfway between positive finite `d` and the next double up, as
// significant digits and the power of ten of the last digit.
std::pair<std::string, int> Halfway(double d) {
    // For d = 1.0, frexp gives fraction 0.5 and exponent 1, so m = 2^52 and e = -52. The halfway
    // point is then (2^53 + 1) * 2^-53.
    int exponent = 0;
    const double fraction = std::frexp(d, &exponent);  // d = fraction * 2^exponent
    // d = m * 2^e with a 53-bit m; halfway = (2m + 1) * 2^(e - 1).
    auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int e = exponent - 53;
    // Below 2^-1022 the spacing of doubles stays at 2^-1074, so m has fewer significant bits. For
    // the smallest subnormal e starts at -1126, m = 2^52 is shifted right by 52 to 1, and e
    // becomes -1074. The bits shifted out are zero, so nothing is lost.
    if (e < Dbl::min_exponent - 53) {  // subnormal: fixed exponent
        m >>= (Dbl::min_exponent - 53 - e);
        e = Dbl::min_exponent - 53;
    }
    const int power = e - 1;
    // With a power of at least 0 the point is a whole number and needs only factors of two.
    if (power >= 0) {
        return {DigitsTimesPowerOfFive(2 * m + 1, 0, power), 0};
    }
    // A negative power of two becomes decimal through 2^-k = 5^k * 10^-k: with power -3 the digits
    // are (2m + 1) * 125 and the last one stands at 10^-3. This makes the expansion exact, with no
    // rounding.
    return {DigitsTimesPowerOfFive(2 * m + 1, -power, 0), power};
}

// Widens character by character, which is right only for ASCII, and the number texts here are
// ASCII.
std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// Reads the text with from_chars as a yardstick for Gen::convert. The text must not start with '+'
// or underflow to zero: from_chars refuses the one and reports the other as an error, and the
// check below would fail.
double Reference(const std::string& text) {
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc{} && ptr == text.data() + text.size()) << text.substr(0, 40);
    return v;
}

TEST(KRGenConvertDouble, LongTextsRoundLikeTheirFullValue) {
    std::mt19937_64 random(20260103);
    const std::string padding(1500, '0');
    for (int i = 0; i < 300; ++i) {
        double d = std::abs(std::bit_cast<double>(random()));
        // The largest double is left out because the next one up is infinity, so the halfway point
        // would overflow instead of rounding to a finite value.
        if (!std::isfinite(d) || d == Dbl::max()) {
            continue;
        }
        const double up = std::nextafter(d, Dbl::infinity());
        // Adjacent positive doubles have adjacent bit patterns, so exactly one of d and up has a
        // lowest bit of 0. That is the one a tie rounds to.
        const double even = (std::bit_cast<std::uint64_t>(d) & 1) == 0 ? d : up;
        const auto [digits, power] = Halfway(d);
        // Each padding of 1500 digits is balanced in the exponent, so the value stays the same. An
        // extra 1 far behind the padding must still tip the tie upwards, which fails if dropped
        // digits are forgotten. In the last case power + 1500 is added first, as an int; power is
        // at least -1075, so the sum is positive before the unsigned size joins it.
        const std::string exponent = "e" + std::to_string(power);
        // Exactly halfway rounds to even, a little above to the next double up; leading and
        // trailing zeros (beyond the buffer and the kept digits) change nothing.
        const std::vector<std::pair<std::string, double>> cases = {
            {digits + exponent, even},
            {padding + digits + exponent, even},
            {digits + padding + "e" + std::to_string(power - 1500), even},
            {digits + "." + padding + exponent, even},
            {digits + padding + "1e" + std::to_string(power - 1501), up},
            {"-" + digits + "." + padding + "1" + exponent, -up},
            {"0." + padding + digits + "e" + std::to_string(power + 1500 + digits.size()), even},
        };
        for (const auto& [text, expected] : cases) {
            // Checks the constructed text and its expected value against from_chars first. ASSERT
            // ends the test here, so a mistake in Halfway or in the table is not blamed on the
            // converter.
            ASSERT_TRUE(Same(Reference(text), expected)) << "test case itself: " << i;
            double out = 42.0;
            EXPECT_TRUE(Gen::convert<double>(Wide(text), &out)) << text.substr(0, 40);
            EXPECT_TRUE(Same(out, expected))
                << text.size() << " chars " << text.substr(0, 40) << ": " << Show(out)
                << " instead of " << Show(expected);
        }
    }
}

// Short decimals are read without from_chars when their digits, as a whole number, are at most
// 2^53 and the decimal exponent is within +-22: one exact multiplication or division. Texts
// just inside and just outside each bound read as from_chars reads them.
TEST(KRGenConvertDouble, ShortDecimalsReadExactlyAtTheBoundsOfTheShortcut) {
    // 21.5 becomes 215 / 10. With the point removed, 1.23456789012352e37 is 123456789012352e23,
    // just outside, and the same digits with e36 are just inside. 18446744073709551616 is 2^64 and
    // would wrap to 0 in a 64-bit digit count, the next number to 1.
    const std::vector<std::string> texts = {
        "21.5", "-3.25", "0.1", "-0", "0e999", "-0.000e-999", "000000000000000000000000.5",
        // The decimal exponent: 22 inside, 23 outside (where one rounding no longer suffices).
        "123456789012352e22", "123456789012352e23", "123456789012352e-22", "123456789012352e-23",
        "1.23456789012352e37", "1.23456789012352e36", "123456789012366e23", "1e22", "1e23", "1e-22",
        "1e-23", "0.0000000000000000000001", "0.00000000000000000000001",
        // The digits: 2^53 inside, 2^53 + 1 outside (its conversion would round once more).
        "9007199254740992e-1", "9007199254740993e-2", "9007199254740995e-3", "900719925474099.3",
        "9007199254740992", "9007199254740993", "-9007199254740997e-2",
        // 19 significant digits, and 20 (which no longer fit in 64 bits).
        "1234567890123456789", "18446744073709551616", "18446744073709551617",
        "0.1234567890123456789", "0.12345678901234567891", "1.8446744073709551617e-3",
        "0000000000000000000000123.5",
        // Exponents of many digits, and a fraction with trailing zeros.
        "1e0000000000000000000000000005", "1e-0000000000000000000000000005",
        "2.50000000000000000000"};
    for (const std::string& text : texts) {
        double out = 42.0;
        EXPECT_TRUE(Gen::convert<double>(Wide(text), &out)) << text;
        // The expected value comes from Reference rather than from a literal, so the shortcut and
        // the full reading must agree to the last bit.
        EXPECT_TRUE(Same(out, Reference(text))) << text << ": " << Show(out);
    }
    // Short malformed texts get their own check, since a shortcut that scans digits itself must
    // refuse the same texts as the general route. A sign and a point without a digit, as in -.e1,
    // are not a number.
    ExpectRefused<double>(
        {L"++1", L"+-1", L"--1", L"-", L".", L"-.e1", L"1e", L"1e+", L"1e-", L"1.5.", L"1e5.5",
         L"1e5e", L"21.5 ", L"2\u0661", L"\u0661", L"1e\u0661"},
        1.25, -2.5);
}

TEST(KRGenConvertDouble, LongTextsFollowTheGrammar) {
    // Long enough that neither a fixed buffer nor a limit on kept digits can hold the text as it
    // stands.
    const std::wstring zeros(2000, L'0');
    // In the fourth row the 1 stands at decimal place 2001, so 10^-2001 * 10^2100 gives 1e99. The
    // exponent must be combined with the position of the digits before judging overflow or
    // underflow; taken alone, 2100 would look too large.
    ExpectAccepted<double>({{zeros, 0.0},
                            {L"-" + zeros, -0.0},
                            {L"+" + zeros + L"1", 1.0},
                            {L"0." + zeros + L"1e2100", 1e99},
                            {L"1" + zeros + L"e-2000", 1.0},
                            {L"0." + zeros + L"1", 0.0},
                            {zeros + L"1e-400", 0.0}},
                           42.0);
    // A 1 followed by 2000 zeros is 10^2000, and e-1 still leaves 10^1999, so both overflow. The
    // other texts have their error only after or before the long run of zeros, where a reader that
    // shortens the text could lose sight of it.
    ExpectRefused<double>(
        {L"1" + zeros, L"-1" + zeros, L"1" + zeros + L"e-1", zeros + L" ", L" " + zeros,
         zeros + L"e", zeros + L"e+", zeros + L"1.5.", zeros + L"x", L"+-" + zeros, L"-+" + zeros,
         zeros + L"." + zeros + L".", zeros + kDotlessI, zeros + L"inf",
         L"." + zeros.substr(1) + L"e5e", zeros + L"e1.0"},
        1.25, -2.5);
}

// ----- KRGenTime -----

TEST(KRGenConvertTime, AcceptsCalendarTextsAndTickForm) {
    const std::int64_t t2026 = 1'798'133'881 * kSecond + 2'500'000;  // 2026-12-24T17:38:01.25Z
    // A text without a zone is read as UTC. An offset is subtracted: 01:00:00+01:00 is midnight
    // UTC, and 05:30 on 2 January at +05:30 is exactly one day after the epoch. The tick form
    // after @ reaches the full 64-bit range, including the minimum, whose magnitude is one more
    // than the maximum.
    ExpectAccepted<KRGenTime>({{L"1970-01-01T00:00:00Z", Time(0)},
                               {L"1970-01-01T00:00:00", Time(0)},
                               {L"1970-01-01 00:00:00Z", Time(0)},
                               {L"1970-01-01T00:00:00.0000001Z", Time(1)},
                               {L"1970-01-01T00:00:00.5", Time(5'000'000)},
                               {L"1969-12-31T23:59:59.9999999Z", Time(-1)},
                               {L"1970-01-01T01:00:00+01:00", Time(0)},
                               {L"1969-12-31T19:00:00-05:00", Time(0)},
                               {L"1970-01-01T00:00:00-00:00", Time(0)},
                               {L"1970-01-02T05:30:00+05:30", Time(kDay)},
                               {L"2000-01-01T00:00:00Z", Time(946'684'800 * kSecond)},
                               {L"2024-02-29T12:00:00Z", Time(1'709'208'000 * kSecond)},
                               {L"2026-12-24T17:38:01.25Z", Time(t2026)},
                               {L"2026-12-24T18:38:01.2500000+01:00", Time(t2026)},
                               {L"0001-01-01T00:00:00Z", Time(kFirstCalendarTick)},
                               {L"9999-12-31T23:59:59.9999999Z", Time(kLastCalendarTick)},
                               // Offsets may reach beyond the calendar years.
                               {L"0001-01-01T00:00:00+00:01", Time(kFirstCalendarTick - kMinute)},
                               {L"9999-12-31T23:59:59.9999999-23:59",
                                Time(kLastCalendarTick + 23 * kHour + 59 * kMinute)},
                               {L"@0", Time(0)},
                               {L"@-0", Time(0)},
                               {L"@-900000000000000000", Time(-900'000'000'000'000'000)},
                               {L"@9223372036854775807", Time(I64::max())},
                               {L"@-9223372036854775808", Time(I64::min())},
                               {L"@0000000000000000001", Time(1)}},
                              Time(77));
}

TEST(KRGenConvertTime, RefusesImpossibleDatesAndMalformedTexts) {
    // 2100 is no leap year because it is divisible by 100 but not by 400, unlike 2000. Second 60
    // is refused, as is an eighth fraction digit, which is finer than a tick. The tick form limits
    // the number of digits as well as the value: one more leading zero than in the accepted text
    // is an error. U+FF12 is a full-width 2 in front of 026.
    ExpectRefused<KRGenTime>({L"",
                              L"T",
                              L"2026-02-30T00:00:00Z",
                              L"2025-02-29T00:00:00Z",
                              L"2100-02-29T00:00:00Z",
                              L"2026-13-01T00:00:00Z",
                              L"2026-00-01T00:00:00Z",
                              L"2026-01-00T00:00:00Z",
                              L"2026-04-31T00:00:00Z",
                              L"0000-01-01T00:00:00Z",
                              L"2026-01-01T24:00:00Z",
                              L"2026-01-01T00:60:00Z",
                              L"2026-01-01T00:00:60Z",
                              L" 2026-01-01T00:00:00Z",
                              L"2026-01-01T00:00:00Z ",
                              L"2026-01-01T00:00:00ZZ",
                              L"2026-01-01  00:00:00",
                              L"2026-01-01t00:00:00Z",
                              L"2026-01-01T00:00:00z",
                              L"2026-01-01T00:00:00.Z",
                              L"2026-01-01T00:00:00.12345678Z",
                              L"2026-01-01T00:00:00+24:00",
                              L"2026-01-01T00:00:00+01:60",
                              L"2026-01-01T00:00:00+0100",
                              L"2026-01-01T00:00:00+01",
                              L"2026-01-01T00:00:00Z+01:00",
                              L"2026-1-01T00:00:00Z",
                              L"2026-01-1T00:00:00Z",
                              L"26-01-01T00:00:00Z",
                              L"12026-01-01T00:00:00Z",
                              L"2026-01-01T0:00:00Z",
                              L"2026-01-01T00:00",
                              L"2026-01-01",
                              L"+2026-01-01T00:00:00Z",
                              L"2026/01/01T00:00:00Z",
                              L"\uFF12026-01-01T00:00:00Z",
                              L"2026-01-0" + kDotlessI + L"T00:00:00Z",
                              L"@",
                              L"@-",
                              L"@+5",
                              L"@ 5",
                              L"@5 ",
                              L"@1.5",
                              L"@0x10",
                              L"@--5",
                              L"@00000000000000000001",
                              L"@9223372036854775808",
                              L"@-9223372036854775809",
                              L"@" + kDotlessI,
                              L"@" + kLoneHighOne,
                              L"5"},
                             Time(123), Time(-456));
}

TEST(KRGenConvertTime, WritesUtcCalendarTextOrTickForm) {
    // The fraction loses its trailing zeros and disappears when it is zero. Tick -1 needs division
    // that rounds down: second -1 plus 9,999,999 ticks, which is 23:59:59.9999999 of the day
    // before. One tick outside years 1 to 9999 the text switches to the @ form.
    ExpectCanonical<KRGenTime>(
        {{L"1970-01-01T00:00:00Z", Time(0)},
         {L"1970-01-01T00:00:00.0000001Z", Time(1)},
         {L"1969-12-31T23:59:59.9999999Z", Time(-1)},
         {L"2000-01-01T00:00:00.1Z", Time(946'684'800 * kSecond + 1'000'000)},
         {L"2026-12-24T17:38:01.25Z", Time(1'798'133'881 * kSecond + 2'500'000)},
         {L"0001-01-01T00:00:00Z", Time(kFirstCalendarTick)},
         {L"9999-12-31T23:59:59.9999999Z", Time(kLastCalendarTick)},
         {L"@-621355968000000001", Time(kFirstCalendarTick - 1)},
         {L"@2534023008000000000", Time(kLastCalendarTick + 1)},
         {L"@-900000000000000000", Time(-900'000'000'000'000'000)},
         {L"@-9223372036854775808", Time(I64::min())},
         {L"@9223372036854775807", Time(I64::max())}});
}

TEST(KRGenConvertTime, EveryTickCountRoundTrips) {
    // The four calendar values are the two pairs on either side of the switch between calendar
    // text and tick form.
    for (std::int64_t t :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, I64::min(), I64::max(),
          kFirstCalendarTick, kFirstCalendarTick - 1, kLastCalendarTick, kLastCalendarTick + 1}) {
        ExpectRoundTrip(Time(t), Time(5));
    }
    std::mt19937_64 random(20260104);
    // Only about a sixth of all 64-bit tick counts fall within the calendar years, so a second
    // source draws from that range alone.
    std::uniform_int_distribution<std::int64_t> calendar(kFirstCalendarTick, kLastCalendarTick);
    for (int i = 0; i < 3000; ++i) {
        ExpectRoundTrip(Time(static_cast<std::int64_t>(random())), Time(5));
        ExpectRoundTrip(Time(calendar(random)), Time(5));
        // Dividing and multiplying drops the fraction, which random ticks almost never lack, and
        // so tests the text without one. The result stays in the calendar because the first tick
        // is itself a whole second.
        ExpectRoundTrip(Time(calendar(random) / kSecond * kSecond), Time(5));
    }
}

// ----- KRGenTimeDiff -----

constexpr std::int64_t kDiff2d3h4m5s5 =
    -(2 * kDay + 3 * kHour + 4 * kMinute + 5 * kSecond + kSecond / 2);

TEST(KRGenConvertTimeDiff, AcceptsDaysHoursAndFractions) {
    // The minus covers the whole text: -2.03:04:05.5 is -(2 days + 3 h + 4 min + 5.5 s), and so is
    // -51:04:05.5, since 2 * 24 + 3 = 51. Without a day part the hours may exceed 23. The minimum
    // ends in 808 and the maximum in 807, so building the magnitude in a signed 64-bit integer
    // would overflow for the minimum.
    ExpectAccepted<KRGenTimeDiff>({{L"00:00:00", Diff(0)},
                                   {L"0:00:00", Diff(0)},
                                   {L"-00:00:00", Diff(0)},
                                   {L"0.00:00:00", Diff(0)},
                                   {L"01:30:00", Diff(90 * kMinute)},
                                   {L"-2.03:04:05.5", Diff(kDiff2d3h4m5s5)},
                                   {L"-2.3:04:05.5000000", Diff(kDiff2d3h4m5s5)},
                                   {L"-51:04:05.5", Diff(kDiff2d3h4m5s5)},
                                   {L"48:00:00", Diff(2 * kDay)},
                                   {L"1.23:59:59.9999999", Diff(2 * kDay - 1)},
                                   {L"00:00:00.0000001", Diff(1)},
                                   {L"000000000000000000000000000001:00:00", Diff(kHour)},
                                   {L"10675199.02:48:05.4775807", Diff(I64::max())},
                                   {L"-10675199.02:48:05.4775808", Diff(I64::min())},
                                   {L"256204778:48:05.4775807", Diff(I64::max())},
                                   {L"-256204778:48:05.4775808", Diff(I64::min())}},
                                  Diff(77));
}

TEST(KRGenConvertTimeDiff, RefusesOverflowAndMalformedTexts) {
    // The first four texts are one tick beyond a limit or, with 10675200 days, in the first whole
    // day past it. After a day part the hours must be below 24 and have at most two digits, so
    // 1.002:00:00 is refused although its value would fit. Unlike the numbers, a duration takes no
    // plus sign.
    ExpectRefused<KRGenTimeDiff>({L"",
                                  L"10675199.02:48:05.4775808",
                                  L"-10675199.02:48:05.4775809",
                                  L"256204778:48:05.4775808",
                                  L"10675200.00:00:00",
                                  L"99999999999999999999:00:00",
                                  L"99999999999999999999.00:00:00",
                                  L"1.24:00:00",
                                  L"1.123:00:00",
                                  L"1.002:00:00",
                                  L"00:60:00",
                                  L"00:00:60",
                                  L"0:0:00",
                                  L"00:0:00",
                                  L"00:00",
                                  L"00",
                                  L"1.",
                                  L"1.:00:00",
                                  L".01:00:00",
                                  L"1.2.03:04:05",
                                  L"--01:00:00",
                                  L"+01:00:00",
                                  L"- 01:00:00",
                                  L" 01:00:00",
                                  L"01:00:00 ",
                                  L"01:00:00.",
                                  L"01:00:00.12345678",
                                  L"01:00:00Z",
                                  L"01:00:00:00",
                                  L":00:00",
                                  kFullWidthOne + L":00:00",
                                  kDotlessI + L":00:00",
                                  L"01:00:0" + kDotlessI},
                                 Diff(123), Diff(-456));
}

TEST(KRGenConvertTimeDiff, WritesCanonicalText) {
    // The day part appears only from 24 hours on: one tick less than a day is 23:59:59.9999999, a
    // full day 1.00:00:00. Hours are padded to two digits, days are not, and the sign stands once
    // at the front.
    ExpectCanonical<KRGenTimeDiff>({{L"00:00:00", Diff(0)},
                                    {L"01:30:00", Diff(90 * kMinute)},
                                    {L"-2.03:04:05.5", Diff(kDiff2d3h4m5s5)},
                                    {L"00:00:00.0000001", Diff(1)},
                                    {L"-00:00:00.0000001", Diff(-1)},
                                    {L"23:59:59.9999999", Diff(kDay - 1)},
                                    {L"1.00:00:00", Diff(kDay)},
                                    {L"10675199.02:48:05.4775807", Diff(I64::max())},
                                    {L"-10675199.02:48:05.4775808", Diff(I64::min())}});
}

TEST(KRGenConvertTimeDiff, EveryTickCountRoundTrips) {
    // The minimum plus one is the lowest count that can still be negated in 64 bits; the minimum
    // itself cannot, so both are tried.
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, I64::min(),
                           I64::max(), I64::min() + 1, kDay, -kDay, kDay - 1}) {
        ExpectRoundTrip(Diff(t), Diff(5));
    }
    std::mt19937_64 random(20260105);
    // Nearly all 64-bit counts amount to thousands or millions of days. This range adds durations
    // of at most 400 days of either sign, a few of them under one day and so without a day part.
    std::uniform_int_distribution<std::int64_t> small(-400 * kDay, 400 * kDay);
    for (int i = 0; i < 3000; ++i) {
        ExpectRoundTrip(Diff(static_cast<std::int64_t>(random())), Diff(5));
        ExpectRoundTrip(Diff(small(random)), Diff(5));
    }
}

}  // namespace
