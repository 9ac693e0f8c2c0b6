/*
 * Tests how a value's payload is judged against the definition of its variable, first by the
 * single checkers, then through the container that picks a checker by value type. The later tests
 * cover CheckText, which reads a text, decides on it and can hand back the stored value and its
 * display. Tables of written-out cases fix the expected answers, while the longer tests compare
 * CheckText with the separate calls it stands for, over edge texts and seeded random ones. Helpers
 * build the variables: MakeVariable a plain one, RestrictedVariable one that refuses something,
 * DisplayVariable one with labels, precision, unit or masks for the formatter.
 */
#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"
#include "KRStvValueFormatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "KRTestText.h"
#include "KRTestTypes.h"

namespace {

// These are checked at compile time, so a change to the copy or move operations of a checker stops
// the build of this test. The default checker and the container can be constructed from another
// object but not assigned, which means that an existing one cannot be given the contents of
// another.
static_assert(std::is_abstract_v<KRStvValueChecker>);
static_assert(std::is_copy_constructible_v<KRStvValueCheckerDefault>);
static_assert(!std::is_copy_assignable_v<KRStvValueCheckerDefault>);
static_assert(std::is_copy_assignable_v<KRStvValueCheckerDouble>);
static_assert(std::is_copy_assignable_v<KRStvValueCheckerText>);
static_assert(std::is_copy_assignable_v<KRStvValueCheckerNull>);
static_assert(std::is_copy_constructible_v<KRStvValueCheckerContainer>);
static_assert(std::is_move_constructible_v<KRStvValueCheckerContainer>);
static_assert(!std::is_copy_assignable_v<KRStvValueCheckerContainer>);
static_assert(!std::is_move_assignable_v<KRStvValueCheckerContainer>);

// The same scope serves each variable built here; no expectation depends on it.
constexpr auto kScope = static_cast<Stv::EScope>(1);

// A user-defined variable of `type` that allows no other values and has no predefinition.
KRStvUserDefinedVariable MakeVariable(Stv::EValueType type) {
    KRStvUserDefinedVariable variable(
        Stv::Properties(L"var", L"test variable", kScope, type, true, false));
    return variable;
}

// A value whose payload is `text` exactly: type 3 keeps every text unchanged, and the checkers
// look only at the payload.
KRStvValue Raw(const std::wstring& text) {
    return KRStvValue(Stv::eVtString, text);
}

// Takes a plain number so that tests can also ask for types the enumeration does not name. The
// pointer comes from the process-wide container, and several tests compare such pointers to tell
// whether two types share a checker.
const KRStvValueChecker* Checker(std::int32_t type) {
    return KRStvValueCheckerContainer::Instance()->GetChecker(static_cast<Stv::EValueType>(type));
}

// Runs first in this file, so that the threads meet the container's first construction.
TEST(KRStvValueCheckerContainerTest, InstanceIsOneObjectAlsoWhenFirstCalledFromManyThreads) {
    constexpr int kThreads = 8;
    // The vector has its full size before the threads start, and each thread writes just its own
    // element, so no lock is needed and no element moves.
    std::vector<KRStvValueCheckerContainer*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value, because the loop changes i while the threads may still
        // be starting.
        threads.emplace_back([&seen, i] { seen[i] = KRStvValueCheckerContainer::Instance(); });
    }
    // Joining before the comparison makes the writes of the threads visible here; reading the
    // elements earlier would be a data race.
    for (auto& thread : threads) {
        thread.join();
    }
    for (auto* container : seen) {
        EXPECT_EQ(container, KRStvValueCheckerContainer::Instance());
    }
}

TEST(KRStvValueCheckerContainerTest, TypesOutsideZeroToSevenGetTheNullChecker) {
    // The checker for -1 is the reference: the numbers below must yield the very same object,
    // which is compared by address and not just by class.
    const auto* null = Checker(-1);
    ASSERT_NE(null, nullptr);
    EXPECT_NE(dynamic_cast<const KRStvValueCheckerNull*>(null), nullptr);
    // The numbers cover both sides of the valid range, close by and at the limits of 32 bits, so
    // that a lookup using the number as an index without testing both bounds would show up.
    for (std::int32_t type :
         {KRTest::NoType() + 0, KRTest::NoType() + 1, 100, -2, INT_MIN, INT_MAX}) {
        EXPECT_EQ(Checker(type), null) << type;
    }
    // The null checker looks at nothing, so it takes even a null variable.
    EXPECT_TRUE(null->Check(nullptr, Raw(L"anything")));
    EXPECT_TRUE(null->Check(nullptr, KRStvValue()));
}

TEST(KRStvValueCheckerContainerTest, EachTypeHasItsChecker) {
    EXPECT_NE(dynamic_cast<const KRStvValueCheckerDouble*>(Checker(Stv::eVtDouble)), nullptr);
    EXPECT_NE(dynamic_cast<const KRStvValueCheckerText*>(Checker(Stv::eVtString)), nullptr);
    // Every other type has a default checker of its own type.
    for (const Stv::EValueType type : KRTest::ValueTypes()) {
        if (type != Stv::eVtDouble && type != Stv::eVtString) {
            // The casts tell the class of a checker but not which type it was made for; the next
            // test covers that with texts.
            const auto* checker = dynamic_cast<const KRStvValueCheckerDefault*>(Checker(type));
            ASSERT_NE(checker, nullptr) << type;
            EXPECT_TRUE(checker->Check(nullptr, KRStvValue())) << type;  // the empty payload
        }
    }
    // Compares each pair of numbers once, since b starts behind a. Distinct addresses mean that no
    // two of these types are served by one shared checker.
    const std::vector<std::int32_t> numbers = KRTest::TypeNumbersWithInvalid();
    for (std::size_t a = 0; a < numbers.size(); ++a) {
        for (std::size_t b = a + 1; b < numbers.size(); ++b) {
            EXPECT_NE(Checker(numbers[a]), Checker(numbers[b])) << numbers[a] << " " << numbers[b];
        }
    }
}

