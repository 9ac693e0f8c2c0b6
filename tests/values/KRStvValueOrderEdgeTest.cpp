// The order of canonical texts at the bounds of its shortcuts: for each bound a pair just
// inside it, which the order must decide, and a pair just outside it, which it must leave to
// reading or decide as reading does. Both directions of every pair are checked against
// reading both texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTestOrderEdge.h"

namespace {

using KRTest::CheckEdges;
using KRTest::Edge;
using KRTest::kDecided;
using KRTest::kEither;

// ---------------------------------------------------------------------------------------------
// int

TEST(IntOrderEdgeTest, Bounds) {
    const std::vector<Edge> edges = {
        // 32 bits: the largest and smallest int, and one beyond (the reader refuses it).
        {L"2147483647", L"2147483646", kDecided},
        {L"-2147483648", L"-2147483647", kDecided},
        {L"2147483648", L"2147483647", kEither},
        {L"2147483648", L"0", kEither},
        {L"-2147483649", L"-2147483648", kEither},
        {L"-2147483649", L"0", kEither},
        // Ten digits inside, eleven outside; lengths of the sign and without.
        {L"1000000000", L"999999999", kDecided},
        {L"-1000000000", L"-999999999", kDecided},
        {L"10000000000", L"0", kEither},
        {L"-10000000000", L"0", kEither},
        {L"-21474836480", L"0", kEither},
        // Signs: the magnitudes decide in reverse below zero.
        {L"-1", L"1", kDecided},
        {L"-2", L"-1", kDecided},
        {L"-10", L"-9", kDecided},
        {L"9", L"10", kDecided},
        {L"-1", L"0", kDecided},
        {L"0", L"1", kDecided},
        // Leading zeros and signs the writer never makes.
        {L"01", L"0", kEither},
        {L"-0", L"0", kEither},
        {L"-0", L"-1", kEither},
        {L"+1", L"0", kEither},
        // The empty payload reads as 0.
        {L"", L"0", kDecided},
        {L"", L"-1", kDecided},
        {L"", L"1", kDecided},
    };
    CheckEdges(Stv::eVtInt, edges);
}

TEST(IntOrderEdgeTest, IntOrNoneEmptyIsMinusOne) {
    CheckEdges(Stv::eVtIntOrNone, {{L"", L"-1", kDecided},
                                   {L"", L"-2", kDecided},
                                   {L"", L"0", kDecided},
                                   {L"2147483648", L"-1", kEither}});
}

// A character that is not a digit at every place of texts of 1 to 11 characters: wherever the
// recogniser checks blocks of characters, no place is left out.
TEST(IntOrderEdgeTest, NonDigitAtEveryPlace) {
    std::vector<std::wstring> texts;
    for (std::size_t n = 1; n <= 11; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            for (const wchar_t c : {L'x', L'/', L':', static_cast<wchar_t>(0x0131)}) {
                std::wstring t(n, L'1');
                t[at] = c;
                texts.push_back(t);
                texts.push_back(L"-" + t.substr(0, n == 11 ? 10 : n));
            }
        }
    }
    std::vector<Edge> edges;
    for (const std::wstring& t : texts) {
        edges.push_back({t.c_str(), L"0", kEither});
        edges.push_back({t.c_str(), L"1", kEither});
    }
    CheckEdges(Stv::eVtInt, edges);
}

// ---------------------------------------------------------------------------------------------
// double

TEST(DoubleOrderEdgeTest, ExponentBounds) {
    const std::vector<Edge> edges = {
        // The largest double; the next 17-digit text beyond it is left to reading.
        {L"1.7976931348623157e+308", L"1e+308", kDecided},
        {L"1.7976931348623157e+308", L"inf", kDecided},
        {L"-1.7976931348623157e+308", L"-inf", kDecided},
        {L"1.7976931348623158e+308", L"1.7976931348623157e+308", kEither},
        {L"1.7976931348623159e+308", L"inf", kEither},
        {L"1e+309", L"1e+308", kEither},
        {L"1e+309", L"inf", kEither},
        {L"1e+309", L"0", kEither},
        {L"-1e+309", L"0", kEither},
        // Subnormals: the smallest, and half of it, which rounds to zero (just above it does
        // not).
        {L"5e-324", L"0", kDecided},
        {L"5e-324", L"1e-323", kDecided},
        {L"-5e-324", L"0", kDecided},
        {L"2.4703282292062328e-324", L"0", kDecided},
        {L"2.4703282292062328e-324", L"5e-324", kEither},
        {L"2.4703282292062327e-324", L"0", kEither},
        {L"2.4703282292062327e-324", L"5e-324", kEither},
        {L"-2.4703282292062327e-324", L"-0", kEither},
        {L"9e-325", L"0", kEither},
        {L"9e-325", L"5e-324", kEither},
        {L"7.5e-324", L"1e-323", kEither},  // both read as two times the smallest subnormal
        {L"2.2250738585072014e-308", L"2.225073858507201e-308", kEither},  // normal, subnormal
        // Round-to-zero against the signed zeros and the smallest values of both signs.
        {L"-0", L"0", kDecided},
        {L"0", L"-5e-324", kDecided},
    };
    CheckEdges(Stv::eVtDouble, edges);
}

