/*
 * Exercises a container that owns storage variables through raw pointers and files them under
 * 32-bit handles, with lookups by kind, by system type and by name. The variables come from the
 * Make functions, which wrap the real classes in Counted, so that construction, destruction and
 * visits show up in the static Counters. The fixture zeroes these before each test and compares
 * them afterwards, so each test also checks ownership without asking for it. This works only if
 * the containers are local to the test body, because they must be gone before TearDown runs. The
 * visit count also tells whether a lookup by system type rebuilt its cache or answered from it.
 */
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvVisitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Handles = std::vector<std::int32_t>;

// One of the two system types is negative, so the lookups also cover a key below zero.
constexpr auto kSysvA = static_cast<Stv::ETypeSysv>(11);
constexpr auto kSysvB = static_cast<Stv::ETypeSysv>(-4);
// Must differ from eStrvTypePhys, or the queries by stream kind could not be told apart.
constexpr auto kStrvPlain = static_cast<Stv::EStrvType>(1);

// Counts lives and visits, and checks that every visit comes with a fresh view visitor that
// records physical stream variables as stream variables too.
struct Counters {
    // Constructions minus destructions: above 0 at the end means a leak.
    static int ms_nAlive;
    static int ms_nAccepts;
    static int ms_nBadVisitors;

    static void Reset() { ms_nAlive = ms_nAccepts = ms_nBadVisitors = 0; }
};
int Counters::ms_nAlive = 0;
int Counters::ms_nAccepts = 0;
int Counters::ms_nBadVisitors = 0;

// Deriving from the variable class itself lets the container store the object as an ordinary
// KRStvStorageVariable, unaware that it is being counted.
template <typename Kind>
class Counted : public Kind {
public:
    // Counts only once the base is built, so a base constructor that throws leaves the count
    // balanced; the destructor would not run in that case.
    template <typename... Args>
    explicit Counted(Args&&... args) : Kind(std::forward<Args>(args)...) {
        ++Counters::ms_nAlive;
    }
    // The override compiles only because the base destructor is virtual, which is also what brings
    // a delete through a KRStvStorageVariable pointer here.
    ~Counted() override { --Counters::ms_nAlive; }

    void Accept(KRStvVisitor* pVisitor) override {
        ++Counters::ms_nAccepts;
        // The cast gives null for a null visitor as well as for one of another type, and both
        // count as bad.
        const auto* pTypes = dynamic_cast<KRStvStorageVariableTypesConstVisitor*>(pVisitor);
        // Has to be tested before the call is passed on, while the visitor is still as the
        // container handed it over. Types that are already valid at this point mean that it was
        // used for an earlier variable.
        if (pTypes == nullptr || pTypes->m_types.IsValid()) {
            ++Counters::ms_nBadVisitors;
        }
        Kind::Accept(pVisitor);
    }
};

// As with the other Make functions, the result belongs to the container it is stored in. One that
// is never stored has to be deleted by the test, or TearDown finds it alive.
KRStvStorageVariable* MakeUdv() {
    return new Counted<KRStvUserDefinedVariable>(Stv::Properties());
}
KRStvStorageVariable* MakeSysv(Stv::ETypeSysv eType) {
    return new Counted<KRStvSystemVariable>(eType, Stv::Properties(), true);
}
KRStvStorageVariable* MakeStrv(Stv::EStrvType eType) {
    return new Counted<KRStvStreamVariable>(eType, Stv::Properties());
}
// Takes no kind, unlike MakeStrv; the container still lists the result under eStrvTypePhys.
KRStvStorageVariable* MakePhysStrv() {
    return new Counted<KRStvPhysStreamVariable>(L"Temperature", L"K", Stv::Properties());
}

class KRStvStorageVariableContainerTest : public ::testing::Test {
protected:
    // The counters are static and outlive a test, so without this a leak in one test would fail
    // the following ones too.
    void SetUp() override { Counters::Reset(); }
    // Every variable was deleted exactly once (asan reports a second deletion), always
    // visited with a fresh visitor.
    void TearDown() override {
        EXPECT_EQ(Counters::ms_nAlive, 0);
        EXPECT_EQ(Counters::ms_nBadVisitors, 0);
    }

