/*
 * Exercises a table that maps a pair, m_hstv and m_hstvValueKey, to one value, together with the
 * entry struct in which the table reports its contents. The pair is the unique key, while the same
 * value may stand under several pairs. Selections by a single field list the matching entries in
 * the order they were added, so the expected vectors compare order as well as content. The number
 * -1 is the answer for a missing pair, yet it can also be stored, and the tests pin down what
 * follows from that.
 */
#include "KRStvKeyMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

using Entries = std::vector<KRStvKeyMappingEntry>;

TEST(KRStvKeyMappingEntryTest, DefaultsAndOrdering) {
    const KRStvKeyMappingEntry entry;
    EXPECT_EQ(entry, KRStvKeyMappingEntry(-1, -1, -1));

    struct Case {
        KRStvKeyMappingEntry lhs;
        KRStvKeyMappingEntry rhs;
        bool bLess;
    };
    // The first field that differs decides, and it is compared as a signed number: {1, 2, 3} is
    // less than {1, 3, 0} because 2 < 3, although its last field is greater.
    const Case cases[] = {
        {{1, 2, 3}, {1, 3, 0}, true},  {{-1, 9, 9}, {0, 0, 0}, true}, {{1, 2, 3}, {1, 2, 4}, true},
        {{1, 2, -4}, {1, 2, 3}, true}, {{1, 2, 3}, {1, 2, 3}, false}, {{2, 0, 0}, {1, 9, 9}, false},
        {{0, -1, 5}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.lhs.m_hstv << ", " << c.lhs.m_hstvValueKey << ", "
                     << c.lhs.m_hstvValue << ") < (" << c.rhs.m_hstv << ", " << c.rhs.m_hstvValueKey
                     << ", " << c.rhs.m_hstvValue << ")");
        EXPECT_EQ(c.lhs < c.rhs, c.bLess);
        EXPECT_EQ(c.rhs > c.lhs, c.bLess);
        EXPECT_EQ(c.lhs >= c.rhs, !c.bLess);
        // Equality is derived from the ordering alone: neither side of {1, 2, 3} and {1, 2, 3} is
        // less, so they must be equal. An operator== that looked at fewer fields than operator<
        // would fail here.
        const bool bEqual = !c.bLess && !(c.rhs < c.lhs);
        EXPECT_EQ(c.lhs == c.rhs, bEqual);
        EXPECT_EQ(c.lhs != c.rhs, !bEqual);
        EXPECT_EQ(c.lhs <= c.rhs, c.bLess || bEqual);
    }
}

TEST(KRStvKeyMappingTest, IsNeitherCopyableNorMovable) {
    static_assert(!std::is_copy_constructible_v<KRStvKeyMapping>);
    static_assert(!std::is_copy_assignable_v<KRStvKeyMapping>);
    static_assert(!std::is_move_constructible_v<KRStvKeyMapping>);
    static_assert(!std::is_move_assignable_v<KRStvKeyMapping>);
}

TEST(KRStvKeyMappingTest, PairIsUnique) {
    KRStvKeyMapping mapping;
    EXPECT_TRUE(mapping.Add(1, 2, 3));
    // A second Add for the same pair is refused and does not overwrite, so the value stays 3.
    EXPECT_FALSE(mapping.Add(1, 2, 4));
    EXPECT_EQ(mapping.Get(1, 2), 3);
    EXPECT_TRUE(mapping.Has(1, 2));
    EXPECT_TRUE(mapping.Has(1, 2, 3));
    EXPECT_FALSE(mapping.Has(1, 2, 4));
    EXPECT_EQ(mapping.GetEntries(), (Entries{{1, 2, 3}}));

    // The same value under several keys of one variable, and the pair reversed.
    EXPECT_TRUE(mapping.Add(1, 3, 3));
    EXPECT_TRUE(mapping.Add(2, 1, 3));
    EXPECT_EQ(mapping.GetEntriesHstvValue(3), (Entries{{1, 2, 3}, {1, 3, 3}, {2, 1, 3}}));
    EXPECT_EQ(mapping.Get(2, 1), 3);
    EXPECT_EQ(mapping.Get(3, 1), -1);
}

