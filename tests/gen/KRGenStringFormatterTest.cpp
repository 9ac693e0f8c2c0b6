/*
 * Checks the text that a double becomes under a precision and a notation: the tribool argument
 * asks for fixed (false), scientific (true) or the shortest text (indeterminate), where the
 * precision has no say. Tables of hand-written texts cover rounding, clamping, extremes and
 * non-finite values. Fixed notation is then compared with std::to_chars, since it has two ways of
 * computing its digits, and the shortest text with std::strtod and Gen::convert2str. One const
 * formatter serves the rows of a test, which may come in any order.
 */
#include "KRGenConvert.h"
#include "KRGenStringFormatter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using boost::logic::indeterminate;
using boost::logic::tribool;

// Cuts each wide character to a char, which keeps the text only while it is ASCII, as the digits,
// signs and marks written here are.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

std::wstring Zeros(std::size_t count) {
    return std::wstring(count, L'0');
}

struct NumberCase {
    double value;
    int precision;
    tribool scientific;
    std::wstring expected;
};

std::string Describe(const NumberCase& c) {
    // Indeterminate has to be asked for first: as a condition it counts as false and would be
    // reported as fixed.
    const char* notation =
        indeterminate(c.scientific) ? "shortest" : (c.scientific ? "scientific" : "fixed");
    return std::to_string(c.value) + " precision " + std::to_string(c.precision) + " " + notation;
}

TEST(KRGenStringFormatterTest, FormatsByPrecisionAndNotation) {
    // The precision counts decimals after the mark in both notations: 1234.5 is 1.2345e+03 and
    // becomes 1.2e+03 with one. The sign of a negative zero is kept.
    const NumberCase cases[] = {
        {3.14159, 2, false, L"3.14"},
        {3.14159, 2, true, L"3.14e+00"},
        {3.14159, 0, false, L"3"},
        {2.7, 0, false, L"3"},
        {-2.7, 1, false, L"-2.7"},
        {1234.5, 1, true, L"1.2e+03"},
        {0.000123, 2, true, L"1.23e-04"},
        {1e100, 0, true, L"1e+100"},
        {1e-300, 3, true, L"1.000e-300"},
        {-1.005, 2, false, L"-1.00"},  // 1.005 is held as 1.00499...
        {0.0, 3, false, L"0.000"},
        {-0.0, 1, false, L"-0.0"},
        {123456789.0, 0, false, L"123456789"},
        // The shortest canonical text, whatever the precision.
        {0.1, 5, indeterminate, L"0.1"},
        {1e100, 0, indeterminate, L"1e+100"},
        {-0.0, 3, indeterminate, L"-0"},
        {100.0, 2, indeterminate, L"100"},
        {1.0 / 3.0, 2, indeterminate, L"0.3333333333333333"},
        {5e-324, 0, indeterminate, L"5e-324"},
        {DBL_MAX, 0, indeterminate, L"1.7976931348623157e+308"},
    };
    const KRGenStringFormatter formatter;
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatter.Format2String(c.value, c.precision, c.scientific), c.expected)
            << Describe(c);
    }
}

TEST(KRGenStringFormatterTest, ClampsThePrecisionToZeroThroughNinetyNine) {
    // Below 0 counts as 0 and above 99 as 99. So 1.5 at INT_MIN is written without decimals as 2,
    // and 1.0 at 100 or INT_MAX gets the same 99 zeros as at 99.
    const NumberCase cases[] = {
        {2.7, -1, false, L"3"},
        {1.5, INT_MIN, false, L"2"},
        {1.25, INT_MIN, true, L"1e+00"},
        {1.0, 99, false, L"1." + Zeros(99)},
        {1.0, 100, false, L"1." + Zeros(99)},
        {1.0, INT_MAX, false, L"1." + Zeros(99)},
        {1.0, INT_MAX, true, L"1." + Zeros(99) + L"e+00"},
        {-1.0, 1000, true, L"-1." + Zeros(99) + L"e+00"},
    };
    const KRGenStringFormatter formatter;
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatter.Format2String(c.value, c.precision, c.scientific), c.expected)
            << Describe(c);
    }
}

TEST(KRGenStringFormatterTest, WritesTheLongestTextsWhole) {
    const KRGenStringFormatter formatter;
    const std::wstring max = formatter.Format2String(DBL_MAX, INT_MAX, false);
    // DBL_MAX has 309 digits before the mark, so with the mark and 99 decimals the text has 409
    // characters, and 410 with a sign.
    ASSERT_EQ(max.size(), 309u + 1u + 99u);
    EXPECT_EQ(max.substr(0, 17), L"17976931348623157");
    EXPECT_EQ(max.substr(309), L"." + Zeros(99));
    const std::wstring min = formatter.Format2String(-DBL_MAX, 200, false);
    ASSERT_EQ(min.size(), 1u + 309u + 1u + 99u);
    EXPECT_EQ(min.substr(1), max);
    // The smallest double is about 4.9e-324, far below the 99th decimal, so nothing but zeros is
    // left.
    EXPECT_EQ(formatter.Format2String(DBL_TRUE_MIN, 99, false), L"0." + Zeros(99));
}