// Neighbouring doubles are left to reading (kEither): only the text's digits are pinned here.
TEST(DoubleOrderEdgeTest, DigitMargins) {
    const std::vector<Edge> edges = {
        // The text decides a first difference of two or more at the 15th significant digit
        // (index 14); at the 16th the two may read as one double.
        {L"9.0000000000000027", L"9.000000000000004", kEither},  // read as one double
        {L"9.0000000000000027", L"9.00000000000004", kDecided},
        {L"9.0000000000000127", L"9.00000000000003", kDecided},
        // A first difference of one decides through the digits after it down to index 13;
        // at index 14 it is left to the mantissas.
        {L"9.0000000000000018", L"9.000000000000002", kEither},  // read as one double
        {L"9.0000000000000918", L"9.000000000000102", kDecided},
        {L"9.0000000000001999", L"9.0000000000002001", kEither},
        {L"9.900000000000009e-296", L"9.900000000000011e-296", kEither},  // read as one double
        {L"9.90000000000009e-296", L"9.90000000000011e-296", kDecided},
        // One text a prefix of the other: the longer decides by a non-zero digit up to index
        // 14; at index 15 the two may read as one double.
        {L"9.8", L"9.800000000000001", kEither},  // read as one double
        {L"9.8", L"9.80000000000001", kDecided},
        {L"9.8", L"9.8000000000000101", kDecided},
        // Exponents one apart: 9… against 1… one power higher meet where digits were rounded.
        {L"9.9999999999999999", L"10", kEither},  // read as one double
        {L"9.999999999999998", L"10", kEither},
        {L"9.99999999999999999e+22", L"1e+23", kEither},
        {L"8.9999999999999999", L"10", kDecided},
        {L"9.9999999999999999", L"20", kDecided},
        // 17- and 18-digit respellings of one double, and their shortest text.
        {L"0.30000000000000004", L"0.3000000000000000444", kEither},
        {L"0.30000000000000004", L"0.300000000000000044", kEither},
        {L"0.30000000000000004", L"0.3", kEither},
        {L"1.0000000000000002", L"1.00000000000000022", kEither},
        {L"1.0000000000000002", L"1", kEither},
        {L"123456789012345680000", L"1.2345678901234568e+20", kEither},
        {L"123456789012345680000", L"123456789012345690000", kEither},
    };
    CheckEdges(Stv::eVtDouble, edges);
}

// Short texts at the bounds of a reading by one multiplication or division: at most 15
// significant digits and a power of ten of the last digit within ±22 read exactly that way; a
// sixteenth digit or a power of 23 rounds twice, and each pair below would then be misread.
TEST(DoubleOrderEdgeTest, ShortTexts) {
    const std::vector<Edge> edges = {
        // 15 digits, powers ±22 and 0: inside.
        {L"9.99999999999999e+36", L"9.99999999999998e+36", kDecided},
        {L"1.00000000000001e-08", L"1.00000000000002e-08", kDecided},
        {L"999999999999999", L"999999999999998", kDecided},
        {L"1e+22", L"9.999999999999999e+21", kEither},
        {L"1e-22", L"1.0000000000000001e-22", kEither},
        // 16 digits with power -14: one rounding more would read the first as the second.
        {L"97.80407627434119", L"97.8040762743412", kEither},
        {L"97.80407627434118", L"97.8040762743412", kEither},
        // Power 23 (a trailing zero keeps 14 or 15 digits) against power 22 of the same value.
        {L"8.7516683675204e+36", L"8.75166836752040e+36", kEither},
        {L"8.75166836752040e+36", L"8.751668367520399e+36", kEither},
        {L"9.5229612466137e-09", L"9.52296124661370e-09", kEither},
        {L"9.52296124661370e-09", L"9.5229612466137e-09", kEither},
        {L"9.52296124661370e-09", L"9.522961246613702e-09", kEither},
        // Short texts across the classes and signs.
        {L"-21.5", L"21.5", kDecided},
        {L"-21.5", L"-21.4", kDecided},
        {L"0.1", L"0.2", kDecided},
        {L"-0.001", L"0", kDecided},
    };
    CheckEdges(Stv::eVtDouble, edges);
}

