/*
 * Checks the plain records Properties, Notation and Range, plus the name lookups for update modes
 * and predefinition types. The static assertions pin copy and move traits, 32-bit fields and enum
 * numbers, so a change there stops the build. The tests then build records through each
 * constructor and compare field by field with literal values or, for time formats, with what
 * CurrentDefaultFormat gives for the locale in force. That locale is process-wide state, so tests
 * that change it use the PropertiesLocaleTest fixture. Copy and move tests share one filled record
 * and two field-wise helpers.
 */
#include "KRGenOsInfo.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Stv::Notation;
using Stv::Properties;
using Stv::Range;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The nothrow moves matter to containers: a std::vector that grows moves its elements only if the
// move cannot throw, and otherwise copies a copyable type, with all its texts and lists.
static_assert(std::is_copy_constructible_v<Properties> && std::is_copy_assignable_v<Properties>);
static_assert(std::is_nothrow_move_constructible_v<Properties> &&
              std::is_nothrow_move_assignable_v<Properties>);
// A virtual function added to any of the three records fails here.
static_assert(!std::is_polymorphic_v<Properties> && !std::is_polymorphic_v<Notation> &&
              !std::is_polymorphic_v<Range>);
static_assert(std::is_same_v<decltype(Notation::m_lPrecision), std::int32_t>);
// The tests below cast raw numbers such as -5, 42 and -9 to enum types, so the signed 32-bit
// representation is part of what they rely on.
static_assert(std::is_same_v<std::underlying_type_t<Stv::EScope>, std::int32_t> &&
              std::is_same_v<std::underlying_type_t<Stv::EValueUpdate>, std::int32_t> &&
              std::is_same_v<std::underlying_type_t<Stv::EPredefType>, std::int32_t>);
// The numbers have gaps: nothing here is 1 or 2 among the update modes, or 1 among the
// predefinition types. The names test at the end uses those gaps as values without a name.
static_assert(Stv::eScopeUndefined == 0 && Stv::eValueUpdateUndefined == 0 &&
              Stv::eValueUpdateDefault == 3 && Stv::eValueUpdateSystem == 4 &&
              Stv::eValueUpdateStream == 5 && Stv::ePredefTypeInvalid == -1 &&
              Stv::ePredefTypeNone == 0 && Stv::ePredefTypeList == 2 && Stv::ePredefTypeRange == 3);

// Any scope other than eScopeUndefined (0) passes the scope part of IsValid, so 1 serves for
// records that should be valid.
const Stv::EScope kScope1 = static_cast<Stv::EScope>(1);

// The format that the default-format constructor should give right now.
std::wstring CurrentDefaultFormat(Stv::EValueType valueType) {
    // The locale is read on each call. A caller must therefore ask while the locale under test is
    // still set, and keep the text if it switches the locale afterwards.
    const unsigned long locale = KRGenOsInfo::GetDefaultLocale();
    if (valueType == Stv::eVtTime) {
        return KRGenTimeStringFormatter::GetDefaultDateTimeFormat(locale, true, true);
    }
    if (valueType == Stv::eVtDuration) {
        return KRGenTimeStringFormatter::GetDefaultDurationFormat(locale, true);
    }
    // Value types other than time and duration have no default format, so the expected text is
    // empty.
    return std::wstring();
}

// Restores the process's own default locale after a test that overrides it.
class PropertiesLocaleTest : public ::testing::Test {
protected:
    // GoogleTest runs TearDown even after a fatal assertion has left the test body early, so a
    // failed ASSERT cannot carry an overridden locale into the next test.
    void TearDown() override { KRGenOsInfo::SetDefaultLocale(0); }
};

