// Typed values: construction from text, copies and moves, the typed and the raw ordering,
// and values paired with a representation.
#include "KRStvValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KRTestText.h"
#include "KRTestTypes.h"

// The library's access struct for the private members of KRStvValue, defined by this test.
struct KRStvValueAccess {
    // The payload comes back by value, so a test that changes the result does not change the value
    // it came from.
    static KRStvValueData GetData(const KRStvValue& v) { return v.GetData(); }
    static void SetData(KRStvValue& v, const KRStvValueData& data) { v.SetData(data); }
    // Sets type and payload together. Raw depends on this overload, because the payload-only one
    // would leave the value without its type.
    static void SetData(KRStvValue& v, Stv::EValueType type, const KRStvValueData& data) {
        v.SetData(type, data);
    }
    static bool IsLessFast(const KRStvValue& a, const KRStvValue& b) { return a.IsLessFast(b); }
};

namespace {

using Stv::EValueType;

using KRTest::Show;

// A value with exactly this type and payload, bypassing normalisation (as a collaborator that
// restores stored values would).
KRStvValue Raw(std::int32_t type, const std::wstring& text) {
    // The type is taken as a plain integer so that numbers outside the enumeration, such as -7 or
    // 8, can be stored too. The default value is only a carrier: SetData replaces both its type
    // and its payload.
    KRStvValue v;
    KRStvValueAccess::SetData(v, EValueType(type), KRStvValueData(text));
    return v;
}

// Joins the imported KRTest::Show in one overload set, so the inner call on the wstring picks that
// one and does not recurse. The type is printed as a number, which also works for types that have
// no name.
std::string Show(const KRStvValue& v) {
    return "(" + std::to_string(v.GetType()) + ", " + Show(v.GetAsString()) + ")";
}

// ---------------------------------------------------------------------------------------------
// Construction

TEST(KRStvValueTest, DefaultHasNoTypeAndNoPayload) {
    const KRStvValue v;
    EXPECT_EQ(v.GetType(), Stv::eVtInvalid);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetAsString(), L"");
}

// One construction case: the type number, the text handed in, and the payload that GetAsString
// must return afterwards. The type itself is expected back unchanged, even when it is out of
// range.
struct MakeRow {
    std::int32_t type;
    std::wstring text;
    std::wstring stored;
};

// Lets a failed expectation inside the row loop say which row it was, since one test body runs
// through the whole table.
std::ostream& operator<<(std::ostream& os, const MakeRow& row) {
    return os << "type " << row.type << ", text " << Show(row.text);
}

// The numbers are those of EValueType: -1 is no type, 0 bool, 1 int, 2 double, 3 string, 4 time, 5
// duration, 6 string-free and 7 int-or-none. A refused text gives the type's preset and not an
// empty payload: "x" as int is stored as "0", while "" stays "".
const std::vector<MakeRow>& MakeRows() {
    static const std::vector<MakeRow> rows = {
        {-1, L" any text ", L" any text "},  // no type: kept as is
        {-1, L"", L""},
        {0, L"1", L"true"},
        {0, L"maybe", L"false"},  // what the parser left in the preset
        {1, L"+0042", L"42"},     // the canonical text, not the text given
        {1, L"x", L"0"},
        {1, L"", L""},  // empty stays empty for every type
        {2, L"1.50", L"1.5"},
        {2, L"not a number", L"0"},
        {3, L" both ends ", L" both ends "},
        {4, L"2000-01-01 12:00:00Z", L"2000-01-01T12:00:00Z"},
        {5, L"0:00:00.1000000", L"00:00:00.1"},
        {6, L"\U0001F600", L"\U0001F600"},
        {7, L"-01", L"-1"},
        {7, L"none", L"0"},
        {7, L"", L""},
        {KRTest::NoType(), L"1", L""},  // out of range: stored type, empty payload
        {KRTest::NoType(), L"", L""},
        {-5, L"1", L""},
    };
    return rows;
}