// The container's default checkers answer for their own type: each row holds a text that
// reads as the type and one that does not.
TEST(KRStvValueCheckerContainerTest, DefaultCheckersTestTheirOwnType) {
    struct Case {
        std::int32_t type;
        std::wstring text;
        bool expected;
    };
    // The numbers are value types written out. Type 6 has no refusing row because it takes free
    // text, and type 7 refuses the word "none": its missing value is the empty text, not a word.
    const Case cases[] = {
        {0, L"true", true},
        {0, L"maybe", false},
        {1, L"-12", true},
        {1, L"1.5", false},
        {4, L"2026-03-05T14:07:09Z", true},
        {4, L"yesterday", false},
        {5, L"01:30:00", true},
        {5, L"90 min", false},
        {6, L"any text at all", true},
        {6, L" ", true},
        {7, L"-1", true},
        {7, L"none", false},
    };
    // Even a variable that would make the text checker refuse does not matter to them.
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtString);
    // With this closed list the text checker would refuse a payload such as "true". The default
    // checkers must still accept it, which shows that they judge by the type alone.
    variable.SetPredefinedString({L"only"});
    for (const auto& c : cases) {
        EXPECT_EQ(Checker(c.type)->Check(&variable, Raw(c.text)), c.expected)
            << "type " << c.type << " text \"" << c.text << "\"";
        // The empty payload means no value and passes for each of these types, here even without a
        // variable.
        EXPECT_TRUE(Checker(c.type)->Check(nullptr, Raw(L""))) << "type " << c.type;
    }
}

TEST(KRStvValueCheckerContainerTest, CopiesAndMovesKeepTheTypesOfTheDefaultCheckers) {
    const KRStvValueCheckerContainer original;
    KRStvValueCheckerContainer copy(original);
    // This container has gone through a copy and then a move, so a type lost in either constructor
    // shows up in the checks below. The moved-from copy is not used again.
    const KRStvValueCheckerContainer moved(std::move(copy));
    for (const auto* container : {&original, &moved}) {
        // The two probes cross over: "5" must pass as an int and fail as a time, so checkers
        // swapped or reset to one common type would be noticed.
        const auto* intChecker = container->GetChecker(Stv::eVtInt);
        EXPECT_TRUE(intChecker->Check(nullptr, Raw(L"5")));
        EXPECT_FALSE(intChecker->Check(nullptr, Raw(L"five")));
        const auto* timeChecker = container->GetChecker(Stv::eVtTime);
        EXPECT_TRUE(timeChecker->Check(nullptr, Raw(L"2026-03-05T14:07:09Z")));
        EXPECT_FALSE(timeChecker->Check(nullptr, Raw(L"5")));
    }
    // The pointers point into each container itself.
    EXPECT_NE(moved.GetChecker(Stv::eVtInt), original.GetChecker(Stv::eVtInt));
    EXPECT_NE(original.GetChecker(Stv::eVtInt), Checker(Stv::eVtInt));
}

TEST(KRStvValueCheckerDefaultTest, IntCheckerReadsThePayloadWhateverTheValueType) {
    struct Case {
        KRStvValue value;
        bool expected;
    };
    // The checker's own type decides, not the type the value carries: a string value "7" passes as
    // an int, while a double value "1.5" does not. The last row is one above the largest 32-bit
    // int, 2147483647, and so must be refused rather than wrapped.
    const Case cases[] = {
        {KRStvValue(Stv::eVtInt, L""), true},                // no value is always acceptable
        {KRStvValue(Stv::eVtInt, L"42"), true},              // canonical text
        {KRStvValue(Stv::eVtInt, L"+42"), true},             // stored as "42"
        {KRStvValue(Stv::eVtString, L"4x"), false},          // does not read as an int
        {KRStvValue(Stv::eVtString, L" 4"), false},          // blanks are not skipped
        {KRStvValue(Stv::eVtString, L"7"), true},            // another type, readable text
        {KRStvValue(Stv::eVtDouble, L"1.5"), false},         // another type, not an int
        {KRStvValue(Stv::eVtInvalid, L"-3"), true},          // no type, readable text
        {KRStvValue(Stv::eVtString, L"2147483648"), false},  // beyond 32 bits
    };
    const KRStvValueCheckerDefault checker(Stv::eVtInt);
    // The copy must answer for the same type as its source, so each row is put to both.
    const KRStvValueCheckerDefault copy(checker);
    for (const auto& c : cases) {
        EXPECT_EQ(checker.Check(nullptr, c.value), c.expected) << c.value.GetAsString();
        EXPECT_EQ(copy.Check(nullptr, c.value), c.expected) << c.value.GetAsString();
    }
}

