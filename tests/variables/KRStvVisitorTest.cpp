/*
 * Checks how variables dispatch to visitors and how the visitors record the kind they met as a
 * view of four typed pointers. A variable's Accept picks the Visit overload for its class; the
 * types visitor then clears its view and sets the matching pointers, with a flag deciding how a
 * physical stream is recorded. ExpectView is the common check for the resulting view, and typed
 * tests run the same cases for the const and non-const forms. The last test covers the kind lookup
 * and its names. Views point into the Variables struct without owning it, so the struct must
 * outlive them.
 */
#include "KRStvStorageVariable.h"
#include "KRStvVisitor.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// The virtual destructor makes it well defined to delete a visitor through a KRStvVisitor pointer.
static_assert(std::is_abstract_v<KRStvVisitor> && std::has_virtual_destructor_v<KRStvVisitor>);
// With no default constructor, whoever creates a visitor has to decide on the physical stream
// rule.
static_assert(!std::is_default_constructible_v<KRStvStorageVariableTypesVisitor> &&
              !std::is_default_constructible_v<KRStvStorageVariableTypesConstVisitor>);
// A bare bool must not turn into a visitor unnoticed, so the constructor has to be explicit.
static_assert(!std::is_convertible_v<bool, KRStvStorageVariableTypesVisitor> &&
              !std::is_convertible_v<bool, KRStvStorageVariableTypesConstVisitor>);
static_assert(std::is_copy_constructible_v<KRStvStorageVariableTypesVisitor> &&
              std::is_copy_assignable_v<KRStvStorageVariableTypesVisitor> &&
              std::is_copy_constructible_v<KRStvStorageVariableTypesConstVisitor> &&
              std::is_copy_assignable_v<KRStvStorageVariableTypesConstVisitor>);
static_assert(std::is_base_of_v<KRStvVisitor, KRStvStorageVariableTypesVisitor> &&
              std::is_base_of_v<KRStvVisitor, KRStvStorageVariableTypesConstVisitor>);
// The const view holds pointers to const, so variables cannot be changed through it.
static_assert(std::is_same_v<decltype(KRStvStorageVariableTypesConst::m_pPhysStrv),
                             const KRStvPhysStreamVariable*>);

// The variables all carry the same properties, so nothing but their class and type value tells
// them apart.
Stv::Properties MakeProperties() {
    return Stv::Properties(L"name", L"", static_cast<Stv::EScope>(1), Stv::eVtInt, true, true);
}

// One variable of every kind, for the visitors to tell apart.
struct Variables {
    KRStvUserDefinedVariable udv{MakeProperties()};
    KRStvSystemVariable sysv{static_cast<Stv::ETypeSysv>(2), MakeProperties(), true};
    KRStvStreamVariable strv{static_cast<Stv::EStrvType>(1), MakeProperties()};
    // An object of the plain stream class that carries the physical type value. It shows that
    // dispatch and kind go by the class and not by that value.
    KRStvStreamVariable strvKind3{Stv::eStrvTypePhys, MakeProperties()};
    KRStvPhysStreamVariable phys{L"type", L"unit", MakeProperties()};
};

// Records which Visit a variable's Accept calls.
class RecordingVisitor : public KRStvVisitor {
public:
    // Each overload has a text of its own, so the recorded text tells which one was chosen.
    void Visit(KRStvPhysStreamVariable* p) override { Record("phys", p); }
    void Visit(KRStvStreamVariable* p) override { Record("stream", p); }
    void Visit(KRStvSystemVariable* p) override { Record("system", p); }
    void Visit(KRStvUserDefinedVariable* p) override { Record("user", p); }
    void Visit(KRStvStorageVariable* p) override { Record("base", p); }

    std::string m_strCalls;
    const void* m_pLast = nullptr;

private:
    void Record(const char* what, const void* p) {
        // Calls are joined by commas: a variable that visited as stream and then as physical
        // stream would leave "stream,phys" and fail the comparison with a single word.
        m_strCalls += m_strCalls.empty() ? what : std::string(",") + what;
        m_pLast = p;
    }
};

TEST(VisitorTest, AcceptCallsTheVisitOfTheMostDerivedKindOnce) {
    Variables vars;
    const struct {
        KRStvStorageVariable* v;
        // The address is taken from the object in its own type, while v is converted to the base.
        // Equal pointers then show that Visit received the whole object.
        const void* self;
        const char* expected;
    } cases[] = {
        {&vars.udv, &vars.udv, "user"},     {&vars.sysv, &vars.sysv, "system"},
        {&vars.strv, &vars.strv, "stream"}, {&vars.strvKind3, &vars.strvKind3, "stream"},
        {&vars.phys, &vars.phys, "phys"},
    };
    for (const auto& c : cases) {
        // A new visitor for each case keeps the recorded calls of one variable out of the next.
        RecordingVisitor visitor;
        c.v->Accept(&visitor);
        EXPECT_EQ(visitor.m_strCalls, c.expected);
        EXPECT_EQ(visitor.m_pLast, c.self) << c.expected;
    }
}