// A default record fails IsValid on three counts at once: scope, value type and predefinition type
// all start at their undefined or invalid value.
TEST(PropertiesTest, DefaultRecordIsUndefinedAndInvalid) {
    const Properties p;
    EXPECT_FALSE(p.IsValid());
    EXPECT_TRUE(p.m_strName.empty());
    EXPECT_TRUE(p.m_strDescription.empty());
    EXPECT_EQ(p.m_eScope, Stv::eScopeUndefined);
    EXPECT_EQ(p.m_eValueType, Stv::eVtInvalid);
    EXPECT_TRUE(p.m_strValueUnit.empty());
    // With the check above, this ties the invalid-unit constant to the empty text: a unit that was
    // never set and an explicitly invalid one compare equal.
    EXPECT_EQ(p.m_strValueUnit, Stv::g_ValueUnitInvalid);
    EXPECT_EQ(p.m_eValueUpdate, Stv::eValueUpdateUndefined);
    // The default constructor leaves the type invalid (-1), while the constructors with arguments
    // set it to none (0). Only the latter can give a valid record without a further assignment.
    EXPECT_EQ(p.m_ePredefType, Stv::ePredefTypeInvalid);
    EXPECT_TRUE(p.m_vecPredefinedString.empty());
    EXPECT_TRUE(p.m_vecPredefinedDouble.empty());
    EXPECT_EQ(p.m_range.m_dMin, 0.0);
    EXPECT_EQ(p.m_range.m_dMax, 0.0);
    // Bounds of 0 and 0 are how a record says that it has no range.
    EXPECT_TRUE(p.m_range.IsEmpty());
    EXPECT_TRUE(p.m_bOtherValueAllowed);
    EXPECT_EQ(p.m_notation.m_lPrecision, -1);
    EXPECT_FALSE(p.m_notation.m_bScientific);
    EXPECT_TRUE(p.m_notation.m_strFormat.empty());
    EXPECT_TRUE(p.m_bEditable);
}

// Runs each listed value type under two locales, so that a format fixed to one locale, or given to
// the wrong value type, shows up as a mismatch.
TEST_F(PropertiesLocaleTest, DefaultFormatConstructorFollowsValueTypeAndLocale) {
    const Stv::EValueType valueTypes[] = {Stv::eVtInvalid,  Stv::eVtBool,       Stv::eVtInt,
                                          Stv::eVtDouble,   Stv::eVtString,     Stv::eVtTime,
                                          Stv::eVtDuration, Stv::eVtStringFree, Stv::eVtIntOrNone};
    // These are the Windows locale identifiers for US English and German.
    for (const unsigned long locale : {0x0409UL, 0x0407UL}) {
        KRGenOsInfo::SetDefaultLocale(locale);
        for (const Stv::EValueType vt : valueTypes) {
            const Properties p(L"name", L"description", kScope1, vt, false, false);
            // The expected text is worked out in the same pass as the record, while both see the
            // same locale.
            EXPECT_EQ(p.m_notation.m_strFormat, CurrentDefaultFormat(vt))
                << "locale " << locale << ", value type " << vt;
            EXPECT_EQ(p.m_strName, L"name");
            EXPECT_EQ(p.m_strDescription, L"description");
            EXPECT_EQ(p.m_eScope, kScope1);
            EXPECT_EQ(p.m_eValueType, vt);
            EXPECT_TRUE(p.m_strValueUnit.empty());
            EXPECT_EQ(p.m_eValueUpdate, Stv::eValueUpdateDefault);
            EXPECT_EQ(p.m_ePredefType, Stv::ePredefTypeNone);
            EXPECT_TRUE(p.m_vecPredefinedString.empty());
            EXPECT_TRUE(p.m_vecPredefinedDouble.empty());
            EXPECT_TRUE(p.m_range.IsEmpty());
            EXPECT_EQ(p.m_notation.m_lPrecision, -1);
            EXPECT_FALSE(p.m_notation.m_bScientific);
        }
    }
    // The time formats must be non-empty for the table above to show anything.
    EXPECT_FALSE(CurrentDefaultFormat(Stv::eVtTime).empty());
    // The loop set 0x0407 last, so these two checks look at that locale. An empty text here would
    // be indistinguishable from the fallback for the other value types.
    EXPECT_FALSE(CurrentDefaultFormat(Stv::eVtDuration).empty());
}