TEST(KRStvValueCheckerDefaultTest, InvalidTypeAcceptsEverythingButOutOfRangeOnlyTheEmptyText) {
    EXPECT_TRUE(KRStvValueCheckerDefault(Stv::eVtInvalid).Check(nullptr, Raw(L"x")));
    // The number 9 is no value type. Unlike eVtInvalid, which takes "x", it refuses whatever has
    // content and accepts just the empty payload.
    const KRStvValueCheckerDefault nine(static_cast<Stv::EValueType>(9));
    EXPECT_FALSE(nine.Check(nullptr, Raw(L"x")));
    EXPECT_TRUE(nine.Check(nullptr, Raw(L"")));
}

// One row per case of the double checker: the variable's predefinition, the payload, the
// answer.
struct DoubleCase {
    // A label for the failure message; it has no influence on the check.
    const char* what;
    std::int32_t predefType;
    // The double checker also looks at this list, though just at whether it is empty, so the rows
    // need to set it separately from the doubles.
    std::vector<std::wstring> strings;
    std::vector<double> doubles;
    Stv::Range range;
    bool otherAllowed;
    std::wstring text;
    bool expected;
};

// Lets GoogleTest print a row by its label; without it the parameter would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const DoubleCase& c) {
    return os << c.what;
}

class KRStvValueCheckerDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(KRStvValueCheckerDoubleTest, Check) {
    const DoubleCase& c = GetParam();
    // Each row gets a new variable, and all five settings are written even where the rule under
    // test should ignore them. This is how a row such as "none" proves that lists and range have
    // no effect.
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDouble);
    variable.SetPredefinitionType(static_cast<Stv::EPredefType>(c.predefType));
    variable.SetPredefinedString(c.strings);
    variable.SetPredefinedDouble(c.doubles);
    variable.SetRange(c.range);
    variable.SetOtherValueAllowed(c.otherAllowed);
    // The same question goes to a checker made on the spot and to the one from the container, so a
    // wrong registration is told apart from a wrong rule.
    EXPECT_EQ(KRStvValueCheckerDouble().Check(&variable, Raw(c.text)), c.expected)
        << c.what << ": \"" << c.text << "\"";
    EXPECT_EQ(Checker(Stv::eVtDouble)->Check(&variable, Raw(c.text)), c.expected)
        << c.what << ": \"" << c.text << "\" through the container";
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// A default range for rows where the range is not under test. The rows using it have predefinition
// type 0 or 2; the rows of type 3 spell out their bounds.
const Stv::Range kNoRange;

// Some rows look odd but fix the rule on purpose. In "list, strings only" the string list is
// filled, so the empty double list is searched and 1 is refused; in "list, doubles only" the
// string list is empty, so 2 passes although the doubles hold just 1.0. Row "list, exact" differs
// from 0.1 by 1e-16, which is enough to make another double, so there is no tolerance. NaN equals
// nothing, itself included, and thus is not found even in a list that holds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KRStvValueCheckerDoubleTest,
    ::testing::Values(
        // The payload must read as a double, whatever the predefinition.
        DoubleCase{"empty", 0, {}, {}, kNoRange, true, L"", false},
        DoubleCase{"empty, list", 2, {}, {}, kNoRange, true, L"", false},
        DoubleCase{"unreadable", 0, {}, {}, kNoRange, true, L"abc", false},
        DoubleCase{"trailing blank", 0, {}, {}, kNoRange, true, L"1.5 ", false},
        // No restriction, and predefinition types without a rule of their own.
        DoubleCase{"none", 0, {L"a"}, {1.0}, {1.0, 2.0}, false, L"-1e300", true},
        DoubleCase{"none, nan", 0, {}, {}, kNoRange, false, L"nan", true},
        DoubleCase{"none, inf", 0, {}, {}, kNoRange, false, L"-inf", true},
        DoubleCase{"type 1", 1, {L"a"}, {1.0}, {1.0, 2.0}, false, L"9", true},
        DoubleCase{"type -1", -1, {L"a"}, {1.0}, {1.0, 2.0}, false, L"9", true},
        // List: other values allowed.
        DoubleCase{"list, other", 2, {L"a"}, {1.0}, kNoRange, true, L"9", true},
        // List: the STRING list's emptiness decides whether the double list is searched.
        DoubleCase{"list, strings only", 2, {L"one"}, {}, kNoRange, false, L"1", false},
        DoubleCase{"list, strings only, 0", 2, {L"one"}, {}, kNoRange, false, L"0", false},
        DoubleCase{"list, doubles only", 2, {}, {1.0}, kNoRange, false, L"2", true},
        DoubleCase{"list, doubles only, nan", 2, {}, {1.0}, kNoRange, false, L"nan", true},
        DoubleCase{"list, both, first", 2, {L"a", L"b"}, {1.0, 2.0}, kNoRange, false, L"1", true},
        DoubleCase{"list, both, last", 2, {L"a", L"b"}, {1.0, 2.0}, kNoRange, false, L"2.0", true},
        DoubleCase{"list, exact", 2, {L"a"}, {0.1}, kNoRange, false, L"0.1000000000000001", false},
        DoubleCase{"list, -0 equals 0", 2, {L"a"}, {0.0}, kNoRange, false, L"-0", true},
        DoubleCase{"list, absent", 2, {L"a", L"b"}, {1.0, 2.0}, kNoRange, false, L"3", false},
        DoubleCase{"list, nan never equal", 2, {L"a"}, {kNaN}, kNoRange, false, L"nan", false},
        // Range: an empty or inverted range takes every number.
        DoubleCase{"range 0..0", 3, {}, {}, {0.0, 0.0}, false, L"7", true},
        DoubleCase{"range 0..0, negative", 3, {}, {}, {0.0, 0.0}, false, L"-7", true},
        DoubleCase{"range 0..0, nan", 3, {}, {}, {0.0, 0.0}, false, L"nan", true},
        DoubleCase{"range inverted", 3, {}, {}, {5.0, 1.0}, false, L"3", true},
        DoubleCase{"range inverted, outside", 3, {}, {}, {5.0, 1.0}, false, L"100", true},
        DoubleCase{"range nan bound", 3, {}, {}, {kNaN, 1.0}, false, L"100", true},
        // Range: both bounds inclusive.
        DoubleCase{"range 1..5, lower", 3, {}, {}, {1.0, 5.0}, false, L"1", true},
        DoubleCase{"range 1..5, upper", 3, {}, {}, {1.0, 5.0}, false, L"5", true},
        DoubleCase{"range 1..5, inside", 3, {}, {}, {1.0, 5.0}, false, L"3.25", true},
        DoubleCase{"range 1..5, above", 3, {}, {}, {1.0, 5.0}, false, L"5.5", false},
        DoubleCase{"range 1..5, below", 3, {}, {}, {1.0, 5.0}, false, L"0.999", false},
        DoubleCase{"range 1..5, nan", 3, {}, {}, {1.0, 5.0}, false, L"nan", false},
        DoubleCase{"range 5..5", 3, {}, {}, {5.0, 5.0}, false, L"5", true},
        // Range: the other-value flag and the lists play no part.
        DoubleCase{"range 1..5, other", 3, {L"a"}, {9.0}, {1.0, 5.0}, true, L"9", false}));

