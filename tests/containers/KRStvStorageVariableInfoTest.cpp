/*
 * Pins down how a small record of handle, text and flag behaves by default, when copied and when
 * moved. A move must empty the text of the source while its handle and flag keep their values, and
 * the tests read the source afterwards to check this. The last test puts such records through a
 * std::vector.
 */
#include "KRStvStorageVariableInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(KRStvStorageVariableInfoTest, DefaultsAndFields) {
    const KRStvStorageVariableInfo info;
    EXPECT_EQ(info.m_hstv, -1);
    EXPECT_TRUE(info.m_strText.empty());
    EXPECT_FALSE(info.m_bFlag);

    const std::wstring text = L"Temperatur \u00b0C";
    const KRStvStorageVariableInfo given(4, text, true);
    EXPECT_EQ(given.m_hstv, 4);
    EXPECT_EQ(given.m_strText, text);
    EXPECT_TRUE(given.m_bFlag);
}

TEST(KRStvStorageVariableInfoTest, CopyKeepsTheSourceAndMoveEmptiesItsText) {
    // Longer than any small-string buffer, so that a move really takes the storage.
    const std::wstring text(64, L'x');
    KRStvStorageVariableInfo source(7, text, true);
    const KRStvStorageVariableInfo copy = source;
    EXPECT_EQ(copy.m_strText, text);
    EXPECT_EQ(source.m_strText, text);

    const KRStvStorageVariableInfo moved = std::move(source);
    EXPECT_EQ(moved.m_hstv, 7);
    EXPECT_EQ(moved.m_strText, text);
    EXPECT_TRUE(moved.m_bFlag);
    EXPECT_EQ(source.m_hstv, 7);
    EXPECT_TRUE(source.m_strText.empty());
    EXPECT_TRUE(source.m_bFlag);

    // The standard leaves the value of a moved-from std::wstring unspecified, so the empty text is
    // a promise of this type.
    KRStvStorageVariableInfo shortSource(8, L"ab", false);  // small texts are emptied too
    KRStvStorageVariableInfo target;
    target = std::move(shortSource);
    EXPECT_EQ(target.m_hstv, 8);
    EXPECT_EQ(target.m_strText, L"ab");
    EXPECT_EQ(shortSource.m_hstv, 8);
    EXPECT_TRUE(shortSource.m_strText.empty());

    KRStvStorageVariableInfo assigned;
    assigned = copy;
    EXPECT_EQ(assigned.m_strText, text);
    EXPECT_EQ(assigned.m_hstv, 7);
}

TEST(KRStvStorageVariableInfoTest, ListBehavesAsAStandardVector) {
    std::vector<KRStvStorageVariableInfo> infos;
    for (int i = 0; i < 20; ++i) {
        infos.emplace_back(i, std::wstring(40, static_cast<wchar_t>(L'a' + i)), i % 2 == 0);
    }
    // Erasing the front shifts the other 19 records down by move assignment. The first is then
    // number 1, with text of 'b' and an odd number's false flag, and the last is number 19, with
    // 't'.
    infos.erase(infos.begin());
    ASSERT_EQ(infos.size(), 19u);
    EXPECT_EQ(infos.front().m_hstv, 1);
    EXPECT_EQ(infos.front().m_strText, std::wstring(40, L'b'));
    EXPECT_FALSE(infos.front().m_bFlag);
    EXPECT_EQ(infos.back().m_strText, std::wstring(40, L't'));
}

}  // namespace