// The format is stored as text when the record is built, not looked up on use, so two records from
// different locales keep different formats side by side.
TEST_F(PropertiesLocaleTest, FormatIsTakenFromTheLocaleAtConstruction) {
    KRGenOsInfo::SetDefaultLocale(0x0409);
    const Properties us(L"t", L"", kScope1, Stv::eVtTime, true, true);
    // Taken before the switch below, since a later call would give the format of the new locale.
    const std::wstring usFormat = CurrentDefaultFormat(Stv::eVtTime);
    KRGenOsInfo::SetDefaultLocale(0x0407);
    const Properties de(L"t", L"", kScope1, Stv::eVtTime, true, true);
    const std::wstring deFormat = CurrentDefaultFormat(Stv::eVtTime);

    // If both formats were equal, the two checks that follow would pass even for a record that
    // tracks the current locale. Hence the fatal assertion.
    ASSERT_NE(usFormat, deFormat) << "the two locales should differ in their date-time format";
    EXPECT_EQ(us.m_notation.m_strFormat, usFormat);  // unchanged by the later locale
    EXPECT_EQ(de.m_notation.m_strFormat, deFormat);
}

// Choosing the constructor chooses the rule: passing a Notation means its format is kept as it is,
// even when empty and even for time and duration, which the other constructor would fill in.
TEST_F(PropertiesLocaleTest, NotationConstructorNeverSuppliesDefaultFormat) {
    KRGenOsInfo::SetDefaultLocale(0x0409);
    for (const Stv::EValueType vt : {Stv::eVtTime, Stv::eVtDuration, Stv::eVtDouble}) {
        const Properties p(L"n", L"d", kScope1, vt, L"", Notation(), true, true);
        EXPECT_TRUE(p.m_notation.m_strFormat.empty()) << "value type " << vt;
    }
}

TEST(PropertiesTest, NotationConstructorTakesUnitAndNotation) {
    Notation notation(3, true);
    // The constructor with precision and scientific flag leaves the format empty, so it is set
    // separately to have all three members differ from their defaults.
    notation.m_strFormat = L"HH:mm";
    const Properties p(L"n", L"d", kScope1, Stv::eVtDuration, L"km/h", notation, false, true);
    EXPECT_EQ(p.m_strName, L"n");
    EXPECT_EQ(p.m_strDescription, L"d");
    EXPECT_EQ(p.m_eScope, kScope1);
    EXPECT_EQ(p.m_eValueType, Stv::eVtDuration);
    EXPECT_EQ(p.m_strValueUnit, L"km/h");
    EXPECT_EQ(p.m_eValueUpdate, Stv::eValueUpdateDefault);
    EXPECT_EQ(p.m_ePredefType, Stv::ePredefTypeNone);
    // This constructor takes no range, so the record keeps the empty one.
    EXPECT_TRUE(p.m_range.IsEmpty());
    EXPECT_EQ(p.m_notation.m_lPrecision, 3);
    EXPECT_TRUE(p.m_notation.m_bScientific);
    EXPECT_EQ(p.m_notation.m_strFormat, L"HH:mm");
}

// The first trailing flag is the editable flag, the second the other-value flag.
TEST(PropertiesTest, TrailingFlagsAreEditableThenOtherValueAllowed) {
    // The two mixed cases are the ones that expose swapped flags; with equal flags a swap would go
    // unnoticed.
    const struct {
        bool editable;
        bool otherValueAllowed;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        const Properties p2(L"", L"", kScope1, Stv::eVtInt, c.editable, c.otherValueAllowed);
        const Properties p3(L"", L"", kScope1, Stv::eVtInt, L"", Notation(), c.editable,
                            c.otherValueAllowed);
        // Both constructors end in the same two flags and must agree on their order.
        for (const Properties* p : {&p2, &p3}) {
            EXPECT_EQ(p->m_bEditable, c.editable)
                << "editable " << c.editable << ", other " << c.otherValueAllowed;
            EXPECT_EQ(p->m_bOtherValueAllowed, c.otherValueAllowed)
                << "editable " << c.editable << ", other " << c.otherValueAllowed;
        }
    }
}

