// The table of value types: its one dispatch from a run-time type to an entry, and the texts
// that its entries state beside what the writer makes.
#include <gtest/gtest.h>

#include <cstdint>

#include "values/KRStvValueTypes.h"

namespace {

using Stv::EValueType;

// The dispatch reaches each value type's own entry, and no entry for any other number.
TEST(ValueTypeTableTest, VisitReachesEachTypeOnce) {
    for (std::int32_t n = -2; n <= 9; ++n) {
        const std::int32_t reached = Stv::detail::VisitValueType(
            EValueType(n), [](auto tag) { return std::int32_t{decltype(tag)::value}; },
            [] { return std::int32_t{-100}; });
        EXPECT_EQ(reached, n >= 0 && n <= 7 ? n : -100) << n;
    }
}

// The order of canonical int texts takes an empty payload as these texts.
TEST(ValueTypeTableTest, DefaultTextsAreTheWritersTexts) {
    using Int = Stv::detail::ValueType<Stv::eVtInt>;
    using IntOrNone = Stv::detail::ValueType<Stv::eVtIntOrNone>;
    EXPECT_EQ(Int::Write(Int::Default()), Int::kDefaultText);
    EXPECT_EQ(IntOrNone::Write(IntOrNone::Default()), IntOrNone::kDefaultText);
}

}  // namespace
