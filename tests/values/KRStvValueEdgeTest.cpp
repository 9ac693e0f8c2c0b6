// The typed order of values at the bounds of the characters of their canonical texts: the
// characters just outside '0'-'9' at every place of double, time and duration texts, the
// "@" form's leading zero, a first difference of one next to the decimal point, and digits
// beyond the 17th that are not all zero. Each pair in both directions against reading both
// texts, and through the values' operator<.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTestOrderEdge.h"

namespace {

using KRTest::CheckEdges;
using KRTest::Edge;
using KRTest::kDecided;
using KRTest::kEither;

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Every text of `bases` with '/' or ':' at one place (each place in turn), each paired with
// its base text, with the base text's digit there lowered to '0' and raised to '9', and with
// the empty payload. Wherever the recognisers check the digits, a block at a time or one by
// one, no place and neither neighbour of the digits may slip through.
std::vector<Edge> OutsideDigitsAtEveryPlace(const std::vector<std::wstring>& bases) {
    std::vector<Edge> edges;
    for (const std::wstring& base : bases) {
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (const wchar_t c : {L'/', L':'}) {
                if (base[at] == c) {
                    continue;
                }
                std::wstring t = base;
                t[at] = c;
                edges.push_back({t, base, kEither});
                edges.push_back({t, L"", kEither});
                if (IsDigit(base[at])) {
                    for (const wchar_t d : {L'0', L'9'}) {
                        std::wstring neighbour = base;
                        neighbour[at] = d;
                        edges.push_back({t, neighbour, kEither});
                    }
                }
            }
        }
    }
    return edges;
}

// ---------------------------------------------------------------------------------------------
// Characters just outside '0'-'9'

TEST(KRStvValueEdgeTest, DoubleOutsideDigitsAtEveryPlace) {
    const std::vector<std::wstring> texts = {// Short readings of 1 to 8 characters (and one of 9).
                                             L"7", L"21", L"1.5", L"-21.5", L"1234.567",
                                             L"-1234.56", L"12345678", L"0.000001", L"123456789",
                                             // The longer shapes, with their exponents.
                                             L"1.2345678901234567", L"-9.8765432109876543e-300",
                                             L"1.7976931348623157e+308", L"123456789012345680000",
                                             L"1e+05", L"-2.5e-07", L"5e-324"};
    CheckEdges(Stv::eVtDouble, OutsideDigitsAtEveryPlace(texts));
}

TEST(KRStvValueEdgeTest, TimeOutsideDigitsAtEveryPlace) {
    // Without a fraction and with fractions of one to seven digits; the "@" forms.
    const std::vector<std::wstring> texts = {
        L"2001-02-03T04:05:06Z",         L"2001-02-03T04:05:06.5Z", L"2001-02-03T04:05:06.123Z",
        L"2001-02-03T04:05:06.1234567Z", L"0001-01-01T00:00:00Z",   L"9999-12-31T23:59:59.9999999Z",
        L"@-621355968000000001",         L"@2534023008000000000",   L"@-9223372036854775808"};
    CheckEdges(Stv::eVtTime, OutsideDigitsAtEveryPlace(texts));
}

TEST(KRStvValueEdgeTest, DurationOutsideDigitsAtEveryPlace) {
    // Without days (the block path), with days and signs, with fractions of one to seven digits.
    const std::vector<std::wstring> texts = {L"04:05:06",
                                             L"04:05:06.5",
                                             L"04:05:06.1234567",
                                             L"-04:05:06.25",
                                             L"23:59:59.9999999",
                                             L"1.04:05:06",
                                             L"-12.04:05:06.123",
                                             L"10675199.02:48:05.4775807",
                                             L"-10675199.02:48:05.4775808"};
    CheckEdges(Stv::eVtDuration, OutsideDigitsAtEveryPlace(texts));
}

// ---------------------------------------------------------------------------------------------
// The "@" form of a time

// A leading zero is never written, neither after '@' nor after its sign; with one, the digit
// count no longer tells the magnitude.
TEST(KRStvValueEdgeTest, TickFormWithALeadingZero) {
    const std::vector<Edge> edges = {
        {L"@-621355968000000001", L"@-621355968000000002", kDecided},
        {L"@-0621355968000000001", L"@-621355968000000002", kEither},
        {L"@-0621355968000000001", L"@-621355968000000001", kEither},
        {L"@-0621355968000000001", L"0001-01-01T00:00:00Z", kEither},
        {L"@-0999999999999999999", L"@-999999999999999999", kEither},
        {L"@-0999999999999999999", L"@-1000000000000000000", kEither},
        {L"@-00", L"@-1", kEither},
        {L"@-0", L"1970-01-01T00:00:00Z", kEither},
        {L"@02534023008000000000", L"@2534023008000000001", kEither},
        {L"@0", L"1970-01-01T00:00:00Z", kEither},
    };
    CheckEdges(Stv::eVtTime, edges);
}

// ---------------------------------------------------------------------------------------------
// double: a first difference of one, the digit after it across the point

// The texts decide a first difference of one only where the digit after it is not 9 in the
// smaller and 0 in the larger; that digit lies after the point when the difference is the
// last digit before it. 1.99… and 2.0… read as one double when enough nines follow.
TEST(KRStvValueEdgeTest, DoubleFirstDifferenceBeforeThePoint) {
    const std::vector<Edge> edges = {
        {L"1.99999999999999999", L"2.0", kEither},  // one double
        {L"1.99999999999999999", L"2", kEither},
        {L"1.9999999999999999", L"2.0000000000000000", kEither},
        {L"-1.99999999999999999", L"-2.0", kEither},
        {L"21.9999999999999999", L"22.0", kEither},
        {L"21.9999999999999999", L"22", kEither},
        {L"1.99999999999999999e+100", L"2.0e+100", kEither},
        {L"1.99999999999999999e-100", L"2.0e-100", kEither},
        // Just inside: another digit after the difference, or too few nines to meet 2.
        {L"1.8999999999999999", L"2.0", kDecided},
        {L"1.9999999999999999", L"2.1", kDecided},
        {L"1.9999999999999", L"2.0", kDecided},
        {L"21.8999999999999999", L"22.0", kDecided},
        {L"-1.8999999999999999", L"-2.0", kDecided},
    };
    CheckEdges(Stv::eVtDouble, edges);
}

// ---------------------------------------------------------------------------------------------
// double: digits beyond the 17th

// Digits beyond the 17th significant one move the value above its 17-digit mantissa when any
// of them is not zero, also when zeros follow it; 1.00000000000000011102230246… lies halfway
// between 1 and the next double.
TEST(KRStvValueEdgeTest, DoubleDroppedDigitsNotAllZero) {
    const std::vector<Edge> edges = {
        // 1.0000000000000002 against 1.
        {L"1.0000000000000001120000000000", L"1.0000000000000001", kEither},
        {L"1.00000000000000011200", L"1.0000000000000001", kEither},
        {L"1.0000000000000001120000000000", L"1", kEither},
        {L"-1.0000000000000001120000000000", L"-1.0000000000000001", kEither},
        // Both 1, and both 1.0000000000000002.
        {L"1.0000000000000001100000000000", L"1.0000000000000001", kEither},
        {L"1.0000000000000001120000000000", L"1.0000000000000002", kEither},
    };
    CheckEdges(Stv::eVtDouble, edges);
}

}  // namespace
