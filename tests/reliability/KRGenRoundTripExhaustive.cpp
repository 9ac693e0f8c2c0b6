// Every 32-bit integer and every float widened to double through convert(convert2str(v)), on
// all cores. Not part of `make test` (minutes even in the release build): `make exhaustive`.
// Prints the first values that do not come back and exits with 1 when there is any.
#include "KRGenRoundTrip.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kValues = std::uint64_t{1} << 32;
constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;

// Runs `check(bits)` for every 32-bit pattern; returns the number of failures.
template <class Check>
std::uint64_t Every32BitPattern(const char* what, Check check) {
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> failures{0};
    std::atomic<std::uint64_t> done{0};
    std::mutex print;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (;;) {
                const std::uint64_t first = next.fetch_add(kChunk);
                if (first >= kValues) {
                    return;
                }
                for (std::uint64_t v = first; v < first + kChunk; ++v) {
                    const auto bits = static_cast<std::uint32_t>(v);
                    if (!check(bits) && failures.fetch_add(1) < 20) {
                        const std::lock_guard<std::mutex> lock(print);
                        std::printf("%s 0x%08x does not come back\n", what,
                                    static_cast<unsigned>(bits));
                    }
                }
                const std::uint64_t chunks = done.fetch_add(1) + 1;
                if (chunks % 256 == 0) {
                    const std::lock_guard<std::mutex> lock(print);
                    std::printf("%s: %3.0f%%\n", what, 100.0 * chunks * kChunk / kValues);
                    std::fflush(stdout);
                }
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    std::printf("%s: %llu values, %llu failures\n", what, static_cast<unsigned long long>(kValues),
                static_cast<unsigned long long>(failures.load()));
    return failures.load();
}

}  // namespace

int main() {
    const std::uint64_t failures =
        Every32BitPattern("int",
                          [](std::uint32_t bits) {
                              return KRRoundTrip::IntComesBack(static_cast<std::int32_t>(bits));
                          }) +
        Every32BitPattern("float", KRRoundTrip::FloatComesBack);
    return failures == 0 ? 0 : 1;
}
