/*
 * Checks the text that formatters make of a stored value for a given variable. Many tests go
 * through the Format helper, where the process-wide container picks a formatter by the variable's
 * value type; others call a formatter directly to see its behaviour without that choice. The
 * variable supplies the labels, precision, unit or mask, and the value supplies only its payload
 * text. Times also depend on the TZ environment variable and the default locale, both
 * process-wide, so the fixture sets the zone before each test and puts both back afterwards.
 */
#include "KRGenOsInfo.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueFormatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "KRTestEnv.h"
#include "KRTestText.h"
#include "KRTestTypes.h"

namespace {

// These are checked at compile time, so a change in who may be copied breaks the build and not a
// test run. The null and boolean formatters can be assigned; the other two formatters for times
// and durations, the one for doubles and the container refuse copy construction.
static_assert(std::is_abstract_v<KRStvValueFormatter>);
static_assert(std::is_copy_assignable_v<KRStvValueFormatterNull>);
static_assert(std::is_copy_assignable_v<KRStvValueFormatterBoolean>);
static_assert(!std::is_copy_constructible_v<KRStvValueFormatterDouble>);
static_assert(!std::is_copy_constructible_v<KRStvValueFormatterTime>);
static_assert(!std::is_copy_constructible_v<KRStvValueFormatterDuration>);
static_assert(!std::is_copy_constructible_v<KRStvValueFormatterContainer>);

// Windows language identifiers for US English and for German in Germany. Their month and weekday
// names differ, as in March and März, so a result shows which locale was in force.
constexpr unsigned long kEnUs = 0x0409;
constexpr unsigned long kDeDe = 0x0407;
// No expected text here depends on the scope; the properties just need one.
constexpr auto kScope = static_cast<Stv::EScope>(1);

// A user-defined variable of `type`, with no unit, no format and precision -1.
KRStvUserDefinedVariable MakeVariable(std::int32_t type, const std::wstring& format = L"") {
    // The cast lets a test pass numbers that belong to no value type, such as -1 or INT_MIN, to
    // see which formatter they end up with.
    return KRStvUserDefinedVariable(Stv::Properties(L"var", L"test variable", kScope,
                                                    static_cast<Stv::EValueType>(type), L"",
                                                    Stv::Notation(format), true, true));
}

// A value whose payload is `text` exactly (type 3 keeps every text unchanged).
KRStvValue Raw(const std::wstring& text) {
    // Building the value with another type can rewrite the text, as +42 becomes 42 for an int.
    // Type 3 lets a malformed text such as "1,5" reach the formatter as written.
    return KRStvValue(Stv::eVtString, text);
}

// Passes 0 as the first argument throughout; FirstArgumentHasNoEffect shows that other numbers
// give the same text.
std::wstring Format(const KRStvStorageVariable& variable, const KRStvValue& value) {
    return KRStvValueFormatterContainer::Instance()->Format(0, &variable, value);
}

// Counts every question that a formatter asks of the variable.
class SpyVariable : public KRStvUserDefinedVariable {
public:
    // The labels are needed by the boolean row of the spy test: without two of them a readable
    // "true" would also give the empty text, and the check for a non-empty answer would fail.
    explicit SpyVariable(std::int32_t type) : KRStvUserDefinedVariable(MakeVariable(type)) {
        KRStvUserDefinedVariable::SetPredefinedString({L"no", L"yes"});
    }

    // Like the overrides below, this counts the call and then passes on the base class's answer,
    // so the formatter under test behaves as with an ordinary variable.
    std::vector<std::wstring> GetPredefinedString() const override {
        ++m_iAsked;
        return KRStvUserDefinedVariable::GetPredefinedString();
    }
    std::int32_t GetPrecision() const override {
        ++m_iAsked;
        return KRStvUserDefinedVariable::GetPrecision();
    }
    bool IsScientificNotation() const override {
        ++m_iAsked;
        return KRStvUserDefinedVariable::IsScientificNotation();
    }
    const std::wstring& GetValueUnit() const override {
        ++m_iAsked;
        return KRStvUserDefinedVariable::GetValueUnit();
    }
    std::wstring GetFormat() const override {
        ++m_iAsked;
        return KRStvUserDefinedVariable::GetFormat();
    }
    Stv::EValueType GetValueType() const override {
        ++m_iAsked;
        return KRStvUserDefinedVariable::GetValueType();
    }

