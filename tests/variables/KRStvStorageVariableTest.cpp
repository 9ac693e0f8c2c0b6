/*
 * Pins down how the kinds of storage variable behave: which copies and assignments compile, what a
 * constructor overrides in the definition it receives, and what setters, getters and copies do
 * afterwards. The static assertions fail the build; the tests share nothing but constants and
 * build their own variables, mostly from MakeProperties, so they can run in any order. A
 * definition enters through a constructor or SetProperties, changes field by field through the
 * setters and is read back through the getters, often by way of the abstract base. Update mode and
 * value type get the most attention, because system and stream variables impose them at
 * construction and later calls may replace them.
 */
#include "KRStvStorageVariable.h"
#include "KRStvVisitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Stv::Properties;

// Copy rules: every kind copies; only the base and user-defined variables assign; nothing
// moves other than by copying.
static_assert(std::is_abstract_v<KRStvStorageVariable>);
// Variables are held and deleted through base pointers; without a virtual destructor that delete
// would be undefined behaviour. DeletedThroughTheBase exercises the same rule at run time.
static_assert(std::has_virtual_destructor_v<KRStvStorageVariable>);
static_assert(std::is_copy_constructible_v<KRStvUserDefinedVariable> &&
              std::is_copy_constructible_v<KRStvSystemVariable> &&
              std::is_copy_constructible_v<KRStvStreamVariable> &&
              std::is_copy_constructible_v<KRStvPhysStreamVariable>);
// Assignment on the base also means that two variables of any kind can be assigned through base
// references, even where the kind's own operator is unavailable as asserted below.
static_assert(std::is_copy_assignable_v<KRStvStorageVariable> &&
              std::is_copy_assignable_v<KRStvUserDefinedVariable>);
static_assert(!std::is_copy_assignable_v<KRStvSystemVariable> &&
              !std::is_copy_assignable_v<KRStvStreamVariable> &&
              !std::is_copy_assignable_v<KRStvPhysStreamVariable>);
// This trait is also true for a type that merely accepts an rvalue in its copy assignment, so
// false here means that neither form of assignment compiles.
static_assert(!std::is_move_assignable_v<KRStvSystemVariable> &&
              !std::is_move_assignable_v<KRStvStreamVariable> &&
              !std::is_move_assignable_v<KRStvPhysStreamVariable>);
// A move would be noexcept; these only copy, which may throw.
static_assert(!std::is_nothrow_move_constructible_v<KRStvUserDefinedVariable> &&
              !std::is_nothrow_move_constructible_v<KRStvSystemVariable> &&
              !std::is_nothrow_move_constructible_v<KRStvStreamVariable> &&
              !std::is_nothrow_move_constructible_v<KRStvPhysStreamVariable> &&
              !std::is_nothrow_move_assignable_v<KRStvUserDefinedVariable>);
static_assert(std::is_base_of_v<KRStvStreamVariable, KRStvPhysStreamVariable>);
// Signedness matters as well as size: the factory tests cast -1 and INT_MIN to a type and expect
// negative types to be listed before positive ones.
static_assert(std::is_same_v<std::underlying_type_t<Stv::ETypeSysv>, std::int32_t> &&
              std::is_same_v<std::underlying_type_t<Stv::EStrvType>, std::int32_t>);
static_assert(Stv::eStrvTypePhys == 3);

// SetValueUpdate is hidden on a system variable but reachable through the base.
template <class T>
concept CanSetValueUpdate = requires(T& v) {
    // The expression is checked but not run. An inaccessible or deleted SetValueUpdate makes the
    // concept false instead of stopping the build.
    v.SetValueUpdate(Stv::eValueUpdateDefault);
};
// Hiding works on the static type of the expression. The same object seen as a
// KRStvStorageVariable& accepts the call, which SettersReplaceWhatTheKindImposed relies on.
static_assert(!CanSetValueUpdate<KRStvSystemVariable>);
static_assert(CanSetValueUpdate<KRStvStorageVariable> &&
              CanSetValueUpdate<KRStvUserDefinedVariable> &&
              CanSetValueUpdate<KRStvStreamVariable>);

