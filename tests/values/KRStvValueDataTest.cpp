// Payloads, their text order, per-type defaults, readers and the normalising utility.
#include "KRGenTime.h"
#include "KRStvValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "KRTestText.h"
#include "KRTestTypes.h"

namespace {

using Stv::EValueType;

// Builds a text from raw wchar_t numbers, so that lone surrogates and numbers beyond Unicode
// can be written where a literal cannot hold them.
std::wstring Raw(std::initializer_list<std::uint32_t> units) {
    std::wstring s;
    for (std::uint32_t u : units) {
        s.push_back(static_cast<wchar_t>(u));
    }
    return s;
}

using KRTest::Show;

constexpr bool kWide32 = sizeof(wchar_t) == 4;

// Builds the same logical text on every platform from code points: a character above U+FFFF
// becomes a surrogate pair where wchar_t has 16 bits; every other number (a lone surrogate
// included) is one element.
std::wstring FromCodePoints(std::initializer_list<std::uint32_t> points) {
    std::wstring s;
    for (std::uint32_t p : points) {
        if (!kWide32 && p >= 0x10000 && p <= 0x10FFFF) {
            s.push_back(static_cast<wchar_t>(0xD800 + ((p - 0x10000) >> 10)));
            s.push_back(static_cast<wchar_t>(0xDC00 + ((p - 0x10000) & 0x3FF)));
        } else {
            s.push_back(static_cast<wchar_t>(p));
        }
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// KRStvValueData: construction, copies and moves

TEST(KRStvValueDataTest, DefaultIsEmpty) {
    EXPECT_TRUE(KRStvValueData().m_str.empty());
}

TEST(KRStvValueDataTest, TextConstructorsCopyOrTakeOver) {
    const std::wstring copied = L"a text long enough to live on the heap";
    EXPECT_EQ(KRStvValueData(copied).m_str, copied);

    std::wstring taken = copied;
    const KRStvValueData data(std::move(taken));
    EXPECT_EQ(data.m_str, copied);
    EXPECT_TRUE(taken.empty());  // NOLINT(bugprone-use-after-move): the source is left empty

    std::wstring shortText = L"ab";  // small texts are copied even by a move; still emptied
    const KRStvValueData small(std::move(shortText));
    EXPECT_EQ(small.m_str, L"ab");
    EXPECT_TRUE(shortText.empty());  // NOLINT(bugprone-use-after-move)
}

TEST(KRStvValueDataTest, MovedFromPayloadIsEmpty) {
    for (const std::wstring& text : {std::wstring(L"x"), std::wstring(200, L'y')}) {
        KRStvValueData source(text);
        const KRStvValueData target(std::move(source));
        EXPECT_EQ(target.m_str, text);
        EXPECT_TRUE(source.m_str.empty()) << Show(text);  // NOLINT(bugprone-use-after-move)

        KRStvValueData source2(text);
        KRStvValueData target2(L"old");
        target2 = std::move(source2);
        EXPECT_EQ(target2.m_str, text);
        EXPECT_TRUE(source2.m_str.empty()) << Show(text);  // NOLINT(bugprone-use-after-move)
    }
}

TEST(KRStvValueDataTest, SelfAssignmentChangesNothing) {
    KRStvValueData data(std::wstring(100, L'z'));
    KRStvValueData& alias = data;
    data = alias;
    EXPECT_EQ(data.m_str, std::wstring(100, L'z'));
    data = std::move(alias);
    EXPECT_EQ(data.m_str, std::wstring(100, L'z'));
}

// ---------------------------------------------------------------------------------------------
// KRStvValueData: equality and the UTF-16 code unit order

// The order the payloads promise, spelt out the slow way: each text as its UTF-16 code units
// (numbers beyond U+10FFFF as themselves, above every code unit), compared lexicographically,
// ties between different spellings broken by the raw code points.
std::vector<std::uint32_t> Utf16Of(const std::wstring& s) {
    std::vector<std::uint32_t> units;
    for (wchar_t c : s) {
        const auto u = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
        if (kWide32 && u >= 0x10000 && u <= 0x10FFFF) {
            units.push_back(0xD800 + ((u - 0x10000) >> 10));
            units.push_back(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            units.push_back(u);
        }
    }
    return units;
}

bool ReferenceLess(const std::wstring& a, const std::wstring& b) {
    const auto ua = Utf16Of(a);
    const auto ub = Utf16Of(b);
    if (ua != ub) {
        return ua < ub;
    }
    std::vector<std::uint32_t> ra;
    std::vector<std::uint32_t> rb;
    for (wchar_t c : a) {
        ra.push_back(static_cast<std::make_unsigned_t<wchar_t>>(c));
    }
    for (wchar_t c : b) {
        rb.push_back(static_cast<std::make_unsigned_t<wchar_t>>(c));
    }
    return ra < rb;
}

// Texts that probe every branch of the order: ASCII case, prefixes, the surrogate range and
// what lies on either side of it, supplementary characters, lone surrogates, and (where wchar_t
// holds code points) numbers beyond Unicode and two spellings of one UTF-16 sequence.
std::vector<std::wstring> OrderSamples() {
    std::vector<std::wstring> samples = {
        L"",
        L" ",
        L"A",
        L"AB",
        L"a",
        L"ab",
        L"abc",
        L"b",
        L"\u00E9",
        L"\uD7FF",
        L"\uE000",
        L"\uFFFF",
        L"\uFFFFa",
        L"a\uE000",
        L"a\U00010000",
        L"\U00010000",
        L"\U0001F600",
        L"\U0010FFFF",
        L"\U00010000a",
        L"\U00010400",
        FromCodePoints({0xD800}),
        FromCodePoints({0xD800, 0xDBFF}),
        FromCodePoints({0xD800, 0x61}),
        FromCodePoints({0xDC00}),
        FromCodePoints({0xDFFF}),
        FromCodePoints({0x61, 0xD800}),
        FromCodePoints({0xDBFF, 0x10000}),
    };
    if (kWide32) {
        const std::vector<std::wstring> wide = {
            Raw({0xD800, 0xDC00}), Raw({0xDBFF, 0xDFFF}), Raw({0x110000}),
            Raw({0x7FFFFFFF}),     Raw({0xFFFFFFFF}),     Raw({0xD83D, 0xDE00, 0x61}),
        };
        samples.insert(samples.end(), wide.begin(), wide.end());
    }
    // The same texts inside a longer common frame, so that the first difference lies in a
    // block compared many characters at a time, or in the tail after the last whole block.
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        samples.push_back(std::wstring(5, L'p') + samples[i] + std::wstring(9, L's'));
        samples.push_back(std::wstring(17, L'p') + samples[i]);
    }
    return samples;
}

TEST(KRStvValueDataTest, OrderTable) {
    struct Row {
        std::wstring less;
        std::wstring greater;
    };
    std::vector<Row> rows = {
        {L"", L" "},                      // the empty text first
        {L"A", L"a"},                     // upper case before lower case
        {L"ab", L"abc"},                  // a proper prefix first
        {L"abc", L"b"},                   // the first difference decides, not the length
        {L"Z", L"\u00E9"},                // unsigned code units
        {L"\uD7FF", L"\U00010000"},       // a surrogate pair sorts after U+D7FF ...
        {L"\U00010000", L"\uE000"},       // ... and before U+E000 ...
        {L"\U0010FFFF", L"\uFFFF"},       // ... up to the last code point
        {L"\U00010000", L"\U0001F600"},   // pairs among themselves by code point
        {L"a\U0001F600", L"a\uE000"},     // also after a common prefix
        {L"\U0001F600", L"\U0001F600a"},  // prefix of a pair
        // The same logical texts, with the same results, on every platform.
        {FromCodePoints({0xD800}), FromCodePoints({0x10000})},        // a lone surrogate: prefix
        {FromCodePoints({0xD800, 0x61}), FromCodePoints({0x10000})},  // D800 0061 < D800 DC00
        {FromCodePoints({0x10000}), FromCodePoints({0x10001})},       // D800 DC00 < D800 DC01
        {FromCodePoints({0xDFFF}), FromCodePoints({0xE000})},         // lone ones as themselves
        {FromCodePoints({0xDBFF}), FromCodePoints({0xDC00})},         // high before low
        {FromCodePoints({0x10FFFF}), FromCodePoints({0xDC00})},       // DBFF DFFF < DC00
        {FromCodePoints({0x10000}), FromCodePoints({0xFFFF})},        // U+FFFF after every pair
        {FromCodePoints({0xFFFF}), FromCodePoints({0xFFFF, 0x61})},   // U+FFFF as a prefix
        {FromCodePoints({0x61, 0xD800}), FromCodePoints({0x61, 0xE000})},
        {FromCodePoints({0xDBFF, 0x10000}), FromCodePoints({0xDBFF, 0xE000})},
    };
    if (kWide32) {
        const std::vector<Row> wide = {
            {L"\U00010000", Raw({0xD800, 0xDC01})},   // D800 DC00 < D800 DC01
            {Raw({0xD800, 0xDC00}), L"\U00010000"},   // same UTF-16: raw code points decide
            {L"\uFFFF", Raw({0x110000})},             // beyond Unicode: after every unit
            {Raw({0x110000}), Raw({0xFFFFFFFF})},     // ... by their (unsigned) number
            {Raw({0xD83D, 0xDE00}), L"\U0001F600a"},  // two spellings, then a longer text
        };
        rows.insert(rows.end(), wide.begin(), wide.end());
    }
    for (const Row& row : rows) {
        const KRStvValueData a(row.less);
        const KRStvValueData b(row.greater);
        EXPECT_TRUE(a < b) << Show(row.less) << " < " << Show(row.greater);
        EXPECT_FALSE(b < a) << Show(row.greater) << " < " << Show(row.less);
        EXPECT_TRUE(a <= b && b > a && b >= a && a != b) << Show(row.less);
    }
}

TEST(KRStvValueDataTest, OrderIsTheUtf16OrderAndTotal) {
    const std::vector<std::wstring> samples = OrderSamples();
    for (const std::wstring& x : samples) {
        for (const std::wstring& y : samples) {
            const KRStvValueData a(x);
            const KRStvValueData b(y);
            EXPECT_EQ(a < b, ReferenceLess(x, y)) << Show(x) << " < " << Show(y);
            EXPECT_EQ(a == b, x == y) << Show(x) << " == " << Show(y);
            // Total: exactly one of less, greater, equal.
            EXPECT_EQ((a < b) + (b < a) + (a == b), 1) << Show(x) << " vs " << Show(y);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Traits

static_assert(std::is_empty_v<KRStvValueTypeTraits<-1>>);
static_assert(KRStvValueTypeTraits<Stv::eVtBool>::ms_eVt == 0);
static_assert(KRStvValueTypeTraits<3>::ms_eVt == 3 && KRStvValueTypeTraits<3>::ms_bStringType);
static_assert(KRStvValueTypeTraits<4>::ms_eVt == 4 && !KRStvValueTypeTraits<4>::ms_bStringType);
static_assert(KRStvValueTypeTraits<5>::ms_eVt == 5 && !KRStvValueTypeTraits<5>::ms_bStringType);
static_assert(KRStvValueTypeTraits<6>::ms_eVt == 6 && KRStvValueTypeTraits<6>::ms_bStringType);
static_assert(!KRStvValueTypeTraits<0>::ms_bStringType && !KRStvValueTypeTraits<7>::ms_bStringType);
static_assert(!KRStvValueTypeTraits<0>::ms_tDefault);
static_assert(KRStvValueTypeTraits<1>::ms_tDefault == 0);
static_assert(KRStvValueTypeTraits<2>::ms_tDefault == 0.0);
static_assert(KRStvValueTypeTraits<7>::ms_tDefault == -1);

TEST(KRStvValueTypeTraitsTest, ExportedDefaults) {
    EXPECT_TRUE(KRStvValueTypeTraits<3>::ms_tDefault.empty());
    EXPECT_TRUE(KRStvValueTypeTraits<6>::ms_tDefault.empty());
    EXPECT_EQ(KRStvValueTypeTraits<4>::ms_tDefault.GetTicks(), 0);
    EXPECT_EQ(KRStvValueTypeTraits<5>::ms_tDefault.GetTimeDiff(), 0);
    EXPECT_TRUE(Stv::g_ValueUnitInvalid.empty());
    EXPECT_TRUE(Stv::g_PhysTypeInvalid.empty());
    EXPECT_TRUE(Stv::g_PhysUnitInvalid.empty());
}

// ---------------------------------------------------------------------------------------------
// KRStvValueDataConvert<N>: the same behaviour for every type on an empty payload and a
// refused text

// A value of T that is none of the defaults, to see whether Convert wrote its output.
template <class T>
T Sentinel() {
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_same_v<T, int>) {
        return 42;
    } else if constexpr (std::is_same_v<T, double>) {
        return 4.5;
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return L"sentinel";
    } else if constexpr (std::is_same_v<T, KRGenTime>) {
        return KRGenTime::FromTicks(12345);
    } else {
        return KRGenTimeDiff::FromTicks(12345);
    }
}

template <class T>
auto Native(const T& v) {
    if constexpr (std::is_same_v<T, KRGenTime>) {
        return v.GetTicks();
    } else if constexpr (std::is_same_v<T, KRGenTimeDiff>) {
        return v.GetTimeDiff();
    } else {
        return v;
    }
}

template <class VtConstant>
class KRStvValueDataConvertTest : public ::testing::Test {};

using AllValueTypes =
    ::testing::Types<std::integral_constant<int, 0>, std::integral_constant<int, 1>,
                     std::integral_constant<int, 2>, std::integral_constant<int, 3>,
                     std::integral_constant<int, 4>, std::integral_constant<int, 5>,
                     std::integral_constant<int, 6>, std::integral_constant<int, 7>>;
TYPED_TEST_SUITE(KRStvValueDataConvertTest, AllValueTypes);

TYPED_TEST(KRStvValueDataConvertTest, EmptyPayloadReadsAsTheDefault) {
    constexpr int kN = TypeParam::value;
    using T = typename KRStvValueDataConvert<kN>::NativeType;
    T out = Sentinel<T>();
    const bool ok = KRStvValueDataConvert<kN>::Convert(KRStvValueData(), &out);
    EXPECT_EQ(ok, KRStvValueTypeTraits<kN>::ms_bStringType);  // true only for the text types
    EXPECT_EQ(Native(out), Native(T(KRStvValueTypeTraits<kN>::ms_tDefault)));
}

TYPED_TEST(KRStvValueDataConvertTest, RefusedTextKeepsThePreset) {
    constexpr int kN = TypeParam::value;
    using T = typename KRStvValueDataConvert<kN>::NativeType;
    T out = Sentinel<T>();
    const KRStvValueData data(L" x ");  // reads as no number, flag, time or duration
    const bool ok = KRStvValueDataConvert<kN>::Convert(data, &out);
    if constexpr (KRStvValueTypeTraits<kN>::ms_bStringType) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(Native(out), Native(T(L" x ")));  // copied, blanks kept
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(Native(out), Native(Sentinel<T>()));
    }
}

TYPED_TEST(KRStvValueDataConvertTest, NullOutputIsRefused) {
    constexpr int kN = TypeParam::value;
    EXPECT_FALSE(KRStvValueDataConvert<kN>::Convert(KRStvValueData(L"1"), nullptr));
    EXPECT_FALSE(KRStvValueDataConvert<kN>::Convert(KRStvValueData(), nullptr));
}

TEST(KRStvValueDataConvertTest, ParsedTexts) {
    bool b = false;
    EXPECT_TRUE(KRStvValueDataConvert<0>::Convert(KRStvValueData(L"TRUE"), &b));
    EXPECT_TRUE(b);
    int i = 0;
    EXPECT_TRUE(KRStvValueDataConvert<1>::Convert(KRStvValueData(L"-2147483648"), &i));
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    EXPECT_TRUE(KRStvValueDataConvert<7>::Convert(KRStvValueData(L"+7"), &i));
    EXPECT_EQ(i, 7);
    double d = 0.0;
    EXPECT_TRUE(KRStvValueDataConvert<2>::Convert(KRStvValueData(L"-.5e1"), &d));
    EXPECT_EQ(d, -5.0);
    KRGenTime t(KRGenTime::eInitNull);
    EXPECT_TRUE(KRStvValueDataConvert<4>::Convert(KRStvValueData(L"1970-01-01T00:00:01Z"), &t));
    EXPECT_EQ(t.GetTicks(), 10'000'000);
    KRGenTimeDiff dt;
    EXPECT_TRUE(KRStvValueDataConvert<5>::Convert(KRStvValueData(L"-0:00:01"), &dt));
    EXPECT_EQ(dt.GetTimeDiff(), -10'000'000);
}

// ---------------------------------------------------------------------------------------------
// KRStvValueDataUtil

constexpr auto kUntouched = L"<untouched>";

struct UtilRow {
    std::int32_t type;
    std::wstring text;
    bool isType;          // IsType
    bool converted;       // result of the out-parameter ConvertToType
    std::wstring out;     // what it leaves in an output preset to kUntouched
    std::wstring stored;  // what the returning ConvertToType gives
};

std::ostream& operator<<(std::ostream& os, const UtilRow& row) {
    return os << "type " << row.type << ", text " << Show(row.text);
}

const std::vector<UtilRow>& UtilRows() {
    static const std::vector<UtilRow> rows = {
        // No type: everything is a -1 payload, nothing is converted.
        {-1, L"abc", true, false, kUntouched, L"abc"},
        {-1, L"", true, false, kUntouched, L""},
        {-1, L" 1 ", true, false, kUntouched, L" 1 "},
        // Out-of-range numbers.
        {KRTest::NoType(), L"abc", false, false, kUntouched, L""},
        {KRTest::NoType(), L"", true, false, kUntouched, L""},
        {9, L"1", false, false, kUntouched, L""},
        {-2, L"1", false, false, kUntouched, L""},
        {std::numeric_limits<std::int32_t>::min(), L"x", false, false, kUntouched, L""},
        {std::numeric_limits<std::int32_t>::max(), L"x", false, false, kUntouched, L""},
        // bool
        {0, L"TRUE", true, true, L"true", L"true"},
        {0, L"0", true, true, L"false", L"false"},
        {0, L"yes", false, false, L"false", L"false"},
        {0, L"", true, false, L"false", L""},
        // int
        {1, L"+007", true, true, L"7", L"7"},
        {1, L"-2147483648", true, true, L"-2147483648", L"-2147483648"},
        {1, L"2147483648", false, false, L"0", L"0"},  // does not fit: the preset is left
        {1, L" 5", false, false, L"0", L"0"},          // blanks are not skipped
        {1, L"1.5", false, false, L"0", L"0"},
        {1, L"", true, false, L"0", L""},
        // double
        {2, L"0.10", true, true, L"0.1", L"0.1"},
        {2, L"1E100", true, true, L"1e+100", L"1e+100"},
        {2, L"-0", true, true, L"-0", L"-0"},
        {2, L"NaN", true, true, L"nan", L"nan"},
        {2, L"-Infinity", true, true, L"-inf", L"-inf"},
        {2, L"abc", false, false, L"0", L"0"},
        {2, L"1e999", false, false, L"0", L"0"},  // overflows: refused
        {2, L"", true, false, L"0", L""},
        // text types: unchanged, never trimmed, never failing
        {3, L"  padded  ", true, true, L"  padded  ", L"  padded  "},
        {3, L"", true, true, L"", L""},
        {6, L"\U0001F600 x", true, true, L"\U0001F600 x", L"\U0001F600 x"},
        {6, L"", true, true, L"", L""},
        // time
        {4, L"1970-01-01 00:00:00", true, true, L"1970-01-01T00:00:00Z", L"1970-01-01T00:00:00Z"},
        {4, L"2026-12-22T17:58:01.2500+01:00", true, true, L"2026-12-22T16:58:01.25Z",
         L"2026-12-22T16:58:01.25Z"},
        {4, L"2026-02-30T00:00:00Z", false, false, L"1970-01-01T00:00:00Z",
         L"1970-01-01T00:00:00Z"},
        {4, L"", true, false, L"1970-01-01T00:00:00Z", L""},
        // duration
        {5, L"1:30:00", true, true, L"01:30:00", L"01:30:00"},
        {5, L"-2.03:04:05.50", true, true, L"-2.03:04:05.5", L"-2.03:04:05.5"},
        {5, L"1:60:00", false, false, L"00:00:00", L"00:00:00"},
        {5, L"", true, false, L"00:00:00", L""},
        // int or none: an empty payload is -1, a refused text what is left of the preset 0
        {7, L"", true, false, L"-1", L""},
        {7, L"abc", false, false, L"0", L"0"},
        {7, L"-1", true, true, L"-1", L"-1"},
        {7, L"+42", true, true, L"42", L"42"},
    };
    return rows;
}

TEST(KRStvValueDataUtilTest, IsType) {
    for (const UtilRow& row : UtilRows()) {
        EXPECT_EQ(KRStvValueDataUtil::IsType(EValueType(row.type), KRStvValueData(row.text)),
                  row.isType)
            << row;
    }
}

TEST(KRStvValueDataUtilTest, ConvertToTypeWithOutput) {
    for (const UtilRow& row : UtilRows()) {
        KRStvValueData out(kUntouched);
        EXPECT_EQ(
            KRStvValueDataUtil::ConvertToType(EValueType(row.type), KRStvValueData(row.text), &out),
            row.converted)
            << row;
        EXPECT_EQ(out.m_str, row.out) << row;

        // In place: the output may be the payload itself.
        KRStvValueData inPlace(row.text);
        KRStvValueDataUtil::ConvertToType(EValueType(row.type), inPlace, &inPlace);
        EXPECT_EQ(inPlace.m_str, row.out == kUntouched ? row.text : row.out) << row;

        // A null output only tests.
        EXPECT_EQ(KRStvValueDataUtil::ConvertToType(EValueType(row.type), KRStvValueData(row.text),
                                                    nullptr),
                  row.converted)
            << row;
    }
}

TEST(KRStvValueDataUtilTest, ConvertToTypeReturning) {
    for (const UtilRow& row : UtilRows()) {
        EXPECT_EQ(
            KRStvValueDataUtil::ConvertToType(EValueType(row.type), KRStvValueData(row.text)).m_str,
            row.stored)
            << row;
    }
}

// The stored form is a fixed point: normalising it again changes nothing, and it reads back.
TEST(KRStvValueDataUtilTest, StoredFormIsStable) {
    for (const UtilRow& row : UtilRows()) {
        const KRStvValueData once(row.stored);
        const KRStvValueData twice = KRStvValueDataUtil::ConvertToType(EValueType(row.type), once);
        EXPECT_EQ(twice.m_str, row.stored) << row;
        if (KRTest::IsValueType(row.type)) {
            EXPECT_TRUE(KRStvValueDataUtil::IsType(EValueType(row.type), once)) << row;
        }
    }
}

// Converting between types is reading one type's text as another.
TEST(KRStvValueDataUtilTest, ConvertBetweenTypes) {
    struct Row {
        EValueType from;
        std::wstring text;
        EValueType to;
        bool converted;
        std::wstring out;
    };
    const std::vector<Row> rows = {
        {Stv::eVtInt, L"1", Stv::eVtBool, true, L"true"},
        {Stv::eVtInt, L"2", Stv::eVtBool, false, L"false"},
        {Stv::eVtBool, L"true", Stv::eVtInt, false, L"0"},
        {Stv::eVtInt, L"-3", Stv::eVtDouble, true, L"-3"},
        {Stv::eVtDouble, L"2.5", Stv::eVtInt, false, L"0"},
        {Stv::eVtDouble, L"2.5", Stv::eVtString, true, L"2.5"},
        {Stv::eVtIntOrNone, L"-1", Stv::eVtInt, true, L"-1"},
        {Stv::eVtString, L"01:00:00", Stv::eVtDuration, true, L"01:00:00"},
        {Stv::eVtDuration, L"01:00:00", Stv::eVtTime, false, L"1970-01-01T00:00:00Z"},
    };
    for (const Row& row : rows) {
        const KRStvValue from(row.from, row.text);
        KRStvValueData out;
        EXPECT_EQ(
            KRStvValueDataUtil::ConvertToType(row.to, KRStvValueData(from.GetAsString()), &out),
            row.converted)
            << Show(row.text) << " -> " << row.to;
        EXPECT_EQ(out.m_str, row.out) << Show(row.text) << " -> " << row.to;
    }
}

}  // namespace