// Runs each row through the copying and taking constructors and the three forms of MakeStvValue,
// and expects the same type and payload from each. A new way of making a value belongs in this
// list.
TEST(KRStvValueTest, EveryWayOfMakingAValueAgrees) {
    for (const MakeRow& row : MakeRows()) {
        const auto type = EValueType(row.type);
        // Each taking call needs a source of its own, because the first one empties the string it
        // is given.
        std::wstring moved = row.text;
        std::wstring moved2 = row.text;
        // Starts with another type and a non-empty payload, so that an output left partly
        // unwritten shows up, for example in the rows whose stored text is empty.
        KRStvValue out(Stv::eVtString, L"previous");
        // A braced list is evaluated from left to right, and the vector then copies its elements,
        // so the checks below look at copies of the made values.
        const std::vector<KRStvValue> made = {
            KRStvValue(type, row.text),
            KRStvValue(type, std::move(moved)),
            KRStvValue::MakeStvValue(type, row.text),
            KRStvValue::MakeStvValue(type, std::move(moved2)),
        };
        // True in every case, also for a text that does not read as the type.
        EXPECT_TRUE(KRStvValue::MakeStvValue(type, row.text, &out)) << row;
        for (const KRStvValue& v : made) {
            EXPECT_EQ(v.GetType(), type) << row;
            EXPECT_EQ(v.GetAsString(), row.stored) << row;
            // Emptiness follows the stored payload and not the text given: an out-of-range type
            // with the text "1" is empty, although its type is kept.
            EXPECT_EQ(v.IsEmpty(), row.stored.empty()) << row;
        }
        EXPECT_EQ(out.GetType(), type) << row;
        EXPECT_EQ(out.GetAsString(), row.stored) << row;
        // The taking constructors leave their source empty.
        EXPECT_TRUE(moved.empty()) << row;   // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(moved2.empty()) << row;  // NOLINT(bugprone-use-after-move)
    }
}

TEST(KRStvValueTest, MakeStvValueWithNullOutputIsRefused) {
    // The text is a valid int, so the false result can come only from the null output pointer.
    EXPECT_FALSE(KRStvValue::MakeStvValue(Stv::eVtInt, L"1", nullptr));
}

// ---------------------------------------------------------------------------------------------
// Copies and moves

TEST(KRStvValueTest, MovedFromValueKeepsItsTypeWithAnEmptyPayload) {
    // A hundred characters go well past the usual short-string buffers, so this covers a move of
    // heap storage; the second half of the test moves a one-character text.
    const std::wstring text(100, L'q');
    KRStvValue source(Stv::eVtString, text);
    const KRStvValue target(std::move(source));
    EXPECT_EQ(target.GetType(), Stv::eVtString);
    EXPECT_EQ(target.GetAsString(), text);
    EXPECT_EQ(source.GetType(), Stv::eVtString);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source.IsEmpty());

    KRStvValue source2(Stv::eVtInt, L"5");
    KRStvValue target2(Stv::eVtDouble, L"1.5");
    // Move assignment must replace the type along with the payload: the target goes from double
    // "1.5" to int "5", and the source stays an int with nothing in it.
    target2 = std::move(source2);
    EXPECT_EQ(target2.GetType(), Stv::eVtInt);
    EXPECT_EQ(target2.GetAsString(), L"5");
    EXPECT_EQ(source2.GetType(), Stv::eVtInt);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source2.IsEmpty());
}

TEST(KRStvValueTest, CopiesAndSelfAssignment) {
    const KRStvValue original(Stv::eVtStringFree, std::wstring(50, L'c'));
    KRStvValue copy(original);
    EXPECT_EQ(copy, original);
    KRStvValue assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);

    // The alias names the same object as copy, so both assignments below are self-assignments. The
    // self-move must leave the value whole, although a move between two objects empties its
    // source.
    KRStvValue& alias = copy;
    copy = alias;
    EXPECT_EQ(copy, original);
    copy = std::move(alias);
    EXPECT_EQ(copy, original);
}

// ---------------------------------------------------------------------------------------------
// Private members, reached through the access struct

TEST(KRStvValueTest, GetDataAndSetData) {
    KRStvValue v(Stv::eVtInt, L"12");
    EXPECT_EQ(KRStvValueAccess::GetData(v).m_str, L"12");

    KRStvValueAccess::SetData(v, KRStvValueData(L" not converted "));
    EXPECT_EQ(v.GetType(), Stv::eVtInvalid);  // the payload-only setter resets the type
    EXPECT_EQ(v.GetAsString(), L" not converted ");

    // The constructor would have turned this text into "1.5". Whoever sets the data directly is
    // therefore responsible for the payload being canonical.
    KRStvValueAccess::SetData(v, Stv::eVtDouble, KRStvValueData(L"1.50"));
    EXPECT_EQ(v.GetType(), Stv::eVtDouble);
    EXPECT_EQ(v.GetAsString(), L"1.50");  // no conversion
}

// ---------------------------------------------------------------------------------------------
// Typed ordering