// Short readings (1 to 8 characters, no exponent) are checked and keyed together: lengths at
// both ends and across the block of four characters, one shape and two, signs, zeros, points,
// and spellings just outside the shape, which the longer path or reading decides.
TEST(DoubleOrderEdgeTest, ShortReadings) {
    const std::vector<Edge> edges = {
        // Lengths: 1 to 3 characters, 4 (one block), 8 (the longest), 9 (beyond).
        {L"7", L"8", kDecided},
        {L"-7", L"7", kDecided},
        {L"9", L"10", kDecided},
        {L"7.5", L"7.25", kDecided},
        {L"-21", L"-3", kDecided},
        {L"21.5", L"21.4", kDecided},
        {L"21.5", L"7.5", kDecided},
        {L"12345678", L"12345677", kDecided},
        {L"-1234.56", L"-1234.55", kDecided},
        {L"0.000001", L"0.000002", kDecided},
        {L"0.000001", L"0", kDecided},
        {L"99999999", L"0.000001", kDecided},
        {L"123456789", L"123456788", kDecided},
        {L"123456789", L"12345678", kDecided},
        {L"1.2345678", L"1.234567", kDecided},
        // One shape (the same length of integer part) and two.
        {L"21.5", L"21.50", kDecided},
        {L"21", L"21.0", kDecided},
        {L"21", L"21.5", kDecided},
        {L"21.05", L"21.5", kDecided},
        {L"0.5", L"0.05", kDecided},
        {L"0.5", L"1.5", kDecided},
        {L"1.5", L"10", kDecided},
        {L"99.9", L"100", kDecided},
        {L"-99.9", L"-100", kDecided},
        // Signs and zeros.
        {L"-0", L"0", kDecided},
        {L"-0", L"-0.0", kDecided},
        {L"0.0", L"0", kDecided},
        {L"-0.5", L"-0", kDecided},
        {L"-0.5", L"0.5", kDecided},
        {L"-21.5", L"-21.45", kDecided},
        // Just outside the shape: leading zeros, a bare point or sign, two points, another
        // sign, an exponent, characters that only look like digits or a point.
        {L"05", L"5", kEither},
        {L"05", L"6", kEither},
        {L"00", L"0", kEither},
        {L"-05", L"-5", kEither},
        {L"00.5", L"0.5", kEither},
        {L".5", L"0.5", kEither},
        {L"5.", L"5", kEither},
        {L"5.", L"4.5", kEither},
        {L"-.5", L"-0.5", kEither},
        {L"-", L"0", kEither},
        {L"1.2.3", L"1.2", kEither},
        {L"+5", L"4", kEither},
        {L"--5", L"-4", kEither},
        {L"1e+05", L"99999", kDecided},
        {L"1e-07", L"0.000001", kDecided},
        {L"2\u01301", L"201", kEither},
        {L"1\u012E5", L"1.5", kEither},
        {L"1 ", L"1", kEither},
    };
    CheckEdges(Stv::eVtDouble, edges);
}

// ---------------------------------------------------------------------------------------------
// time

TEST(TimeOrderEdgeTest, LeapYears) {
    std::vector<std::wstring> texts;
    std::vector<Edge> edges;
    // 1600, 2000 and 2400 have a 29 February, the other centuries do not.
    for (const wchar_t* year : {L"1600", L"1700", L"1800", L"1900", L"2000", L"2100", L"2200",
                                L"2400", L"2004", L"2001"}) {
        const std::wstring y = year;
        texts.push_back(y + L"-02-28T23:59:59.9999999Z");
        texts.push_back(y + L"-02-29T00:00:00Z");
        texts.push_back(y + L"-03-01T00:00:00Z");
    }
    for (std::size_t i = 0; i < texts.size(); i += 3) {
        const std::wstring& year = texts[i];
        const bool leap = year.starts_with(L"16") || year.starts_with(L"2000") ||
                          year.starts_with(L"2400") || year.starts_with(L"2004");
        edges.push_back({texts[i].c_str(), texts[i + 1].c_str(), leap});
        edges.push_back({texts[i + 1].c_str(), texts[i + 2].c_str(), leap});
        edges.push_back({texts[i].c_str(), texts[i + 2].c_str(), kDecided});
        edges.push_back({texts[i + 1].c_str(), L"1970-01-01T00:00:00Z", leap});
    }
    CheckEdges(Stv::eVtTime, edges);
}