    // Visits that the next GetSysvHandle makes: 0 while the cache is valid.
    static int VisitsOfLookup(const KRStvStorageVariableContainer& container, Stv::ETypeSysv eType,
                              std::int32_t hExpected) {
        // Takes a difference, so visits made earlier in the test do not matter.
        const int nBefore = Counters::ms_nAccepts;
        EXPECT_EQ(container.GetSysvHandle(eType), hExpected);
        return Counters::ms_nAccepts - nBefore;
    }
};

TEST_F(KRStvStorageVariableContainerTest, NewContainerIsEmptyAndItsCacheValidOnceAsked) {
    // A memberwise copy would hold the same raw pointers, and both containers would delete them.
    static_assert(!std::is_copy_constructible_v<KRStvStorageVariableContainer>);
    const KRStvStorageVariableContainer container;
    EXPECT_TRUE(container.GetStvHandles().empty());
    EXPECT_TRUE(container.GetUdvHandles().empty());
    EXPECT_TRUE(container.GetSysvHandles().empty());
    EXPECT_TRUE(container.GetStrvHandles().empty());
    EXPECT_TRUE(container.GetStrvHandles(Stv::eStrvTypePhys).empty());
    EXPECT_EQ(container.GetIteratorBegin(), container.GetIteratorEnd());
    EXPECT_EQ(container.GetSysvHandle(kSysvA), -1);
    EXPECT_EQ(container.GetSysvHandle(kSysvB), -1);
    EXPECT_EQ(container.GetStv(0), nullptr);
    EXPECT_FALSE(container.HasStv(0));
}

TEST_F(KRStvStorageVariableContainerTest, QueriesByKind) {
    KRStvStorageVariableContainer container;
    KRStvStorageVariable* pUdv = MakeUdv();
    EXPECT_EQ(container.AddStv(pUdv), 0);
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvA)), 1);
    EXPECT_EQ(container.AddStv(MakeStrv(kStrvPlain)), 2);
    EXPECT_EQ(container.AddStv(MakePhysStrv()), 3);
    EXPECT_EQ(container.AddStv(MakeStrv(Stv::eStrvTypePhys)), 4);  // plain, though of kind 3

    EXPECT_EQ(container.GetStvHandles(), (Handles{0, 1, 2, 3, 4}));
    EXPECT_EQ(container.GetUdvHandles(), (Handles{0}));
    EXPECT_EQ(container.GetSysvHandles(), (Handles{1}));
    EXPECT_EQ(container.GetStrvHandles(), (Handles{2, 3, 4}));
    EXPECT_EQ(container.GetStrvHandles(kStrvPlain), (Handles{2}));
    // Handle 3 is of the physical class and handle 4 a plain stream variable made with that kind:
    // the query goes by the kind, not by the class.
    EXPECT_EQ(container.GetStrvHandles(Stv::eStrvTypePhys), (Handles{3, 4}));
    // The kind queries reserve room for half the variables up front.
    EXPECT_EQ(container.GetSysvHandles().capacity(), 2u);
    EXPECT_TRUE(container.GetStrvHandles(static_cast<Stv::EStrvType>(9)).empty());
    EXPECT_EQ(container.GetSysvHandle(kSysvA), 1);

    EXPECT_EQ(container.GetStv(0), pUdv);
    EXPECT_TRUE(container.HasStv(4));
    EXPECT_FALSE(container.HasStv(5));
    Handles iterated;
    // Iteration yields pairs of handle and pointer, in the same order as GetStvHandles lists the
    // handles.
    for (auto pos = container.GetIteratorBegin(); pos != container.GetIteratorEnd(); ++pos) {
        EXPECT_EQ(pos->second, container.GetStv(pos->first));
        iterated.push_back(pos->first);
    }
    EXPECT_EQ(iterated, container.GetStvHandles());
}