TEST(KRGenStringFormatterTest, WritesNonFiniteValuesInEveryNotation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const KRGenStringFormatter formatter;
    for (const tribool scientific : {tribool(false), tribool(true), tribool(indeterminate)}) {
        EXPECT_EQ(formatter.Format2String(nan, 2, scientific), L"nan");
        // The sign bit of a NaN is dropped, while infinity keeps its sign.
        EXPECT_EQ(formatter.Format2String(std::copysign(nan, -1.0), 2, scientific), L"nan");
        EXPECT_EQ(formatter.Format2String(inf, 2, scientific), L"inf");
        EXPECT_EQ(formatter.Format2String(-inf, 2, scientific), L"-inf");
    }
}

// The decimal mark does not follow the C locale of the process.
TEST(KRGenStringFormatterTest, IgnoresTheProcessLocale) {
    // Copied at once, because the text that std::setlocale returns may be overwritten by the next
    // call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : candidates) {
        // A null result means that the locale is not installed and that nothing was changed, so
        // the first one available stays in force. With none of them, the test runs under the
        // current locale.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            break;
        }
    }
    const KRGenStringFormatter formatter;
    const std::wstring fixed = formatter.Format2String(1234.5, 1, false);
    const std::wstring scientific = formatter.Format2String(1234.5, 2, true);
    // Put back before the comparisons, so the tests that follow run under the locale they started
    // with. The std::strtod test needs this, since strtod reads the decimal mark of the C locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(fixed, L"1234.5");
    EXPECT_EQ(scientific, L"1.23e+03");
}

TEST(KRGenStringFormatterTest, ShortestTextReadsBackAsTheSameDouble) {
    const double values[] = {0.1, 1.0 / 3.0, 6.02214076e23, -2.5e-310, DBL_MAX, DBL_MIN};
    const KRGenStringFormatter formatter;
    for (const double value : values) {
        const std::string text = Narrow(formatter.Format2String(value, 0, indeterminate));
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

TEST(KRGenStringFormatterTest, ShortestTextIsTheCanonicalText) {
    const double values[] = {0.1,
                             -0.0,
                             0.0,
                             1e100,
                             1e21,
                             1e-7,
                             123.456,
                             DBL_MAX,
                             DBL_TRUE_MIN,
                             -DBL_MIN,
                             1.0 / 3.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    const KRGenStringFormatter formatter;
    for (const double value : values) {
        // Texts are compared, not numbers, so that -0 and 0 stay apart and NaN can be checked at
        // all.
        EXPECT_EQ(formatter.Format2String(value, 3, indeterminate), Gen::convert2str(value))
            << value;
    }
}

}  // namespace

// Fixed notation with few decimals takes a shortcut of exact integer arithmetic, as long as
// value·10^precision rounds to a number of 64 bits; everything else goes to std::to_chars.
// Both must give the same text: std::to_chars is the judge here.
std::wstring ToCharsFixed(double value, int precision) {
    // Room for the longest text asked for here: a sign, 309 digits, the mark and 24 decimals make
    // 335 characters.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    // std::to_chars writes no terminator; r.ptr marks the end of the text.
    return std::wstring(buf, r.ptr);
}

TEST(KRGenStringFormatterTest, FixedShortcutRoundsHalfToEvenOnTheExactValue) {
    const NumberCase cases[] = {
        // Exact ties (the double is the midpoint itself) go to the even digit.
        {0.25, 1, false, L"0.2"},
        {0.75, 1, false, L"0.8"},
        {-0.25, 1, false, L"-0.2"},
        {0.125, 2, false, L"0.12"},
        {0.375, 2, false, L"0.38"},
        {2.5, 0, false, L"2"},
        {3.5, 0, false, L"4"},
        {0.5, 0, false, L"0"},
        {1.5, 0, false, L"2"},
        // Not ties: the double lies just off the printed midpoint.
        {0.35, 1, false, L"0.3"},  // 0.34999...
        {0.45, 1, false, L"0.5"},  // 0.45000...1
        {21.55, 1, false, L"21.6"},
        {-1.005, 2, false, L"-1.00"},
        // Carries across a power of ten.
        {9.95, 1, false, L"9.9"},  // 9.949999...
        {9.96, 1, false, L"10.0"},
        {99.95, 1, false, L"100.0"},  // 99.9500000000000028...
        {0.995, 2, false, L"0.99"},
        {0.9999999, 3, false, L"1.000"},
        {999999.5, 0, false, L"1000000"},
        // Below one half of the last place, down to the smallest subnormal.
        {0.04, 1, false, L"0.0"},
        {-0.04, 1, false, L"-0.0"},
        {0.05, 1, false, L"0.1"},  // 0.05000000000000000277
        {DBL_TRUE_MIN, 1, false, L"0.0"},
        {-DBL_TRUE_MIN, 22, false, L"-0.0000000000000000000000"},
        {DBL_MIN, 22, false, L"0.0000000000000000000000"},
        {-0.0, 0, false, L"-0"},
        {0.0, 22, false, L"0.0000000000000000000000"},
        // Leading zeros of the fraction.
        {0.001, 3, false, L"0.001"},
        {0.001, 2, false, L"0.00"},
        {-0.0625, 4, false, L"-0.0625"},
        {1e-22, 22, false, L"0.0000000000000000000001"},
    };
    const KRGenStringFormatter formatter;
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatter.Format2String(c.value, c.precision, c.scientific), c.expected)
            << Describe(c);
        // The table itself is held against std::to_chars as well, so a wrong expectation shows
        // apart from a wrong formatter. For 0.25 with one decimal the scaled value is exactly 2.5
        // and goes to the even 2, giving 0.2.
        EXPECT_EQ(c.expected, ToCharsFixed(c.value, c.precision)) << Describe(c);
    }
}