// Both payloads fail before the variable could matter: one is empty, the other uses a comma, which
// does not read as a decimal point. GoogleTest lists the parameterized runs under the prefix
// "Cases/", so this plain test can share their suite name.
TEST(KRStvValueCheckerDoubleTest, EmptyOrUnreadablePayloadNeedsNoVariable) {
    const KRStvValueCheckerDouble checker;
    EXPECT_FALSE(checker.Check(nullptr, KRStvValue()));
    EXPECT_FALSE(checker.Check(nullptr, Raw(L"1,5")));
}

// A null variable is a refusal, not a crash, also for a payload that reads.
TEST(KRStvValueCheckerContainerTest, DoubleAndTextCheckersRefuseANullVariable) {
    // The texts mix payloads that read as a double with ones that do not, because a checker that
    // touches the variable only after a successful read would crash just on the former.
    for (const std::wstring text : {L"1.5", L"nan", L"", L"Alpha"}) {
        EXPECT_FALSE(KRStvValueCheckerDouble().Check(nullptr, Raw(text))) << KRTest::Show(text);
        EXPECT_FALSE(Checker(Stv::eVtDouble)->Check(nullptr, Raw(text))) << KRTest::Show(text);
        EXPECT_FALSE(KRStvValueCheckerText().Check(nullptr, Raw(text))) << KRTest::Show(text);
        EXPECT_FALSE(Checker(Stv::eVtString)->Check(nullptr, Raw(text))) << KRTest::Show(text);
    }
}

// Holds a string variable with a closed list. MakeVariable disallows other values, so a text
// outside the list is refused until a test changes that.
class KRStvValueCheckerTextTest : public ::testing::Test {
protected:
    KRStvValueCheckerTextTest() : m_variable(MakeVariable(Stv::eVtString)) {
        // The entries are chosen for exact comparison: "Beta " ends in a blank, and the third is a
        // single non-ASCII code unit that can also be written as a letter plus a combining mark.
        m_variable.SetPredefinedString({L"Alpha", L"Beta ", L"\u00c4"});
    }

    bool Check(const std::wstring& text) const {
        // Returns the answer of a fresh checker and, on the way, expects the container's checker
        // to agree, so each use of this helper tests both. A disagreement is reported without
        // ending the test.
        const bool result = KRStvValueCheckerText().Check(&m_variable, Raw(text));
        EXPECT_EQ(Checker(Stv::eVtString)->Check(&m_variable, Raw(text)), result) << text;
        return result;
    }

    KRStvUserDefinedVariable m_variable;
};

TEST_F(KRStvValueCheckerTextTest, ComparesExactCodeUnits) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"Alpha", true},
        {L"alpha", false},  // case counts
        {L"ALPHA", false},
        {L"Alpha ", false},  // a trailing blank counts
        {L" Alpha", false},
        {L"Beta ", true},  // blanks are not trimmed on either side
        {L"Beta", false},
        {L"\u00c4", true},
        {L"A\u0308", false},  // the same letter decomposed is other code units
        {L"Gamma", false},
        {L"", false},  // the empty value only when the list holds the empty text
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Check(text), expected) << "\"" << text << "\"";
    }
}

TEST_F(KRStvValueCheckerTextTest, EmptyValueWhenTheListHoldsTheEmptyText) {
    // The list replaces the one from the constructor. The empty text gets no special treatment: it
    // passes because it is an entry, and "Gamma" still fails.
    m_variable.SetPredefinedString({L"Alpha", L""});
    EXPECT_TRUE(Check(L""));
    EXPECT_FALSE(Check(L"Gamma"));
}

