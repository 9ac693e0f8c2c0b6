// Sampled round trips of the canonical number texts: a few million random 32-bit integers and
// floats (widened to double), the edges of both ranges, and random doubles. `make exhaustive`
// runs every value (KRGenRoundTripExhaustive).
#include "KRGenConvert.h"
#include "KRGenRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Fewer under ThreadSanitizer, which slows these single-threaded loops most and adds nothing.
#if defined(__SANITIZE_THREAD__)
constexpr std::uint32_t kSamples = 200'000;
#else
constexpr std::uint32_t kSamples = 2'000'000;
#endif

TEST(RoundTrip, IntegersSampled) {
    std::mt19937 random(20261222);
    std::uint32_t failures = 0;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        const auto v = static_cast<std::int32_t>(random());
        if (!KRRoundTrip::IntComesBack(v) && ++failures <= 10) {
            ADD_FAILURE() << v << " does not come back";
        }
    }
    EXPECT_EQ(failures, 0u);
}

TEST(RoundTrip, IntegersAtTheEdges) {
    for (std::int64_t v = std::numeric_limits<std::int32_t>::min();
         v < std::numeric_limits<std::int32_t>::min() + 100'000; ++v) {
        ASSERT_TRUE(KRRoundTrip::IntComesBack(static_cast<std::int32_t>(v))) << v;
    }
    for (std::int64_t v = -100'000; v <= 100'000; ++v) {
        ASSERT_TRUE(KRRoundTrip::IntComesBack(static_cast<std::int32_t>(v))) << v;
    }
    for (std::int64_t v = std::numeric_limits<std::int32_t>::max() - 100'000;
         v <= std::numeric_limits<std::int32_t>::max(); ++v) {
        ASSERT_TRUE(KRRoundTrip::IntComesBack(static_cast<std::int32_t>(v))) << v;
    }
}

TEST(RoundTrip, FloatsSampled) {
    std::mt19937 random(19700101);
    std::uint32_t failures = 0;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        const std::uint32_t bits = random();
        if (!KRRoundTrip::FloatComesBack(bits) && ++failures <= 10) {
            ADD_FAILURE() << "float bits 0x" << std::hex << bits << " do not come back";
        }
    }
    EXPECT_EQ(failures, 0u);
}

// Subnormals, the smallest and largest normals, powers of two and infinities of both signs.
TEST(RoundTrip, FloatsAtTheEdges) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
        for (std::uint32_t bits = 0; bits < 100'000; ++bits) {
            ASSERT_TRUE(KRRoundTrip::FloatComesBack(sign | bits)) << std::hex << (sign | bits);
        }
        for (std::uint32_t bits = 0x7F800000u - 100'000; bits <= 0x7F800000u; ++bits) {
            ASSERT_TRUE(KRRoundTrip::FloatComesBack(sign | bits)) << std::hex << (sign | bits);
        }
        for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
            const std::uint32_t bits = sign | exponent << 23;
            ASSERT_TRUE(KRRoundTrip::FloatComesBack(bits)) << std::hex << bits;
            ASSERT_TRUE(KRRoundTrip::FloatComesBack(bits | 0x7FFFFFu)) << std::hex << bits;
        }
    }
}

// Any double, not only widened floats, comes back bit for bit.
TEST(RoundTrip, DoublesSampled) {
    std::mt19937_64 random(42);
    std::uint32_t failures = 0;
    for (std::uint32_t i = 0; i < kSamples / 2; ++i) {
        const std::uint64_t bits = random();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        double back = 0.0;
        const bool ok = Gen::convert<double>(Gen::convert2str(v), &back);
        if ((!ok || (v == v ? std::memcmp(&v, &back, sizeof v) != 0 : back == back)) &&
            ++failures <= 10) {
            ADD_FAILURE() << "double bits 0x" << std::hex << bits << " do not come back";
        }
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