TEST_F(KRStvStorageVariableContainerTest, LowestHandleOfEachSystemTypeWins) {
    KRStvStorageVariableContainer container;
    EXPECT_EQ(container.AddStv(MakeUdv()), 0);
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvA)), 1);
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvB)), 2);
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvA)), 3);
    EXPECT_EQ(container.GetSysvHandle(kSysvA), 1);
    EXPECT_EQ(container.GetSysvHandle(kSysvB), 2);
    // With handle 1 gone, handle 3 is the lowest one left for kSysvA. A cached answer of 1 would
    // now name a deleted variable.
    EXPECT_TRUE(container.DeleteStv(1));
    EXPECT_EQ(container.GetSysvHandle(kSysvA), 3);

    // Replacing the only system variable of a type by a user-defined one.
    EXPECT_TRUE(container.SetStv(2, MakeUdv()));
    EXPECT_EQ(container.GetSysvHandle(kSysvB), -1);
    // Four were added, one was deleted and one replaced: 4 - 1 - 1 + 1 = 3.
    EXPECT_EQ(Counters::ms_nAlive, 3);
    EXPECT_EQ(container.GetUdvHandles(), (Handles{0, 2}));
}

TEST_F(KRStvStorageVariableContainerTest, CacheIsBuiltOnDemandAndClearedByEveryChange) {
    KRStvStorageVariableContainer container;
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, -1), 0);  // empty, now valid
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvA)), 0);
    EXPECT_EQ(container.AddStv(MakeUdv()), 1);
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 2);  // rebuilt: one visit per variable
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 0);  // valid: a hash lookup only
    // A miss is also answered from the valid cache: an absent type does not cause a rebuild.
    EXPECT_EQ(VisitsOfLookup(container, kSysvB, -1), 0);

    // Queries neither build nor clear the cache.
    container.GetSysvHandles();
    container.GetStrvHandles(kStrvPlain);
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 0);

    // Every changing operation clears it, whether or not it changes anything.
    EXPECT_FALSE(container.DeleteStv(7));
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 2);
    EXPECT_EQ(container.AddStv(nullptr), -1);
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 2);
    EXPECT_FALSE(container.SetStv(1, nullptr));
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 2);
    EXPECT_TRUE(container.SetStv(1, container.GetStv(1)));
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, 0), 2);
    container.Clear();
    // Rebuilding over an empty container visits nothing, so here it is the -1 and not the count
    // that shows the old entry is gone.
    EXPECT_EQ(VisitsOfLookup(container, kSysvA, -1), 0);
}

TEST_F(KRStvStorageVariableContainerTest, SetStvReplacesOrAdds) {
    KRStvStorageVariableContainer container;
    EXPECT_EQ(container.AddStv(MakeUdv()), 0);
    KRStvStorageVariable* pSysv = MakeSysv(kSysvA);
    // The handle stays the same while its owner changes: two variables were alive before the call,
    // one is afterwards.
    EXPECT_TRUE(container.SetStv(0, pSysv));  // the user-defined variable is deleted
    EXPECT_EQ(Counters::ms_nAlive, 1);
    EXPECT_EQ(container.GetStv(0), pSysv);

    // The very variable stored there: kept, not deleted.
    EXPECT_TRUE(container.SetStv(0, pSysv));
    EXPECT_EQ(Counters::ms_nAlive, 1);
    EXPECT_EQ(container.GetStv(0), pSysv);
    EXPECT_EQ(container.GetSysvHandle(kSysvA), 0);

    // An absent handle: added there, and issue skips it.
    EXPECT_TRUE(container.SetStv(2, MakeUdv()));
    // Handle 1 is still free and comes first; 2 is taken by the call above, so the next one issued
    // is 3.
    EXPECT_EQ(container.AddStv(MakeUdv()), 1);
    EXPECT_EQ(container.AddStv(MakeUdv()), 3);
    // The system variable under 0 and the user-defined ones under 1, 2 and 3.
    EXPECT_EQ(Counters::ms_nAlive, 4);
}