struct OrderRow {
    KRStvValue a;
    KRStvValue b;
    // Expected results of a < b and b < a. Both false means that neither sorts first, either
    // because the values are equivalent or because their type has no order. The table puts the
    // smaller value in a, so no row sets bLess.
    bool aLess;
    bool bLess;
};

// Builds the cases for operator<. They are made with Raw so that texts a constructor would
// rewrite, such as "junk" as bool or "abc" as int, reach the comparison as they are.
std::vector<OrderRow> OrderRows() {
    const bool wide32 = sizeof(wchar_t) == 4;
    // Text rows compare UTF-16 units and not code points. U+10000 is the pair D800 DC00, and D800
    // is below E000, so it sorts before U+E000 although its code point is higher. Time rows
    // compare instants: 01:00 at offset +01:00 is 00:00Z, so those two values are equivalent.
    std::vector<OrderRow> rows = {
        // Different types: the type number alone decides.
        {Raw(-1, L"zzz"), Raw(0, L""), true, false},
        {Raw(-1, L"9"), Raw(7, L"-5"), true, false},
        {Raw(1, L"100"), Raw(2, L"-1"), true, false},
        {Raw(3, L"z"), Raw(6, L"a"), true, false},
        {Raw(-2, L"b"), Raw(-1, L"a"), true, false},  // signed
        {Raw(7, L""), Raw(8, L"a"), true, false},
        // One type outside 0 to 7: never ordered.
        {Raw(-1, L"a"), Raw(-1, L"b"), false, false},
        {Raw(8, L"a"), Raw(8, L"b"), false, false},
        {Raw(-7, L"1"), Raw(-7, L"2"), false, false},
        // bool
        {Raw(0, L"false"), Raw(0, L"true"), true, false},
        {Raw(0, L""), Raw(0, L"false"), false, false},
        {Raw(0, L""), Raw(0, L"true"), true, false},
        {Raw(0, L"junk"), Raw(0, L"false"), false, false},  // the preset false
        // int: empty is 0, a refused text the preset 0
        {Raw(1, L""), Raw(1, L""), false, false},
        {Raw(1, L""), Raw(1, L"0"), false, false},
        {Raw(1, L"-1"), Raw(1, L""), true, false},
        {Raw(1, L"9"), Raw(1, L"10"), true, false},  // numbers, not texts
        {Raw(1, L"-2147483648"), Raw(1, L"2147483647"), true, false},
        {Raw(1, L"abc"), Raw(1, L"0"), false, false},
        // double
        {Raw(2, L"nan"), Raw(2, L"1"), false, false},
        {Raw(2, L"-inf"), Raw(2, L"nan"), false, false},
        {Raw(2, L"nan"), Raw(2, L"nan"), false, false},
        {Raw(2, L"-0"), Raw(2, L"0"), false, false},
        {Raw(2, L"-inf"), Raw(2, L"-1e300"), true, false},
        {Raw(2, L"0.1"), Raw(2, L"0.25"), true, false},
        {Raw(2, L""), Raw(2, L"1e-300"), true, false},
        // text types: ordinal on UTF-16 code units
        {Raw(3, L"B"), Raw(3, L"a"), true, false},
        {Raw(3, L"A"), Raw(3, L"a"), true, false},
        {Raw(3, L""), Raw(3, L" "), true, false},
        {Raw(3, L"ab"), Raw(3, L"abc"), true, false},
        {Raw(3, L"abc"), Raw(3, L"abd"), true, false},
        {Raw(3, L"same"), Raw(3, L"same"), false, false},
        {Raw(6, L"\U00010000"), Raw(6, L"\uE000"), true, false},
        {Raw(6, L"\U0010FFFF"), Raw(6, L"\uFFFF"), true, false},
        {Raw(6, L"\uD7FF"), Raw(6, L"\U00010000"), true, false},
        {Raw(6, L"x\U0001F600"), Raw(6, L"x\uFFFD"), true, false},
        // time: empty is the epoch
        {Raw(4, L""), Raw(4, L"1970-01-01T00:00:00Z"), false, false},
        {Raw(4, L"1969-12-31T23:59:59Z"), Raw(4, L""), true, false},
        {Raw(4, L"2000-01-01T00:00:00Z"), Raw(4, L"2000-01-01T00:00:00.0000001Z"), true, false},
        {Raw(4, L"2000-01-01T01:00:00+01:00"), Raw(4, L"2000-01-01T00:00:00Z"), false, false},
        // duration: empty is zero
        {Raw(5, L"-00:00:01"), Raw(5, L""), true, false},
        {Raw(5, L"23:59:59"), Raw(5, L"1.00:00:00"), true, false},
        {Raw(5, L"00:00:00"), Raw(5, L""), false, false},
        // int or none: empty is -1, a refused text the preset 0
        {Raw(7, L""), Raw(7, L"0"), true, false},
        {Raw(7, L""), Raw(7, L"-1"), false, false},
        {Raw(7, L"-5"), Raw(7, L""), true, false},
        {Raw(7, L""), Raw(7, L"abc"), true, false},
        {Raw(7, L"abc"), Raw(7, L"0"), false, false},
    };
    if (wide32) {
        // With a four-byte wchar_t, U+10000 can also be spelt as two separate surrogates. Both
        // spellings give the units D800 DC00, yet the strings differ, and the surrogate spelling
        // must sort first so that the two are not equivalent. With a two-byte wchar_t both would
        // be the same string, so the row is left out there.
        std::wstring lone = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC00)};
        rows.push_back({Raw(3, lone), Raw(3, L"\U00010000"), true, false});
    }
    return rows;
}