// IsValid accepts scope 1, while it rejects eScopeUndefined. The two kind numbers below just have
// to come back unchanged from their getters.
const Stv::EScope kScope1 = static_cast<Stv::EScope>(1);
const Stv::ETypeSysv kSysv7 = static_cast<Stv::ETypeSysv>(7);
const Stv::EStrvType kStrv1 = static_cast<Stv::EStrvType>(1);

// A valid definition of value type `vt`, with update mode 3 from the long constructor.
Properties MakeProperties(Stv::EValueType vt = Stv::eVtDouble) {
    // Notation(2, false) is what makes GetPrecision return 2. The final two flags are editable and
    // other value allowed, in that order.
    return Properties(L"name", L"description", kScope1, vt, L"m", Stv::Notation(2, false), true,
                      false);
}

// One definition feeds all four constructors, so any difference between the rows of the table
// comes from the kind and not from the input.
TEST(StorageVariableTest, KindsImposeUpdateModeAndValueType) {
    const Properties def = MakeProperties(Stv::eVtDouble);
    // The later checks mean something only if the definition starts with the default mode:
    // eValueUpdateSystem and eValueUpdateStream must then have come from the constructors.
    ASSERT_EQ(def.m_eValueUpdate, Stv::eValueUpdateDefault);

    const KRStvUserDefinedVariable udv(def);
    const KRStvSystemVariable sysv(kSysv7, def, true);
    // Stream constructors replace two fields: the update mode, and the value type, which goes from
    // eVtDouble to eVtStringFree.
    const KRStvStreamVariable strv(kStrv1, def);
    // No stream kind is passed here; the constructor sets eStrvTypePhys itself, as the check of
    // GetStrvType below confirms.
    const KRStvPhysStreamVariable phys(L"pressure", L"bar", def);

    const struct {
        const char* kind;
        const KRStvStorageVariable* v;
        Stv::EValueUpdate update;
        Stv::EValueType valueType;
    } cases[] = {
        {"user-defined", &udv, Stv::eValueUpdateDefault, Stv::eVtDouble},
        {"system", &sysv, Stv::eValueUpdateSystem, Stv::eVtDouble},
        {"stream", &strv, Stv::eValueUpdateStream, Stv::eVtStringFree},
        {"physical stream", &phys, Stv::eValueUpdateStream, Stv::eVtStringFree},
    };
    // All reads go through base pointers, so one loop covers the four classes. The kind is
    // streamed into each message because the line number alone would not tell which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(c.v->GetValueUpdate(), c.update) << c.kind;
        EXPECT_EQ(c.v->GetValueType(), c.valueType) << c.kind;
        EXPECT_EQ(c.v->GetName(), L"name") << c.kind;  // the rest of the definition is kept
        EXPECT_EQ(c.v->GetValueUnit(), L"m") << c.kind;
        EXPECT_EQ(c.v->GetPrecision(), 2) << c.kind;
        EXPECT_TRUE(c.v->IsValid()) << c.kind;
    }
    EXPECT_EQ(sysv.GetTypeSysv(), kSysv7);
    EXPECT_EQ(strv.GetStrvType(), kStrv1);
    EXPECT_EQ(phys.GetStrvType(), Stv::eStrvTypePhys);
    EXPECT_EQ(phys.GetPhysType(), L"pressure");
    EXPECT_EQ(phys.GetPhysUnit(), L"bar");
}