TEST_F(KRStvValueCheckerTextTest, OtherValuesOrAnEmptyListAcceptEverything) {
    m_variable.SetOtherValueAllowed(true);
    EXPECT_TRUE(Check(L"Gamma"));
    EXPECT_TRUE(Check(L""));
    // The flag is switched off before the list is emptied, so the second half shows that an empty
    // list alone is enough to accept everything, without help from the flag.
    m_variable.SetOtherValueAllowed(false);
    m_variable.SetPredefinedString({});
    EXPECT_TRUE(Check(L"Gamma"));
    EXPECT_TRUE(Check(L""));
}

TEST_F(KRStvValueCheckerTextTest, PredefinitionTypeIsNotAsked) {
    // The closed list applies under each of these predefinition types, even those that do not
    // stand for a list. In the double checker, by contrast, this type selects the rule.
    for (std::int32_t predef : {-1, 0, 2, 3}) {
        m_variable.SetPredefinitionType(static_cast<Stv::EPredefType>(predef));
        EXPECT_FALSE(Check(L"Gamma")) << predef;
        EXPECT_TRUE(Check(L"Alpha")) << predef;
    }
}

TEST_F(KRStvValueCheckerTextTest, ValueTypeIsNotLookedAt) {
    // The payload "1" is refused because it is not in the list, not because the value is an int.
    // With "1" as the entry, the int value made from "+1" passes, since its payload is stored as
    // "1" and that stored form is compared.
    EXPECT_FALSE(KRStvValueCheckerText().Check(&m_variable, KRStvValue(Stv::eVtInt, L"1")));
    m_variable.SetPredefinedString({L"1"});
    EXPECT_TRUE(KRStvValueCheckerText().Check(&m_variable, KRStvValue(Stv::eVtInt, L"+1")));
}

// Fixes the size and the numbers of the results at compile time; renumbering or inserting a result
// in the middle stops the build.
static_assert(sizeof(Stv::ECheckResult) == 4);
static_assert(Stv::eCheckAccepted == 0 && Stv::eCheckUnreadable == 1 &&
              Stv::eCheckNotAllowed == 2 && Stv::eCheckNoVariable == 3);

// A variable of every value type with a predefinition that refuses something: a range of 1 to 5
// for a double, a closed list for a string.
KRStvUserDefinedVariable RestrictedVariable(std::int32_t type) {
    KRStvUserDefinedVariable variable = MakeVariable(static_cast<Stv::EValueType>(type));
    if (type == Stv::eVtDouble) {
        variable.SetPredefinitionType(Stv::ePredefTypeRange);
        variable.SetRange({1.0, 5.0});
    } else {
        // Types other than double and string get the list too. Their checkers do not read it, so
        // it makes no difference to them, and the caller needs no case per type.
        variable.SetPredefinitionType(Stv::ePredefTypeList);
        variable.SetPredefinedString({L"Auto", L"Manual"});
    }
    return variable;
}

// Output values are preset to this. None of the written-out texts yields 777, so a value that
// still equals it was left alone.
const KRStvValue kUntouched(Stv::eVtInt, L"777");

struct CheckTextCase {
    std::int32_t type;
    std::wstring text;
    Stv::ECheckResult expected;
    std::wstring stored;  // the payload of *value, unless the text was unreadable
};