// Checks each pair in both directions, which is what tells an equivalent or unordered pair from
// one that is merely the wrong way round.
TEST(KRStvValueTest, TypedOrderTable) {
    for (const OrderRow& row : OrderRows()) {
        EXPECT_EQ(row.a < row.b, row.aLess) << Show(row.a) << " < " << Show(row.b);
        EXPECT_EQ(row.b < row.a, row.bLess) << Show(row.b) << " < " << Show(row.a);
        // The derived relations follow.
        EXPECT_EQ(row.b > row.a, row.aLess) << Show(row.a);
        // This relation is the negation of less-than, and not a comparison of numbers. For NaN
        // against 1, a < b is false, so a >= b is true, whereas the same comparison on two doubles
        // would be false.
        EXPECT_EQ(row.a >= row.b, !row.aLess) << Show(row.a);
        EXPECT_EQ(row.a <= row.b, !row.bLess) << Show(row.a);
    }
}

TEST(KRStvValueTest, CanonicalTextsOrderAsTheirValues) {
    // Made from differently written texts, the values compare as what they mean.
    EXPECT_FALSE(KRStvValue(Stv::eVtDouble, L"1e-3") < KRStvValue(Stv::eVtDouble, L"0.0010"));
    // Two values are equivalent only if neither is less, so the comparison is repeated with the
    // sides swapped.
    EXPECT_FALSE(KRStvValue(Stv::eVtDouble, L"0.0010") < KRStvValue(Stv::eVtDouble, L"1e-3"));
    // Equality compares the stored texts, so this holds only because both spellings are brought to
    // one canonical text when the values are made.
    EXPECT_EQ(KRStvValue(Stv::eVtDouble, L"1e-3"), KRStvValue(Stv::eVtDouble, L"0.0010"));
    EXPECT_EQ(KRStvValue(Stv::eVtInt, L"+7"), KRStvValue(Stv::eVtInt, L"7"));
}

TEST(KRStvValueTest, EqualityIsTypeAndText) {
    EXPECT_EQ(Raw(1, L"1"), Raw(1, L"1"));
    EXPECT_NE(Raw(1, L"1"), Raw(7, L"1"));    // same text, different type
    EXPECT_NE(Raw(2, L"-0"), Raw(2, L"0"));   // equivalent in the typed order, not equal
    EXPECT_NE(Raw(-1, L"a"), Raw(-1, L"b"));  // unordered, but not equal
    // A default value has type -1 and an empty payload, so it equals a raw value built from the
    // same two parts.
    EXPECT_EQ(Raw(-1, L""), KRStvValue());
}

// ---------------------------------------------------------------------------------------------
// Raw ordering

TEST(KRStvValueTest, IsLessFastOrdersByTypeThenText) {
    struct Row {
        KRStvValue less;
        KRStvValue greater;
    };
    // Within one type the payloads compare as text: "10" comes before "9" because '1' is below
    // '9', and "-0" before "0" because '-' is below '0'. An empty int-or-none sorts before "-1"
    // here, while the typed order treats the two as equivalent. U+1F600 starts with the unit D83D
    // and so precedes U+E000.
    const std::vector<Row> rows = {
        {Raw(-1, L"a"), Raw(-1, L"b")},  // unordered typed, ordered raw
        {Raw(8, L"a"), Raw(8, L"b")},   {Raw(-1, L"zzz"), Raw(0, L"")},
        {Raw(1, L"10"), Raw(1, L"9")},  // texts, not numbers
        {Raw(2, L"-0"), Raw(2, L"0")},  {Raw(2, L"1"), Raw(2, L"nan")},
        {Raw(7, L""), Raw(7, L"-1")},   {Raw(6, L"\U0001F600"), Raw(6, L"\uE000")},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(KRStvValueAccess::IsLessFast(row.less, row.greater)) << Show(row.less);
        EXPECT_FALSE(KRStvValueAccess::IsLessFast(row.greater, row.less)) << Show(row.less);
    }
}