TEST_F(KRStvStorageVariableContainerTest, NullVariablesAreRefused) {
    KRStvStorageVariableContainer container;
    EXPECT_EQ(container.AddStv(nullptr), -1);
    EXPECT_TRUE(container.GetStvHandles().empty());
    EXPECT_EQ(container.AddStv(MakeUdv()), 0);  // no handle was used up
    EXPECT_FALSE(container.SetStv(0, nullptr));
    EXPECT_NE(container.GetStv(0), nullptr);  // kept, not deleted
    // A refused call on an absent handle must not leave an entry with a null pointer behind.
    EXPECT_FALSE(container.SetStv(5, nullptr));
    EXPECT_FALSE(container.HasStv(5));
    EXPECT_EQ(container.GetUdvHandles(), (Handles{0}));
    EXPECT_EQ(Counters::ms_nAlive, 1);
}

TEST_F(KRStvStorageVariableContainerTest, HandlesAreNotReissued) {
    KRStvStorageVariableContainer container;
    EXPECT_EQ(container.AddStv(MakeUdv()), 0);
    EXPECT_EQ(container.AddStv(MakeUdv()), 1);
    // Deletes the highest handle on purpose. If the next handle were worked out from those
    // present, 1 would be issued again; the container gives 2, so an old handle cannot come to
    // mean another variable.
    EXPECT_TRUE(container.DeleteStv(1));
    EXPECT_FALSE(container.DeleteStv(1));
    EXPECT_EQ(container.GetStv(1), nullptr);
    EXPECT_EQ(container.AddStv(MakeUdv()), 2);

    container.Clear();
    EXPECT_EQ(Counters::ms_nAlive, 0);
    EXPECT_TRUE(container.GetStvHandles().empty());
    // Clear removes the variables but does not restart the numbering: 0 to 2 were issued before,
    // so 3 follows.
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvA)), 3);
    EXPECT_EQ(container.GetSysvHandle(kSysvA), 3);
}

TEST_F(KRStvStorageVariableContainerTest, DestructionDeletesEveryVariable) {
    {
        KRStvStorageVariableContainer container;
        container.AddStv(MakeUdv());
        container.AddStv(MakeSysv(kSysvA));
        container.AddStv(MakeStrv(kStrvPlain));
        // SetStv also takes a negative handle, and what is stored there is deleted like the rest.
        container.SetStv(-3, MakePhysStrv());
        EXPECT_EQ(Counters::ms_nAlive, 4);
    }
    EXPECT_EQ(Counters::ms_nAlive, 0);
}

KRStvStorageVariable* MakeNamed(const std::wstring& name) {
    return new Counted<KRStvUserDefinedVariable>(
        Stv::Properties(name, L"", static_cast<Stv::EScope>(1), Stv::eVtInt, true, true));
}

TEST_F(KRStvStorageVariableContainerTest, LookupByNameFollowsEntriesAndDepartures) {
    KRStvStorageVariableContainer container;
    EXPECT_EQ(container.GetHstvsByName(L"a"), Handles());
    const std::int32_t h0 = container.AddStv(MakeNamed(L"a"));
    const std::int32_t h1 = container.AddStv(MakeNamed(L"b"));
    const std::int32_t h2 = container.AddStv(MakeNamed(L"a"));
    EXPECT_EQ(container.AddStv(MakeSysv(kSysvA)), 3);  // named ""
    EXPECT_EQ(container.GetHstvsByName(L"a"), (Handles{h0, h2}));
    // Braces make a list whose single element is h1; parentheses would make a list of h1 zeros.
    EXPECT_EQ(container.GetHstvsByName(L"b"), Handles{h1});
    EXPECT_EQ(container.GetHstvsByName(L""), Handles{3});
    EXPECT_EQ(container.GetHstvsByName(L"A"), Handles());  // exact
    EXPECT_EQ(container.GetHstvsByName(L"a "), Handles());

    // A handle below the others, set directly, still comes first.
    EXPECT_TRUE(container.SetStv(-5, MakeNamed(L"a")));
    EXPECT_TRUE(container.SetStv(100, MakeNamed(L"a")));
    // The order is by handle value and not by time of entry: -5 and 100 came last but stand at
    // either end.
    EXPECT_EQ(container.GetHstvsByName(L"a"), (Handles{-5, h0, h2, 100}));

    EXPECT_TRUE(container.DeleteStv(h0));
    // A failed second deletion must leave the other entries of that name alone, as the next lookup
    // checks.
    EXPECT_FALSE(container.DeleteStv(h0));
    EXPECT_EQ(container.GetHstvsByName(L"a"), (Handles{-5, h2, 100}));

    // Replacing a variable under its handle indexes the new one instead.
    EXPECT_TRUE(container.SetStv(h2, MakeNamed(L"c")));
    EXPECT_EQ(container.GetHstvsByName(L"a"), (Handles{-5, 100}));
    EXPECT_EQ(container.GetHstvsByName(L"c"), Handles{h2});
    // The old entry and the new one share both name and handle, so h1 must be listed once: neither
    // lost with the old variable nor doubled.
    EXPECT_TRUE(container.SetStv(h1, MakeNamed(L"b")));  // the same name
    EXPECT_EQ(container.GetHstvsByName(L"b"), Handles{h1});

    // Handles reissued after the largest one come back under their new variable's name.
    container.Clear();
    EXPECT_EQ(container.GetHstvsByName(L"a"), Handles());
    EXPECT_EQ(container.GetHstvsByName(L"c"), Handles());
    // The number itself is not fixed here, only that the lookup returns the handle AddStv gave.
    const std::int32_t h = container.AddStv(MakeNamed(L"c"));
    EXPECT_EQ(container.GetHstvsByName(L"c"), Handles{h});
    EXPECT_EQ(container.GetHstvsByName(L"b"), Handles());
}

