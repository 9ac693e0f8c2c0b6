// The two scanning units side by side: every helper, and every recogniser and order of
// canonical texts built on them, must give the SSE2 unit's answer and the portable unit's
// answer alike, on random (seeded) input and at the boundaries that decide: every length
// around a block of 16 bytes, every position of the character that decides, and characters
// just outside '0'-'9' or beside an ASCII character but for their high bits. Each input sits
// in a buffer of exactly its length, so that a read past it shows under the sanitizers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KRTestText.h"
#include "values/KRStvSimd.h"
#include "values/KRStvValueOrder.h"

namespace {

#if defined(KRSTV_SIMD_SSE2)

using Stv::detail::ByteBounds;
using Stv::detail::ByteClasses;
using Stv::detail::EOrderResult;
using P = Stv::detail::simd::Portable;
using S = Stv::detail::simd::Sse2;
namespace order = Stv::detail::order;

using KRTest::Show;
using Rng = std::mt19937_64;

// Characters beside the digits: just outside '0'-'9', a digit's low byte or low 16 bits with
// higher bits set (which a narrowing must not take for the digit), and the extremes.
std::vector<wchar_t> Outsiders() {
    // The values from 0x130 to 0xFF35 end in the byte of a digit: 0x130 in that of '0', 0x139 in
    // that of '9', 0xFF35 in that of '5'. 0x7F30 and 0x8030 lie on either side of the sign change
    // of a 16-bit lane, where signed and unsigned narrowing differ.
    std::vector<wchar_t> c = {L'/',
                              L':',
                              L' ',
                              L'\0',
                              static_cast<wchar_t>(0xFF),
                              static_cast<wchar_t>(0x130),
                              static_cast<wchar_t>(0x139),
                              static_cast<wchar_t>(0x7F30),
                              static_cast<wchar_t>(0x8030),
                              static_cast<wchar_t>(0xFF35),
                              static_cast<wchar_t>(0xFFFF)};
    // These need more than 16 bits, so they exist only where wchar_t has four bytes. The low 16
    // bits of 0x10030 are 0x0030, the character '0', so dropping the upper half would turn it into
    // a digit.
    if constexpr (sizeof(wchar_t) == 4) {
        for (const std::uint32_t u : {0x10030u, 0x7FFF0035u, 0x80000030u, 0xFFFFFF39u}) {
            c.push_back(static_cast<wchar_t>(u));
        }
    }
    return c;
}

// The characters of the texts the recognisers see, and the outsiders.
std::vector<wchar_t> Alphabet() {
    std::vector<wchar_t> c = Outsiders();
    // The colon is among the outsiders already, so it occurs twice and random texts draw it twice
    // as often. That changes the mix, not the checks.
    for (const wchar_t x : std::wstring(L"0123456789.-+eE:TZ@infa")) {
        c.push_back(x);
    }
    return c;
}

// An input in a buffer of exactly its length.
struct Buffer {
    // The characters are copied out of the string because a std::wstring keeps a terminator behind
    // its last character, where a read one too far would go unnoticed.
    explicit Buffer(const std::wstring& text) : chars(text.begin(), text.end()) {}
    // An empty input is handed over as a null pointer, so a helper called with length 0 must not
    // read through it.
    const wchar_t* data() const { return chars.empty() ? nullptr : chars.data(); }
    std::size_t size() const { return chars.size(); }
    std::vector<wchar_t> chars;
};

std::wstring Digits(Rng& rng, std::size_t n) {
    std::wstring s;
    for (std::size_t i = 0; i < n; ++i) {
        // The plain remainder is used instead of a standard distribution, whose results differ
        // between libraries; the generator's own sequence is fixed by its seed.
        s.push_back(static_cast<wchar_t>(L'0' + rng() % 10));
    }
    return s;
}

std::wstring FromAlphabet(Rng& rng, std::size_t n) {
    // Built once and then kept, since this function is called many thousands of times.
    static const std::vector<wchar_t> kAlphabet = Alphabet();
    std::wstring s;
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(kAlphabet[rng() % kAlphabet.size()]);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The helpers

TEST(SimdHelpersTest, MismatchIndexAtEveryPosition) {
    Rng rng(1);
    std::vector<wchar_t> changes = Outsiders();
    // The outsiders cover digit against non-digit; these two add digit against digit.
    for (const wchar_t c : {L'1', L'8'}) {
        changes.push_back(c);
    }
    // Sixteen bytes hold 4 or 8 characters, depending on the size of wchar_t, so lengths up to 40
    // cover several whole blocks and every remainder after them.
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::wstring a = Digits(rng, n);
        const Buffer x(a);
        // Equal texts give n, the index just past the end; for n = 0 both pointers are null.
        ASSERT_EQ(P::MismatchIndex(x.data(), x.data(), n), n);
        ASSERT_EQ(S::MismatchIndex(x.data(), x.data(), n), n);
        for (std::size_t at = 0; at < n; ++at) {
            for (const wchar_t c : changes) {
                std::wstring b = a;
                // The character at this place must really change. If it is already c, another
                // digit is taken: '1' becomes '9' - 1 = '8', and '8' becomes '9' - 8 = '1'. An
                // outsider never equals a digit, so it is always stored as it is.
                b[at] = b[at] == c ? L'9' - (c - L'0') % 10 : c;
                const Buffer y(b);
                ASSERT_EQ(P::MismatchIndex(x.data(), y.data(), n), at) << Show(a) << Show(b);
                ASSERT_EQ(S::MismatchIndex(x.data(), y.data(), n), at) << Show(a) << Show(b);
            }
        }
    }
}

TEST(SimdHelpersTest, MismatchIndexRandom) {
    Rng rng(2);
    for (int k = 0; k < 20'000; ++k) {
        const std::size_t n = rng() % 41;
        const std::wstring a = FromAlphabet(rng, n);
        std::wstring b = a;
        for (std::size_t i = 0; i < n; ++i) {
            // About one character in eight is drawn anew, and the draw may hit the same character
            // again. The first difference is therefore not known beforehand, and the portable
            // unit's answer serves as the expected one.
            b[i] = rng() % 8 == 0 ? FromAlphabet(rng, 1)[0] : b[i];
        }
        const Buffer x(a);
        const Buffer y(b);
        ASSERT_EQ(S::MismatchIndex(x.data(), y.data(), n), P::MismatchIndex(x.data(), y.data(), n))
            << Show(a) << Show(b);
    }
}

// Every length up to 32, every position of one non-digit, every outsider there.
TEST(SimdHelpersTest, NonDigitMaskAtEveryPosition) {
    Rng rng(3);
    // The mask has 32 bits, one per character, so 32 is the longest text it can describe.
    for (std::size_t n = 0; n <= 32; ++n) {
        const std::wstring digits = Digits(rng, n);
        ASSERT_EQ(S::NonDigitMask(Buffer(digits).data(), n), 0u) << n;
        ASSERT_EQ(P::NonDigitMask(Buffer(digits).data(), n), 0u) << n;
        // The short variant is called with at most 12 characters throughout these tests.
        if (n <= 12) {
            ASSERT_EQ(S::NonDigitMaskShort(Buffer(digits).data(), n), 0u) << n;
        }
        for (std::size_t at = 0; at < n; ++at) {
            for (const wchar_t c : Outsiders()) {
                std::wstring t = digits;
                t[at] = c;
                const Buffer b(t);
                // Bit i stands for character i: with one outsider at index 3 the mask must be 8.
                // The constant is unsigned, so the shift by 31 is well defined.
                const std::uint32_t expected = 1u << at;
                ASSERT_EQ(P::NonDigitMask(b.data(), n), expected) << Show(t);
                ASSERT_EQ(S::NonDigitMask(b.data(), n), expected) << Show(t);
                if (n <= 12) {
                    ASSERT_EQ(P::NonDigitMaskShort(b.data(), n), expected) << Show(t);
                    ASSERT_EQ(S::NonDigitMaskShort(b.data(), n), expected) << Show(t);
                }
            }
        }
    }
}

TEST(SimdHelpersTest, NonDigitMaskRandom) {
    Rng rng(4);
    for (int k = 0; k < 50'000; ++k) {
        // Lengths from 0 to 32. Here several bits may be set at once, which the test with a single
        // non-digit does not cover.
        const std::size_t n = rng() % 33;
        const std::wstring t = FromAlphabet(rng, n);
        const Buffer b(t);
        ASSERT_EQ(S::NonDigitMask(b.data(), n), P::NonDigitMask(b.data(), n)) << Show(t);
        if (n <= 12) {
            ASSERT_EQ(S::NonDigitMaskShort(b.data(), n), P::NonDigitMaskShort(b.data(), n))
                << Show(t);
        }
    }
}

// Bit i of a mask for the first text, bit 8 + i for the second.
void ExpectSameClasses(const std::wstring& a, const std::wstring& b) {
    const Buffer x(a);
    const Buffer y(b);
    // The last two arguments are the characters that equalC and equalD are asked about, a dot and
    // a minus sign, the same for both units.
    const ByteClasses p = P::ClassifyShortTexts(x.data(), x.size(), y.data(), y.size(), '.', '-');
    const ByteClasses s = S::ClassifyShortTexts(x.data(), x.size(), y.data(), y.size(), '.', '-');
    // EXPECT lets the remaining members be compared after a failure, so one run shows which of the
    // six differ.
    EXPECT_EQ(s.digits, p.digits) << Show(a) << Show(b);
    EXPECT_EQ(s.zeros, p.zeros) << Show(a) << Show(b);
    EXPECT_EQ(s.equalC, p.equalC) << Show(a) << Show(b);
    EXPECT_EQ(s.equalD, p.equalD) << Show(a) << Show(b);
    EXPECT_EQ(s.valuesX, p.valuesX) << Show(a) << Show(b);
    EXPECT_EQ(s.valuesY, p.valuesY) << Show(a) << Show(b);
}

// Both lengths from 1 to 8, each character of either text in turn every character of the
// alphabet.
TEST(SimdHelpersTest, ClassifyShortTextsAtEveryPosition) {
    Rng rng(5);
    // Lengths start at 1; this helper is not tried with an empty text here.
    for (std::size_t na = 1; na <= 8; ++na) {
        for (std::size_t nb = 1; nb <= 8; ++nb) {
            const std::wstring a = Digits(rng, na);
            const std::wstring b = Digits(rng, nb);
            ExpectSameClasses(a, b);
            for (const wchar_t c : Alphabet()) {
                // One index runs over both texts: with na = 3, index 5 is y[2]. The seemingly odd
                // assignment below picks the string first and then stores c in it.
                for (std::size_t at = 0; at < na + nb; ++at) {
                    std::wstring x = a;
                    std::wstring y = b;
                    (at < na ? x[at] : y[at - na]) = c;
                    ExpectSameClasses(x, y);
                }
            }
        }
    }
}

TEST(SimdHelpersTest, ClassifyShortTextsRandom) {
    Rng rng(6);
    for (int k = 0; k < 50'000; ++k) {
        // The compiler may draw the two arguments in either order, so the pairs can differ between
        // builds. The test does not depend on it, since both units get the same pair.
        ExpectSameClasses(FromAlphabet(rng, 1 + rng() % 8), FromAlphabet(rng, 1 + rng() % 8));
    }
}

// Bounds of 16 lanes from 16 random ASCII pairs, some of them a single character.
ByteBounds RandomBounds(Rng& rng) {
    ByteBounds b{};
    for (std::size_t i = 0; i < 16; ++i) {
        // lo lies between 0x21 and 0x7E, so 0x7F - lo is at least 1 and the remainder on the next
        // line never divides by zero. hi is at least lo and at most 0x7E: for lo = 0x7E both are
        // 0x7E.
        const auto lo = static_cast<unsigned char>(0x21 + rng() % 0x5E);
        const auto hi = static_cast<unsigned char>(rng() % 4 == 0 ? lo : lo + rng() % (0x7F - lo));
        b.lo[i] = lo;
        b.hi[i] = hi;
    }
    return b;
}

void ExpectSameBytes(const std::wstring& t, const ByteBounds& bounds) {
    // The text must have 16 characters. It is loaded once as a whole and once as two separate
    // halves of 8, each in its own exact buffer, so that a half load reaching past its 8
    // characters shows.
    const Buffer whole(t);
    const Buffer first(t.substr(0, 8));
    const Buffer second(t.substr(8, 8));
    EXPECT_EQ(S::Bytes16(whole.data()).Within(bounds), P::Bytes16(whole.data()).Within(bounds))
        << Show(t);
    EXPECT_EQ(S::Bytes16(first.data(), second.data()).Within(bounds),
              P::Bytes16(first.data(), second.data()).Within(bounds))
        << Show(t);
    EXPECT_EQ(S::Bytes16(whole.data()).AnyNonZeroDigit(),
              P::Bytes16(whole.data()).AnyNonZeroDigit())
        << Show(t);
    EXPECT_EQ(S::Bytes16(first.data(), second.data()).AnyNonZeroDigit(),
              P::Bytes16(first.data(), second.data()).AnyNonZeroDigit())
        << Show(t);
}

// Each lane in turn at its lower and upper bound and just outside them, or an outsider; the
// other lanes within their bounds.
TEST(SimdHelpersTest, BytesWithinAtEveryLane) {
    Rng rng(7);
    // The tables that the recognisers use come first; the 20 random ones add ranges those tables
    // may not contain.
    std::vector<ByteBounds> all = {order::kTimeHead};
    for (const ByteBounds& b : order::kTimeTail) {
        all.push_back(b);
    }
    for (const ByteBounds& b : order::kDurationBounds) {
        all.push_back(b);
    }
    for (int k = 0; k < 20; ++k) {
        all.push_back(RandomBounds(rng));
    }
    for (const ByteBounds& bounds : all) {
        std::wstring inside;
        for (std::size_t i = 0; i < 16; ++i) {
            // Picks a character from lo to hi, both included: for '0' to '5' the remainder is
            // taken by 6. This needs lo <= hi in every lane.
            inside.push_back(
                static_cast<wchar_t>(bounds.lo[i] + rng() % (bounds.hi[i] - bounds.lo[i] + 1)));
        }
        // Checks the reference itself. Without it, two units that both refused every text would
        // agree and pass.
        ASSERT_TRUE(P::Bytes16(Buffer(inside).data()).Within(bounds)) << Show(inside);
        ExpectSameBytes(inside, bounds);
        for (std::size_t lane = 0; lane < 16; ++lane) {
            std::vector<wchar_t> at = Outsiders();
            // The sums are int, so the plain bounds are turned into int as well to give the list
            // one element type. The last value has the lower bound's low byte with a higher bit
            // set: 0x30 becomes 0x130, which must not pass for '0'.
            for (const int c : {bounds.lo[lane] - 1, int{bounds.lo[lane]}, int{bounds.hi[lane]},
                                bounds.hi[lane] + 1, bounds.lo[lane] + 0x100}) {
                at.push_back(static_cast<wchar_t>(c));
            }
            for (const wchar_t c : at) {
                std::wstring t = inside;
                t[lane] = c;
                ExpectSameBytes(t, bounds);
            }
        }
    }
}

// All zeros but one lane: each digit, its neighbours outside '0'-'9', and the outsiders.
TEST(SimdHelpersTest, AnyNonZeroDigitAtEveryLane) {
    // ExpectSameBytes wants bounds, but this test is about the digits; zeroed bounds fill the
    // place, and both units must agree on them too.
    const ByteBounds none{};
    for (std::size_t lane = 0; lane < 16; ++lane) {
        std::vector<wchar_t> at = Outsiders();
        for (const wchar_t c : std::wstring(L"0123456789")) {
            at.push_back(c);
        }
        for (const wchar_t c : at) {
            // The parentheses matter: in braces this would be a string of two characters, the one
            // with code 16 and a '0'.
            std::wstring t(16, L'0');
            t[lane] = c;
            ExpectSameBytes(t, none);
        }
    }
}

TEST(SimdHelpersTest, BytesRandom) {
    Rng rng(8);
    for (int k = 0; k < 20'000; ++k) {
        // Text and bounds are drawn independently, so a text can fail in several lanes at once.
        ExpectSameBytes(FromAlphabet(rng, 16), RandomBounds(rng));
    }
}

// ---------------------------------------------------------------------------------------------
// The recognisers and orders built on them

// Canonical texts of every type and their neighbours: each seed, and each seed with one
// character replaced by each character of the alphabet, cut short by one or lengthened by a
// digit.
std::vector<std::wstring> Neighbours(const std::vector<std::wstring>& seeds) {
    std::vector<std::wstring> texts;
    const std::vector<wchar_t> alphabet = Alphabet();
    for (const std::wstring& seed : seeds) {
        // A seed of 8 characters gives 8 texts per character of the alphabet and 4 more: itself,
        // one cut short and two lengthened. Replacing a character by itself repeats the seed,
        // which costs time but does no harm.
        texts.push_back(seed);
        for (std::size_t at = 0; at < seed.size(); ++at) {
            for (const wchar_t c : alphabet) {
                std::wstring t = seed;
                t[at] = c;
                texts.push_back(t);
            }
        }
        // An empty seed has nothing to cut, and size() - 1 would wrap round to a huge number.
        if (!seed.empty()) {
            texts.push_back(seed.substr(0, seed.size() - 1));
        }
        // The two endings differ in kind: "21.50" reads as the same number as its seed "21.5",
        // while "21.57" reads as another.
        texts.push_back(seed + L"0");
        texts.push_back(seed + L"7");
    }
    return texts;
}

const std::vector<std::wstring>& IntTexts() {
    // The seeds have digit counts on both sides of 4 and 8, the characters in a block of 16 bytes.
    // They include both ends of the 32-bit signed range and 2147483648, one above its upper end.
    static const std::vector<std::wstring> texts =
        Neighbours({L"", L"0", L"7", L"-7", L"42", L"-42", L"123", L"1234", L"-1234", L"12345",
                    L"1234567", L"-1234567", L"12345678", L"123456789", L"-123456789",
                    L"2147483647", L"-2147483648", L"2147483648", L"1000000000"});
    return texts;
}

const std::vector<std::wstring>& DoubleTexts() {
    // The long seeds sit at the limits of a double: the largest finite value, the smallest above
    // zero, and 2.4703282292062328e-324, which is just over half of that smallest value and so
    // rounds up to it. Others have more digits than a double can hold.
    static const std::vector<std::wstring> texts = Neighbours({L"",
                                                               L"0",
                                                               L"-0",
                                                               L"1",
                                                               L"-1",
                                                               L"21.5",
                                                               L"-3.25",
                                                               L"0.5",
                                                               L"0.001",
                                                               L"1234567",
                                                               L"12345678",
                                                               L"1234.567",
                                                               L"-1234.56",
                                                               L"0.000123",
                                                               L"inf",
                                                               L"-inf",
                                                               L"nan",
                                                               L"6.02e+23",
                                                               L"-1.5e-07",
                                                               L"1e+100",
                                                               L"1.7976931348623157e+308",
                                                               L"4.9406564584124654e-324",
                                                               L"2.4703282292062328e-324",
                                                               L"123456789012345678",
                                                               L"0.1234567890123456789",
                                                               L"9.999999999999999e+22"});
    return texts;
}

const std::vector<std::wstring>& TimeTexts() {
    // The dates sit beside calendar limits: replacing the 8 in 1900-02-28 by 9 gives a day that
    // year did not have, while 2024-02-29 is real. The fractions run from one digit to seven, and
    // the last two seeds are the ends of the 64-bit signed range.
    static const std::vector<std::wstring> texts = Neighbours(
        {L"", L"2026-12-22T16:30:00Z", L"2026-12-22T16:30:00.2Z", L"2026-12-22T16:30:00.25Z",
         L"2024-02-29T23:59:59.123Z", L"0001-01-01T00:00:00.1234567Z", L"9999-12-31T23:59:59Z",
         L"1900-02-28T12:00:00.999999Z", L"@-621355968000000001", L"@2534023008000000000",
         L"@9223372036854775807", L"@-9223372036854775808"});
    return texts;
}

const std::vector<std::wstring>& DurationTexts() {
    // The two longest seeds are the ends of the 64-bit signed range counted in steps of 0.0000001
    // seconds: 10675199 days and 02:48:05.4775807 make 9223372036854775807 steps.
    static const std::vector<std::wstring> texts =
        Neighbours({L"", L"00:00:00", L"-00:00:01", L"12:34:56", L"23:59:59.9999999", L"01:02:03.5",
                    L"-01:02:03.25", L"1.02:03:04", L"-1.02:03:04.5", L"10675199.02:48:05.4775807",
                    L"-10675199.02:48:05.4775808", L"99999.23:59:59", L"00:00:00.0000001"});
    return texts;
}

void ExpectSameInt(const std::wstring& t) {
    const Buffer b(t);
    order::IntShape p;
    order::IntShape s;
    const bool rp = order::RecogniseInt<P>(b.data(), b.size(), &p);
    // A failed ASSERT leaves only this helper, so the caller goes on with its next text. The
    // shapes are compared only after both units accepted, since a refusal need not fill them in.
    ASSERT_EQ(order::RecogniseInt<S>(b.data(), b.size(), &s), rp) << Show(t);
    if (rp) {
        EXPECT_TRUE(s.digits == p.digits && s.count == p.count && s.negative == p.negative)
            << Show(t);
    }
}

void ExpectSameDouble(const std::wstring& t) {
    const Buffer b(t);
    order::DoubleShape p;
    order::DoubleShape s;
    const bool rp = order::RecogniseDouble<P>(b.data(), b.size(), &p);
    ASSERT_EQ(order::RecogniseDouble<S>(b.data(), b.size(), &s), rp) << Show(t);
    if (rp) {
        // Both units read the same buffer, so a member that points into it would compare equal as
        // well.
        EXPECT_TRUE(s.kind == p.kind && s.negative == p.negative && s.exponent == p.exponent &&
                    s.first == p.first && s.length == p.length && s.dot == p.dot)
            << Show(t);
    }
}

// The texts of a shape compared by their characters: a shape may point into a text or at a
// constant of the recogniser.
std::wstring Chars(const wchar_t* p, std::size_t n) {
    // A null pointer gets a text of its own, so it differs from a valid pointer with length 0 and
    // is never handed to the string constructor.
    return p == nullptr ? std::wstring(L"(null)") : std::wstring(p, n);
}

void ExpectSameTime(const std::wstring& t) {
    order::TimeShape p;
    order::TimeShape s;
    const bool rp = order::RecogniseTime<P>(t, &p);
    ASSERT_EQ(order::RecogniseTime<S>(t, &s), rp) << Show(t);
    if (rp) {
        // Twenty characters cover the date, the T, the clock and the one character after it, a dot
        // or the Z; count more may follow. For 2026-12-22T16:30:00.25Z and a count of 2, the first
        // 22 characters are compared.
        const std::size_t n = p.tickSide != 0 ? p.count : 20 + p.count;
        // The counts are compared before the characters, so n, taken from p, is also the right
        // length for s when its text is read.
        EXPECT_TRUE(s.tickSide == p.tickSide && s.count == p.count &&
                    Chars(s.p, n) == Chars(p.p, n))
            << Show(t);
    }
}

void ExpectSameDuration(const std::wstring& t) {
    const auto same = [](const order::DurationShape& s, const order::DurationShape& p) {
        // Each count is compared before the text it measures, and a mismatch ends the chain there.
        // The clock is always 8 characters, as in 12:34:56.
        return s.negative == p.negative && s.dayCount == p.dayCount &&
               Chars(s.days, s.dayCount) == Chars(p.days, p.dayCount) &&
               Chars(s.clock, 8) == Chars(p.clock, 8) && s.fractionCount == p.fractionCount &&
               Chars(s.fraction, s.fractionCount) == Chars(p.fraction, p.fractionCount);
    };
    order::DurationShape p;
    order::DurationShape s;
    const bool rp = order::RecogniseDuration<P>(t, &p);
    ASSERT_EQ(order::RecogniseDuration<S>(t, &s), rp) << Show(t);
    if (rp) {
        EXPECT_TRUE(same(s, p)) << Show(t);
    }
    // Each of the two recognisers after the sign on its own.
    const bool negative = !t.empty() && t[0] == L'-';
    // The sign is cut off and passed on separately: "-01:02:03.25" becomes "01:02:03.25" with
    // negative set.
    const Buffer b(t.substr(negative ? 1 : 0));
    // Reached by the empty text and by a lone minus sign; neither leaves anything for the two
    // recognisers below.
    if (b.size() == 0) {
        return;
    }
    const bool shortP = order::RecogniseShortDuration<P>(b.data(), b.size(), negative, &p);
    ASSERT_EQ(order::RecogniseShortDuration<S>(b.data(), b.size(), negative, &s), shortP)
        << Show(t);
    if (shortP) {
        EXPECT_TRUE(same(s, p)) << Show(t);
    }
    // RecogniseAnyDuration is not given the sign as an argument, so it is put into both shapes
    // beforehand. Otherwise the comparison would look at whatever the earlier calls had left
    // there.
    p.negative = s.negative = negative;
    const bool anyP = order::RecogniseAnyDuration<P>(b.data(), b.size(), &p);
    ASSERT_EQ(order::RecogniseAnyDuration<S>(b.data(), b.size(), &s), anyP) << Show(t);
    if (anyP) {
        EXPECT_TRUE(same(s, p)) << Show(t);
    }
}

TEST(SimdRecognisersTest, CanonicalTextsAndTheirNeighbours) {
    // Each list goes only to the recogniser of its own type; the random test below gives every
    // text to all four.
    for (const std::wstring& t : IntTexts()) {
        ExpectSameInt(t);
    }
    for (const std::wstring& t : DoubleTexts()) {
        ExpectSameDouble(t);
    }
    for (const std::wstring& t : TimeTexts()) {
        ExpectSameTime(t);
    }
    for (const std::wstring& t : DurationTexts()) {
        ExpectSameDuration(t);
    }
}

TEST(SimdRecognisersTest, RandomTexts) {
    Rng rng(9);
    for (int k = 0; k < 20'000; ++k) {
        // Random characters seldom form a canonical text, so this is chiefly a test that both
        // units refuse the same inputs.
        const std::wstring t = FromAlphabet(rng, rng() % 33);
        ExpectSameInt(t);
        ExpectSameDouble(t);
        ExpectSameTime(t);
        ExpectSameDuration(t);
    }
}

// The orders of canonical texts on random pairs of the texts above: each step of the table's
// orders, under either unit.
TEST(SimdRecognisersTest, OrdersOfPairs) {
    Rng rng(10);
    // The same pair goes to both decisions. An ASSERT inside the lambda ends only this call, so
    // the other kinds of text are still tested after a failure.
    const auto pairs = [&rng](const std::vector<std::wstring>& texts, auto decideP, auto decideS) {
        for (int k = 0; k < 50'000; ++k) {
            // Both draws come from one list and may hit the same entry, so equal texts occur as
            // well.
            const std::wstring& a = texts[rng() % texts.size()];
            const std::wstring& b = texts[rng() % texts.size()];
            ASSERT_EQ(decideS(a, b), decideP(a, b)) << Show(a) << Show(b);
        }
    };
    // DecideInt takes two more arguments than a pair of texts; the lambdas supply them, the same
    // for both units.
    pairs(
        IntTexts(), [](auto& a, auto& b) { return order::DecideInt<P>(a, b, L"0", 1); },
        [](auto& a, auto& b) { return order::DecideInt<S>(a, b, L"0", 1); });
    std::vector<std::wstring> shortTexts;
    // DecideShortReadings gets only texts up to this length. The empty text is among the seeds, so
    // the list is not empty and the remainder in the lambda above has a divisor.
    for (const std::wstring& t : DoubleTexts()) {
        if (t.size() <= order::kShortReadingLength) {
            shortTexts.push_back(t);
        }
    }
    pairs(shortTexts, order::DecideShortReadings<P>, order::DecideShortReadings<S>);
    pairs(DoubleTexts(), order::DecideDoubleShapes<P>, order::DecideDoubleShapes<S>);
    pairs(TimeTexts(), order::DecideTime<P>, order::DecideTime<S>);
    pairs(DurationTexts(), order::DecideDuration<P>, order::DecideDuration<S>);
}

#else

// Reports a skipped test, so a build without the SSE2 unit does not look as if the comparison had
// been run.
TEST(SimdHelpersTest, NoSse2UnitToCompare) {
    GTEST_SKIP() << "this build has only the portable unit";
}

#endif

}  // namespace