TEST(PropertiesTest, IsValidLooksAtScopeValueTypeAndPredefTypeOnly) {
    // Each field is tested only against its one undefined or invalid value, not against a list of
    // known values. Scope -5, value type 42 and predefinition type 1 therefore pass, while scope
    // 0, value type -1 or predefinition type -1 each fail the record alone.
    const struct {
        std::int32_t scope;
        std::int32_t valueType;
        std::int32_t predefType;
        bool valid;
    } cases[] = {
        {1, 0, 0, true},  {0, 0, 0, false}, {1, -1, 0, false},  {1, 0, -1, false},
        {-5, 7, 1, true}, {2, 4, 3, true},  {0, -1, -1, false}, {1, 42, 2, true},
    };
    for (const auto& c : cases) {
        Properties p(L"", L"", static_cast<Stv::EScope>(c.scope),
                     static_cast<Stv::EValueType>(c.valueType), true, true);
        // The constructor always starts with none, so the type of the case has to be written
        // afterwards.
        p.m_ePredefType = static_cast<Stv::EPredefType>(c.predefType);
        p.m_range = Range(3.0, 1.0);  // inverted ranges and empty texts do not count
        EXPECT_EQ(p.IsValid(), c.valid)
            << "scope " << c.scope << ", value type " << c.valueType << ", predef " << c.predefType;
    }
    // Filled texts do not make up for an undefined scope, and empty texts do not spoil a valid
    // record.
    EXPECT_FALSE(Properties(L"n", L"d", Stv::eScopeUndefined, Stv::eVtBool, true, true).IsValid());
    EXPECT_TRUE(Properties(L"", L"", kScope1, Stv::eVtBool, true, true).IsValid());
}

TEST(NotationTest, Constructors) {
    const Notation n0;
    EXPECT_EQ(n0.m_lPrecision, -1);
    EXPECT_FALSE(n0.m_bScientific);
    EXPECT_TRUE(n0.m_strFormat.empty());

    const Notation n1(std::wstring(L"dd.MM.y"));
    EXPECT_EQ(n1.m_lPrecision, -1);
    EXPECT_FALSE(n1.m_bScientific);
    EXPECT_EQ(n1.m_strFormat, L"dd.MM.y");

    const Notation n2(4, true);
    EXPECT_EQ(n2.m_lPrecision, 4);
    EXPECT_TRUE(n2.m_bScientific);
    EXPECT_TRUE(n2.m_strFormat.empty());
}

TEST(RangeTest, ConstructorStoresBoundsUntested) {
    const Range r0;
    EXPECT_EQ(r0.m_dMin, 0.0);
    EXPECT_EQ(r0.m_dMax, 0.0);
    // One argument sets the minimum only. The maximum stays 0, so this range runs from 7.5 down to
    // 0, and it is stored without complaint.
    const Range r1(7.5);
    EXPECT_EQ(r1.m_dMin, 7.5);
    EXPECT_EQ(r1.m_dMax, 0.0);
    const Range r2(3.0, 1.0);
    EXPECT_EQ(r2.m_dMin, 3.0);
    EXPECT_EQ(r2.m_dMax, 1.0);
}

// The table follows from plain comparisons: a range is empty when both bounds equal zero, valid
// when min <= max, and holds v when min <= v and v <= max. So {5, 5} is not empty and holds just
// 5, and {3, 1} is invalid and holds nothing. Comparisons with NaN are false, so a NaN bound makes
// a range invalid and a NaN value is never inside. Negative zero equals zero, which makes {-0.0,
// 0.0} empty as well.
TEST(RangeTest, IeeeRules) {
    const struct {
        double min;
        double max;
        bool empty;
        bool valid;
        std::vector<double> inside;
        std::vector<double> outside;
    } cases[] = {
        {0.0, 0.0, true, true, {0.0, -0.0}, {1e-300, -1e-300, kNaN, kInf}},
        {-0.0, 0.0, true, true, {0.0, -0.0}, {1e-300, kNaN}},
        {0.0, -0.0, true, true, {0.0, -0.0}, {-1e-300}},
        {5.0, 5.0, false, true, {5.0}, {4.999999, 5.000001, 0.0, kNaN}},
        {1.0, 3.0, false, true, {1.0, 2.0, 3.0}, {0.999, 3.001, kNaN, -kInf, kInf}},
        {3.0, 1.0, false, false, {}, {1.0, 2.0, 3.0, 0.0, kNaN}},
        {kNaN, 1.0, false, false, {}, {0.0, 1.0, -kInf, kNaN}},
        {0.0, kNaN, false, false, {}, {0.0, 1.0, kInf, kNaN}},
        {kNaN, kNaN, false, false, {}, {0.0, kNaN}},
        {0.0, kInf, false, true, {0.0, 1e308, kInf}, {-1e-300, kNaN, -kInf}},
        {-kInf, kInf, false, true, {-kInf, 0.0, kInf}, {kNaN}},
        {kInf, kInf, false, true, {kInf}, {1e308}},
    };
    for (const auto& c : cases) {
        const Range r(c.min, c.max);
        EXPECT_EQ(r.IsEmpty(), c.empty) << "{" << c.min << ", " << c.max << "}";
        EXPECT_EQ(r.IsValid(), c.valid) << "{" << c.min << ", " << c.max << "}";
        for (const double v : c.inside) {
            EXPECT_TRUE(r.IsInRange(v)) << "{" << c.min << ", " << c.max << "} holds " << v;
        }
        for (const double v : c.outside) {
            EXPECT_FALSE(r.IsInRange(v)) << "{" << c.min << ", " << c.max << "} lacks " << v;
        }
    }
    // EXPECT_EQ could not tell -0.0 from 0.0, since they compare equal; the sign bit can.
    EXPECT_TRUE(std::signbit(Range(-0.0, 0.0).m_dMin));  // stored as given
}

