// The three process-wide singletons on their very first use, from many threads at once: each
// is built exactly once and every thread gets the same object. This executable touches no
// singleton before the threads start (its own process, one test); ThreadSanitizer watches
// the guarded construction.
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValueChecker.h"
#include "KRStvValueFormatter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kThreads = 32;

struct Seen {
    const void* pFactory = nullptr;
    const void* pCheckers = nullptr;
    const void* pFormatters = nullptr;
    const void* pChecker = nullptr;  // a checker inside the container, read right away
};

TEST(SingletonFirstUse, EveryThreadGetsTheOneObject) {
    std::vector<Seen> seen(kThreads);
    std::atomic<std::size_t> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
            // Each thread takes the three in another order, so that every one of them is
            // somebody's first call.
            Seen& s = seen[i];
            for (std::size_t k = 0; k < 3; ++k) {
                switch ((i + k) % 3) {
                    case 0:
                        s.pFactory = KRStvStorageVariablesFactory::Instance();
                        break;
                    case 1:
                        s.pCheckers = KRStvValueCheckerContainer::Instance();
                        s.pChecker =
                            KRStvValueCheckerContainer::Instance()->GetChecker(Stv::eVtDouble);
                        break;
                    default:
                        s.pFormatters = KRStvValueFormatterContainer::Instance();
                        break;
                }
            }
        });
    }
    while (ready.load() != kThreads) {
        std::this_thread::yield();
    }
    go.store(true, std::memory_order_release);
    for (std::thread& t : threads) {
        t.join();
    }

    const Seen& first = seen.front();
    ASSERT_NE(first.pFactory, nullptr);
    ASSERT_NE(first.pCheckers, nullptr);
    ASSERT_NE(first.pFormatters, nullptr);
    for (std::size_t i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i].pFactory, first.pFactory) << "thread " << i;
        EXPECT_EQ(seen[i].pCheckers, first.pCheckers) << "thread " << i;
        EXPECT_EQ(seen[i].pFormatters, first.pFormatters) << "thread " << i;
        EXPECT_EQ(seen[i].pChecker, first.pChecker) << "thread " << i;
    }
    // Later calls keep answering with the same objects.
    EXPECT_EQ(KRStvStorageVariablesFactory::Instance(), first.pFactory);
    EXPECT_EQ(KRStvValueCheckerContainer::Instance(), first.pCheckers);
    EXPECT_EQ(KRStvValueFormatterContainer::Instance(), first.pFormatters);
    // The factory's registry started empty: nothing was built twice into it.
    EXPECT_TRUE(KRStvStorageVariablesFactory::GetAllIdentifiers().empty());
}

}  // namespace