template <class TVisitor>
class TypesVisitorTest : public ::testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each test, so the variables are not shared. As the
    // base class depends on a template parameter, the tests must reach this member through this->.
    Variables m_vars;
};

using TypesVisitors =
    ::testing::Types<KRStvStorageVariableTypesVisitor, KRStvStorageVariableTypesConstVisitor>;
TYPED_TEST_SUITE(TypesVisitorTest, TypesVisitors);

// The view after one visit, as the four pointers (in field order) compared to the variable.
template <class TTypes>
void ExpectView(const TTypes& types, const KRStvStorageVariable* self, bool udv, bool sysv,
                bool strv, bool phys, const std::string& context) {
    // Expected pointers are converted from the base class to void, as the actual ones are below,
    // so both sides name the same base subobject.
    const void* expected[] = {udv ? self : nullptr, sysv ? self : nullptr, strv ? self : nullptr,
                              phys ? self : nullptr};
    // Compare through the kind's own pointer converted to the base, not raw addresses.
    const KRStvStorageVariable* actual[] = {types.m_pUdv, types.m_pSysv, types.m_pStrv,
                                            types.m_pPhysStrv};
    const char* names[] = {"m_pUdv", "m_pSysv", "m_pStrv", "m_pPhysStrv"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<const void*>(actual[i]), expected[i]) << context << ": " << names[i];
    }
    // A view is valid exactly when at least one of its pointers is set.
    EXPECT_EQ(types.IsValid(), udv || sysv || strv || phys) << context;
}

TYPED_TEST(TypesVisitorTest, NewVisitorHasAnEmptyView) {
    // The flag affects later visits only; the view starts empty with either value.
    for (const bool exact : {false, true}) {
        const TypeParam visitor(exact);
        ExpectView(visitor.m_types, nullptr, false, false, false, false, "new");
    }
}

TYPED_TEST(TypesVisitorTest, RecordsTheKindAndThePhysStreamRuleFollowsTheFlag) {
    Variables& vars = this->m_vars;
    // The flag changes the result for the physical stream alone. With false, both m_pStrv and
    // m_pPhysStrv are set, so code that handles streams in general sees it too; with true, only
    // m_pPhysStrv is set. The other kinds set one pointer either way.
    const struct {
        const char* kind;
        KRStvStorageVariable* v;
        bool exact;
        bool udv, sysv, strv, phys;
    } cases[] = {
        {"user-defined", &vars.udv, false, true, false, false, false},
        {"user-defined", &vars.udv, true, true, false, false, false},
        {"system", &vars.sysv, false, false, true, false, false},
        {"system", &vars.sysv, true, false, true, false, false},
        {"stream", &vars.strv, false, false, false, true, false},
        {"stream", &vars.strv, true, false, false, true, false},
        {"stream of kind 3", &vars.strvKind3, false, false, false, true, false},
        {"stream of kind 3", &vars.strvKind3, true, false, false, true, false},
        {"physical stream", &vars.phys, false, false, false, true, true},
        {"physical stream", &vars.phys, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        TypeParam visitor(c.exact);
        c.v->Accept(&visitor);
        ExpectView(visitor.m_types, c.v, c.udv, c.sysv, c.strv, c.phys,
                   std::string(c.kind) + (c.exact ? ", exact" : ", not exact"));
    }
}

TYPED_TEST(TypesVisitorTest, EveryVisitDescribesTheLastVariableAlone) {
    Variables& vars = this->m_vars;
    TypeParam visitor(false);
    // The physical stream comes first because it sets two pointers, and the next visit has to
    // clear both.
    vars.phys.Accept(&visitor);
    vars.udv.Accept(&visitor);
    ExpectView(visitor.m_types, &vars.udv, true, false, false, false, "phys, then user-defined");
    vars.sysv.Accept(&visitor);
    ExpectView(visitor.m_types, &vars.sysv, false, true, false, false, "then system");
    vars.strv.Accept(&visitor);
    ExpectView(visitor.m_types, &vars.strv, false, false, true, false, "then stream");
}

TYPED_TEST(TypesVisitorTest, VisitOfTheBaseOnlyClears) {
    Variables& vars = this->m_vars;
    TypeParam visitor(false);
    vars.phys.Accept(&visitor);
    // The view must be filled beforehand, or the empty view expected below would prove nothing.
    ASSERT_TRUE(visitor.m_types.IsValid());
    // The cast selects the overload for the base. Without it, overload resolution would take the
    // one for the physical stream and fill the view again.
    visitor.Visit(static_cast<KRStvStorageVariable*>(&vars.phys));
    ExpectView(visitor.m_types, nullptr, false, false, false, false, "after base visit");
}

TYPED_TEST(TypesVisitorTest, CopyTakesViewAndFlag) {
    Variables& vars = this->m_vars;
    for (const bool exact : {false, true}) {
        TypeParam source(exact);
        vars.phys.Accept(&source);

        TypeParam copy(source);
        // With exact false the stream pointer is expected too, with exact true it is not, hence
        // !exact in its place.
        ExpectView(copy.m_types, &vars.phys, false, false, !exact, true, "copy");
        // Starts with the opposite flag, so an assignment that copied the view but not the flag
        // would fail on the revisit below.
        TypeParam assigned(!exact);
        assigned = source;
        ExpectView(assigned.m_types, &vars.phys, false, false, !exact, true, "assigned");

        // The flag came along: a fresh visit of the physical stream follows the source's rule.
        vars.udv.Accept(&copy);
        // The visit of another kind just before has replaced the copied view, so this result can
        // come only from the copied flag.
        vars.phys.Accept(&copy);
        ExpectView(copy.m_types, &vars.phys, false, false, !exact, true, "copy revisits");
        vars.phys.Accept(&assigned);
        ExpectView(assigned.m_types, &vars.phys, false, false, !exact, true, "assigned revisits");
    }
}

template <class TTypes>
class TypedViewTest : public ::testing::Test {};

using TypedViews = ::testing::Types<KRStvStorageVariableTypes, KRStvStorageVariableTypesConst>;
TYPED_TEST_SUITE(TypedViewTest, TypedViews);

TYPED_TEST(TypedViewTest, ClearAndIsValid) {
    Variables vars;
    const TypeParam empty;
    EXPECT_FALSE(empty.IsValid());

    // Each view has a different single pointer set, which shows that IsValid takes every one of
    // the four into account.
    TypeParam views[4];
    views[0].m_pUdv = &vars.udv;
    views[1].m_pSysv = &vars.sysv;
    views[2].m_pStrv = &vars.strv;
    views[3].m_pPhysStrv = &vars.phys;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(views[i].IsValid()) << "pointer " << i;
        TypeParam copy;
        copy = views[i];
        EXPECT_TRUE(copy.IsValid()) << "pointer " << i;
        views[i].Clear();
        ExpectView(views[i], nullptr, false, false, false, false, "cleared");
    }
}