// A record filled with texts both short and long enough to live on the heap.
Properties MakeFilledRecord() {
    // Common libraries keep short strings inside the object and long ones on the heap, and move
    // them by different paths. The name of 40 characters and the description of one cover both.
    // Both flags are false because a default record has them true, so a copy that skipped them
    // would be noticed.
    Properties p(std::wstring(40, L'n'), L"d", kScope1, Stv::eVtDouble, L"unit of the values",
                 Notation(2, false), false, false);
    p.m_notation.m_strFormat = std::wstring(50, L'f');
    p.m_vecPredefinedString = {L"a", std::wstring(30, L'b')};
    p.m_vecPredefinedDouble = {1.0, 2.0};
    p.m_range = Range(-1.0, 1.0);
    p.m_ePredefType = Stv::ePredefTypeList;
    return p;
}

// Compares field by field so that a failure names the field. A field added to Properties needs a
// line here, or the copy and move tests will not cover it.
void ExpectSameRecord(const Properties& a, const Properties& b) {
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_eScope, b.m_eScope);
    EXPECT_EQ(a.m_eValueType, b.m_eValueType);
    EXPECT_EQ(a.m_strValueUnit, b.m_strValueUnit);
    EXPECT_EQ(a.m_eValueUpdate, b.m_eValueUpdate);
    EXPECT_EQ(a.m_ePredefType, b.m_ePredefType);
    EXPECT_EQ(a.m_vecPredefinedString, b.m_vecPredefinedString);
    EXPECT_EQ(a.m_vecPredefinedDouble, b.m_vecPredefinedDouble);
    // Exact comparison of doubles is right here because the values are only copied. A NaN bound
    // would not compare equal to itself, so records passed in must not hold one.
    EXPECT_EQ(a.m_range.m_dMin, b.m_range.m_dMin);
    EXPECT_EQ(a.m_range.m_dMax, b.m_range.m_dMax);
    EXPECT_EQ(a.m_bOtherValueAllowed, b.m_bOtherValueAllowed);
    EXPECT_EQ(a.m_notation.m_lPrecision, b.m_notation.m_lPrecision);
    EXPECT_EQ(a.m_notation.m_bScientific, b.m_notation.m_bScientific);
    EXPECT_EQ(a.m_notation.m_strFormat, b.m_notation.m_strFormat);
    EXPECT_EQ(a.m_bEditable, b.m_bEditable);
}

// The standard leaves a moved-from string valid but with unspecified content. Emptiness is thus a
// promise of the record itself, beyond what its members guarantee.
void ExpectTextsAndListsEmpty(const Properties& p) {
    EXPECT_TRUE(p.m_strName.empty());
    EXPECT_TRUE(p.m_strDescription.empty());
    EXPECT_TRUE(p.m_strValueUnit.empty());
    EXPECT_TRUE(p.m_vecPredefinedString.empty());
    EXPECT_TRUE(p.m_vecPredefinedDouble.empty());
    EXPECT_TRUE(p.m_notation.m_strFormat.empty());
}

TEST(PropertiesTest, CopyTakesEveryField) {
    const Properties source = MakeFilledRecord();
    const Properties copy(source);
    ExpectSameRecord(copy, source);
    // Starts as a default record, so fields that the assignment misses keep values that mostly
    // differ from the source.
    Properties assigned;
    assigned = source;
    ExpectSameRecord(assigned, source);
}