    // Mutable because the getters that raise it are const. It is a plain int, so a spy belongs to
    // one thread.
    mutable int m_iAsked = 0;
};

// Local time is shown in UTC, and the default locale is restored after each test.
class KRStvValueFormatterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the text is copied first.
        if (const char* tz = std::getenv("TZ")) {
            m_oldTz = tz;
        }
        setenv("TZ", "UTC", 1);
        // The C library takes over a changed TZ for local time here; setting the environment
        // variable alone need not be enough.
        tzset();
    }

    void TearDown() override {
        // TearDown also runs after a failed test, so a German locale left by one test does not
        // reach the next.
        KRGenOsInfo::SetDefaultLocale(0);
        if (m_oldTz) {
            setenv("TZ", m_oldTz->c_str(), 1);
        } else {
            // A zone that was not set must be removed, not set to an empty text: an empty TZ is a
            // setting of its own and can mean UTC instead of the system's zone.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Without a value, TZ was not set at all; an empty string means it was set but empty.
    std::optional<std::string> m_oldTz;
};

// Runs first in this file, so that the threads meet the container's first construction.
TEST_F(KRStvValueFormatterTest, InstanceIsOneObjectAlsoWhenFirstCalledFromManyThreads) {
    constexpr int kThreads = 8;
    // Sized before the threads start, so no element moves while they write. Each thread writes its
    // own element, which needs no lock.
    std::vector<KRStvValueFormatterContainer*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        threads.emplace_back([&seen, i] { seen[i] = KRStvValueFormatterContainer::Instance(); });
    }
    for (auto& thread : threads) {
        // Joining comes before reading: it makes the pointers written by the threads visible here.
        thread.join();
    }
    for (auto* container : seen) {
        EXPECT_EQ(container, KRStvValueFormatterContainer::Instance());
    }
}

TEST_F(KRStvValueFormatterTest, OtherTypesShowThePayloadUnchanged) {
    struct Case {
        std::int32_t variableType;
        KRStvValue value;
        std::wstring expected;
    };
    // Besides types 1, 3, 6 and 7 the rows hold numbers meant to match no value type, and these
    // too show the payload as it is. In the last row the text would read as a time, but the
    // variable is of type 3, so nothing is converted.
    const Case cases[] = {
        {1, KRStvValue(Stv::eVtInt, L"+42"), L"42"},  // the canonical text the value stored
        {3, Raw(L" Text with blanks "), L" Text with blanks "},
        {6, Raw(L"free \u00e4"), L"free \u00e4"},
        {7, KRStvValue(Stv::eVtIntOrNone, L"-1"), L"-1"},
        {-1, Raw(L"x"), L"x"},
        {KRTest::NoType(), Raw(L"x"), L"x"},
        {INT_MIN, Raw(L"x"), L"x"},
        {3, KRStvValue(Stv::eVtDouble, L"1.50"), L"1.5"},  // the value's type plays no part
        {3, Raw(L"2026-03-05T14:07:09Z"), L"2026-03-05T14:07:09Z"},
    };
    for (const auto& c : cases) {
        const KRStvUserDefinedVariable variable = MakeVariable(c.variableType);
        EXPECT_EQ(Format(variable, c.value), c.expected) << "type " << c.variableType;
    }
    // Called directly, because the container would answer a null variable with the empty text.
    EXPECT_EQ(KRStvValueFormatterNull().Format(nullptr, Raw(L"x")), L"x");
}

TEST_F(KRStvValueFormatterTest, EmptyPayloadIsEmptyForEveryType) {
    for (const std::int32_t type : KRTest::TypeNumbersAndNeighbours()) {
        // Mask, labels and unit are all set so that each formatter has something it could add. A
        // number formatter that went on with an empty payload might show a lone unit, for example.
        KRStvUserDefinedVariable variable = MakeVariable(type, L"yyyy");
        variable.SetPredefinedString({L"no", L"yes"});
        variable.SetValueUnit(L"mm");
        // A default-constructed value and a text value without characters are two ways to an empty
        // payload, and both must give the empty text.
        EXPECT_EQ(Format(variable, KRStvValue()), L"") << "type " << type;
        EXPECT_EQ(Format(variable, Raw(L"")), L"") << "type " << type;
    }
}

