// Time types: construction kinds and the current time.
#include "KRGenTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

// Checks at compile time that the null time and a default time difference hold zero ticks, then at
// run time how the current time and the ordering behave on raw tick counts.
constexpr KRGenTime kEpoch(KRGenTime::eInitNull);  // usable in constant expressions
static_assert(kEpoch.GetTicks() == 0);
static_assert(KRGenTimeDiff().GetTimeDiff() == 0);

std::int64_t SystemTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // Rounds down to whole 100 ns ticks, so 250 ns gives 2.
    return std::chrono::floor<Ticks>(std::chrono::system_clock::now()).time_since_epoch().count();
}

TEST(KRGenTime, NowIsTheSystemTimeInTicks) {
    // The clock moves between readings, so the value is bracketed; equal ticks pass.
    const std::int64_t before = SystemTicks();
    const KRGenTime now(KRGenTime::eInitNow);
    const std::int64_t after = SystemTicks();
    EXPECT_LE(before, now.GetTicks());
    EXPECT_LE(now.GetTicks(), after);
}

TEST(KRGenTime, LessOrdersTheTicks) {
    const KRGenTime a = KRGenTime::FromTicks(-5);
    const KRGenTime b = KRGenTime::FromTicks(7);
    EXPECT_TRUE(a.Less(b));
    EXPECT_FALSE(b.Less(a));
    EXPECT_FALSE(a.Less(a));
}

}  // namespace