TEST(PropertiesTest, MoveLeavesSourceTextsAndListsEmpty) {
    // Built separately, because the source no longer holds the values once it has been moved from.
    const Properties expected = MakeFilledRecord();

    Properties source = MakeFilledRecord();
    const Properties moved(std::move(source));
    ExpectSameRecord(moved, expected);
    ExpectTextsAndListsEmpty(source);  // NOLINT(bugprone-use-after-move)

    // Move assignment onto records that already hold texts of both lengths.
    Properties source2 = MakeFilledRecord();
    Properties target = MakeFilledRecord();
    // The target's name is now short while the incoming one is long, so the assignment has to
    // replace an inline text with a heap one.
    target.m_strName = L"short";
    target = std::move(source2);
    ExpectSameRecord(target, expected);
    ExpectTextsAndListsEmpty(source2);  // NOLINT(bugprone-use-after-move)

    Properties source3 = MakeFilledRecord();
    // The opposite case: a short name arrives where a long one is held. Moving a short string
    // copies its characters, so the source must still be emptied explicitly.
    source3.m_strName = L"n";
    Properties target3 = MakeFilledRecord();
    target3 = std::move(source3);
    EXPECT_EQ(target3.m_strName, L"n");
    ExpectTextsAndListsEmpty(source3);  // NOLINT(bugprone-use-after-move)
}

// The names of update modes and predefinition types, both ways; Find is exact and leaves its
// output alone for an unknown name.
TEST(PropertiesNamesTest, UpdateModesAndPredefinitionTypes) {
    const struct {
        Stv::EValueUpdate update;
        const wchar_t* name;
    } updates[] = {{Stv::eValueUpdateUndefined, L"undefined"},
                   {Stv::eValueUpdateDefault, L"default"},
                   {Stv::eValueUpdateSystem, L"system"},
                   {Stv::eValueUpdateStream, L"stream"}};
    for (const auto& u : updates) {
        EXPECT_STREQ(Stv::GetValueUpdateName(u.update), u.name);
        // The value -9 is none of the named modes, so a match afterwards proves that Find wrote
        // its output.
        auto found = static_cast<Stv::EValueUpdate>(-9);
        EXPECT_TRUE(Stv::FindValueUpdate(u.name, &found));
        EXPECT_EQ(found, u.update);
    }
    // Covers the gaps 1 and 2 as well as a number on either side of the named ones. No name is
    // reported as a null pointer, which callers must check before use.
    for (const std::int32_t unnamed : {1, 2, 6, -1}) {
        EXPECT_EQ(Stv::GetValueUpdateName(static_cast<Stv::EValueUpdate>(unnamed)), nullptr);
    }
    const struct {
        Stv::EPredefType predefType;
        const wchar_t* name;
    } predefs[] = {{Stv::ePredefTypeInvalid, L"invalid"},
                   {Stv::ePredefTypeNone, L"none"},
                   {Stv::ePredefTypeList, L"list"},
                   {Stv::ePredefTypeRange, L"range"}};
    for (const auto& p : predefs) {
        EXPECT_STREQ(Stv::GetPredefTypeName(p.predefType), p.name);
        auto found = static_cast<Stv::EPredefType>(-9);
        EXPECT_TRUE(Stv::FindPredefType(p.name, &found));
        EXPECT_EQ(found, p.predefType);
    }
    EXPECT_EQ(Stv::GetPredefTypeName(static_cast<Stv::EPredefType>(1)), nullptr);
    // Near misses for exact matching: empty, different case, a trailing blank, one letter too many
    // and one too few.
    for (const wchar_t* unknown : {L"", L"Default", L"list ", L"ranges", L"undefine"}) {
        auto update = static_cast<Stv::EValueUpdate>(-9);
        auto predef = static_cast<Stv::EPredefType>(-9);
        EXPECT_FALSE(Stv::FindValueUpdate(unknown, &update));
        EXPECT_FALSE(Stv::FindPredefType(unknown, &predef));
        EXPECT_EQ(update, -9);
        EXPECT_EQ(predef, -9);
    }
}

}  // namespace