TEST(KRStvValueCheckerContainerTest, CheckTextDecidesAndKeepsTheStoredForm) {
    // The stored column shows the canonical form: "2.50" reads as 2.5, lies within 1 to 5, and is
    // kept as "2.5". A text that reads but is not allowed, such as "7" for the double, is stored
    // as well; an unreadable one has an empty column because nothing is written.
    const CheckTextCase cases[] = {
        {Stv::eVtDouble, L"2.50", Stv::eCheckAccepted, L"2.5"},
        {Stv::eVtDouble, L"5", Stv::eCheckAccepted, L"5"},
        {Stv::eVtDouble, L"7", Stv::eCheckNotAllowed, L"7"},
        {Stv::eVtDouble, L"warm", Stv::eCheckUnreadable, L""},
        {Stv::eVtDouble, L"1.5 ", Stv::eCheckUnreadable, L""},
        {Stv::eVtDouble, L"", Stv::eCheckNotAllowed, L""},  // a double wants a number
        {Stv::eVtDouble, L"nan", Stv::eCheckNotAllowed, L"nan"},
        {Stv::eVtBool, L"1", Stv::eCheckAccepted, L"true"},
        {Stv::eVtBool, L"yes", Stv::eCheckUnreadable, L""},
        {Stv::eVtBool, L"", Stv::eCheckAccepted, L""},
        {Stv::eVtInt, L"+3", Stv::eCheckAccepted, L"3"},
        {Stv::eVtInt, L"2.5", Stv::eCheckUnreadable, L""},
        {Stv::eVtInt, L"2147483648", Stv::eCheckUnreadable, L""},
        {Stv::eVtIntOrNone, L"", Stv::eCheckAccepted, L""},  // none
        {Stv::eVtIntOrNone, L"none", Stv::eCheckUnreadable, L""},
        {Stv::eVtIntOrNone, L"0042", Stv::eCheckAccepted, L"42"},
        {Stv::eVtString, L"Auto", Stv::eCheckAccepted, L"Auto"},
        {Stv::eVtString, L"auto", Stv::eCheckNotAllowed, L"auto"},  // every text reads as text
        {Stv::eVtString, L"", Stv::eCheckNotAllowed, L""},
        {Stv::eVtStringFree, L"  any\ttext ", Stv::eCheckAccepted, L"  any\ttext "},
        {Stv::eVtTime, L"2026-03-01 06:15:00", Stv::eCheckAccepted, L"2026-03-01T06:15:00Z"},
        {Stv::eVtTime, L"yesterday", Stv::eCheckUnreadable, L""},
        {Stv::eVtDuration, L"0:45:00", Stv::eCheckAccepted, L"00:45:00"},
        {Stv::eVtDuration, L"90 min", Stv::eCheckUnreadable, L""},
        // No value type: every text reads and is kept, and the null checker takes it.
        {Stv::eVtInvalid, L"anything", Stv::eCheckAccepted, L"anything"},
        // A number outside -1 to 7 reads only the empty text.
        {KRTest::NoType(), L"x", Stv::eCheckUnreadable, L""},
        {KRTest::NoType(), L"", Stv::eCheckAccepted, L""},
        {INT_MIN, L"1", Stv::eCheckUnreadable, L""},
    };
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    for (const CheckTextCase& c : cases) {
        const KRStvUserDefinedVariable variable = RestrictedVariable(c.type);
        // Reset for each row, as a value left from the row before could hide a missing write.
        KRStvValue value = kUntouched;
        EXPECT_EQ(checkers->CheckText(&variable, c.text, &value), c.expected)
            << c.type << " " << KRTest::Show(c.text);
        // The value pointer is optional, and leaving it out must not change the decision.
        EXPECT_EQ(checkers->CheckText(&variable, c.text, nullptr), c.expected)
            << c.type << " " << KRTest::Show(c.text) << " without a value";
        // The dividing line is whether the text could be read, not whether it was accepted:
        // eCheckNotAllowed still hands back the value, so a caller must test the result before
        // using it.
        if (c.expected == Stv::eCheckUnreadable) {
            EXPECT_EQ(value, kUntouched) << c.type << " " << KRTest::Show(c.text);
        } else {
            EXPECT_EQ(value.GetType(), c.type) << KRTest::Show(c.text);
            EXPECT_EQ(value.GetAsString(), c.stored)
                << c.type << " " << KRTest::Show(c.text) << " gave "
                << KRTest::Show(value.GetAsString());
        }
    }
}

TEST(KRStvValueCheckerContainerTest, CheckTextOfANullVariable) {
    // The text "1" reads under many types, but without a variable there is no type to read it by.
    // The result is eCheckNoVariable, and the output keeps its preset.
    KRStvValue value = kUntouched;
    EXPECT_EQ(KRStvValueCheckerContainer::Instance()->CheckText(nullptr, L"1", &value),
              Stv::eCheckNoVariable);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(KRStvValueCheckerContainer::Instance()->CheckText(nullptr, L"", nullptr),
              Stv::eCheckNoVariable);
}

// Texts at the edges of what the parsers of every value type take.
std::vector<std::wstring> EdgeTexts() {
    // The list crosses the limits of several parsers: the 32-bit limits and one above, 1e309
    // beyond the largest double, 4.9e-324 at the smallest, a 30th of February, and durations at
    // the two ends of a signed 64-bit count of 100-nanosecond units. The texts 1e6 and 1000000.001
    // lie on and just above the upper bound that DisplayVariable sets. Every text is tried with
    // each type, so one that suits one type serves as a refusal for another.
    return {L"",
            L"0",
            L"-0",
            L"1",
            L"5",
            L"+3",
            L"0042",
            L"-2147483648",
            L"2147483647",
            L"2147483648",
            L"1e308",
            L"1e309",
            L"-inf",
            L"nan",
            L"4.9e-324",
            L"0x10",
            L" 1",
            L"true",
            L"FALSE",
            L"Auto",
            L"auto",
            L"2026-03-01T08:30:00Z",
            L"2026-02-30T08:00:00",
            L"0001-01-01T00:00:00Z",
            L"9999-12-31T23:59:59.9999999Z",
            L"1969-12-31T23:59:59.5-14:00",
            L"1.02:00:00",
            L"-1.00:30:00",
            L"10675199.02:48:05.4775807",
            L"-10675199.02:48:05.4775808",
            L"99999999.00:00:00",
            L"\u00c4\u0308",
            L"2.50",
            L"-1e6",
            L"1e6",
            L"1000000.001",
            L"@-900000000000000000"};
}

// CheckText reads the text once; it must still decide exactly as the three calls it stands
// for, on every value type and on texts at the edges of what the parsers take.
TEST(KRStvValueCheckerContainerTest, CheckTextEqualsIsTypeThenTheValueThenCheck) {
    const std::vector<std::wstring> texts = EdgeTexts();
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    for (const std::int32_t type : KRTest::TypeNumbersAndNeighbours()) {
        const KRStvUserDefinedVariable variable = RestrictedVariable(type);
        const auto vt = static_cast<Stv::EValueType>(type);
        for (const std::wstring& text : texts) {
            // The reference answer is built from separate calls: whether the text reads as the
            // type, the value made from it, and the checker's verdict on that value.
            const bool readable = KRStvValueDataUtil::IsType(vt, KRStvValueData(text));
            const KRStvValue made(vt, text);
            // Readability is asked first, so the checker never sees a value made from an
            // unreadable text. CheckText must keep the same order of precedence.
            const Stv::ECheckResult expected = !readable ? Stv::eCheckUnreadable
                                               : checkers->GetChecker(vt)->Check(&variable, made)
                                                   ? Stv::eCheckAccepted
                                                   : Stv::eCheckNotAllowed;
            KRStvValue value = kUntouched;
            EXPECT_EQ(checkers->CheckText(&variable, text, &value), expected)
                << type << " " << KRTest::Show(text);
            // The value is compared as well as the result, so a CheckText that decides correctly
            // but stores another form would still fail.
            EXPECT_EQ(value, readable ? made : kUntouched) << type << " " << KRTest::Show(text);
        }
    }
}