TEST(TimeOrderEdgeTest, MonthEndsAndFields) {
    static const int kLast[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::wstring> texts;
    for (int month = 1; month <= 12; ++month) {
        for (int day = kLast[month - 1]; day <= kLast[month - 1] + 1; ++day) {
            const auto two = [](int v) {
                return std::wstring(v < 10 ? L"0" : L"") + std::to_wstring(v);
            };
            texts.push_back(L"2001-" + two(month) + L"-" + two(day) + L"T12:00:00Z");
        }
    }
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < texts.size(); i += 2) {
        edges.push_back({texts[i].c_str(), texts[i + 1].c_str(), kEither});
        edges.push_back({texts[i].c_str(), L"2001-06-15T00:00:00Z", kDecided});
        edges.push_back({texts[i + 1].c_str(), L"2001-06-15T00:00:00Z", kEither});
        edges.push_back({texts[i + 1].c_str(), L"1970-01-01T00:00:00Z", kEither});
    }
    const std::vector<Edge> fields = {
        // The first year, and year 0; months 1 to 12; hours to 23; minutes and seconds to 59.
        {L"0001-01-01T00:00:00Z", L"0001-01-01T00:00:00.0000001Z", kDecided},
        {L"0000-12-31T23:59:59Z", L"0001-01-01T00:00:00Z", kEither},
        {L"0000-12-31T23:59:59Z", L"1970-01-01T00:00:00Z", kEither},
        {L"2001-12-31T00:00:00Z", L"2001-11-30T00:00:00Z", kDecided},
        {L"2001-13-01T00:00:00Z", L"2001-12-31T00:00:00Z", kEither},
        {L"2001-13-01T00:00:00Z", L"1970-01-01T00:00:00Z", kEither},
        {L"2001-00-10T00:00:00Z", L"2001-01-01T00:00:00Z", kEither},
        {L"2001-00-10T00:00:00Z", L"1970-01-01T00:00:00Z", kEither},
        {L"2001-01-01T23:59:59Z", L"2001-01-02T00:00:00Z", kDecided},
        {L"2001-01-01T24:00:00Z", L"2001-01-01T23:59:59Z", kEither},
        {L"2001-01-01T24:00:00Z", L"1970-01-01T00:00:00Z", kEither},
        {L"2001-01-01T00:59:00Z", L"2001-01-01T01:00:00Z", kDecided},
        {L"2001-01-01T00:60:00Z", L"2001-01-01T01:00:00Z", kEither},
        {L"2001-01-01T00:60:00Z", L"1970-01-01T00:00:00Z", kEither},
        {L"2001-01-01T00:00:59Z", L"2001-01-01T00:01:00Z", kDecided},
        {L"2001-01-01T00:00:60Z", L"2001-01-01T00:01:00Z", kEither},
        {L"2001-01-01T00:00:60Z", L"1970-01-01T00:00:00Z", kEither},
        // Fractions of 1 to 7 digits; 8 digits and a point without digits are not canonical.
        {L"2001-01-01T00:00:00.9999999Z", L"2001-01-01T00:00:01Z", kDecided},
        {L"2001-01-01T00:00:00.1Z", L"2001-01-01T00:00:00.0999999Z", kDecided},
        {L"2001-01-01T00:00:00.99999999Z", L"2001-01-01T00:00:00.9999999Z", kEither},
        {L"2001-01-01T00:00:00.Z", L"2001-01-01T00:00:00Z", kEither},
        {L"9999-12-31T23:59:59.9999999Z", L"9999-12-31T23:59:59.9999998Z", kDecided},
        {L"", L"1970-01-01T00:00:00Z", kDecided},
        {L"", L"1970-01-01T00:00:00.0000001Z", kDecided},
    };
    edges.insert(edges.end(), fields.begin(), fields.end());
    CheckEdges(Stv::eVtTime, edges);
}

