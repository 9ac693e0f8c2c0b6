// The order of canonical texts against the reading path it stands in for: on random pairs of
// canonical texts (from random bit patterns and tick counts), on pairs close enough to meet in
// one value, on the extremes and on other spellings, both must give the same answer, and the
// canonical pairs must be decided without reading.
#include "KRGenConvert.h"
#include "KRGenTime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "KRTestText.h"
#include "KRTestTypes.h"
#include "values/KRStvValueOrder.h"

namespace {

using Stv::EValueType;
using Stv::detail::EOrderResult;
using Stv::detail::LessCanonical;
using Stv::detail::LessRead;

using KRTest::Show;

// Pairs per value type; fewer under the sanitizers, which slow these loops most and add
// nothing to a comparison of two pure functions.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kPairs = 100'000;
#else
// RunPairs spreads this count over four rounds and compares each drawn pair in both directions, so
// 1'000'000 pairs make 2'000'000 comparisons before the extremes are added. It should stay a
// multiple of 4, or the division there drops the remainder.
constexpr std::uint32_t kPairs = 1'000'000;
#endif

using Rng = std::mt19937_64;

// Copies char by char without decoding, so it suits plain ASCII such as printf's digits. A byte
// above 0x7F would not become the character it belongs to.
std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// Gives 0 to n - 1. n must not be 0, which would be a modulo by zero, so callers that index a text
// or a list need it to be non-empty.
std::uint64_t Below(Rng& rng, std::uint64_t n) {
    return rng() % n;
}

// `base` moved by up to 20 either way, wrapping at the ends of 64 bits.
std::int64_t Around(Rng& rng, std::int64_t base) {
    // The sum is unsigned because signed overflow is undefined. The draw is 0 to 40, so the shift
    // is -20 to 20: from the largest value a draw of 25 moves on by 5 and lands on the smallest
    // value plus 4.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(base) + Below(rng, 41) - 20u);
}

// Returns a reference into `items`. With a temporary vector it is valid only until the end of the
// full expression, so the value has to be used or copied there.
template <class T>
const T& PickFrom(Rng& rng, const std::vector<T>& items) {
    return items[Below(rng, items.size())];
}

// One text of a pair and whether it is the canonical text of its value.
struct Text {
    std::wstring text;
    // Set by whoever makes the text and not checked. False only takes the pair out of the
    // canonical counts of Tally; its answer must still agree with reading. So false also does for
    // a respelling that happens to leave the text unchanged.
    bool canonical = true;
};

struct Pair {
    Text a;
    Text b;
};

// What the comparison of a pair gave: how many were decided, and the first few mismatches.
struct Tally {
    // Counts decided comparisons of all texts, canonical or not, while the next two counters look
    // only at pairs where both texts are canonical.
    std::uint64_t decided = 0;
    std::uint64_t canonicalUndecided = 0;
    std::uint64_t canonicalPairs = 0;
    // Counts every disagreement, though Compare prints no more than the first ten.
    std::uint64_t mismatches = 0;
};

// A text with what the reading path reads it as: the reading of a pair is the comparison of
// the readings of its two texts, so that millions of pairs need only a pool of readings.
struct ReadText {
    std::wstring text;
    bool canonical = true;
    double d = 0.0;      // type 2
    std::int64_t i = 0;  // the other types: the number or the ticks
};

// Fills either `d` or `i` according to the type, and ReadLess picks the member by the same rule. A
// type added to one of them needs the matching change in the other, or zeros get compared.
ReadText Read(EValueType type, const Text& t) {
    using Stv::detail::ReadForOrder;
    ReadText r{t.text, t.canonical};
    switch (type) {
        case Stv::eVtDouble:
            r.d = ReadForOrder<double>(t.text, 0.0, KRStvValueTypeTraits<2>::ms_tDefault);
            break;
        case Stv::eVtTime:
            r.i = ReadForOrder(t.text, KRGenTime(KRGenTime::eInitNull),
                               KRStvValueTypeTraits<4>::ms_tDefault)
                      .GetTicks();
            break;
        case Stv::eVtDuration:
            r.i = ReadForOrder(t.text, KRGenTimeDiff(), KRStvValueTypeTraits<5>::ms_tDefault)
                      .GetTimeDiff();
            break;
        case Stv::eVtIntOrNone:
            r.i = ReadForOrder<int>(t.text, 0, KRStvValueTypeTraits<7>::ms_tDefault);
            break;
        default:
            // Takes every type not named above, eVtInt among them. It differs from the
            // eVtIntOrNone case only in the default that is passed along.
            r.i = ReadForOrder<int>(t.text, 0, KRStvValueTypeTraits<1>::ms_tDefault);
            break;
    }
    return r;
}

bool ReadLess(EValueType type, const ReadText& a, const ReadText& b) {
    // With a NaN on either side the double comparison is false in both directions, and so it is
    // for -0.0 against 0.0. The canonical order has to answer "not less" for such readings too.
    return type == Stv::eVtDouble ? a.d < b.d : a.i < b.i;
}

// Sets the answer of LessCanonical against the comparison of the two stored readings. An undecided
// pair is no mismatch, only counted, so the tests must put their own limit on canonicalUndecided.
void Compare(EValueType type, const ReadText& a, const ReadText& b, bool checkReading,
             Tally* tally) {
    const bool canonical = a.canonical && b.canonical;
    const EOrderResult fast = LessCanonical(type, a.text, b.text);
    tally->canonicalPairs += canonical ? 1 : 0;
    const bool read = ReadLess(type, a, b);
    if (checkReading) {
        // The pool's readings are those of the reading path itself.
        ASSERT_EQ(LessRead(type, a.text, b.text), read) << Show(a.text) << " < " << Show(b.text);
    }
    if (fast == EOrderResult::eUnknown) {
        tally->canonicalUndecided += canonical ? 1 : 0;
        return;
    }
    ++tally->decided;
    // Any decided result other than eLess counts as "not less", equality included. The increment
    // stands right of && so that it runs only on a disagreement, and before the limit is tested so
    // that later mismatches are still counted.
    if ((fast == EOrderResult::eLess) != read && ++tally->mismatches <= 10) {
        ADD_FAILURE() << "type " << type << ": " << Show(a.text) << " < " << Show(b.text)
                      << " reads as " << read << ", the canonical order says " << !read;
    }
}

// Both directions of kPairs pairs from pools of pairs from `makePair`, half of them made pairs
// and half two texts drawn independently; and every pair of `extremes`.
Tally RunPairs(EValueType type, const std::function<Pair(Rng&)>& makePair,
               const std::vector<Text>& extremes) {
    // Must be even, because texts are added in twos and the partner of index i is i ^ 1. As a
    // power of two it also makes `% kPool` a plain choice of 13 low bits.
    constexpr std::size_t kPool = 1 << 13;
    Tally tally;
    // A fixed seed for each type, so a failing pair comes up again on the next run. The generator
    // is carried on through the rounds, which is what makes their pools differ.
    Rng rng(0x0DE5'0000 + static_cast<std::uint64_t>(type));
    // A new pool for every quarter, so that the pairs come from 4 * kPool texts.
    for (int round = 0; round < 4; ++round) {
        std::vector<ReadText> pool;
        while (pool.size() < kPool) {
            const Pair p = makePair(rng);
            // Reading once here leaves most comparisons below with no parsing beyond what
            // LessCanonical does itself. The two texts land on an even index and the odd one after
            // it.
            pool.push_back(Read(type, p.a));
            pool.push_back(Read(type, p.b));
        }
        for (std::uint32_t n = 0; n < kPairs / 4; ++n) {
            const std::uint64_t r = rng();
            const std::size_t i = r % kPool;
            // One draw serves three choices from separate bits: the low 13 give i, bit 20 chooses
            // the kind of pair, and the bits from 32 up give j. i ^ 1 is the made partner, 6 for 7
            // and 7 for 6. An independent j may equal i, which compares a text with itself.
            const std::size_t j = (r >> 20) % 2 == 0 ? i ^ 1 : (r >> 32) % kPool;
            // One pair in 64 also goes through LessRead, enough to show that the stored readings
            // stand for the real reading path without paying for it each time.
            const bool check = n % 64 == 0;
            Compare(type, pool[i], pool[j], check, &tally);
            // The swapped call tells "equal" from "greater": for equal values both directions must
            // say "not less", which one direction alone would not show.
            Compare(type, pool[j], pool[i], check, &tally);
        }
    }
    for (const Text& x : extremes) {
        for (const Text& y : extremes) {
            // The two loops already give both orders and each text against itself, so no swapped
            // call is needed. The lists are short, so every pair is checked against LessRead: the
            // 30 int texts make 900 comparisons.
            Compare(type, Read(type, x), Read(type, y), true, &tally);
        }
    }
    return tally;
}

// ---------------------------------------------------------------------------------------------
// Spellings that are not canonical but read as a value

// A character that is a digit or a separator in its low bits only, or another script's digit.
wchar_t WideLookalike(Rng& rng) {
    // Code that narrows a character before testing it would take these for digits: 0x0130 cut to
    // eight bits is 0x30, '0'. With a 4-byte wchar_t, 0x10039 cut to 16 bits is '9', and the last
    // entry is 0x80000030, '0' with the top bit set. With two bytes, 0xD839 and 0x8030 do the same
    // in their low byte.
    static const std::vector<wchar_t> chars = {
        static_cast<wchar_t>(0x0130),  // '0' + 0x100
        static_cast<wchar_t>(0x012E),  // '.' + 0x100
        static_cast<wchar_t>(0x0660),  // ARABIC-INDIC DIGIT ZERO
        static_cast<wchar_t>(0xFF10),  // FULLWIDTH DIGIT ZERO
        static_cast<wchar_t>(sizeof(wchar_t) == 4 ? 0x10039 : 0xD839),
        static_cast<wchar_t>(sizeof(wchar_t) == 4 ? -0x7FFFFFD0 : 0x8030)};
    return PickFrom(rng, chars);
}

// Another spelling of a number text: a sign, leading or trailing zeros, another exponent
// form, a point without digits; or a character changed, dropped or added.
std::wstring Respell(Rng& rng, std::wstring t, bool isDouble) {
    // Cases 0 to 5 suit integers and doubles alike; 6 to 11 touch points, exponents and names, so
    // only doubles draw them.
    switch (Below(rng, isDouble ? 12 : 6)) {
        case 0:
            return t[0] == L'-' ? t : L"+" + t;
        case 1:
            // The zero goes behind the sign: "-5" becomes "-05" and "5" becomes "05".
            return t[0] == L'-' ? L"-0" + t.substr(1) : L"0" + t;
        case 2:
            return L" " + t;
        case 3:
            return t + L" ";
        case 4: {  // one character replaced by a digit or by a character that only looks like one
            t[Below(rng, t.size())] = Below(rng, 2) == 0
                                          ? static_cast<wchar_t>(L'0' + Below(rng, 10))
                                          : WideLookalike(rng);
            return t;
        }
        case 5:
            // A text of one character stays as it is, so that this never yields the empty text,
            // which stands for the empty payload.
            return t.size() > 1 ? t.erase(Below(rng, t.size()), 1) : t;
        case 6:
            // The letters keep "inf", "nan" and exponent forms from getting a point. "5" becomes
            // "5.0" and "1.5" becomes "1.50", but "1e+05" becomes "1e+050", which is another
            // value.
            return t.find_first_of(L".en") == std::wstring::npos ? t + L".0" : t + L"0";
        case 7: {
            const auto e = t.find(L'e');
            // "1.5" becomes "1.5e+00" and "1e+05" becomes "1E+05". "inf" and "nan" hold no 'e' and
            // get the exponent too, which makes them malformed.
            return e == std::wstring::npos ? t + L"e+00" : t.replace(e, 1, L"E");
        }
        case 8: {  // "1e+05" as "1e5", or as "1e+005"
            const auto e = t.find(L'e');
            if (e == std::wstring::npos || e + 2 >= t.size()) {
                return t + L"e0";
            }
            // In "1e+05" e is 1: dropping the character at 2 leaves "1e05", and a zero put in at 3
            // gives "1e+005". Dropping a minus sign changes the value, as "1e-05" turns into
            // "1e05".
            return Below(rng, 2) == 0 ? t.erase(e + 1, 1) : t.insert(e + 2, L"0");
        }
        case 9: {  // "0.5" as ".5"
            // Finds the first "0." anywhere, so "10.5" becomes "1.5" and not only "0.5" becomes
            // ".5".
            const auto z = t.find(L"0.");
            return z == std::wstring::npos ? t : t.erase(z, 1);
        }
        case 10:
            // Every text other than "inf" and "nan" turns into "infinity" here, whatever its value
            // was.
            return t == L"inf" ? L"INF" : (t == L"nan" ? L"-nan" : L"infinity");
        default: {  // the last digit moved: a text that may read as the same double
            // Searching backwards from the 'e' keeps to the digits before the exponent: in
            // "1.25e+10" it finds the 5. Without an 'e' the position is npos and the whole text is
            // searched.
            auto last = t.find_last_of(L"0123456789", t.find(L'e'));
            if (last == std::wstring::npos) {
                return t;
            }
            // Moves the digit by -9 to 9 and clamps the result, so that it stays a digit: 7 moved
            // by 6 would be 13 and becomes 9.
            const int d = static_cast<int>(t[last] - L'0') + static_cast<int>(Below(rng, 19)) - 9;
            t[last] = static_cast<wchar_t>(L'0' + (d < 0 ? 0 : (d > 9 ? 9 : d)));
            return t;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// int and int-or-none

std::wstring IntText(std::int64_t v) {
    // The value must fit an int, as the cast would otherwise change it. IntPair passes 32-bit
    // numbers.
    return Gen::convert2str(static_cast<int>(v));
}

Pair IntPair(Rng& rng) {
    const auto any = [&rng] {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()));
    };
    // Gives -1000 to 1000, where signs and lengths differ often; full 32-bit draws hardly ever
    // have fewer than seven digits.
    const auto small = [&rng] { return static_cast<std::int32_t>(Below(rng, 2001)) - 1000; };
    std::int32_t x = Below(rng, 2) == 0 ? any() : small();
    std::int32_t y = x;
    switch (Below(rng, 4)) {
        case 0:
            y = any();
            break;
        case 1:
            y = small();
            break;
        case 2:  // a neighbour, wrapping at the ends
            // Moves x by -2 to 2 in unsigned arithmetic, so the largest int plus 2 becomes the
            // smallest plus 1 without signed overflow.
            y = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) +
                                          static_cast<std::uint32_t>(Below(rng, 5)) - 2u);
            break;
        default:  // the same number of digits
            // Changes only the low 12 bits, so x and y are at most 4095 apart. Large numbers then
            // mostly share their leading digits and the comparison has to go on to the later ones.
            y = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) ^
                                          static_cast<std::uint32_t>(Below(rng, 1 << 12)));
            break;
    }
    Pair p{{IntText(x)}, {IntText(y)}};
    if (Below(rng, 8) == 0) {
        // Has to come before p.b is respelled, so that p.a receives the canonical text of y. Equal
        // values in two spellings are where an order by characters is most likely to part from
        // reading.
        p.a = Below(rng, 2) == 0 ? p.b : p.a;  // half of them against their own value
        p.b = {Respell(rng, p.b.text, false), false};
    }
    if (Below(rng, 16) == 0) {
        // The empty text counts as canonical, so a pair with it must be decided too. Coming last,
        // it replaces whatever text was chosen for p.a.
        p.a = {L"", true};  // the empty payload
    }
    return p;
}