// A null variable gives the empty text from every formatter that needs one, and from the
// container; the null formatter, which looks at no variable, still shows the payload.
TEST_F(KRStvValueFormatterTest, NullVariableGivesTheEmptyText) {
    // The list holds a readable text for each formatter, such as 2.5 for doubles and 1.02:00:00
    // for durations. The empty result there comes from the null variable and not from a bad
    // payload.
    const KRStvValue values[] = {
        Raw(L"1"),          Raw(L"true"), Raw(L"2.5"), Raw(L"2026-03-05T14:07:09Z"),
        Raw(L"1.02:00:00"), Raw(L""),
    };
    for (const KRStvValue& value : values) {
        const std::wstring text = value.GetAsString();
        EXPECT_EQ(KRStvValueFormatterBoolean().Format(nullptr, value), L"") << KRTest::Show(text);
        EXPECT_EQ(KRStvValueFormatterDouble().Format(nullptr, value), L"") << KRTest::Show(text);
        EXPECT_EQ(KRStvValueFormatterTime().Format(nullptr, value), L"") << KRTest::Show(text);
        EXPECT_EQ(KRStvValueFormatterDuration().Format(nullptr, value), L"") << KRTest::Show(text);
        EXPECT_EQ(KRStvValueFormatterContainer::Instance()->Format(0, nullptr, value), L"")
            << KRTest::Show(text);
        EXPECT_EQ(KRStvValueFormatterNull().Format(nullptr, value), text);
    }
}

TEST_F(KRStvValueFormatterTest, IsFormatValidJudgesTheMasksOfTimesAndDurations) {
    struct Case {
        std::int32_t type;
        std::wstring mask;
        bool expected;
    };
    // The same mask can be judged differently by type: yyyy is valid for a time but refused for a
    // duration, and a lone quote is accepted for a boolean. In 'o''clock' the doubled quote stands
    // for one quote inside the literal, so the literal is still closed at the end.
    const Case cases[] = {
        {Stv::eVtTime, L"", true},  // the locale's default pattern
        {Stv::eVtTime, L"yyyy-MM-dd HH:mm:ss.SSS", true},
        {Stv::eVtTime, L"EEEE, d MMMM y 'at' h a", true},
        {Stv::eVtTime, L"HH 'o''clock'", true},
        {Stv::eVtTime, L"-- / : 1 2 3 \u00e4", true},  // only ASCII letters are fields
        {Stv::eVtTime, L"yyyy-QQ-dd", false},          // unknown letter
        {Stv::eVtTime, L"HH:mm 'at", false},           // unterminated quote
        {Stv::eVtTime, L"HH:mm:ss", true},
        {Stv::eVtDuration, L"", true},
        {Stv::eVtDuration, L"H:mm", true},
        {Stv::eVtDuration, L"d 'days' HH:mm:ss.SSS", true},
        {Stv::eVtDuration, L"yyyy", false},  // no years in a duration
        {Stv::eVtDuration, L"HH:mm a", false},
        // No other value type uses a mask, so none can be refused.
        {Stv::eVtDouble, L"yyyy-QQ-dd", true},
        {Stv::eVtBool, L"'", true},
        {Stv::eVtString, L"Q", true},
        {Stv::eVtInvalid, L"Q", true},
        {KRTest::NoType(), L"Q", true},
    };
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    // The verdict must not depend on the locale, so every row runs under both.
    for (const unsigned long locale : {kEnUs, kDeDe}) {
        KRGenOsInfo::SetDefaultLocale(locale);
        for (const Case& c : cases) {
            const KRStvUserDefinedVariable variable = MakeVariable(c.type, c.mask);
            EXPECT_EQ(formatters->IsFormatValid(&variable), c.expected)
                << "type " << c.type << ", mask " << KRTest::Show(c.mask);
            // The overload that takes type and mask must agree with the one that takes a variable.
            EXPECT_EQ(formatters->IsFormatValid(static_cast<Stv::EValueType>(c.type), c.mask),
                      c.expected)
                << "by type: type " << c.type << ", mask " << KRTest::Show(c.mask);
        }
    }
    KRGenOsInfo::SetDefaultLocale(kEnUs);
    // A null variable is refused, although a type that uses no mask is accepted with any mask.
    EXPECT_FALSE(formatters->IsFormatValid(nullptr));
}