// A variable of `type` whose formatter reads every field it can: labels, precision, unit,
// masks; a range or a list, so that some readable texts are not allowed.
KRStvUserDefinedVariable DisplayVariable(Stv::EValueType type) {
    // Starts from the restricted variable, so whatever the switch does not replace, such as the
    // list for a string, stays in force.
    KRStvUserDefinedVariable variable = RestrictedVariable(type);
    switch (type) {
        case Stv::eVtBool:
            // The labels are in the order false, true: the stored value true is displayed as "On".
            variable.SetPredefinedString({L"Off", L"On"});
            break;
        case Stv::eVtDouble:
            variable.SetPrecision(2);
            variable.SetValueUnit(L"bar");
            // Widens the range from 1 to 5 so that many of the generated numbers are accepted and
            // reach the formatter, while larger ones are still refused.
            variable.SetRange({-1e6, 1e6});
            break;
        case Stv::eVtTime:
            variable.SetFormat(L"yyyy-MM-dd HH:mm:ss.SSS");
            break;
        case Stv::eVtDuration:
            variable.SetFormat(L"HH:mm:ss");
            break;
        case Stv::eVtString:
            variable.SetOtherValueAllowed(true);  // else only the two entries of the list
            break;
        default:
            break;
    }
    return variable;
}

// Texts of every value type, at the edges and at random (the same seed every run).
std::vector<std::wstring> DisplayTexts() {
    std::vector<std::wstring> texts = EdgeTexts();
    // The fixed seed makes a failure repeatable. The draws depend on each other's order, so adding
    // one in the loop changes the texts that follow.
    std::mt19937 random(20270103);
    const std::wstring alphabet = L"0123456789+-.:eETZ@ aflnrstu";
    for (int i = 0; i < 400; ++i) {
        std::wstring text;
        // Lengths run from 0 to 11, so the empty text turns up too. A type that reads nothing else
        // relies on this: about 400 / 12, or 33, empty texts carry it past the minimum count of
        // accepted texts in the test below.
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) {
            text += alphabet[random() % alphabet.size()];
        }
        texts.push_back(text);
        texts.push_back(std::to_wstring(static_cast<std::int32_t>(random())));
        // Two 32-bit draws fill 64 bits, which are then used three times: as the pattern of a
        // double, as a point in time and as a duration.
        std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) | random();
        double number = 0.0;
        // Copying the bytes is the defined way to read a bit pattern as a double. It also gives
        // NaNs, infinities and extreme exponents, which a random number from an interval would
        // hardly ever reach.
        std::memcpy(&number, &bits, sizeof number);
        texts.push_back(Gen::convert2str(number));
        // Adds numbers of ordinary size with up to three decimals, from -1000 to 999.999; a draw
        // of 1234567, for example, gives 234.567. They fit the range of DisplayVariable, which
        // most random bit patterns do not.
        texts.push_back(Gen::convert2str(static_cast<double>(random() % 2000000) / 1000 - 1000));
        // The remainder is taken while the number is still unsigned, so it is never negative and
        // fits the signed type. After the subtraction the ticks run from -621355968000000000 to
        // 2534023007999999998.
        const auto ticks = static_cast<std::int64_t>(bits % 3155378975999999999ULL);
        texts.push_back(Gen::convert2str(KRGenTime::FromTicks(ticks - 621355968000000000LL)));
        texts.push_back(
            Gen::convert2str(KRGenTimeDiff::FromTicks(static_cast<std::int64_t>(bits))));
    }
    return texts;
}