std::vector<Text> IntExtremes() {
    // Holds the ends of int with their neighbours, and 999999999 beside 1000000000, where one more
    // digit makes the greater number on the positive side and the smaller one on the negative
    // side.
    std::vector<Text> t = {{L""},           {L"0"},           {L"-1"},         {L"1"},
                           {L"2147483647"}, {L"-2147483648"}, {L"2147483646"}, {L"-2147483647"},
                           {L"999999999"},  {L"1000000000"},  {L"-999999999"}, {L"-1000000000"}};
    // Texts just out of range, signs without digits and stray characters. "0000000000012" is
    // longer than any int yet means a small number if its zeros are accepted, so length alone must
    // not decide.
    for (const wchar_t* other :
         {L"2147483648", L"-2147483649", L"9999999999", L"10000000000", L"+1", L"01", L"-0", L"00",
          L"+0", L"-", L"+", L"1 ", L"x", L"1.0", L"0x10", L"\u0661", L"-01", L"0000000000012"}) {
        t.push_back({other, false});
    }
    return t;
}

// Has no state of its own; it only carries the type, so that int and int-or-none run through the
// same pairs.
class IntOrderTest : public testing::TestWithParam<EValueType> {};

TEST_P(IntOrderTest, AgreesWithReading) {
    const Tally t = RunPairs(GetParam(), IntPair, IntExtremes());
    EXPECT_EQ(t.mismatches, 0u);
    // Without this an order that answered eUnknown to everything would pass, because undecided
    // pairs are not mismatches.
    EXPECT_EQ(t.canonicalUndecided, 0u) << "of " << t.canonicalPairs;
}