// An empty or unreadable payload is answered without a single question to the variable.
TEST_F(KRStvValueFormatterTest, EmptyOrUnreadablePayloadAsksTheVariableNothing) {
    // The formatters are called directly: the container must first learn the variable's value
    // type, and the spy would count that question.
    const KRStvValueFormatterBoolean boolean;
    const KRStvValueFormatterDouble number;
    const KRStvValueFormatterTime time;
    const KRStvValueFormatterDuration duration;
    // Each row pairs a formatter with one text it cannot read and one it can. A decimal comma
    // makes 1,5 unreadable as a number, whatever the locale's own habit.
    const struct {
        const KRStvValueFormatter* formatter;
        std::int32_t type;
        std::wstring unreadable;
        std::wstring readable;
    } cases[] = {
        {&boolean, 0, L"maybe", L"true"},
        {&number, 2, L"1,5", L"1.5"},
        {&time, 4, L"yesterday", L"2026-03-05T14:07:09Z"},
        {&duration, 5, L"90 min", L"01:00:00"},
    };
    for (const auto& c : cases) {
        // A new spy for each row starts its count at 0.
        const SpyVariable spy(c.type);
        for (const std::wstring& text : {std::wstring(), c.unreadable}) {
            EXPECT_EQ(c.formatter->Format(&spy, Raw(text)), L"") << "\"" << text << "\"";
        }
        // Must stand before the readable payload is formatted, since that call raises the count.
        EXPECT_EQ(spy.m_iAsked, 0) << "type " << c.type;
        // The same formatter does ask once the payload reads.
        EXPECT_NE(c.formatter->Format(&spy, Raw(c.readable)), L"") << "type " << c.type;
        // Shows that the counter works; without this, a formatter that bypassed the overridden
        // getters would pass the check for 0.
        EXPECT_GT(spy.m_iAsked, 0) << "type " << c.type;
    }
}

TEST_F(KRStvValueFormatterTest, BooleanLabelsComeFromTheFirstTwoPredefinedStrings) {
    struct Case {
        std::vector<std::wstring> labels;
        std::wstring forTrue;
        std::wstring forFalse;
    };
    // Index 0 is the label for false and index 1 the label for true. With the single label "off"
    // even false gives the empty text, so both must be present; a third label is ignored.
    const Case cases[] = {
        {{}, L"", L""},
        {{L"off"}, L"", L""},
        {{L"off", L"on"}, L"on", L"off"},
        {{L"off", L"on", L"unknown"}, L"on", L"off"},
        {{L"", L""}, L"", L""},
    };
    for (const auto& c : cases) {
        KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtBool);
        variable.SetPredefinedString(c.labels);
        const auto n = c.labels.size();
        for (const wchar_t* text : {L"true", L"TRUE", L"1"}) {
            EXPECT_EQ(Format(variable, Raw(text)), c.forTrue) << n << " labels, " << text;
        }
        for (const wchar_t* text : {L"false", L"0"}) {
            EXPECT_EQ(Format(variable, Raw(text)), c.forFalse) << n << " labels, " << text;
        }
        // "yes" is no boolean text, so it stays empty even when both labels exist.
        EXPECT_EQ(Format(variable, Raw(L"yes")), L"") << n << " labels";
    }
}

TEST_F(KRStvValueFormatterTest, BooleanIgnoresPredefinitionAndOtherValueFlag) {
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtBool);
    variable.SetPredefinedString({L"off", L"on"});
    // An invalid predefinition type and a ban on other values do not keep the label from showing;
    // only the strings count.
    variable.SetPredefinitionType(Stv::ePredefTypeInvalid);
    variable.SetOtherValueAllowed(false);
    EXPECT_EQ(Format(variable, Raw(L"true")), L"on");
}