// Proves the properties by trying every pair and triple of the samples, so each added text or type
// number raises the cost with the cube of their count.
TEST(KRStvValueTest, IsLessFastIsATotalOrderAgreeingWithEquality) {
    std::vector<std::wstring> texts = {L"",  L"0", L"1",      L"10",         L"9",         L"nan",
                                       L"A", L"a", L"\uE000", L"\U00010000", L"\U0010FFFF"};
    if (sizeof(wchar_t) == 4) {  // U+10000 spelt as two lone surrogates: the same UTF-16
        texts.push_back({static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDC00)});
    }
    std::vector<KRStvValue> samples;
    for (const std::int32_t type : KRTest::TypeNumbersAndNeighbours()) {
        for (const std::wstring& text : texts) {
            samples.push_back(Raw(type, text));
        }
    }
    const std::size_t n = samples.size();
    // Holds the result for each ordered pair, so the triple loop below reads stored answers and
    // does not compare the texts again.
    std::vector<std::vector<bool>> less(n, std::vector<bool>(n));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            less[i][j] = KRStvValueAccess::IsLessFast(samples[i], samples[j]);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const bool equal = samples[i] == samples[j];
            // The booleans add up as 0 or 1, so a sum of 1 means that exactly one of less, greater
            // and equal holds. For i == j that must be equal. A sum of 0 would be two different
            // values that the order cannot tell apart.
            ASSERT_EQ(less[i][j] + less[j][i] + equal, 1)
                << Show(samples[i]) << " vs " << Show(samples[j]);
            // The loop condition includes less[i][j], so k is tried only when the first half of
            // the premise holds. The assertion then reads: if j is less than k, i must be less
            // than k as well.
            for (std::size_t k = 0; less[i][j] && k < n; ++k) {
                ASSERT_TRUE(!less[j][k] || less[i][k])
                    << Show(samples[i]) << Show(samples[j]) << Show(samples[k]);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// KRStvValueConst

TEST(KRStvValueConstTest, DefaultHasNoTypeNoPayloadNoRepresentation) {
    const KRStvValueConst c;
    EXPECT_EQ(c.GetType(), Stv::eVtInvalid);
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetAsString(), L"");
    EXPECT_EQ(c.GetAsStringRep(), L"");
}

TEST(KRStvValueConstTest, StoresBothAsPassed) {
    // The value turns "+5" into "5" before it is paired, so the representation is the only text
    // below that is kept as it was given.
    const KRStvValue value(Stv::eVtInt, L"+5");
    const KRStvValueConst c(value, L" Five ");
    EXPECT_EQ(c.GetType(), Stv::eVtInt);
    EXPECT_EQ(c.GetAsString(), L"5");
    EXPECT_EQ(c.GetAsStringRep(), L" Five ");  // not normalised
    EXPECT_EQ(c.GetStvValue(), value);
    EXPECT_FALSE(c.IsEmpty());
}

TEST(KRStvValueConstTest, IsEmptyLooksAtThePayloadOnly) {
    // An empty int-or-none that is shown as "none" still counts as empty, so a caller cannot use
    // IsEmpty to learn whether there is a representation.
    const KRStvValueConst c(KRStvValue(Stv::eVtIntOrNone, L""), L"none");
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetAsStringRep(), L"none");
}

TEST(KRStvValueConstTest, TakingConstructorAndMovesLeaveSourcesEmpty) {
    const std::wstring text(64, L't');
    const std::wstring rep(64, L'r');
    KRStvValue value(Stv::eVtString, text);
    std::wstring repSource = rep;
    // Takes both parts from its arguments. The value that was passed keeps its type and loses its
    // payload, just as in a plain move of KRStvValue.
    KRStvValueConst c(std::move(value), std::move(repSource));
    EXPECT_EQ(c.GetAsString(), text);
    EXPECT_EQ(c.GetAsStringRep(), rep);
    EXPECT_EQ(value.GetType(), Stv::eVtString);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(repSource.empty());  // NOLINT(bugprone-use-after-move)

    // Moving the pair must empty the representation along with the payload, while the type stays
    // behind in the source.
    KRStvValueConst moved(std::move(c));
    EXPECT_EQ(moved.GetAsString(), text);
    EXPECT_EQ(moved.GetAsStringRep(), rep);
    EXPECT_EQ(c.GetType(), Stv::eVtString);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetAsStringRep(), L"");

    KRStvValueConst assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetAsStringRep(), rep);
    EXPECT_TRUE(moved.IsEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.GetAsStringRep(), L"");
}