TEST(StorageVariableTest, UserDefinedKeepsWhateverTheDefinitionSays) {
    // The braces are needed: with parentheses around Properties() the line would declare a
    // function instead of a variable.
    const KRStvUserDefinedVariable undefined{Properties()};
    EXPECT_FALSE(undefined.IsValid());
    EXPECT_EQ(undefined.GetValueUpdate(), Stv::eValueUpdateUndefined);
    EXPECT_EQ(undefined.GetValueType(), Stv::eVtInvalid);
    // Visibility and the ASCII check do not depend on validity, so a variable that IsValid rejects
    // still passes both.
    EXPECT_TRUE(undefined.IsVisible());
    EXPECT_TRUE(undefined.IsValidASCII());

    Properties def = MakeProperties(Stv::eVtTime);
    // A time value with the stream update mode is a pair the stream constructor would not leave
    // alone. The user-defined kind keeps both fields as given.
    def.m_eValueUpdate = Stv::eValueUpdateStream;
    const KRStvUserDefinedVariable udv(def);
    EXPECT_EQ(udv.GetValueUpdate(), Stv::eValueUpdateStream);
    EXPECT_EQ(udv.GetValueType(), Stv::eVtTime);
}

TEST(StorageVariableTest, Visibility) {
    const Properties def = MakeProperties();
    // Among these constructors the system kind is the one that takes a visible flag. The other
    // kinds report true, even a physical stream whose type and unit are empty.
    EXPECT_TRUE(KRStvSystemVariable(kSysv7, def, true).IsVisible());
    EXPECT_FALSE(KRStvSystemVariable(kSysv7, def, false).IsVisible());
    EXPECT_TRUE(KRStvUserDefinedVariable(def).IsVisible());
    EXPECT_TRUE(KRStvStreamVariable(kStrv1, def).IsVisible());
    EXPECT_TRUE(KRStvPhysStreamVariable(L"", L"", def).IsVisible());
}

TEST(StorageVariableTest, StreamOfKindThreeIsNoPhysicalStream) {
    // The number says physical stream, but the object is a plain KRStvStreamVariable. Accept has
    // to dispatch on the class, so code must not infer the class from GetStrvType.
    KRStvStreamVariable strv(Stv::eStrvTypePhys, MakeProperties());
    EXPECT_EQ(strv.GetStrvType(), Stv::eStrvTypePhys);
    KRStvStorageVariableTypesVisitor visitor(true);
    strv.Accept(&visitor);
    // The visitor hands back the address of the visited object itself, so the pointer is usable
    // only while strv lives.
    EXPECT_EQ(visitor.m_types.m_pStrv, &strv);
    EXPECT_EQ(visitor.m_types.m_pPhysStrv, nullptr);
}

TEST(StorageVariableTest, SettersReplaceWhatTheKindImposed) {
    KRStvStreamVariable strv(kStrv1, MakeProperties());
    // The constructor had forced eVtStringFree and eValueUpdateStream. SetProperties swaps in the
    // whole new definition, so the values become eVtDouble and eValueUpdateDefault: the kind's
    // rules are not applied a second time.
    strv.SetProperties(MakeProperties(Stv::eVtDouble));
    EXPECT_EQ(strv.GetValueType(), Stv::eVtDouble);
    EXPECT_EQ(strv.GetValueUpdate(), Stv::eValueUpdateDefault);
    strv.SetValueType(Stv::eVtInt);
    EXPECT_EQ(strv.GetValueType(), Stv::eVtInt);

    KRStvSystemVariable sysv(kSysv7, MakeProperties(), true);
    // The base reference is what makes the next call compile, since SetValueUpdate is hidden on
    // KRStvSystemVariable.
    KRStvStorageVariable& base = sysv;
    base.SetValueUpdate(Stv::eValueUpdateDefault);
    EXPECT_EQ(sysv.GetValueUpdate(), Stv::eValueUpdateDefault);
    // The new definition carries the default mode, and SetProperties does not turn it back into
    // eValueUpdateSystem.
    sysv.SetProperties(MakeProperties());
    EXPECT_EQ(sysv.GetValueUpdate(), Stv::eValueUpdateDefault);
    EXPECT_EQ(sysv.GetTypeSysv(), kSysv7);  // the kind stays
}