// The variable's value type chooses the formatter: a value of type 2 for a boolean variable
// is read as a boolean, and a boolean text for a double variable is not a number.
TEST_F(KRStvValueFormatterTest, ValueTypePlaysNoPart) {
    KRStvUserDefinedVariable boolean = MakeVariable(Stv::eVtBool);
    boolean.SetPredefinedString({L"off", L"on"});
    EXPECT_EQ(Format(boolean, KRStvValue(Stv::eVtDouble, L"1")), L"on");
    EXPECT_EQ(Format(boolean, KRStvValue(Stv::eVtDouble, L"0")), L"off");
    // 2 is a good number but no boolean, so it is not taken as true in the way that any non-zero
    // number would be in C++.
    EXPECT_EQ(Format(boolean, KRStvValue(Stv::eVtDouble, L"2")), L"");

    const KRStvUserDefinedVariable number = MakeVariable(Stv::eVtDouble);
    EXPECT_EQ(Format(number, KRStvValue(Stv::eVtBool, L"true")), L"");
    // The variable has no precision set, which counts as 0, so 7 is shown without decimals.
    EXPECT_EQ(Format(number, KRStvValue(Stv::eVtInt, L"7")), L"7");
}

TEST_F(KRStvValueFormatterTest, DoubleWithPrecisionNotationAndUnit) {
    struct Case {
        std::wstring text;
        std::int32_t precision;
        bool scientific;
        std::wstring unit;
        std::wstring expected;
    };
    // Precision counts the digits after the point in both notations: 3.14159 gives 3.142 with 3
    // digits, and 1234.5 gives 1.2e+03 with 1. A unit follows after one blank, which is why the
    // unit " " leaves two blanks behind the 3. Precision does not change nan, but the unit is
    // still added.
    const Case cases[] = {
        {L"3.14159", -1, false, L"", L"3"},  // unset precision counts as 0
        {L"3.14159", 0, false, L"", L"3"},
        {L"3.14159", 3, false, L"", L"3.142"},
        {L"3.14159", 2, true, L"", L"3.14e+00"},
        {L"-1234.5", 1, false, L"", L"-1234.5"},
        {L"1234.5", 1, true, L"", L"1.2e+03"},
        {L"3.14159", 3, false, L"mm", L"3.142 mm"},
        {L"3.14159", 3, false, L"m/s\u00b2", L"3.142 m/s\u00b2"},
        {L"3.14159", -1, false, L" ", L"3  "},  // a blank is a unit: only "" means none
        {L"nan", 2, false, L"V", L"nan V"},
        {L"-inf", 2, false, L"", L"-inf"},
        {L"1e300", 0, true, L"", L"1e+300"},
    };
    for (const auto& c : cases) {
        KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDouble);
        variable.SetPrecision(c.precision);
        variable.SetScientificNotation(c.scientific);
        variable.SetValueUnit(c.unit);
        EXPECT_EQ(Format(variable, Raw(c.text)), c.expected)
            << c.text << " precision " << c.precision << " scientific " << c.scientific;
    }
}

TEST_F(KRStvValueFormatterTest, DoublePredefinitionsPlayNoPart) {
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDouble);
    variable.SetPredefinitionType(Stv::ePredefTypeList);
    variable.SetPredefinedString({L"one", L"two"});
    variable.SetPredefinedDouble({1.0, 2.0});
    // The payload equals the predefined 1.0, whose string is "one", yet the number itself is
    // shown.
    EXPECT_EQ(Format(variable, Raw(L"1")), L"1");
}

// Every precision gives a bounded text; precisions below zero count as zero, and nothing
// between the variable and the number formatter alters a precision other than -1.
TEST_F(KRStvValueFormatterTest, ExtremePrecisionsGiveBoundedTexts) {
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDouble);
    variable.SetValueUnit(L"mm");
    for (bool scientific : {false, true}) {
        variable.SetScientificNotation(scientific);
        variable.SetPrecision(0);
        // -1e308 is close to the largest magnitude a double holds and needs 309 digits before the
        // point in fixed notation, which makes it a hard case for the length.
        const std::wstring zero = Format(variable, Raw(L"-1e308"));
        variable.SetPrecision(99);
        const std::wstring most = Format(variable, Raw(L"-1e308"));
        // -2 lies right beside -1, the unset mark, so a formatter that mapped only -1 to 0 would
        // fail here.
        for (std::int32_t precision : {INT_MIN, -2, -1000000}) {
            variable.SetPrecision(precision);
            EXPECT_EQ(Format(variable, Raw(L"-1e308")), zero) << precision;
        }
        // Precisions from 100 up must equal the text for 99, the cap. In fixed notation that is 1
        // sign, 309 digits, 1 point, 99 decimals and 3 characters for " mm", 413 in all and below
        // the limit of 512.
        for (std::int32_t precision : {INT_MAX, 100, 1000000}) {
            variable.SetPrecision(precision);
            const std::wstring text = Format(variable, Raw(L"-1e308"));
            EXPECT_EQ(text, most) << precision;
            EXPECT_LT(text.size(), 512u) << precision;
        }
    }
}

