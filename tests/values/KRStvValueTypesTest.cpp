// The table of value types: its one dispatch from a run-time type to an entry, and the texts
// that its entries state beside what the writer makes.
#include <gtest/gtest.h>

#include <cstdint>

#include "KRTestTypes.h"
#include "values/KRStvValueTypes.h"

namespace {

using Stv::EValueType;

// The dispatch reaches each value type's own entry, and no entry for any other number.
TEST(ValueTypeTableTest, VisitReachesEachTypeOnce) {
    std::vector<std::int32_t> numbers = KRTest::TypeNumbersAndNeighbours();
    numbers.push_back(KRTest::NoType() + 1);
    for (const std::int32_t n : numbers) {
        const std::int32_t reached = Stv::detail::VisitValueType(
            EValueType(n), [](auto tag) { return std::int32_t{decltype(tag)::value}; },
            [] { return std::int32_t{-100}; });
        EXPECT_EQ(reached, KRTest::IsValueType(n) ? n : -100) << n;
    }
    // The list names every type that the dispatch reaches, ascending and without gaps.
    const std::vector<EValueType> types = KRTest::ValueTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i], static_cast<std::int32_t>(i));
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