// A variable renamed while stored is not found under its old name, and is found under the new
// one once it is stored again under its handle.
TEST_F(KRStvStorageVariableContainerTest, LookupByNameOfARenamedVariable) {
    KRStvStorageVariableContainer container;
    const std::int32_t h0 = container.AddStv(MakeNamed(L"old"));
    const std::int32_t h1 = container.AddStv(MakeNamed(L"old"));
    // Renames the variable directly, without going through the container, so whatever was recorded
    // for h0 at its entry dates from before the change.
    container.GetStv(h0)->SetName(L"new");
    EXPECT_EQ(container.GetHstvsByName(L"old"), Handles{h1});
    // Storing the same pointer again deletes nothing but files it under its present name.
    EXPECT_TRUE(container.SetStv(h0, container.GetStv(h0)));
    EXPECT_EQ(container.GetHstvsByName(L"new"), Handles{h0});
    EXPECT_EQ(container.GetHstvsByName(L"old"), Handles{h1});
    // Renamed back before being stored again: found under the old name once more.
    container.GetStv(h1)->SetName(L"other");
    container.GetStv(h1)->SetName(L"old");
    EXPECT_EQ(container.GetHstvsByName(L"old"), Handles{h1});
    // Deletion has to remove the entry under the later name, not the one the variable first came
    // in with.
    EXPECT_TRUE(container.DeleteStv(h0));
    EXPECT_EQ(container.GetHstvsByName(L"new"), Handles());
}

// Each container has an index of its own, also when many live at once.
TEST_F(KRStvStorageVariableContainerTest, LookupByNamePerContainer) {
    std::vector<std::unique_ptr<KRStvStorageVariableContainer>> containers;
    for (int i = 0; i < 600; ++i) {
        containers.push_back(std::make_unique<KRStvStorageVariableContainer>());
        // Each variable gets handle 0 in its container, so the handles cannot tell the containers
        // apart; only the names x0 to x599 do.
        containers.back()->AddStv(MakeNamed(L"x" + std::to_wstring(i)));
    }
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(containers[i]->GetHstvsByName(L"x" + std::to_wstring(i)), Handles{0}) << i;
        // Asks for a name held by another container: for i = 0 it is x599, which only the last one
        // has, so the answer must be empty.
        EXPECT_EQ(containers[i]->GetHstvsByName(L"x" + std::to_wstring(599 - i)),
                  i == 599 - i ? Handles{0} : Handles())
            << i;
    }
    // Destroys every second container; the indexes of the odd ones must survive that untouched.
    for (int i = 0; i < 600; i += 2) {
        containers[i].reset();
    }
    for (int i = 1; i < 600; i += 2) {
        EXPECT_EQ(containers[i]->GetHstvsByName(L"x" + std::to_wstring(i)), Handles{0}) << i;
    }
}

}  // namespace
