/*
 * Checks a process-wide table of wide texts keyed by unsigned identifiers through its set, get and
 * remove calls. The fixture collects the identifiers a test touches and removes them in teardown,
 * so one test's texts do not reach the next. Single-threaded tests pin down replacement, removal
 * and the difference between a missing and an empty text; the last one runs eight threads against
 * one shared identifier and one private identifier per thread.
 */
#include "Txts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text table is process-wide: every test uses its own identifiers and removes them again.
class TxtsTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const unsigned id : m_ids) {
            Txts::RemoveString(id);
        }
    }

    // Returns the identifier so that the call can wrap an argument in place. Listing one twice is
    // harmless, because teardown ignores what RemoveString returns.
    unsigned Use(unsigned id) {
        m_ids.push_back(id);
        return id;
    }

private:
    std::vector<unsigned> m_ids;
};

TEST_F(TxtsTest, UnknownIdentifierGivesEmptyText) {
    EXPECT_EQ(Txts::GetString(Use(1000)), L"");
    EXPECT_FALSE(Txts::RemoveString(Use(1000)));
}

TEST_F(TxtsTest, StoredTextsComeBackUnchanged) {
    struct Case {
        unsigned id;
        std::wstring text;
    };
    // 0 and UINT_MAX are the ends of the identifier range. The explicit length 12 counts 8 + 1 + 3
    // characters; without it the text would stop at the nul.
    const Case cases[] = {
        {0, L"zero is an identifier like any other"},
        {1, L"Drehzahl"},
        {2, L""},
        {3, L"\u00e4\u00f6\u00fc \u20ac \U0001F600"},
        {4, std::wstring(L"embedded\0nul", 12)},
        {UINT_MAX, L"last"},
    };
    // All texts are stored before the first is read, so an entry overwriting another would show.
    for (const Case& c : cases) {
        Txts::SetString(Use(c.id), c.text);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Txts::GetString(c.id), c.text) << "id " << c.id;
    }
}

TEST_F(TxtsTest, SetReplacesAndRemoveErases) {
    const unsigned id = Use(2000);
    Txts::SetString(id, L"first");
    Txts::SetString(id, L"second");
    EXPECT_EQ(Txts::GetString(id), L"second");

    EXPECT_TRUE(Txts::RemoveString(id));
    EXPECT_EQ(Txts::GetString(id), L"");
    EXPECT_FALSE(Txts::RemoveString(id));

    Txts::SetString(id, L"again");
    EXPECT_EQ(Txts::GetString(id), L"again");
}

TEST_F(TxtsTest, StoredEmptyTextCanBeRemoved) {
    const unsigned id = Use(2100);
    Txts::SetString(id, L"");
    // GetString gives an empty text for a missing entry too; the result of RemoveString tells the
    // two apart.
    EXPECT_TRUE(Txts::RemoveString(id));
}

TEST_F(TxtsTest, NeighboursAreIndependent) {
    Txts::SetString(Use(2200), L"a");
    Txts::SetString(Use(2201), L"b");
    EXPECT_TRUE(Txts::RemoveString(2200));
    EXPECT_EQ(Txts::GetString(2201), L"b");
}

// Writers replace and remove texts while readers read them: every read sees either nothing
// or one complete text that was stored, and each thread's own identifiers end as it left them.
TEST_F(TxtsTest, ConcurrentCallsSeeWholeTexts) {
    constexpr unsigned kShared = 3000;
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    const std::wstring kLong(200, L'x');
    const std::wstring kShort = L"short";
    Txts::SetString(Use(kShared), kShort);
    // Registered before any thread starts, since m_ids has no lock.
    for (int t = 0; t < kThreads; ++t) {
        Use(kShared + 1 + t);
    }

    std::atomic<int> torn{0};
    std::atomic<int> lost{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const unsigned own = kShared + 1 + t;
            for (int i = 0; i < kRounds; ++i) {
                // Threads 0, 2, 4 and 6 write the shared text; the odd ones just read it.
                if (t % 2 == 0) {
                    Txts::SetString(kShared, i % 2 == 0 ? kLong : kShort);
                    if (i % 7 == 0) {
                        Txts::RemoveString(kShared);
                    }
                }
                const std::wstring seen = Txts::GetString(kShared);
                if (!seen.empty() && seen != kLong && seen != kShort) {
                    ++torn;
                }
                const std::wstring mine = std::to_wstring(i);
                Txts::SetString(own, mine);
                // Evaluated left to right: the text reads back, the first removal succeeds, the
                // second finds nothing.
                if (Txts::GetString(own) != mine || !Txts::RemoveString(own) ||
                    Txts::RemoveString(own)) {
                    ++lost;
                }
            }
            // Each round ends with the entry removed, so this text must be stored afresh for the
            // final check.
            Txts::SetString(own, L"done");
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(lost.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(Txts::GetString(kShared + 1 + t), L"done") << "thread " << t;
    }
}

}  // namespace
