// The current system time of KRGenTime.
#include "KRGenTime.h"

#include <chrono>
#include <cstdint>
#include <ratio>

// Counts whole 100 ns ticks since 1970 from the system clock.
std::int64_t KRGenTime::NowTicks() noexcept {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // floor rounds down before the epoch too: -150 ns gives -2, not -1.
    return std::chrono::floor<Ticks>(std::chrono::system_clock::now()).time_since_epoch().count();
}