// A class of its own on the base, which visits as the base.
class OwnKind : public KRStvStorageVariable {
public:
    OwnKind() : KRStvStorageVariable(MakeProperties()) {}
    bool IsVisible() const override { return true; }
    // The static type of this is OwnKind*, for which the visitor has no overload of its own. It
    // converts to the base pointer, so the base Visit is called.
    void Accept(KRStvVisitor* pVisitor) override { pVisitor->Visit(this); }
};

TEST(StvKindTest, KindsAndTheirNames) {
    const Variables v;
    const OwnKind own;
    EXPECT_EQ(Stv::GetStvKind(v.udv), Stv::eStvKindUser);
    EXPECT_EQ(Stv::GetStvKind(v.sysv), Stv::eStvKindSystem);
    EXPECT_EQ(Stv::GetStvKind(v.strv), Stv::eStvKindStream);
    EXPECT_EQ(Stv::GetStvKind(v.strvKind3), Stv::eStvKindStream);  // the class decides
    EXPECT_EQ(Stv::GetStvKind(v.phys), Stv::eStvKindPhysStream);
    // A class outside the known kinds is reported as invalid instead of being taken for one of
    // them.
    EXPECT_EQ(Stv::GetStvKind(own), Stv::eStvKindInvalid);

    const struct {
        Stv::EStvKind kind;
        const wchar_t* name;
    } names[] = {{Stv::eStvKindUser, L"user"},
                 {Stv::eStvKindSystem, L"system"},
                 {Stv::eStvKindStream, L"stream"},
                 {Stv::eStvKindPhysStream, L"physStream"}};
    for (const auto& n : names) {
        EXPECT_STREQ(Stv::GetStvKindName(n.kind), n.name);
        // The value 9 is not a kind, so it reveals whether Find wrote its output, and below that
        // it left it alone.
        auto kind = static_cast<Stv::EStvKind>(9);
        EXPECT_TRUE(Stv::FindStvKind(n.name, &kind));
        EXPECT_EQ(kind, n.kind);
    }
    // The invalid kind has no name, and so the text "invalid" is unknown to the lookup as well.
    // Predefinition types differ: there "invalid" is a name.
    EXPECT_EQ(Stv::GetStvKindName(Stv::eStvKindInvalid), nullptr);
    EXPECT_EQ(Stv::GetStvKindName(static_cast<Stv::EStvKind>(4)), nullptr);
    for (const wchar_t* unknown : {L"", L"invalid", L"User", L"physstream", L"phys-stream"}) {
        auto kind = static_cast<Stv::EStvKind>(9);
        EXPECT_FALSE(Stv::FindStvKind(unknown, &kind)) << unknown;
        EXPECT_EQ(kind, 9);
    }
}

}  // namespace
