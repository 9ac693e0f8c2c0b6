#include "KRGenConvert.h"
#include "KRGenStringFormatter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using boost::logic::indeterminate;
using boost::logic::tribool;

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
    const char* notation =
        indeterminate(c.scientific) ? "shortest" : (c.scientific ? "scientific" : "fixed");
    return std::to_string(c.value) + " precision " + std::to_string(c.precision) + " " + notation;
}

TEST(KRGenStringFormatterTest, FormatsByPrecisionAndNotation) {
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
    ASSERT_EQ(max.size(), 309u + 1u + 99u);
    EXPECT_EQ(max.substr(0, 17), L"17976931348623157");
    EXPECT_EQ(max.substr(309), L"." + Zeros(99));
    const std::wstring min = formatter.Format2String(-DBL_MAX, 200, false);
    ASSERT_EQ(min.size(), 1u + 309u + 1u + 99u);
    EXPECT_EQ(min.substr(1), max);
    EXPECT_EQ(formatter.Format2String(DBL_TRUE_MIN, 99, false), L"0." + Zeros(99));
}

TEST(KRGenStringFormatterTest, WritesNonFiniteValuesInEveryNotation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const KRGenStringFormatter formatter;
    for (const tribool scientific : {tribool(false), tribool(true), tribool(indeterminate)}) {
        EXPECT_EQ(formatter.Format2String(nan, 2, scientific), L"nan");
        EXPECT_EQ(formatter.Format2String(std::copysign(nan, -1.0), 2, scientific), L"nan");
        EXPECT_EQ(formatter.Format2String(inf, 2, scientific), L"inf");
        EXPECT_EQ(formatter.Format2String(-inf, 2, scientific), L"-inf");
    }
}

// The decimal mark does not follow the C locale of the process.
TEST(KRGenStringFormatterTest, IgnoresTheProcessLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            break;
        }
    }
    const KRGenStringFormatter formatter;
    const std::wstring fixed = formatter.Format2String(1234.5, 1, false);
    const std::wstring scientific = formatter.Format2String(1234.5, 2, true);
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
        EXPECT_EQ(formatter.Format2String(value, 3, indeterminate), Gen::convert2str(value))
            << value;
    }
}

}  // namespace