INSTANTIATE_TEST_SUITE_P(IntAndIntOrNone, IntOrderTest,
                         testing::Values(Stv::eVtInt, Stv::eVtIntOrNone));

// ---------------------------------------------------------------------------------------------
// double

double FromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// A double from a random bit pattern (every class: subnormals, infinities, NaNs), a "plain"
// number with few digits, or one of the edges.
double AnyDouble(Rng& rng) {
    // Five draws in eight fall through to raw bit patterns, whose exponents are spread evenly, so
    // magnitudes cover the whole range. The three cases add what such patterns rarely hit.
    switch (Below(rng, 8)) {
        case 0: {  // few significant digits in a common range
            const double digits = static_cast<double>(Below(rng, 100'000));
            // Scales by 10^-8 to 10^7. A zero with the factor -1 gives -0.0, so negative zero
            // turns up here too.
            return (Below(rng, 2) == 0 ? 1 : -1) * digits *
                   std::pow(10.0, static_cast<int>(Below(rng, 16)) - 8);
        }
        case 1:  // subnormals and the lowest normals
            // The mask keeps the sign, the 52 fraction bits and the lowest exponent bit. The
            // exponent field is then 0, a subnormal or zero, or 1, the lowest normals.
            return FromBits((rng() & 0x801F'FFFF'FFFF'FFFFu));
        case 2: {
            static const std::vector<double> edges = {0.0,
                                                      -0.0,
                                                      std::numeric_limits<double>::denorm_min(),
                                                      -std::numeric_limits<double>::denorm_min(),
                                                      std::numeric_limits<double>::min(),
                                                      std::numeric_limits<double>::max(),
                                                      -std::numeric_limits<double>::max(),
                                                      std::numeric_limits<double>::infinity(),
                                                      -std::numeric_limits<double>::infinity(),
                                                      std::numeric_limits<double>::quiet_NaN(),
                                                      1.0,
                                                      0.1,
                                                      1e21,
                                                      1e22,
                                                      1e-5,
                                                      1e-4,
                                                      123456789012345680000.0};
            return PickFrom(rng, edges);
        }
        default:
            return FromBits(rng());
    }
}

// Up to `steps` doubles away from `d` (across zero and into the infinities too).
double Near(Rng& rng, double d, int steps) {
    // n runs from -steps to steps; its sign fixes the direction before the loop and its size gives
    // the number of steps. From 0.0, n = -2 ends at minus twice the smallest subnormal. A NaN
    // stays a NaN.
    int n = static_cast<int>(Below(rng, static_cast<std::uint64_t>(2 * steps + 1))) - steps;
    const double towards =
        n < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    for (; n != 0; n += n < 0 ? 1 : -1) {
        d = std::nextafter(d, towards);
    }
    return d;
}

// A text of `d` that is not the shortest: printf's 17 significant digits, or fewer.
std::wstring LongText(Rng& rng, double d) {
    char buf[64];
    // The precision is 12 to 18. With %e it counts the digits after the point, so 13 to 19
    // significant ones; with %g it counts all significant digits. Below 17 the text may read as a
    // neighbour of `d`. The longest finite text, "%.18e" of a negative number with a three-digit
    // exponent, has 26 characters, well within the buffer.
    const int precision = 12 + static_cast<int>(Below(rng, 7));
    std::snprintf(buf, sizeof buf, Below(rng, 2) == 0 ? "%.*e" : "%.*g", precision, d);
    return Widen(buf);
}

Pair DoublePair(Rng& rng) {
    const double x = AnyDouble(rng);
    double y = x;
    switch (Below(rng, 4)) {
        case 0:
        case 1:
            y = AnyDouble(rng);
            break;
        case 2:
            y = Near(rng, x, 3);
            break;
        default:  // the same decimal exponent, digits apart
            // The factor differs from 1 by at most 1e-11, so about the first eleven digits agree
            // and later ones decide. For x = 1.0 and a step of 250 y is about 1.0000000000025.
            y = x * (1.0 + static_cast<double>(static_cast<int>(Below(rng, 2001)) - 1000) * 1e-14);
            break;
    }
    Pair p{{Gen::convert2str(x)}, {Gen::convert2str(y)}};
    // One draw picks at most one change, so a quarter of the pairs get another spelling in p.b and
    // an eighth an empty p.a, never both.
    switch (Below(rng, 8)) {
        case 0:
            p.a = Below(rng, 2) == 0 ? p.b : p.a;  // half of them against their own value
            p.b = {Respell(rng, p.b.text, true), false};
            break;
        case 1:
            p.a = Below(rng, 2) == 0 ? p.b : p.a;  // half of them against their own value
            // Formats y itself rather than changing p.b's text. When p.a was just set to p.b, this
            // sets the shortest form against a longer one of the same double.
            p.b = {LongText(rng, y), false};
            break;
        case 2:
            p.a = {L"", true};
            break;
        default:
            break;
    }
    return p;
}

std::vector<Text> DoubleExtremes() {
    std::vector<Text> t;
    // Includes neighbours around 1.0 and at both ends of the normal range. Values met twice, such
    // as 5e-324 and denorm_min, give equal texts, which must compare as "not less" both ways.
    for (const double d : {0.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),
                           2 * std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::nextafter(std::numeric_limits<double>::min(), 0.0),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::nextafter(std::numeric_limits<double>::max(), 0.0),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           1.0,
                           std::nextafter(1.0, 2.0),
                           std::nextafter(1.0, 0.0),
                           0.1,
                           0.2,
                           0.30000000000000004,
                           1e21,
                           1e22,
                           1e23,
                           1e-4,
                           1e-5,
                           9.999999999999999e22,
                           1e100,
                           1e-100,
                           5e-324,
                           1e-323,
                           9.9e-324,
                           2.2250738585072014e-308,
                           1e-307,
                           9.99999999999999e-308}) {
        t.push_back({Gen::convert2str(d)});
    }
    t.push_back({L""});
    // Many of these lie next to a rounding point, where different digits may mean one double.
    // Rounded to nearest, 1.0000000000000001 is 1.0 but 1.0000000000000002 is the next double;
    // 0.99999999999999994 stays below 1.0 but 0.99999999999999995 reaches it;
    // 2.4703282292062327e-324 goes to zero and ...328e-324 to the smallest subnormal. At the top,
    // 1.7976931348623158e+308 still rounds to the largest double, ...159e+308 is past it.
    for (const wchar_t* other : {L"1.0000000000000001",
                                 L"1.0000000000000002",
                                 L"0.99999999999999994",
                                 L"0.99999999999999995",
                                 L"1e+309",
                                 L"2e+308",
                                 L"1.7976931348623158e+308",
                                 L"1.7976931348623159e+308",
                                 L"1.797693134862316e+308",
                                 L"1e-400",
                                 L"2e-324",
                                 L"3e-324",
                                 L"2.4703282292062327e-324",
                                 L"2.4703282292062328e-324",
                                 L"7e-324",
                                 L"1e-324",
                                 L"-1e-324",
                                 L"+1",
                                 L"01",
                                 L"1.",
                                 L".5",
                                 L"-.5",
                                 L"1E5",
                                 L"1e5",
                                 L"1e+005",
                                 L"1.50",
                                 L"0.0",
                                 L"-0.0",
                                 L"00",
                                 L"0e+00",
                                 L"-nan",
                                 L"NaN",
                                 L"Infinity",
                                 L"-inf ",
                                 L"nan(1)",
                                 L"0x1p3",
                                 L"1e",
                                 L"1e+",
                                 L"e+05",
                                 L"1.2.3",
                                 L"--1",
                                 L"+-1",
                                 L"12345678901234567890",
                                 L"123456789012345678901234",
                                 L"123456789012345680000",
                                 L"1234567890123456800000",
                                 L"0.000000000000000000001",
                                 L"9999999999999999999e-10",
                                 L"\u0661"}) {
        t.push_back({other, false});
    }
    return t;
}

TEST(DoubleOrderTest, AgreesWithReading) {
    const Tally t = RunPairs(Stv::eVtDouble, DoublePair, DoubleExtremes());
    EXPECT_EQ(t.mismatches, 0u);
    // Only texts within a few doubles of each other are left to reading: a part of the
    // neighbour pairs, which are a quarter of all.
    EXPECT_LT(t.canonicalUndecided, t.canonicalPairs / 10) << "of " << t.canonicalPairs;
    // Holds only if more pairs with another spelling are decided than canonical ones are left
    // open, so the order may not simply give up on such texts.
    EXPECT_GT(t.decided, t.canonicalPairs);
}

// Independent random canonical doubles are as good as always decided from their characters.
TEST(DoubleOrderTest, DecidesIndependentCanonicalPairs) {
    Rng rng(0x0DE5'0002);
    std::vector<std::wstring> pool;
    for (int i = 0; i < 1 << 13; ++i) {
        pool.push_back(Gen::convert2str(AnyDouble(rng)));
    }
    std::uint32_t undecided = 0;
    for (std::uint32_t i = 0; i < kPairs; ++i) {
        const std::uint64_t r = rng();
        // With a pool of 8192, `a` depends on the low 13 bits of r and `b` on bits from 32 up, so
        // the two choices are independent.
        const std::wstring& a = pool[r % pool.size()];
        const std::wstring& b = pool[(r >> 32) % pool.size()];
        undecided += LessCanonical(Stv::eVtDouble, a, b) == EOrderResult::eUnknown ? 1 : 0;
    }
    // Allows 100 of 1'000'000 or 10 of 100'000. Equal texts must be decided as well: two draws
    // from the 17 edges of AnyDouble meet on the same one in about one pair in 1088, far above
    // this limit.
    EXPECT_LE(undecided, kPairs / 10'000);
}

// ---------------------------------------------------------------------------------------------
// time

constexpr std::int64_t kFirstCalendarTick = -621'355'968'000'000'000;
// At 10'000'000 ticks a second counted from 1970, the two limits are 0001-01-01T00:00:00 and the
// last tick of 9999-12-31. Ticks outside them are written in the "@" form.
constexpr std::int64_t kLastCalendarTick = 2'534'023'007'999'999'999;

std::int64_t AnyTicks(Rng& rng) {
    switch (Below(rng, 6)) {
        case 0:
            // The calendar covers about 17 percent of the 64-bit range, so roughly five in six of
            // these draws fall outside it.
            return static_cast<std::int64_t>(rng());  // mostly the "@" form
        case 1:  // around the ends of the calendar and of 64 bits
            // Moving up to 20 ticks either way crosses each limit, so calendar and "@" texts meet
            // here; at the ends of 64 bits the move wraps.
            return Around(rng, PickFrom(rng, std::vector<std::int64_t>{
                                                 kFirstCalendarTick, kLastCalendarTick,
                                                 std::numeric_limits<std::int64_t>::min(),
                                                 std::numeric_limits<std::int64_t>::max(), 0}));
        default:
            // The span, about 3.2e18, fits in 64 signed bits. Below leaves out its upper end, so
            // the last calendar tick itself comes only from the cases above.
            return kFirstCalendarTick +
                   static_cast<std::int64_t>(Below(
                       rng, static_cast<std::uint64_t>(kLastCalendarTick - kFirstCalendarTick)));
    }
}

std::wstring TimeText(std::int64_t ticks) {
    return Gen::convert2str(KRGenTime::FromTicks(ticks));
}

// Another spelling of a calendar time (an offset, a space, a fraction with trailing zeros) or
// a text the reader refuses (an impossible date or field), or another "@" form.
std::wstring RespellTime(Rng& rng, std::wstring t) {
    if (t[0] == L'@') {
        switch (Below(rng, 4)) {
            case 0:
                return t.insert(1, L"0");
            case 1:
                return t.insert(1, L"+");
            case 2:
                // A count of less than 1e9 either way lies inside the calendar, so this is an "@"
                // text for a time that would be written as a date.
                return L"@" + std::to_wstring(static_cast<std::int64_t>(rng()) % 1'000'000'000);
            default:
                // Makes the count ten times as large, which often no longer fits 64 bits.
                return t + L"0";
        }
    }
    // The text without its final 'Z', onto which the cases put another ending.
    const std::wstring zone = t.substr(0, t.size() - 1);
    switch (Below(rng, 9)) {
        case 0:
            // "+01:30" moves the time by an hour and a half if the reader applies it, "-00:00"
            // leaves it alone.
            return zone + (Below(rng, 2) == 0 ? L"+01:30" : L"-00:00");
        case 1:
            return zone;
        case 2:
            return t.replace(10, 1, L" ");
        case 3:
            // A calendar text of 20 characters has no fraction and gets ".0"; a longer one ends in
            // fraction digits, so "00.5Z" becomes "00.50Z".
            return zone + (t.size() == 20 ? L".0Z" : L"0Z");
        case 4:
            return zone + L"z";
        case 5: {  // a field at or beyond its end
            // Offsets into "yyyy-mm-ddThh:mm:ss": year 0, month 5, day 8, hour 11, minute 14,
            // second 17. Each text is as wide as its field, so the rest keeps its place. Some
            // results stay valid, such as hour 23, and day 31 or 30 depends on the month.
            static const std::vector<std::pair<std::size_t, const wchar_t*>> fields = {
                {0, L"0000"}, {5, L"13"},  {5, L"00"},  {8, L"00"},  {8, L"31"},  {8, L"30"},
                {8, L"29"},   {11, L"24"}, {14, L"60"}, {17, L"60"}, {11, L"23"}, {17, L"59"}};
            const auto& f = PickFrom(rng, fields);
            return t.replace(f.first, std::wcslen(f.second), f.second);
        }
        case 6:
            // Makes a fraction of more than seven digits, or puts a 1 right after the point at
            // index 19: ".5" becomes ".15".
            return t.size() == 20 ? zone + L".12345678Z" : t.insert(20, L"1");
        case 7:
            return t.replace(Below(rng, t.size()), 1, 1,
                             Below(rng, 2) == 0 ? L'x' : WideLookalike(rng));
        default:
            return t.substr(1);
    }
}

Pair TimePair(Rng& rng) {
    const std::int64_t x = AnyTicks(rng);
    std::int64_t y = x;
    switch (Below(rng, 4)) {
        case 0:
        case 1:
            y = AnyTicks(rng);
            break;
        case 2:  // within a second: the fraction decides
            // Up to 10'000'000 ticks, one second, either way. The sum is unsigned because x may
            // lie at the ends of 64 bits.
            y = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + Below(rng, 20'000'001) -
                                          10'000'000u);
            break;
        default:  // within a few days
            // 3'000'000'000'000 ticks are 300'000 seconds, about three and a half days either way,
            // so day and month often change while the year mostly stays.
            y = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) +
                                          Below(rng, 6'000'000'000'000u) - 3'000'000'000'000u);
            break;
    }
    if (Below(rng, 4) == 0) {
        // % takes the sign of y, so this rounds towards zero and cannot overflow: -15'000'000
        // becomes -10'000'000.
        y -= y % 10'000'000;  // whole seconds: no fraction
    }
    Pair p{{TimeText(x)}, {TimeText(y)}};
    if (Below(rng, 8) == 0) {
        p.a = Below(rng, 2) == 0 ? p.b : p.a;  // half of them against their own value
        p.b = {RespellTime(rng, p.b.text), false};
    }
    if (Below(rng, 16) == 0) {
        p.a = {L"", true};
    }
    return p;
}

std::vector<Text> TimeExtremes() {
    std::vector<Text> t = {{L""}};
    // Has each calendar limit beside the tick just outside it, so that a date text meets an "@"
    // text one tick away, and 9'999'999 beside 10'000'000, where the fraction gives way to a whole
    // second.
    for (const std::int64_t ticks :
         {kFirstCalendarTick, kFirstCalendarTick - 1, kLastCalendarTick, kLastCalendarTick + 1,
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
          std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{9'999'999},
          std::int64_t{10'000'000}}) {
        t.push_back({TimeText(ticks)});
    }
    // Of the February dates only the one in 2000 exists: 1900 and 2100 are divisible by 100 but
    // not by 400. The "@" texts include calendar times in that form and counts one past each end
    // of 64 bits.
    for (const wchar_t* other : {L"2000-02-29T00:00:00Z",
                                 L"1900-02-29T00:00:00Z",
                                 L"2100-02-29T00:00:00Z",
                                 L"2001-02-29T00:00:00Z",
                                 L"2001-04-31T00:00:00Z",
                                 L"0000-01-01T00:00:00Z",
                                 L"1970-01-01T00:00:00.0000000Z",
                                 L"1970-01-01T00:00:00.00000001Z",
                                 L"1970-01-01T00:00:00.Z",
                                 L"1970-01-01T00:00:00",
                                 L"1970-01-01 00:00:00Z",
                                 L"1970-01-01T01:00:00+01:00",
                                 L"1970-01-01T00:00:00-00:01",
                                 L"@0",
                                 L"@-0",
                                 L"@",
                                 L"@-",
                                 L"@-621355968000000000",
                                 L"@-621355968000000001",
                                 L"@2534023007999999999",
                                 L"@2534023008000000000",
                                 L"@9223372036854775807",
                                 L"@9223372036854775808",
                                 L"@-9223372036854775808",
                                 L"@-9223372036854775809",
                                 L"@09223372036854775807",
                                 L"@+2534023008000000000",
                                 L"9999-12-31T23:59:59.9999999Z",
                                 L"1970-01-01T00:00:60Z",
                                 L"1970-01-01T24:00:00Z",
                                 L"1970-13-01T00:00:00Z",
                                 L"1970-1-01T00:00:00Z"}) {
        t.push_back({other, false});
    }
    return t;
}

TEST(TimeOrderTest, AgreesWithReading) {
    const Tally t = RunPairs(Stv::eVtTime, TimePair, TimeExtremes());
    EXPECT_EQ(t.mismatches, 0u);
    // Unlike doubles, times leave no room for undecided canonical pairs, not even between a date
    // and an "@" text.
    EXPECT_EQ(t.canonicalUndecided, 0u) << "of " << t.canonicalPairs;
}

// ---------------------------------------------------------------------------------------------
// duration

std::int64_t AnyDurationTicks(Rng& rng) {
    switch (Below(rng, 5)) {
        case 0:
            return static_cast<std::int64_t>(rng());  // up to ten million days
        case 1:
            // 864'000'000'000 ticks are one day, so these draws fall on both sides of the point
            // where the text gains a day part, for either sign.
            return Around(rng, PickFrom(rng, std::vector<std::int64_t>{
                                                 std::numeric_limits<std::int64_t>::min(),
                                                 std::numeric_limits<std::int64_t>::max(), 0,
                                                 864'000'000'000, -864'000'000'000}));
        default:  // within a few days either way
            return static_cast<std::int64_t>(Below(rng, 6'000'000'000'000u)) - 3'000'000'000'000;
    }
}

std::wstring DurationText(std::int64_t ticks) {
    return Gen::convert2str(KRGenTimeDiff::FromTicks(ticks));
}

// Expects a canonical text, an optional sign and days before two-digit hours, minutes and seconds;
// two cases count back two places from the first colon.
std::wstring RespellDuration(Rng& rng, std::wstring t) {
    const bool negative = t[0] == L'-';
    const std::size_t start = negative ? 1 : 0;
    switch (Below(rng, 8)) {
        case 0:
            return t.insert(start, L"0");  // "01:00:00" as "001:00:00", "1.…" as "01.…"
        case 1:
            // A point after the days counts as well, so "1.02:00:00" becomes "1.02:00:000", with a
            // third digit in the seconds.
            return t.find(L'.') == std::wstring::npos ? t + L".0" : t + L"0";
        case 2:
            return negative ? t : L"-" + t;  // "-00:00:00" among them
        case 3:
            return negative ? t.replace(0, 1, L"+") : L"+" + t;
        case 4: {  // a field at its end or beyond
            // The place of the first hour digit: in "1.02:03:04" the colon is at 4, so it is 2.
            // The offsets 0, 3 and 6 below then reach hours, minutes and seconds with or without
            // days.
            const std::size_t clock = t.find(L':') - 2;
            static const std::vector<std::pair<std::size_t, const wchar_t*>> fields = {
                {0, L"24"}, {0, L"23"}, {3, L"60"}, {3, L"59"}, {6, L"60"}, {6, L"59"}, {0, L"99"}};
            const auto& f = PickFrom(rng, fields);
            return t.replace(clock + f.first, 2, f.second);
        }
        case 5:
            // Looks for the point only after the first colon, so the one after the days is not
            // taken for a fraction. Either way a digit beyond the canonical ones is added.
            return t + (t.find(L'.', t.find(L':')) == std::wstring::npos ? L".12345678" : L"1");
        case 6:
            return t.replace(Below(rng, t.size()), 1, 1,
                             Below(rng, 2) == 0 ? L'x' : WideLookalike(rng));
        default:
            return t.erase(t.find(L':') - 2, 1);  // one hour digit
    }
}

Pair DurationPair(Rng& rng) {
    const std::int64_t x = AnyDurationTicks(rng);
    std::int64_t y = x;
    switch (Below(rng, 4)) {
        case 0:
        case 1:
            y = AnyDurationTicks(rng);
            break;
        case 2:
            y = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + Below(rng, 20'000'001) -
                                          10'000'000u);
            break;
        default:
            // The same length of time with the other sign, so the digits agree and the sign alone
            // decides. The unsigned subtraction keeps the smallest value defined: it is its own
            // negation.
            y = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(x));
            break;
    }
    if (Below(rng, 4) == 0) {
        y -= y % 10'000'000;
    }
    Pair p{{DurationText(x)}, {DurationText(y)}};
    if (Below(rng, 8) == 0) {
        p.a = Below(rng, 2) == 0 ? p.b : p.a;  // half of them against their own value
        p.b = {RespellDuration(rng, p.b.text), false};
    }
    if (Below(rng, 16) == 0) {
        p.a = {L"", true};
    }
    return p;
}

std::vector<Text> DurationExtremes() {
    std::vector<Text> t = {{L""}};
    // 863'999'999'999 is one tick short of a day. The last two values are on either side of the
    // start of day 10675199, the last and incomplete day that 64 bits can hold.
    for (const std::int64_t ticks :
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min() + 1,
          std::numeric_limits<std::int64_t>::max() - 1, std::int64_t{0}, std::int64_t{1},
          std::int64_t{-1}, std::int64_t{863'999'999'999}, std::int64_t{864'000'000'000},
          std::int64_t{-864'000'000'000}, std::int64_t{9'223'371'935'999'999'999},
          std::int64_t{9'223'371'936'000'000'000}}) {
        t.push_back({DurationText(ticks)});
    }
    // The smallest count is one further from zero than the largest, so
    // "-10675199.02:48:05.4775808" fits while the same text without the sign is one tick too many.
    // "24:00:00" and "100:00:00" put into the hours what canonical texts write as days.
    for (const wchar_t* other : {L"-00:00:00",
                                 L"-00:00:00.0",
                                 L"-0.00:00:00",
                                 L"0.00:00:00",
                                 L"00:00:00.0000000",
                                 L"00:00:00.00000001",
                                 L"0:00:00",
                                 L"24:00:00",
                                 L"100:00:00",
                                 L"1.24:00:00",
                                 L"1.1:00:00",
                                 L"10675199.02:48:05.4775807",
                                 L"10675199.02:48:05.4775808",
                                 L"-10675199.02:48:05.4775808",
                                 L"-10675199.02:48:05.4775809",
                                 L"10675198.23:59:59.9999999",
                                 L"10675200.00:00:00",
                                 L"99999999.00:00:00",
                                 L"+01:00:00",
                                 L"01:00",
                                 L"01:00:00.",
                                 L"01:60:00",
                                 L"01:00:60",
                                 L".01:00:00",
                                 L"1..01:00:00",
                                 L"-",
                                 L"--01:00:00"}) {
        t.push_back({other, false});
    }
    return t;
}

TEST(DurationOrderTest, AgreesWithReading) {
    const Tally t = RunPairs(Stv::eVtDuration, DurationPair, DurationExtremes());
    EXPECT_EQ(t.mismatches, 0u);
    EXPECT_EQ(t.canonicalUndecided, 0u) << "of " << t.canonicalPairs;
}

// ---------------------------------------------------------------------------------------------
// Types outside the canonical order

TEST(CanonicalOrderTest, LeavesOtherTypesToReading) {
    // The last entry stands for a value outside the named types, so an unknown number must be left
    // undecided as well.
    for (const std::int32_t type :
         {Stv::eVtInvalid, Stv::eVtBool, Stv::eVtString, Stv::eVtStringFree, KRTest::NoType()}) {
        // For an int "1" and "2" are plain canonical texts, so eUnknown here comes from the type
        // and not from the characters.
        EXPECT_EQ(LessCanonical(EValueType(type), L"1", L"2"), EOrderResult::eUnknown) << type;
    }
}

}  // namespace