class KRStvValueFormatterTimeTest : public KRStvValueFormatterTest {
protected:
    // Day and month have one digit, the hour lies after noon and the fraction has two digits, so
    // padding, 12-hour and fraction masks each give a text of their own.
    static constexpr const wchar_t* kTime = L"2026-03-05T14:07:09.25Z";  // a Thursday
};

TEST_F(KRStvValueFormatterTimeTest, MasksInTwoLocales) {
    struct Case {
        unsigned long locale;
        std::wstring mask;
        std::wstring expected;
    };
    // Masks made of numbers give the same text in both locales; names of months and weekdays
    // follow the locale. Quoted words are copied literally, so the letters in 'Uhr' are not read
    // as fields.
    const Case cases[] = {
        {kEnUs, L"yyyy-MM-dd HH:mm:ss", L"2026-03-05 14:07:09"},
        {kDeDe, L"yyyy-MM-dd HH:mm:ss", L"2026-03-05 14:07:09"},
        {kEnUs, L"MMMM d, y", L"March 5, 2026"},
        {kDeDe, L"d. MMMM y", L"5. M\u00e4rz 2026"},
        {kEnUs, L"EEEE", L"Thursday"},
        {kDeDe, L"EEEE", L"Donnerstag"},
        {kEnUs, L"h:mm a", L"2:07 PM"},
        {kEnUs, L"HH:mm:ss.SS", L"14:07:09.25"},
        {kDeDe, L"'Uhrzeit:' HH 'Uhr'", L"Uhrzeit: 14 Uhr"},
    };
    for (const auto& c : cases) {
        KRGenOsInfo::SetDefaultLocale(c.locale);
        const KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtTime, c.mask);
        EXPECT_EQ(Format(variable, Raw(kTime)), c.expected) << c.mask << " in " << c.locale;
    }
}

// Points in time are shown in the local time zone of the process.
TEST_F(KRStvValueFormatterTimeTest, ShowsLocalTime) {
    const KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtTime, L"HH:mm");
    EXPECT_EQ(Format(variable, Raw(kTime)), L"14:07");
    // In this notation the number is what must be added to local time to reach UTC, so -2 means
    // east: 14:07 becomes 16:07. The first call above already ran in UTC, so a formatter that kept
    // its zone would still show 14:07.
    setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, no zone database needed
    tzset();
    EXPECT_EQ(Format(variable, Raw(kTime)), L"16:07");
}

// Mask and locale are fetched anew on every call.
TEST_F(KRStvValueFormatterTimeTest, LaterChangesOfMaskAndLocaleShow) {
    KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtTime, L"MMMM");
    KRGenOsInfo::SetDefaultLocale(kEnUs);
    EXPECT_EQ(Format(variable, Raw(kTime)), L"March");
    KRGenOsInfo::SetDefaultLocale(kDeDe);
    EXPECT_EQ(Format(variable, Raw(kTime)), L"M\u00e4rz");
    // A year in digits looks the same in both locales, so this result depends on the new mask
    // alone.
    variable.SetFormat(L"yyyy");
    EXPECT_EQ(Format(variable, Raw(kTime)), L"2026");
}

TEST_F(KRStvValueFormatterTimeTest, UnreadableTimeIsEmptyNotTheDefaultTime) {
    const KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtTime, L"yyyy");
    // February 30 does not exist, a date alone lacks its time part, and 0 is no time text at all.
    for (const wchar_t* text : {L"yesterday", L"2026-02-30T00:00:00Z", L"1970-01-01", L"0"}) {
        EXPECT_EQ(Format(variable, Raw(text)), L"") << text;
    }
    // The epoch is a real time and must show. Emptiness therefore has to come from failed reading,
    // not from comparing the time with 1970.
    EXPECT_EQ(Format(variable, Raw(L"1970-01-01T00:00:00Z")), L"1970");
}