TEST(KRStvKeyMappingTest, SelectionsKeepTheOrderOfAdding) {
    KRStvKeyMapping mapping;
    EXPECT_TRUE(mapping.Add(7, 5, 1));
    EXPECT_TRUE(mapping.Add(7, 6, 2));
    EXPECT_TRUE(mapping.Add(8, 6, 2));
    EXPECT_TRUE(mapping.Add(7, 4, 3));
    EXPECT_EQ(mapping.GetEntriesHstv(7), (Entries{{7, 5, 1}, {7, 6, 2}, {7, 4, 3}}));
    // An entry that is removed and added again goes to the end: {7, 5, 1} was first and is now
    // last.
    EXPECT_TRUE(mapping.Remove(7, 5));
    EXPECT_TRUE(mapping.Add(7, 5, 1));
    EXPECT_EQ(mapping.GetEntriesHstv(7), (Entries{{7, 6, 2}, {7, 4, 3}, {7, 5, 1}}));
    EXPECT_EQ(mapping.GetEntriesHstvValueKey(6), (Entries{{7, 6, 2}, {8, 6, 2}}));
    EXPECT_EQ(mapping.GetEntriesHstvValue(2), (Entries{{7, 6, 2}, {8, 6, 2}}));
    EXPECT_EQ(mapping.GetEntriesHstv(9), Entries{});
    EXPECT_EQ(mapping.GetEntriesHstvValueKey(-1), Entries{});
    EXPECT_EQ(mapping.GetEntriesHstvValue(0), Entries{});
    // Ordered by the field alone, signed: negative keys are found as well.
    EXPECT_TRUE(mapping.Add(-7, -5, -1));
    EXPECT_EQ(mapping.GetEntriesHstv(-7), (Entries{{-7, -5, -1}}));
    EXPECT_EQ(mapping.GetEntriesHstvValue(-1), (Entries{{-7, -5, -1}}));
}

TEST(KRStvKeyMappingTest, ResultsAreAllocatedAtTheirExactSize) {
    KRStvKeyMapping mapping;
    for (std::int32_t key = 0; key < 37; ++key) {
        EXPECT_TRUE(mapping.Add(1, key, key % 2));
    }
    // Capacity is compared, not size, so a result grown step by step would usually fail. Keys 0 to
    // 36 give 19 even and 18 odd ones, hence 18 entries with value 1.
    EXPECT_EQ(mapping.GetEntriesHstv(1).capacity(), 37u);
    EXPECT_EQ(mapping.GetEntriesHstvValue(1).capacity(), 18u);
    EXPECT_EQ(mapping.GetEntriesHstvValueKey(3).capacity(), 1u);
    EXPECT_EQ(mapping.GetEntries().capacity(), 37u);
}

TEST(KRStvKeyMappingTest, ValueMinusOneLooksMissing) {
    KRStvKeyMapping mapping;
    EXPECT_TRUE(mapping.Add(1, 2, -1));
    EXPECT_EQ(mapping.Get(1, 2), -1);
    EXPECT_FALSE(mapping.Has(1, 2));
    EXPECT_TRUE(mapping.Has(1, 2, -1));
    EXPECT_FALSE(mapping.Add(1, 2, 5));  // the entry exists all the same
    EXPECT_EQ(mapping.GetEntriesHstvValue(-1), (Entries{{1, 2, -1}}));
    EXPECT_TRUE(mapping.Remove(1, 2));
    EXPECT_TRUE(mapping.Has(4, 4, -1));  // a missing pair "has" -1
}

TEST(KRStvKeyMappingTest, RemoveAndClear) {
    KRStvKeyMapping mapping;
    EXPECT_FALSE(mapping.Remove(1, 2));
    EXPECT_TRUE(mapping.Add(1, 2, 3));
    EXPECT_TRUE(mapping.Add(1, 3, 4));
    EXPECT_TRUE(mapping.Remove(1, 2));
    EXPECT_FALSE(mapping.Remove(1, 2));
    EXPECT_EQ(mapping.GetEntriesHstv(1), (Entries{{1, 3, 4}}));  // gone from every index
    EXPECT_EQ(mapping.GetEntriesHstvValue(3), Entries{});

    for (std::int32_t h = 0; h < 50; ++h) {
        EXPECT_TRUE(mapping.Add(h, h * 7, h));
    }
    Entries all = mapping.GetEntries();
    EXPECT_EQ(all.size(), 51u);
    // adjacent_find sees only neighbours, so the entries are sorted first to bring duplicates
    // together. The expected 51 are the 50 from the loop plus {1, 3, 4}, whose pair the loop does
    // not touch, as it adds (1, 7).
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());

    mapping.Clear();
    EXPECT_TRUE(mapping.GetEntries().empty());
    EXPECT_EQ(mapping.Get(1, 3), -1);
    EXPECT_EQ(mapping.Get(10, 70), -1);
    EXPECT_TRUE(mapping.GetEntriesHstv(1).empty());
    // Add would refuse this pair if the old entry with value 4 had survived.
    EXPECT_TRUE(mapping.Add(1, 3, 9));  // usable after Clear
    EXPECT_EQ(mapping.Get(1, 3), 9);
}

}  // namespace