TEST(KRStvValueConstTest, CopiesAndSelfAssignment) {
    const KRStvValueConst original(KRStvValue(Stv::eVtDouble, L"2.50"), L"two and a half");
    KRStvValueConst copy(original);
    KRStvValueConst assigned;
    assigned = original;
    // Copy construction and copy assignment must give the same result, so one loop compares both
    // with the original, part by part.
    for (const KRStvValueConst* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetStvValue(), original.GetStvValue());
        EXPECT_EQ(c->GetAsStringRep(), original.GetAsStringRep());
    }
    KRStvValueConst& alias = copy;
    copy = alias;
    // A self-move must keep the payload and the representation, although a move to another object
    // empties both.
    copy = std::move(alias);
    EXPECT_EQ(copy.GetAsString(), L"2.5");
    EXPECT_EQ(copy.GetAsStringRep(), L"two and a half");
}

// --- Names and the list of value types ---------------------------------------------------------

TEST(KRStvValueTypeNamesTest, EveryTypeHasItsNameBothWays) {
    // The invalid type comes first and the others follow in ascending order. The index arithmetic
    // below relies on this, so a new type has to be added at its place in the sequence.
    const struct {
        Stv::EValueType type;
        const wchar_t* name;
    } names[] = {{Stv::eVtInvalid, L"invalid"},
                 {Stv::eVtBool, L"bool"},
                 {Stv::eVtInt, L"int"},
                 {Stv::eVtDouble, L"double"},
                 {Stv::eVtString, L"string"},
                 {Stv::eVtTime, L"time"},
                 {Stv::eVtDuration, L"duration"},
                 {Stv::eVtStringFree, L"string-free"},
                 {Stv::eVtIntOrNone, L"int-or-none"}};
    for (const auto& n : names) {
        EXPECT_STREQ(Stv::GetValueTypeName(n.type), n.name) << n.type;
        // The start value is none of the listed types, so a match below proves that FindValueType
        // wrote its output.
        auto found = static_cast<EValueType>(-7);
        EXPECT_TRUE(Stv::FindValueType(n.name, &found)) << n.type;
        EXPECT_EQ(found, n.type);
    }
    // Every listed type is named, and the list is ascending.
    const Stv::ValueTypeList types = Stv::GetValueTypes();
    // The library's list leaves out the invalid type, which has a name all the same: nine names
    // here, eight types there. Hence the offset of one in the loop below.
    ASSERT_EQ(types.size(), std::size(names) - 1);
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i], names[i + 1].type);
    }
    // The end is one past the last type, 8 after int-or-none at 7, and has no name. Neither has
    // -2, the number just below the invalid type at -1.
    EXPECT_EQ(Stv::GetValueTypeEnd(), Stv::eVtIntOrNone + 1);
    EXPECT_EQ(Stv::GetValueTypeName(Stv::GetValueTypeEnd()), nullptr);
    EXPECT_EQ(Stv::GetValueTypeName(static_cast<EValueType>(-2)), nullptr);
}

TEST(KRStvValueTypeNamesTest, FindIsExact) {
    for (const wchar_t* unknown : {L"", L"Bool", L"DOUBLE", L"int ", L" int", L"stringfree",
                                   L"string_free", L"int-or", L"8"}) {
        auto type = static_cast<EValueType>(-7);
        EXPECT_FALSE(Stv::FindValueType(unknown, &type)) << KRTest::Show(unknown);
        // A failed lookup must leave the output as it was, so callers have to look at the returned
        // bool and not at the type.
        EXPECT_EQ(type, -7) << KRTest::Show(unknown);
    }
    // A name given with its length, not up to a NUL.
    auto type = static_cast<EValueType>(-7);
    // The view is five characters long: "int", a NUL and "x". A lookup that stopped at the NUL
    // would wrongly accept it. The next call is the reverse case, where only the first three
    // characters of "intx" belong to the name.
    EXPECT_FALSE(Stv::FindValueType(std::wstring_view(L"int\0x", 5), &type));
    EXPECT_TRUE(Stv::FindValueType(std::wstring_view(L"intx", 3), &type));
    EXPECT_EQ(type, Stv::eVtInt);
    // Here a null output is allowed and merely asks whether the name exists, unlike MakeStvValue,
    // which refuses one.
    EXPECT_TRUE(Stv::FindValueType(L"time", nullptr));
}