TEST(StorageVariableTest, EverySetterStoresItsArgumentUnchecked) {
    KRStvUserDefinedVariable v(MakeProperties());
    v.SetName(L"n2");
    v.SetDescription(L"d2");
    v.SetValueUnit(L"u2");
    v.SetPredefinedString({L"a", L"b"});
    v.SetPredefinedDouble({1.5, -2.0});
    // An undefined scope is stored like any other value and shows up later, when IsValid returns
    // false.
    v.SetScope(Stv::eScopeUndefined);
    // Values such as 42, a range whose minimum 3.0 exceeds its maximum 1.0 and a precision of -7
    // are deliberately out of the ordinary: a setter that clamped, swapped or refused would fail
    // the comparisons below.
    v.SetValueType(static_cast<Stv::EValueType>(42));
    v.SetValueUpdate(static_cast<Stv::EValueUpdate>(1));
    v.SetPredefinitionType(Stv::ePredefTypeRange);
    v.SetRange(Stv::Range(3.0, 1.0));
    v.SetPrecision(-7);
    v.SetScientificNotation(true);
    v.SetFormat(L"HH");
    v.SetOtherValueAllowed(true);

    EXPECT_EQ(v.GetName(), L"n2");
    EXPECT_EQ(v.GetDescription(), L"d2");
    EXPECT_EQ(v.GetValueUnit(), L"u2");
    EXPECT_EQ(v.GetPredefinedString(), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(v.GetPredefinedDouble(), (std::vector<double>{1.5, -2.0}));
    EXPECT_EQ(v.GetScope(), Stv::eScopeUndefined);
    EXPECT_EQ(v.GetValueType(), 42);
    EXPECT_EQ(v.GetValueUpdate(), 1);
    EXPECT_EQ(v.GetPredefinitionType(), Stv::ePredefTypeRange);
    EXPECT_EQ(v.GetRange().m_dMin, 3.0);
    EXPECT_EQ(v.GetRange().m_dMax, 1.0);
    EXPECT_EQ(v.GetPrecision(), -7);
    EXPECT_TRUE(v.IsScientificNotation());
    EXPECT_EQ(v.GetFormat(), L"HH");
    EXPECT_TRUE(v.IsOtherValueAllowed());
    EXPECT_FALSE(v.IsValid());  // scope 0

    // The editable flag changes only with the whole definition.
    EXPECT_TRUE(v.IsEditable());
    // This is a separate copy, so editing it leaves v alone until SetProperties writes it back.
    // Reading, changing and writing the whole definition is how the editable flag is altered here.
    Properties def = v.GetProperties();
    EXPECT_EQ(def.m_strName, L"n2");
    EXPECT_EQ(def.m_notation.m_strFormat, L"HH");
    def.m_bEditable = false;
    v.SetProperties(def);
    EXPECT_FALSE(v.IsEditable());
}

TEST(StorageVariableTest, ReferencesStayValidUntilTheirFieldIsSet) {
    KRStvPhysStreamVariable v(L"type", L"unit", MakeProperties());
    // These references point into the variable. They are taken before any setter runs, so a setter
    // that rebuilt the whole object's strings would disturb them.
    const std::wstring& name = v.GetName();
    const std::wstring& unit = v.GetValueUnit();
    const std::wstring& physType = v.GetPhysType();
    // A hundred characters are more than common library implementations keep inside the string
    // object, so this forces a heap allocation in the field being set.
    v.SetDescription(std::wstring(100, L'd'));
    v.SetFormat(std::wstring(100, L'f'));
    v.SetPredefinedString(std::vector<std::wstring>(50, L"p"));
    // The unit changes while a reference to the physical type is held, which shows that the two
    // fields are stored independently.
    v.SetPhysUnit(std::wstring(100, L'u'));
    EXPECT_EQ(name, L"name");
    EXPECT_EQ(unit, L"m");
    EXPECT_EQ(physType, L"type");
    // From here on physType is not read again, because its own field is being set; the getter is
    // called afresh instead.
    v.SetPhysType(L"flow");
    EXPECT_EQ(v.GetPhysType(), L"flow");
    EXPECT_EQ(v.GetPhysUnit(), std::wstring(100, L'u'));
}

TEST(StorageVariableTest, GetFormatReturnsACopy) {
    KRStvUserDefinedVariable v(MakeProperties());
    v.SetFormat(L"HH:mm");
    std::wstring format = v.GetFormat();
    // The local string grows to HH:mm:ss while the variable must still answer HH:mm.
    format += L":ss";
    EXPECT_EQ(v.GetFormat(), L"HH:mm");
}

TEST(StorageVariableTest, IsValidAsciiLooksAtNameDescriptionAndUnitOnly) {
    // The degree sign has code 0xB0, that is 176, above the ASCII limit of 127. The letter C after
    // it is harmless, so one wide character must be enough to fail the check.
    const std::wstring kNonAscii = L"\u00b0C";  // degree sign
    const struct {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so a table row can
        // carry the setter it is about.
        void (*change)(KRStvPhysStreamVariable&, const std::wstring&);
        bool expected;
    } cases[] = {
        {"name", [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetName(t); }, false},
        {"description",
         [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetDescription(t); }, false},
        {"unit", [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetValueUnit(t); },
         false},
        {"format", [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetFormat(t); }, true},
        {"predefined texts",
         [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetPredefinedString({t}); },
         true},
        {"physical type",
         [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetPhysType(t); }, true},
        {"physical unit",
         [](KRStvPhysStreamVariable& v, const std::wstring& t) { v.SetPhysUnit(t); }, true},
    };
    for (const auto& c : cases) {
        // A new variable for each row keeps the text of an earlier row from influencing the
        // result.
        KRStvPhysStreamVariable v(L"type", L"unit", MakeProperties());
        ASSERT_TRUE(v.IsValidASCII());
        c.change(v, kNonAscii);
        EXPECT_EQ(v.IsValidASCII(), c.expected) << "non-ASCII " << c.what;
        // The same setter overwrites the degree sign, so the answer must go back to true: the
        // check looks at the current text and remembers no earlier result.
        c.change(v, L"plain \x7f");  // 0x7f is still ASCII
        EXPECT_TRUE(v.IsValidASCII()) << "ASCII " << c.what;
    }
}

// A kind that supplies its own name: IsValidASCII must judge that name, not the stored one.
class NameOverridingVariable : public KRStvUserDefinedVariable {
public:
    // The base still receives the full definition, so the object holds two names that a test can
    // make differ.
    NameOverridingVariable(const Properties& properties, std::wstring name)
        : KRStvUserDefinedVariable(properties), m_strOwnName(std::move(name)) {}
    const std::wstring& GetName() const override { return m_strOwnName; }

private:
    std::wstring m_strOwnName;
};

TEST(StorageVariableTest, IsValidAsciiGoesThroughTheVirtualGetters) {
    // Here the stored name is plain ASCII and the overriding one holds 0xE9, that is 233. Reading
    // the stored field directly would give true.
    EXPECT_FALSE(NameOverridingVariable(MakeProperties(), L"\u00e9").IsValidASCII());
    Properties def = MakeProperties();
    // The reverse case: the stored name is not ASCII but the getter returns one that is, so the
    // answer must be true.
    def.m_strName = L"\u00e9";
    EXPECT_TRUE(NameOverridingVariable(def, L"ascii").IsValidASCII());
}

TEST(StorageVariableTest, CopyKeepsTheSourceDefinitionAsItIsNow) {
    KRStvSystemVariable sysv(kSysv7, MakeProperties(), false);
    // Moves the source away from what its constructor imposed. A copy that ran the kind's rules
    // again would report eValueUpdateSystem instead of the default mode.
    static_cast<KRStvStorageVariable&>(sysv).SetValueUpdate(Stv::eValueUpdateDefault);
    const KRStvSystemVariable sysCopy(sysv);
    EXPECT_EQ(sysCopy.GetValueUpdate(), Stv::eValueUpdateDefault);
    EXPECT_EQ(sysCopy.GetTypeSysv(), kSysv7);
    EXPECT_FALSE(sysCopy.IsVisible());

    KRStvStreamVariable strv(kStrv1, MakeProperties());
    // Likewise for value type: a copy that imposed the stream rules again would fall back to
    // eVtStringFree.
    strv.SetValueType(Stv::eVtDouble);
    const KRStvStreamVariable strvCopy(strv);
    EXPECT_EQ(strvCopy.GetValueType(), Stv::eVtDouble);
    EXPECT_EQ(strvCopy.GetStrvType(), kStrv1);

    KRStvPhysStreamVariable phys(L"type", L"unit", MakeProperties());
    phys.SetValueUpdate(Stv::eValueUpdateDefault);
    const KRStvPhysStreamVariable physCopy(phys);
    EXPECT_EQ(physCopy.GetValueUpdate(), Stv::eValueUpdateDefault);
    EXPECT_EQ(physCopy.GetStrvType(), Stv::eStrvTypePhys);
    EXPECT_EQ(physCopy.GetPhysType(), L"type");
    EXPECT_EQ(physCopy.GetPhysUnit(), L"unit");
}

TEST(StorageVariableTest, UserDefinedCopyAndAssignment) {
    KRStvUserDefinedVariable a(MakeProperties(Stv::eVtInt));
    // Starting from a default definition makes the assignment visible:
    // UserDefinedKeepsWhateverTheDefinitionSays shows that such a variable is invalid, and after
    // it b must be valid.
    KRStvUserDefinedVariable b{Properties()};
    b = a;
    EXPECT_EQ(b.GetName(), L"name");
    EXPECT_EQ(b.GetValueType(), Stv::eVtInt);
    EXPECT_TRUE(b.IsValid());

    // Moving copies: the source keeps its definition.
    KRStvUserDefinedVariable c(std::move(a));
    EXPECT_EQ(c.GetName(), L"name");
    EXPECT_EQ(a.GetName(), L"name");  // NOLINT(bugprone-use-after-move)
}

TEST(StorageVariableTest, DeletedThroughTheBase) {
    std::vector<std::unique_ptr<KRStvStorageVariable>> variables;
    variables.push_back(std::make_unique<KRStvUserDefinedVariable>(MakeProperties()));
    variables.push_back(std::make_unique<KRStvSystemVariable>(kSysv7, MakeProperties(), true));
    variables.push_back(std::make_unique<KRStvStreamVariable>(kStrv1, MakeProperties()));
    // Long texts give the physical stream heap memory in members of its own class, which is
    // released only if the derived destructor runs.
    variables.push_back(std::make_unique<KRStvPhysStreamVariable>(
        std::wstring(100, L't'), std::wstring(100, L'u'), MakeProperties()));
    variables.clear();  // the sanitizer build reports a leak or mismatched delete here
    SUCCEED();
}

// Accept needs a visitor: debug builds stop on a null one, release builds ignore the call.
TEST(StorageVariableDeathTest, AcceptWithoutVisitor) {
    // In this style the child process runs the test binary again from the start instead of
    // continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KRStvUserDefinedVariable udv(MakeProperties());
    KRStvSystemVariable sysv(kSysv7, MakeProperties(), true);
    KRStvStreamVariable strv(kStrv1, MakeProperties());
    KRStvPhysStreamVariable phys(L"", L"", MakeProperties());
    for (KRStvStorageVariable* v : std::vector<KRStvStorageVariable*>{&udv, &sysv, &strv, &phys}) {
        // With NDEBUG defined the macro simply executes the statement, so the call has to return
        // normally. Otherwise the process must die with a message containing the word visitor.
        EXPECT_DEBUG_DEATH(v->Accept(nullptr), "visitor");
    }
}

}  // namespace
