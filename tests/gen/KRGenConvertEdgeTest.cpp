// The double reader at the bounds of its paths for long texts: a decimal too long for the
// buffer keeps its first digits and one sticky digit for the rest, and a text out of range
// tells overflow from underflow by the place of its first non-zero digit and its exponent.
#include "KRGenConvert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::wstring Zeros(std::size_t n) {
    return std::wstring(n, L'0');
}

// The start of a text (for messages), and its length.
std::string Brief(const std::wstring& text) {
    return std::string(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 40)) +
           "... (" + std::to_string(text.size()) + " chars)";
}

struct Accepted {
    std::wstring text;
    double value;
};

// Each text reads as exactly its value (the sign of a zero included).
void ExpectReads(const std::vector<Accepted>& rows) {
    for (const Accepted& row : rows) {
        double out = 42.0;
        EXPECT_TRUE(Gen::convert<double>(row.text, &out)) << Brief(row.text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out), std::bit_cast<std::uint64_t>(row.value))
            << Brief(row.text) << ": " << out << " instead of " << row.value;
    }
}

// 1 + 2^-53, halfway between 1 and the next double, in all its digits after "1.".
const std::wstring kHalfAboveOne = L"00000000000000011102230246251565404236316680908203125";

const double kAboveOne = std::nextafter(1.0, 2.0);

// A non-zero digit among the dropped digits of a long decimal lifts it above the halfway
// point, wherever it stands and however many zeros follow it; zeros alone leave it there,
// where it rounds to even.
TEST(KRGenConvertEdgeTest, LongDecimalsWithDroppedDigitsNotAllZero) {
    const std::wstring half = L"1." + kHalfAboveOne;
    std::vector<Accepted> rows = {
        {half, 1.0},
        {half + Zeros(2000), 1.0},
        {L"-" + half + Zeros(2000), -1.0},
    };
    // The non-zero digit the last of the 800 kept digits, the first dropped one, and far beyond
    // them; followed by zeros (the text always longer than the buffer of 1024), or at the end.
    for (const std::size_t before : {std::size_t{745}, std::size_t{746}, std::size_t{1500}}) {
        for (const std::size_t after : {std::size_t{0}, std::size_t{300}, std::size_t{1000}}) {
            for (const wchar_t digit : {L'1', L'9'}) {
                const std::wstring text = half + Zeros(before) + digit + Zeros(after);
                if (text.size() > 1024) {
                    rows.push_back({text, kAboveOne});
                    rows.push_back({L"-" + text, -kAboveOne});
                    // The same digits as an integer, scaled back by the exponent.
                    const std::wstring integer = L"1" + text.substr(2);
                    rows.push_back(
                        {integer + L"e-" + std::to_wstring(integer.size() - 1), kAboveOne});
                }
            }
        }
    }
    ExpectReads(rows);
}

// Out of range: many integer digits before a negative exponent may still overflow, many
// fraction digits before a positive one may still underflow; every digit counts towards the
// place of the first non-zero one, zeros included.
TEST(KRGenConvertEdgeTest, OutOfRangeByTheDigitsAndTheExponent) {
    ExpectReads({
        {L"1" + Zeros(309) + L"e-1", 1e308},
        {L"1" + Zeros(400) + L"e-92", 1e308},
        {L"1" + Zeros(400) + L"e-724", 0.0},  // 1e-324, below half the smallest subnormal
        {L"-1" + Zeros(400) + L"e-724", -0.0},
        {L"1" + Zeros(400) + L"e-723", 1e-323},
        {L"0." + Zeros(400) + L"1e+80", 1e-321},
        {L"0." + Zeros(400) + L"1e+70", 0.0},  // 1e-331
        {L"-0." + Zeros(400) + L"1e+70", -0.0},
        {L"0." + Zeros(300) + L"1e+600", 1e299},
    });
    // 1e309 and beyond: refused, the output left as it was.
    for (const std::wstring& text :
         {L"1" + Zeros(310) + L"e-1", L"1" + Zeros(400) + L"e-50", L"-1" + Zeros(400) + L"e-50",
          L"2" + Zeros(400) + L"e-92", L"1" + Zeros(400) + L".5e-91",
          L"0." + Zeros(300) + L"1e+700", L"1" + Zeros(1500) + L"e-1000"}) {
        double out = 42.0;
        EXPECT_FALSE(Gen::convert<double>(text, &out)) << Brief(text);
        EXPECT_EQ(out, 42.0) << Brief(text);
    }
}

}  // namespace