TEST(KRStvValueTypeNamesTest, UsesOfTheDefinition) {
    EXPECT_EQ(Stv::GetValueTypeUses(Stv::eVtBool), Stv::eUsesPredefinedStrings);
    EXPECT_EQ(Stv::GetValueTypeUses(Stv::eVtString),
              Stv::eUsesPredefinedStrings | Stv::eUsesOtherValueAllowed);
    EXPECT_EQ(Stv::GetValueTypeUses(Stv::eVtDouble),
              Stv::eUsesPredefType | Stv::eUsesPredefinedStrings | Stv::eUsesPredefinedDoubles |
                  Stv::eUsesRange | Stv::eUsesOtherValueAllowed | Stv::eUsesPrecision |
                  Stv::eUsesScientific | Stv::eUsesUnit);
    EXPECT_EQ(Stv::GetValueTypeUses(Stv::eVtTime), Stv::eUsesMask);
    EXPECT_EQ(Stv::GetValueTypeUses(Stv::eVtDuration), Stv::eUsesMask);
    for (const EValueType none : {Stv::eVtInt, Stv::eVtIntOrNone, Stv::eVtStringFree,
                                  Stv::eVtInvalid, Stv::GetValueTypeEnd()}) {
        // No bit set means that the type uses none of these parts of a definition. The invalid
        // type and the end number give the same answer, so zero alone does not show that a type is
        // valid.
        EXPECT_EQ(Stv::GetValueTypeUses(none), 0U) << none;
    }
}

// --- The total order ------------------------------------------------------------------------

TEST(KRStvValueTotalOrderTest, NaNSortsAfterEveryNumber) {
    const KRStvValue nan(Stv::eVtDouble, L"nan");
    // Raw keeps the sign in the payload. The checks below expect both NaN texts to be equivalent,
    // so neither the sign nor the spelling takes part in the order.
    const KRStvValue minusNan = Raw(Stv::eVtDouble, L"-nan");
    const KRStvValue inf(Stv::eVtDouble, L"inf");
    const KRStvValue one(Stv::eVtDouble, L"1");
    const KRStvValue empty(Stv::eVtDouble, L"");
    EXPECT_TRUE(inf.IsLessTotal(nan));
    EXPECT_TRUE(one.IsLessTotal(nan));
    EXPECT_TRUE(empty.IsLessTotal(nan));  // the empty payload reads as 0
    EXPECT_FALSE(nan.IsLessTotal(inf));
    EXPECT_FALSE(nan.IsLessTotal(nan));
    EXPECT_FALSE(nan.IsLessTotal(minusNan));
    EXPECT_FALSE(minusNan.IsLessTotal(nan));
    EXPECT_TRUE(one.IsLessTotal(inf));
    EXPECT_FALSE(KRStvValue(Stv::eVtDouble, L"-0").IsLessTotal(KRStvValue(Stv::eVtDouble, L"0")));
    // operator< keeps IEEE less-than.
    EXPECT_FALSE(one < nan);
    EXPECT_FALSE(nan < one);
    // Other types and types apart order as operator< does.
    EXPECT_TRUE(KRStvValue(Stv::eVtInt, L"2").IsLessTotal(KRStvValue(Stv::eVtInt, L"10")));
    EXPECT_TRUE(KRStvValue(Stv::eVtString, L"B").IsLessTotal(KRStvValue(Stv::eVtString, L"a")));
    EXPECT_TRUE(nan.IsLessTotal(KRStvValue(Stv::eVtString, L"")));  // by type number first
    EXPECT_TRUE(KRStvValue(Stv::eVtBool, L"1").IsLessTotal(nan));
    // Despite its name, the total order leaves two values without a type equivalent even when
    // their texts differ. A set with this order would keep only one of them.
    EXPECT_FALSE(Raw(Stv::eVtInvalid, L"a").IsLessTotal(Raw(Stv::eVtInvalid, L"b")));
}