TEST_F(KRStvValueFormatterTimeTest, FirstArgumentHasNoEffect) {
    KRStvUserDefinedVariable time = MakeVariable(Stv::eVtTime, L"d MMM y HH:mm");
    KRStvUserDefinedVariable number = MakeVariable(Stv::eVtDouble);
    number.SetPrecision(2);
    // Uses the container directly because the Format helper always passes 0.
    const auto* container = KRStvValueFormatterContainer::Instance();
    const std::wstring expectedTime = container->Format(0, &time, Raw(kTime));
    const std::wstring expectedNumber = container->Format(0, &number, Raw(L"2.5"));
    // Checks the reference itself, so the comparisons below are not between two empty texts.
    EXPECT_EQ(expectedNumber, L"2.50");
    for (std::int32_t n : {-1, 1, 42, INT_MIN, INT_MAX}) {
        EXPECT_EQ(container->Format(n, &time, Raw(kTime)), expectedTime) << n;
        EXPECT_EQ(container->Format(n, &number, Raw(L"2.5")), expectedNumber) << n;
    }
}

TEST_F(KRStvValueFormatterTest, DurationsWithTheLargestFieldTakingTheRest) {
    struct Case {
        std::wstring text;
        std::wstring mask;
        std::wstring expected;
    };
    // 2.03:04:05 is 2 days, 3 hours, 4 minutes and 5 seconds. Under HH:mm the hours take in the
    // days, 2 * 24 + 3 = 51; under mm:ss the minutes take in both, 51 * 60 + 4 = 3064. With d in
    // the mask the hours stay at 03. Units smaller than the last field are dropped, and a negative
    // duration has one sign in front.
    const Case cases[] = {
        {L"2.03:04:05", L"HH:mm", L"51:04"},   {L"2.03:04:05", L"HH:mm:ss", L"51:04:05"},
        {L"2.03:04:05", L"mm:ss", L"3064:05"}, {L"2.03:04:05", L"d 'd' HH:mm", L"2 d 03:04"},
        {L"2.03:04:05", L"", L"51:04:05"},  // no mask: hours, minutes, seconds
        {L"-01:30:00", L"HH:mm", L"-01:30"},   {L"00:00:00", L"HH:mm:ss", L"00:00:00"},
    };
    for (const auto& c : cases) {
        const KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDuration, c.mask);
        EXPECT_EQ(Format(variable, Raw(c.text)), c.expected) << c.text << " under " << c.mask;
    }
    const KRStvUserDefinedVariable variable = MakeVariable(Stv::eVtDuration, L"HH:mm");
    EXPECT_EQ(Format(variable, Raw(L"90 min")), L"");
    // Sixty minutes are not carried over into a second hour; the text counts as unreadable.
    EXPECT_EQ(Format(variable, Raw(L"1:60:00")), L"");
}

// No mask, however odd, and no extreme time point crashes the formatter or makes a text out of
// proportion to the mask.
TEST_F(KRStvValueFormatterTest, AnyMaskGivesABoundedText) {
    // The last mask contains a null character. Its length of 5 is given because the string would
    // otherwise end after HH.
    const std::wstring masks[] = {
        L"",
        L"'unterminated",
        L"''''",
        L"QQQ xyz",
        std::wstring(1000, L'S'),
        std::wstring(1000, L'y'),
        std::wstring(1000, L'd'),
        std::wstring(1000, L'\''),
        L"MMMMMMMMMMMMMMMM EEEEEEEEEEEE",
        L"\U0001F600 HH \u00e4",
        std::wstring(L"HH\0mm", 5),
    };
    // Besides the first and last moments of the years 1 to 9999, the texts with @ carry the
    // smallest and largest 64-bit integers, where careless arithmetic would overflow.
    const std::wstring times[] = {L"2026-03-05T14:07:09.25Z", L"0001-01-01T00:00:00Z",
                                  L"9999-12-31T23:59:59.9999999Z", L"@-9223372036854775808",
                                  L"@9223372036854775807"};
    // The two long durations are the same 64-bit extremes counted in units of 100 nanoseconds:
    // 10675199 days, 2:48:05 make 922337203685 seconds. The negative one is one unit larger in
    // magnitude, so simply negating it would overflow.
    const std::wstring durations[] = {L"2.03:04:05", L"-10675199.02:48:05.4775808",
                                      L"10675199.02:48:05.4775807"};
    for (unsigned long locale : {kEnUs, kDeDe}) {
        KRGenOsInfo::SetDefaultLocale(locale);
        for (const auto& mask : masks) {
            // Allows 16 characters for each mask character plus 256 for texts that do not grow
            // with the mask, such as the default pattern of an empty one: 256 for no mask, 16256
            // for 1000 letters. Only the length is checked, so an empty answer passes too.
            const std::size_t bound = 16 * mask.size() + 256;
            const KRStvUserDefinedVariable time = MakeVariable(Stv::eVtTime, mask);
            for (const auto& text : times) {
                EXPECT_LE(Format(time, Raw(text)).size(), bound)
                    << "time " << text << " mask of " << mask.size();
            }
            const KRStvUserDefinedVariable duration = MakeVariable(Stv::eVtDuration, mask);
            for (const auto& text : durations) {
                EXPECT_LE(Format(duration, Raw(text)).size(), bound)
                    << "duration " << text << " mask of " << mask.size();
            }
        }
    }
}