TEST(TimeOrderEdgeTest, TickExtremes) {
    const std::vector<Edge> edges = {
        // Below the calendar: from one tick before its first day, within 64 bits.
        {L"@-621355968000000001", L"0001-01-01T00:00:00Z", kDecided},
        {L"@-621355968000000001", L"@-621355968000000002", kDecided},
        {L"@-700000000000000000", L"@-800000000000000000", kDecided},
        {L"@-9223372036854775808", L"@-9223372036854775807", kDecided},
        {L"@-621355968000000000", L"0001-01-01T00:00:00Z", kEither},  // the first calendar tick
        {L"@-621355968000000000", L"0001-01-01T00:00:00.0000001Z", kEither},
        {L"@-99999999999999999", L"0001-01-01T00:00:00Z", kEither},
        {L"@-9223372036854775809", L"@-9223372036854775808", kEither},
        // Above it: from one tick after its last, within 64 bits.
        {L"@2534023008000000000", L"9999-12-31T23:59:59.9999999Z", kDecided},
        {L"@2534023008000000000", L"@2534023008000000001", kDecided},
        {L"@9223372036854775807", L"@9223372036854775806", kDecided},
        {L"@2534023007999999999", L"9999-12-31T23:59:59.9999999Z", kEither},  // the last one
        {L"@2534023007999999999", L"9999-12-31T23:59:59.9999998Z", kEither},
        {L"@9223372036854775808", L"@9223372036854775807", kEither},
        {L"@-9223372036854775808", L"@9223372036854775807", kDecided},
        {L"@-9223372036854775808", L"1970-01-01T00:00:00Z", kDecided},
    };
    CheckEdges(Stv::eVtTime, edges);
}

// ---------------------------------------------------------------------------------------------
// duration

TEST(DurationOrderEdgeTest, CarriesAndFields) {
    const std::vector<Edge> edges = {
        // Day and clock carries.
        {L"23:59:59.9999999", L"1.00:00:00", kDecided},
        {L"23:59:59", L"1.00:00:00", kDecided},
        {L"00:59:59.9999999", L"01:00:00", kDecided},
        {L"00:00:59.9999999", L"00:01:00", kDecided},
        {L"9.23:59:59.9999999", L"10.00:00:00", kDecided},
        {L"-1.00:00:00", L"-23:59:59.9999999", kDecided},
        {L"-00:00:00.0000001", L"00:00:00", kDecided},
        {L"-00:00:00.0000001", L"00:00:00.0000001", kDecided},
        // Hours to 23, minutes and seconds to 59, with days and without.
        {L"24:00:00", L"1.00:00:00", kEither},
        {L"24:00:00", L"00:00:00", kEither},
        {L"1.24:00:00", L"2.00:00:00", kEither},
        {L"1.24:00:00", L"00:00:00", kEither},
        {L"00:60:00", L"01:00:00", kEither},
        {L"00:60:00", L"00:00:00", kEither},
        {L"1.00:60:00", L"00:00:00", kEither},
        {L"00:00:60", L"00:01:00", kEither},
        {L"00:00:60", L"00:00:00", kEither},
        {L"1.00:00:60", L"00:00:00", kEither},
        // Days without a leading zero; "-00:00:00" is not canonical.
        {L"01.00:00:00", L"1.00:00:00", kEither},
        {L"0.01:00:00", L"01:00:00", kEither},
        {L"-00:00:00", L"00:00:00", kEither},
        {L"-00:00:00", L"-00:00:00.0000001", kEither},
        {L"-00:00:00.0", L"00:00:00", kEither},
        // Fractions of 1 to 7 digits.
        {L"00:00:00.1", L"00:00:00.0999999", kDecided},
        {L"00:00:00.12345678", L"00:00:00.1234567", kEither},
        {L"00:00:00.", L"00:00:00", kEither},
        // The ends of 64 bits of ticks: the last day's clock and fraction, 8 digits of days.
        {L"10675199.02:48:05.4775807", L"10675199.02:48:05.4775806", kDecided},
        {L"-10675199.02:48:05.4775808", L"-10675199.02:48:05.4775807", kDecided},
        {L"10675199.02:48:05.4775808", L"10675199.02:48:05.4775807", kEither},
        {L"10675199.02:48:05.4775808", L"00:00:00", kEither},
        {L"-10675199.02:48:05.4775809", L"00:00:00", kEither},
        {L"10675199.02:48:06", L"00:00:00", kEither},
        {L"10675199.00:00:00", L"10675198.23:59:59.9999999", kDecided},
        {L"10675200.00:00:00", L"00:00:00", kEither},
        {L"99999999.00:00:00", L"00:00:00", kEither},
        {L"100000000.00:00:00", L"00:00:00", kEither},
        {L"100000000.00:00:00", L"10675199.00:00:00", kEither},
        {L"", L"00:00:00", kDecided},
        {L"", L"-00:00:00.0000001", kDecided},
    };
    CheckEdges(Stv::eVtDuration, edges);
}

}  // namespace