// The one-reading CheckText gives what the three-argument form and Format give, for every
// value type, and leaves the display alone unless the text is accepted.
TEST(KRStvValueCheckerContainerTest, CheckTextWithDisplayEqualsCheckTextThenFormat) {
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    const std::vector<std::int32_t> types = KRTest::TypeNumbersAndNeighbours();
    const std::vector<std::wstring> texts = DisplayTexts();
    const std::wstring untouched = L"untouched";
    for (const std::int32_t type : types) {
        const KRStvUserDefinedVariable variable =
            DisplayVariable(static_cast<Stv::EValueType>(type));
        int accepted = 0;
        for (const std::wstring& text : texts) {
            KRStvValue expectedValue = kUntouched;
            // The three-argument form serves as the reference here; the test before has already
            // compared it with the separate calls.
            const Stv::ECheckResult expected = checkers->CheckText(&variable, text, &expectedValue);
            KRStvValue value = kUntouched;
            std::wstring display = untouched;
            // A wrong result ends the test at once, since the comparisons after it would have no
            // meaning; the other mismatches are collected.
            ASSERT_EQ(checkers->CheckText(&variable, text, &value, &display), expected)
                << type << " " << KRTest::Show(text);
            EXPECT_EQ(value, expectedValue) << type << " " << KRTest::Show(text);
            std::wstring alone = untouched;
            // Without a value to fill, the display must still come out the same, so it cannot
            // depend on the caller's value object.
            EXPECT_EQ(checkers->CheckText(&variable, text, nullptr, &alone), expected);
            if (expected == Stv::eCheckAccepted) {
                ++accepted;
                // The reference display is formatted from the stored value, not from the raw text.
                const std::wstring formatted = formatters->Format(0, &variable, expectedValue);
                EXPECT_EQ(display, formatted) << type << " " << KRTest::Show(text);
                EXPECT_EQ(alone, formatted) << type << " " << KRTest::Show(text);
            } else {
                // A text that reads but is not allowed fills the value and yet leaves the display
                // alone, unlike the rule for the value itself.
                EXPECT_EQ(display, untouched) << type << " " << KRTest::Show(text);
                EXPECT_EQ(alone, untouched) << type << " " << KRTest::Show(text);
            }
        }
        // Guards against a test that passes for lack of accepted texts: if fewer than 11 are
        // accepted, the comparison with Format has hardly been exercised for that type.
        EXPECT_GT(accepted, 10) << type;  // the texts reach the formatter of every type
    }
}

// A few displays written out, for the types whose formatter reads the definition.
TEST(KRStvValueCheckerContainerTest, CheckTextDisplays) {
    // Expected displays as literals, so an error shared by CheckText and Format is caught too. The
    // double shows two decimals and its unit, and the duration of 1 day and 2 hours shows as 26
    // hours, because the mask has no days and they are carried into the hours.
    const struct {
        Stv::EValueType type;
        std::wstring text;
        std::wstring display;
    } cases[] = {
        {Stv::eVtBool, L"1", L"On"},
        {Stv::eVtBool, L"", L""},
        {Stv::eVtDouble, L"2.5", L"2.50 bar"},
        {Stv::eVtInt, L"+007", L"7"},
        {Stv::eVtIntOrNone, L"", L""},
        {Stv::eVtString, L"Auto", L"Auto"},
        {Stv::eVtStringFree, L" free ", L" free "},
        {Stv::eVtDuration, L"1.02:03:04", L"26:03:04"},
        {Stv::eVtInvalid, L"kept", L"kept"},
    };
    for (const auto& c : cases) {
        const KRStvUserDefinedVariable variable = DisplayVariable(c.type);
        std::wstring display = L"untouched";
        EXPECT_EQ(
            KRStvValueCheckerContainer::Instance()->CheckText(&variable, c.text, nullptr, &display),
            Stv::eCheckAccepted)
            << c.type << " " << KRTest::Show(c.text);
        EXPECT_EQ(display, c.display) << c.type << " " << KRTest::Show(c.text);
    }
    // Without a variable there is nothing to format by, so the display keeps its preset.
    std::wstring display = L"untouched";
    EXPECT_EQ(KRStvValueCheckerContainer::Instance()->CheckText(nullptr, L"1", nullptr, &display),
              Stv::eCheckNoVariable);
    EXPECT_EQ(display, L"untouched");
}

TEST(KRStvValueCheckerContainerTest, CheckResultNames) {
    EXPECT_STREQ(Stv::GetCheckResultName(Stv::eCheckAccepted), L"accepted");
    EXPECT_STREQ(Stv::GetCheckResultName(Stv::eCheckUnreadable), L"unreadable");
    EXPECT_STREQ(Stv::GetCheckResultName(Stv::eCheckNotAllowed), L"not-allowed");
    EXPECT_STREQ(Stv::GetCheckResultName(Stv::eCheckNoVariable), L"no-variable");
    // Numbers just outside 0 to 3 give a null pointer rather than a placeholder text, so a caller
    // must test the name before printing it.
    EXPECT_EQ(Stv::GetCheckResultName(static_cast<Stv::ECheckResult>(4)), nullptr);
    EXPECT_EQ(Stv::GetCheckResultName(static_cast<Stv::ECheckResult>(-1)), nullptr);
}

// Checkers keep no state: the process-wide container serves several threads at once.
TEST(KRStvValueCheckerContainerTest, ChecksOnSeveralThreadsAtOnce) {
    // The variable is set up completely before the threads start and is only read afterwards, so
    // sharing it by reference needs no lock.
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDouble);
    variable.SetPredefinitionType(Stv::ePredefTypeRange);
    variable.SetRange({1.0, 5.0});
    std::vector<std::thread> threads;
    // One counter per thread, sized in advance; a single shared counter would need
    // synchronization.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&variable, &failures, t] {
            for (int i = 0; i < 200; ++i) {
                const auto* checker = Checker(Stv::eVtDouble);
                // Counts wrong answers in both directions: 3 lies within 1 to 5 and must pass, 6
                // lies outside and must not. Mixing the two in each thread would expose an answer
                // that leaks from one call into another.
                failures[t] += checker->Check(&variable, Raw(L"3")) ? 0 : 1;
                failures[t] += checker->Check(&variable, Raw(L"6")) ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The counters are read after the joins, and the expectations are stated here on the main
    // thread, one for each worker.
    for (int f : failures) {
        EXPECT_EQ(f, 0);
    }
}

}  // namespace