// A strict weak order over values of every type with NaN among them: irreflexive, transitive,
// and equivalence transitive, checked over every triple of a mixed set.
TEST(KRStvValueTotalOrderTest, StrictWeakOrderOverEveryType) {
    std::vector<KRStvValue> values;
    for (const std::int32_t n : KRTest::TypeNumbersAndNeighbours()) {
        const auto type = static_cast<EValueType>(n);
        for (const wchar_t* text :
             {L"", L"0", L"-0", L"1", L"-1", L"nan", L"-nan", L"inf", L"-inf", L"x", L"true",
              L"1e-300", L"2026-01-01T00:00:00Z", L"01:00:00", L"-01:00:00"}) {
            // Each text goes in twice, once through the constructor and once as it stands, so
            // canonical payloads are mixed with ones that do not read as their type, such as "x"
            // as int.
            values.push_back(KRStvValue(type, text));
            values.push_back(Raw(type, text));
        }
    }
    const auto less = [](const KRStvValue& a, const KRStvValue& b) { return a.IsLessTotal(b); };
    const auto equiv = [&](const KRStvValue& a, const KRStvValue& b) {
        return !less(a, b) && !less(b, a);
    };
    for (const KRStvValue& a : values) {
        ASSERT_FALSE(less(a, a)) << Show(a);
        for (const KRStvValue& b : values) {
            ASSERT_FALSE(less(a, b) && less(b, a)) << Show(a) << " " << Show(b);
            for (const KRStvValue& c : values) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << Show(a) << " " << Show(b) << " " << Show(c);
                }
                // This is the property that a plain numeric less-than loses with NaN: 1 and NaN
                // would be equivalent, and so would NaN and 2, yet 1 is less than 2. std::sort and
                // std::set require it of their comparison.
                if (equiv(a, b) && equiv(b, c)) {
                    ASSERT_TRUE(equiv(a, c)) << Show(a) << " " << Show(b) << " " << Show(c);
                }
            }
        }
    }
}

TEST(KRStvValueTotalOrderTest, SortsAndSetsWithNaN) {
    std::mt19937 random(20270103);
    std::uniform_real_distribution<double> numbers(-1e6, 1e6);
    std::vector<KRStvValue> values;
    for (int i = 0; i < 2000; ++i) {
        // The indexes 7, 107 and so on up to 1907 become NaN. That makes 20 of the 2000 values,
        // spread among the numbers, and leaves 1980 numbers.
        values.emplace_back(Stv::eVtDouble,
                            i % 100 == 7 ? std::wstring(L"nan") : std::to_wstring(numbers(random)));
    }
    // The comparison has to be the total one: with NaN among the values, operator< is not a strict
    // weak order, and std::sort would have undefined behaviour.
    std::sort(values.begin(), values.end(), KRStvValueLessTotal());
    // The size stands for "no NaN seen yet". The loop replaces it with the first index that holds
    // one, and from there on each value has to be NaN.
    std::size_t firstNan = values.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool isNan = values[i].GetAsString() == L"nan";
        if (isNan && firstNan == values.size()) {
            firstNan = i;
        }
        ASSERT_EQ(isNan, i >= firstNan) << i;  // every NaN after every number
        // When this value is a number, the assertion above has placed it before the first NaN, so
        // its predecessor is a number too and both can be compared as doubles.
        if (i > 0 && !isNan) {
            ASSERT_LE(std::stod(values[i - 1].GetAsString()), std::stod(values[i].GetAsString()))
                << i;
        }
    }
    EXPECT_EQ(values.size() - firstNan, 20U);

    // The set drops equivalent values, so the 20 NaNs collapse into one element, which must also
    // be the last.
    std::set<KRStvValue, KRStvValueLessTotal> set(values.begin(), values.end());
    EXPECT_EQ(set.size(), 1981U);  // 1980 distinct numbers and one NaN
    EXPECT_EQ(set.count(KRStvValue(Stv::eVtDouble, L"nan")), 1U);
    EXPECT_EQ(std::prev(set.end())->GetAsString(), L"nan");
    const std::set<KRStvValue, KRStvValueLessTotal> mixed = {
        KRStvValue(Stv::eVtDouble, L"nan"), KRStvValue(Stv::eVtDouble, L"1"),
        Raw(Stv::eVtDouble, L"-nan"), KRStvValue(Stv::eVtDouble, L"-inf"),
        KRStvValue(Stv::eVtDouble, L"NaN")};
    // The three NaN spellings are equivalent and count once, which leaves -inf, 1 and one NaN.
    EXPECT_EQ(mixed.size(), 3U);
}

}  // namespace