// The process-wide container formats on several threads at once: each thread has its own
// masks, so a time formatter shared between calls would mix them up.
TEST_F(KRStvValueFormatterTest, FormatsOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    const std::wstring timeMasks[kThreads] = {L"yyyy",  L"MM",   L"dd",     L"HH",
                                              L"mm:ss", L"MMMM", L"EEEE d", L"y-M-d"};
    const std::wstring durationMasks[kThreads] = {L"HH", L"mm",    L"ss",       L"HH:mm",
                                                  L"d",  L"mm:ss", L"HH:mm:ss", L"d.HH"};
    // The locale is process-wide, so it is set once, before any thread runs.
    KRGenOsInfo::SetDefaultLocale(kEnUs);
    struct Work {
        std::unique_ptr<KRStvUserDefinedVariable> time, duration, number;
        std::wstring expectedTime, expectedDuration, expectedNumber;
        // A plain int is enough: one thread alone raises it, and the main thread reads it after
        // the join.
        int failures = 0;
    };
    // Created at full size, so the references that the threads hold to its elements stay valid.
    std::vector<Work> work(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        Work& w = work[t];
        w.time =
            std::make_unique<KRStvUserDefinedVariable>(MakeVariable(Stv::eVtTime, timeMasks[t]));
        w.duration = std::make_unique<KRStvUserDefinedVariable>(
            MakeVariable(Stv::eVtDuration, durationMasks[t]));
        w.number = std::make_unique<KRStvUserDefinedVariable>(MakeVariable(Stv::eVtDouble));
        // Gives each thread its own precision, from 3 for thread 0 to 3.1415900 for thread 7.
        w.number->SetPrecision(t);
        // The expected texts are made on the main thread before the others start, so they cannot
        // be touched by a mix-up themselves.
        w.expectedTime = Format(*w.time, Raw(L"2026-03-05T14:07:09Z"));
        w.expectedDuration = Format(*w.duration, Raw(L"2.03:04:05"));
        w.expectedNumber = Format(*w.number, Raw(L"3.14159"));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The capture binds to the element chosen now, not to t, which the loop changes while the
        // threads run.
        threads.emplace_back([&w = work[t]] {
            for (int i = 0; i < kRounds; ++i) {
                // The comparison yields 1 for a different text and 0 for an equal one, so the sum
                // counts the mismatches.
                w.failures += Format(*w.time, Raw(L"2026-03-05T14:07:09Z")) != w.expectedTime;
                w.failures += Format(*w.duration, Raw(L"2.03:04:05")) != w.expectedDuration;
                w.failures += Format(*w.number, Raw(L"3.14159")) != w.expectedNumber;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(work[t].failures, 0) << "thread " << t;
    }
    // The masks really differ, so a mix-up would have shown.
    EXPECT_EQ(work[0].expectedTime, L"2026");
    EXPECT_EQ(work[3].expectedTime, L"14");
    // Thread 0 has the mask HH alone: 2 * 24 + 3 = 51, with minutes and seconds dropped.
    EXPECT_EQ(work[0].expectedDuration, L"51");
}

}  // namespace