TEST(KRGenStringFormatterTest, FixedShortcutAgreesWithToCharsAtItsBounds) {
    const double two64 = 18446744073709551616.0;
    struct Bound {
        double value;
        int precision;
    };
    // With four decimals 1844674407370955 scales to 18446744073709550000, just under 2^64 =
    // 18446744073709551616, while 1844674407370956 scales to 18446744073709560000, just over it.
    const Bound bounds[] = {
        // The scaled value just inside and just outside 64 bits, with and without decimals.
        {std::nextafter(two64, 0.0), 0},
        {two64, 0},
        {-two64, 0},
        {std::nextafter(two64, 0.0) / 10, 1},
        {two64 / 10, 1},
        {1844674407370955.0, 4},
        {1844674407370956.0, 4},
        {1.8446744073709551e-3, 22},
        {1.8446744073709553e-3, 22},
        {9.2233720368547758e18, 0},
        // Values near 10^k and 2^k, large values falling back.
        {1e15, 3},
        {1e16, 3},
        {1e19, 0},
        {1e20, 0},
        {1e20, 1},
        {9007199254740993.0, 2},
        {4503599627370495.5, 1},
        {4503599627370495.5, 0},
        {DBL_MAX, 1},
        {-DBL_MAX, 22},
        // The last precision of the shortcut and the first beyond it.
        {0.1, 22},
        {0.1, 23},
        {1.0 / 3.0, 22},
        {1.0 / 3.0, 23},
        {123.456, 22},
        {123.456, 23},
        {5e-23, 22},
        {1.5e-22, 22},
        {2.5e-22, 22},
    };
    const KRGenStringFormatter formatter;
    for (const Bound& b : bounds) {
        EXPECT_EQ(formatter.Format2String(b.value, b.precision, false),
                  ToCharsFixed(b.value, b.precision))
            << b.value << " precision " << b.precision;
    }
}

TEST(KRGenStringFormatterTest, FixedTextsAgreeWithToChars) {
    // Doubles of every magnitude from 1e-25 to 1e25 and random bit patterns, at each precision
    // 0 to 24: about 10^5 texts.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    // A xorshift generator with a fixed seed, so every run tests the same values. Its state must
    // not be 0, since shifts and xors would then yield 0 forever.
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const KRGenStringFormatter formatter;
    int mismatches = 0;
    for (int i = 0; i < 4000 && mismatches < 10; ++i) {
        const std::uint64_t r = next();
        double value = 0.0;
        if (i % 2 == 0) {
            // The top 53 bits of r divided by 2^53 give a fraction from 0 up to 1, hence a
            // mantissa from 1 to 2.
            const double mantissa = 1.0 + static_cast<double>(r >> 11) / 9007199254740992.0;
            // r % 167 is 0 to 166, so the exponent runs from -83 to 83, that is from about 1e-25
            // to 1e25.
            value = std::ldexp(mantissa, static_cast<int>(r % 167) - 83);
        } else {
            std::memcpy(&value, &r, sizeof value);
            if (!std::isfinite(value)) {
                continue;
            }
        }
        // Short decimals ("21.5") hit ties and near-ties of the printed digits.
        if (i % 4 == 0) {
            // Only the values built from a mantissa get here, as i % 4 == 0 implies i % 2 == 0.
            // 21.5497 becomes 21.55, and anything below 0.005 becomes 0.
            value = std::round(value * 100) / 100;
        }
        for (int precision = 0; precision <= 24; ++precision) {
            const std::wstring expected = ToCharsFixed(value, precision);
            if (formatter.Format2String(value, precision, false) != expected) {
                ADD_FAILURE() << Narrow(expected) << " precision " << precision;
                ++mismatches;
            }
        }
    }
}
