// Allocation failure: each operation runs with its first, second, third, ... allocation
// throwing std::bad_alloc until it completes. After every failure nothing leaks (the harness
// counts live allocations; the asan build checks as well) and the object keeps its invariants:
// payloads and values are whole (the old one or the new one), the container's system variable
// cache rebuilds to what is stored, the key mapping's indices agree, the registry holds what it
// held, and formatters format as before.
#include "KRGenConvert.h"
#include "KRGenOsInfo.h"
#include "KRGenTime.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvKeyMapping.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"
#include "KRStvValueContainer.h"
#include "KRStvValueFormatter.h"
#include "Txts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KRTestText.h"
#include "KRTestTypes.h"

#if !defined(_WIN32)

#include "KRAllocFailure.h"
#include <unistd.h>

namespace {

using KRAlloc::ForEachFailure;
using Stv::EValueType;

// Texts long enough to live on the heap, for every value type.
const std::vector<std::wstring>& Texts() {
    // The list is a function-local static, so it is built on the first call. The tests call
    // Texts() in the head of a loop, outside ForEachFailure, so building it never meets an
    // injected failure and is not mistaken for a leak. The texts differ in kind, so each value
    // type meets some that suit it and some that do not.
    static const std::vector<std::wstring> s_texts = {L"+00000000000000000000012345",
                                                      L"  a text with blanks that is long  ",
                                                      L"2026-12-22T16:58:01.25+01:00",
                                                      L"-2.03:04:05.5000000",
                                                      L"6.02214076E+0023",
                                                      L"not a number at all, but long"};
    return s_texts;
}

// The list also has to be usable for numbers that are no value type: NoHalfWrittenPayload asks
// KRTest::IsValueType for each entry before it decides what to expect.
const std::vector<std::int32_t> kTypes = KRTest::TypeNumbersAndNeighbours();

// --- Values ------------------------------------------------------------------------------------

TEST(AllocFailure, MakingValues) {
    // The setup hands over a dummy int and the check is empty, because there is no state to
    // inspect: ForEachFailure itself compares the exception with the injected failure and the live
    // counts before and after.
    for (const std::int32_t n : kTypes) {
        const auto type = static_cast<EValueType>(n);
        for (const std::wstring& text : Texts()) {
            ForEachFailure([] { return 0; },
                           [&](int&) {
                               // The objects are built one after the other in one scope. When a
                               // later one fails, the earlier ones are destroyed while the
                               // exception unwinds, so a leak in a constructor or in a destructor
                               // shows in the live count.
                               const KRStvValue byCopy(type, text);
                               const KRStvValue byMove(type, std::wstring(text));
                               const KRStvValue made = KRStvValue::MakeStvValue(type, text);
                               const KRStvValueConst constant(made, text);
                               const KRStvValueConst copied(constant);
                           },
                           [](int&, bool) {});
        }
    }
}

// MakeStvValue into a value and ConvertToType into a payload replace their target as a whole or
// not at all.
TEST(AllocFailure, NoHalfWrittenPayload) {
    // Differs from the texts used below, so an old payload cannot be taken for a new one.
    const KRStvValue previous(Stv::eVtString, L"the previous payload, long enough");
    for (const std::int32_t n : kTypes) {
        const auto type = static_cast<EValueType>(n);
        for (const std::wstring& text : Texts()) {
            // Built while allocations succeed, as the reference. MakeStvValue with a target has to
            // give the same value as this constructor, also for type numbers outside the known
            // ones.
            const KRStvValue expected(type, text);
            ForEachFailure([&] { return previous; },
                           [&](KRStvValue& out) { KRStvValue::MakeStvValue(type, text, &out); },
                           [&](KRStvValue& out, bool failed) {
                               // The target must equal one of two complete values. A new type
                               // beside the old text, or the reverse, matches neither and is
                               // reported.
                               EXPECT_EQ(out, failed ? previous : expected) << n;
                           });

            const KRStvValueData data(text);
            KRStvValueData converted;
            // The reference conversion, done without failures. For a number that is no value type
            // it is not used, as the checks below then expect the target unchanged.
            KRStvValueDataUtil::ConvertToType(type, data, &converted);
            const KRStvValueData untouched(L"the payload before, long enough");
            const bool inRange = KRTest::IsValueType(n);
            ForEachFailure(
                [&] { return untouched; },
                [&](KRStvValueData& out) { KRStvValueDataUtil::ConvertToType(type, data, &out); },
                [&](KRStvValueData& out, bool failed) {
                    // The condition reads (failed || !inRange): the old payload stays after a
                    // failed allocation and also when the type number is not a value type. The
                    // second case is no failure, so nothing is thrown.
                    EXPECT_EQ(out, failed || !inRange ? untouched : converted) << n;
                });
            // The target may be the source itself.
            ForEachFailure([&] { return data; },
                           [&](KRStvValueData& inOut) {
                               // Source and target are one object here. Writing into the target
                               // before the result is complete would destroy the input, and a
                               // failure after that could not leave the old payload in place.
                               KRStvValueDataUtil::ConvertToType(type, inOut, &inOut);
                           },
                           [&](KRStvValueData& inOut, bool failed) {
                               // What stays after a failure is the source payload itself, since it
                               // is also the target.
                               EXPECT_EQ(inOut, failed || !inRange ? data : converted) << n;
                           });
            ForEachFailure([] { return 0; },
                           [&](int&) {
                               // The form that returns its result and IsType have no target that
                               // could be left half written, so the harness's own checks for a
                               // leak and a swallowed failure are enough.
                               const KRStvValueData result =
                                   KRStvValueDataUtil::ConvertToType(type, data);
                               const bool isType = KRStvValueDataUtil::IsType(type, data);
                               static_cast<void>(isType);
                           },
                           [](int&, bool) {});
        }
    }
}

// Copy assignment of payloads and values: the target is the old or the new one.
TEST(AllocFailure, CopyAssignmentIsWhole) {
    // Source and target differ in both type and text. If assignment set the type and then failed
    // on the text, the result would equal neither of them.
    const KRStvValue source(Stv::eVtString, L"the source text, long enough to allocate");
    const KRStvValue target(Stv::eVtInt, L"123456789");
    ForEachFailure([&] { return target; }, [&](KRStvValue& v) { v = source; },
                   [&](KRStvValue& v, bool failed) { EXPECT_EQ(v, failed ? target : source); });

    const KRStvValueData sourceData(L"another source text, long enough");
    // One character fits into the string object itself, while the source text does not, so the
    // assignment has to allocate and the failure falls in the middle of it.
    const KRStvValueData targetData(L"x");
    ForEachFailure(
        [&] { return targetData; }, [&](KRStvValueData& d) { d = sourceData; },
        [&](KRStvValueData& d, bool failed) { EXPECT_EQ(d, failed ? targetData : sourceData); });

    // A KRStvValueConst carries a value and a representation text. Both are compared with the same
    // expected object, so a new value beside the old representation is caught.
    const KRStvValueConst sourceConst(source, L"a representation, long enough to allocate");
    const KRStvValueConst targetConst(target, L"old");
    ForEachFailure([&] { return targetConst; }, [&](KRStvValueConst& c) { c = sourceConst; },
                   [&](KRStvValueConst& c, bool failed) {
                       const KRStvValueConst& expected = failed ? targetConst : sourceConst;
                       EXPECT_EQ(c.GetStvValue(), expected.GetStvValue());
                       EXPECT_EQ(c.GetAsStringRep(), expected.GetAsStringRep());
                   });
}

// --- Definitions -------------------------------------------------------------------------------

Stv::Properties FullDefinition(const std::wstring& tag) {
    // The tag goes into the texts alone; the numbers, the range and the flags are the same for
    // every tag. Two definitions are therefore told apart by their texts, and a test that looks
    // for a mixture must use two different tags.
    Stv::Properties p(L"name " + tag + L" long enough", L"description " + tag + L" long enough",
                      static_cast<Stv::EScope>(2), Stv::eVtDouble, L"unit " + tag + L" long",
                      Stv::Notation(L"format " + tag + L" long enough"), true, false);
    p.m_vecPredefinedString = {L"first " + tag + L" predefined", L"second " + tag + L" predefined"};
    p.m_vecPredefinedDouble = {1.5, 2.5, 3.5};
    p.m_range = Stv::Range(1.0, 9.0);
    p.m_ePredefType = Stv::ePredefTypeList;
    return p;
}

// Puts the fields into a tuple, so that EXPECT_EQ compares two definitions in one step. A field
// that is not listed here is not compared by any test that uses this function. The tuple copies
// strings and vectors and so allocates; the tests call it from their checks, where allocations
// succeed.
auto Fields(const Stv::Properties& p) {
    return std::make_tuple(p.m_strName, p.m_strDescription, p.m_eScope, p.m_eValueType,
                           p.m_strValueUnit, p.m_eValueUpdate, p.m_ePredefType,
                           p.m_vecPredefinedString, p.m_vecPredefinedDouble, p.m_range.m_dMin,
                           p.m_range.m_dMax, p.m_bOtherValueAllowed, p.m_notation.m_lPrecision,
                           p.m_notation.m_bScientific, p.m_notation.m_strFormat, p.m_bEditable);
}

TEST(AllocFailure, PropertiesCopies) {
    const Stv::Properties source = FullDefinition(L"a");
    ForEachFailure([] { return 0; },
                   [&](int&) {
                       const Stv::Properties copy(source);
                       // The constructor without unit and notation is run for a time and for a
                       // duration, each with a name that needs the heap. Both objects are built
                       // after the copy, so a failure here also unwinds through a complete
                       // definition.
                       const Stv::Properties timeDefault(L"time variable name", L"",
                                                         static_cast<Stv::EScope>(1), Stv::eVtTime,
                                                         true, true);
                       const Stv::Properties durationDefault(L"duration variable name", L"",
                                                             static_cast<Stv::EScope>(1),
                                                             Stv::eVtDuration, true, true);
                   },
                   [](int&, bool) {});
    // Assignment goes field by field: after a failure the record is still whole enough to be
    // assigned again.
    ForEachFailure([] { return FullDefinition(L""); },
                   [&](Stv::Properties& target) { target = source; },
                   [&](Stv::Properties& target, bool) {
                       // The failed flag is ignored on purpose of the weaker rule: the fields may
                       // be a mixture after a failure, so the test assigns once more without
                       // failures and then expects every listed field to match. For a variable's
                       // definition the next test asks for more.
                       target = source;
                       EXPECT_EQ(Fields(target), Fields(source));
                   });
}

// A variable's definition is replaced as a whole or not at all: a failed SetProperties or list
// setter leaves no mixture of the old and the new definition.
TEST(AllocFailure, VariableDefinitionIsReplacedWhole) {
    // The two definitions have texts of different content and length, so any text field taken from
    // the wrong one makes the comparison of the tuples fail.
    const Stv::Properties before = FullDefinition(L"old");
    const Stv::Properties after = FullDefinition(L"the new and longer one");
    ForEachFailure([&] { return std::make_unique<KRStvUserDefinedVariable>(before); },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v) { v->SetProperties(after); },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v, bool failed) {
                       EXPECT_EQ(Fields(v->GetProperties()), Fields(failed ? before : after));
                   });
    ForEachFailure([&] { return std::make_unique<KRStvUserDefinedVariable>(before); },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v) {
                       // The list holds two strings that both need the heap, so a failure can fall
                       // between them. The check below accepts the complete old list or the
                       // complete new one.
                       v->SetPredefinedString(after.m_vecPredefinedString);
                   },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v, bool failed) {
                       EXPECT_EQ(v->GetPredefinedString(), failed ? before.m_vecPredefinedString
                                                                  : after.m_vecPredefinedString);
                   });
    ForEachFailure([&] { return std::make_unique<KRStvUserDefinedVariable>(before); },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v) {
                       // Reading the definition out and copying the variable leave the variable as
                       // it is. What can go wrong is a leak, for instance when the second copy
                       // fails while the first one is alive.
                       const Stv::Properties copy = v->GetProperties();
                       const KRStvUserDefinedVariable other(*v);
                   },
                   [](std::unique_ptr<KRStvUserDefinedVariable>&, bool) {});
    // Assignment between variables has to keep the same rule as SetProperties: the whole old
    // definition or the whole new one.
    const KRStvUserDefinedVariable source(after);
    ForEachFailure([&] { return std::make_unique<KRStvUserDefinedVariable>(before); },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v) { *v = source; },
                   [&](std::unique_ptr<KRStvUserDefinedVariable>& v, bool failed) {
                       EXPECT_EQ(Fields(v->GetProperties()), Fields(failed ? before : after));
                   });
}

// --- Storage variable container ----------------------------------------------------------------

const auto kTypeA = static_cast<Stv::ETypeSysv>(5);
// A negative number, so that the cache is also tried with a type below zero. It sorts before
// kTypeA although FilledContainer stores it under a higher handle.
const auto kTypeB = static_cast<Stv::ETypeSysv>(-7);
// FilledContainer stores no variable of this type. Its handle is -1 until a test adds one, which
// shows whether the cache has noticed the addition.
const auto kTypeNew = static_cast<Stv::ETypeSysv>(9);

// Returns a bare pointer that the caller passes straight to the container, which owns it from then
// on. No test keeps a second owner.
KRStvSystemVariable* NewSystemVariable(Stv::ETypeSysv type) {
    return new KRStvSystemVariable(type, FullDefinition(L"system"), true);
}

// A container with every kind: user-defined 0, system A 1, stream 2, system A 3, physical
// stream 4, system B 5; the cache built when `cached`.
std::unique_ptr<KRStvStorageVariableContainer> FilledContainer(bool cached) {
    // Handles are given in the order of the AddStv calls, starting at 0. The tests rely on these
    // numbers, so a variable added in between would shift the handles they use. Type A is stored
    // twice, under 1 and 3, so that removing the first leaves a second one for the cache to find.
    auto c = std::make_unique<KRStvStorageVariableContainer>();
    c->AddStv(new KRStvUserDefinedVariable(FullDefinition(L"user")));
    c->AddStv(NewSystemVariable(kTypeA));
    c->AddStv(new KRStvStreamVariable(static_cast<Stv::EStrvType>(1), FullDefinition(L"stream")));
    c->AddStv(NewSystemVariable(kTypeA));
    c->AddStv(new KRStvPhysStreamVariable(L"pressure", L"bar", FullDefinition(L"phys")));
    c->AddStv(NewSystemVariable(kTypeB));
    // The query is made for its side effect, and its result is dropped. Without it, the first
    // query comes in the test's operation or in its check, so both an existing cache and one still
    // to be built are covered.
    if (cached) {
        c->GetSysvHandle(kTypeA);
    }
    return c;
}

// What the cache must say: the lowest handle of each system type among the stored variables.
std::map<Stv::ETypeSysv, std::int32_t> SystemHandlesStored(const KRStvStorageVariableContainer& c) {
    std::map<Stv::ETypeSysv, std::int32_t> truth;
    for (auto pos = c.GetIteratorBegin(); pos != c.GetIteratorEnd(); ++pos) {
        if (const auto* sysv = dynamic_cast<const KRStvSystemVariable*>(pos->second)) {
            // The iteration runs in ascending order of handles and emplace leaves an existing key
            // alone, so the lowest handle wins. For a freshly filled container that gives type A 1
            // and not 3, and type B 5.
            truth.emplace(sysv->GetTypeSysv(), pos->first);
        }
    }
    return truth;
}

// Compares each lookup of the container with what a plain walk over the stored variables finds, so
// the expectation does not depend on any cache. The container tests call it from their checks,
// when allocations succeed again, so a cache that was dropped or never built can be rebuilt here.
void ExpectCacheIsTheTruth(const KRStvStorageVariableContainer& c) {
    const auto truth = SystemHandlesStored(c);
    // The list includes types that may not be stored. For these the container has to answer -1: in
    // a freshly filled container that is kTypeNew and 0.
    for (const Stv::ETypeSysv type : {kTypeA, kTypeB, kTypeNew, static_cast<Stv::ETypeSysv>(0)}) {
        const auto pos = truth.find(type);
        EXPECT_EQ(c.GetSysvHandle(type), pos != truth.end() ? pos->second : -1) << type;
    }
    std::vector<std::int32_t> handles;
    for (auto pos = c.GetIteratorBegin(); pos != c.GetIteratorEnd(); ++pos) {
        // A failed ASSERT leaves this helper and not the calling test. It also stops the walk
        // before the loop further down dereferences the pointer.
        ASSERT_NE(pos->second, nullptr);
        handles.push_back(pos->first);
    }
    EXPECT_EQ(c.GetStvHandles(), handles);
    EXPECT_TRUE(std::is_sorted(handles.begin(), handles.end()));
    // The index by name agrees with what is stored.
    std::map<std::wstring, std::vector<std::int32_t>> byName;
    for (auto pos = c.GetIteratorBegin(); pos != c.GetIteratorEnd(); ++pos) {
        byName[pos->second->GetName()].push_back(pos->first);
    }
    // operator[] inserts an empty list for this name, so the loop below also expects an empty
    // result for a name that is not stored.
    byName[L"a name that no variable has"];
    // The system variables of FilledContainer are made from one definition, so a name may belong
    // to several handles. They were collected in ascending order and are compared in that order.
    for (const auto& [name, named] : byName) {
        EXPECT_EQ(c.GetHstvsByName(name), named) << KRTest::Show(name);
    }
}

using Container = std::unique_ptr<KRStvStorageVariableContainer>;

TEST(AllocFailure, ContainerAddStv) {
    for (const bool cached : {false, true}) {
        ForEachFailure([&] { return FilledContainer(cached); },
                       [](Container& c) {
                           // The container has to take over the variable even when AddStv fails.
                           // The temporary pointer is the only one there is, so a variable that a
                           // failed call did not delete would show as a leak.
                           c->AddStv(NewSystemVariable(kTypeNew));
                           c->AddStv(new KRStvUserDefinedVariable(FullDefinition(L"new")));
                       },
                       [](Container& c, bool failed) {
                           // The two additions are independent. A failure in the first leaves the
                           // 6 variables of the setup; a failure in the second leaves 7, as the
                           // first addition is not taken back. Without a failure there are 8.
                           EXPECT_GE(c->GetStvHandles().size(), 6u);
                           EXPECT_LE(c->GetStvHandles().size(), failed ? 7u : 8u);
                           ExpectCacheIsTheTruth(*c);
                       });
    }
}

TEST(AllocFailure, ContainerSetStv) {
    for (const bool cached : {false, true}) {
        // Under a new handle, below the others' types.
        ForEachFailure([&] { return FilledContainer(cached); },
                       [](Container& c) { c->SetStv(10, NewSystemVariable(kTypeB)); },
                       [](Container& c, bool failed) {
                           // A failed SetStv must not leave the handle behind, not even with a
                           // null pointer. On success type B is stored under 5 and 10, and the
                           // cache must go on answering 5.
                           EXPECT_EQ(c->HasStv(10), !failed);
                           ExpectCacheIsTheTruth(*c);
                       });
        // In place of the first system variable of type A.
        ForEachFailure([&] { return FilledContainer(cached); },
                       [](Container& c) { c->SetStv(1, NewSystemVariable(kTypeNew)); },
                       [](Container& c, bool) { ExpectCacheIsTheTruth(*c); });
        // In place of a variable of another name, and of itself after a rename.
        ForEachFailure([&] { return FilledContainer(cached); },
                       [](Container& c) {
                           // On success the first variable of type A is gone and the cache must
                           // move on to handle 3. After a failure the old variable is still stored
                           // and the answer stays 1.
                           c->SetStv(1, new KRStvUserDefinedVariable(FullDefinition(L"replacing")));
                       },
                       [](Container& c, bool failed) {
                           // The cast gives a non-null pointer as long as the old system variable
                           // is stored, which must be the case exactly when the replacement
                           // failed.
                           EXPECT_EQ(dynamic_cast<KRStvSystemVariable*>(c->GetStv(1)) != nullptr,
                                     failed);
                           ExpectCacheIsTheTruth(*c);
                       });
        ForEachFailure(
            [&] {
                auto c = FilledContainer(cached);
                // The name is changed directly on the variable, behind the container's back, so
                // its index by name still has the old one. Setting the variable again under its
                // own handle is what brings the index up to date.
                c->GetStv(3)->SetName(L"renamed, and long enough to be on the heap");
                return c;
            },
            [](Container& c) { c->SetStv(3, c->GetStv(3)); },
            [](Container& c, bool failed) {
                // After a failure the index does not know the new name yet and returns an empty
                // list. After success it returns handle 3.
                EXPECT_EQ(c->GetHstvsByName(L"renamed, and long enough to be on the heap"),
                          failed ? std::vector<std::int32_t>() : std::vector<std::int32_t>{3});
                // The variable passed in is the one already stored. SetStv must not delete it as
                // the replaced one, nor as the argument of a failed call.
                EXPECT_TRUE(c->HasStv(3));
                // After a failure the stored name and the index still differ because of the rename
                // in the setup, so the full comparison holds for a successful call only.
                if (!failed) {
                    ExpectCacheIsTheTruth(*c);
                }
            });
    }
}

TEST(AllocFailure, ContainerDeleteAndClear) {
    for (const bool cached : {false, true}) {
        ForEachFailure([&] { return FilledContainer(cached); },
                       [](Container& c) { c->DeleteStv(1); },
                       [](Container& c, bool failed) {
                           // Deleting may fail, but then the variable must still be there. On
                           // success the lowest handle of type A changes from 1 to 3, and
                           // ExpectCacheIsTheTruth sees whether the cache followed.
                           EXPECT_EQ(c->HasStv(1), failed);
                           ExpectCacheIsTheTruth(*c);
                       });
        ForEachFailure([&] { return FilledContainer(cached); }, [](Container& c) { c->Clear(); },
                       [](Container& c, bool failed) {
                           // Clear removes everything or nothing; a container emptied in part
                           // would give a number between 0 and 6.
                           EXPECT_EQ(c->GetStvHandles().size(), failed ? 6u : 0u);
                           ExpectCacheIsTheTruth(*c);
                       });
    }
}

TEST(AllocFailure, ContainerQueries) {
    ForEachFailure([] { return FilledContainer(false); },
                   [](Container& c) {
                       // The container comes without a cache, so the failures hit the building of
                       // it. A cache that was filled in part and then taken as complete would give
                       // wrong handles in the check that follows.
                       c->GetSysvHandle(kTypeA);
                       c->GetSysvHandle(kTypeB);
                   },
                   [](Container& c, bool) { ExpectCacheIsTheTruth(*c); });
    ForEachFailure([] { return FilledContainer(true); },
                   [](Container& c) {
                       // The expected vectors are allocated while the failure is in force too, so
                       // some values of n hit the test's own allocations. That does no harm: the
                       // exception leaves the operation in the same way. A wrong result adds a
                       // test report, at which ForEachFailure stops.
                       EXPECT_EQ(c->GetUdvHandles(), std::vector<std::int32_t>({0}));
                       EXPECT_EQ(c->GetSysvHandles(), std::vector<std::int32_t>({1, 3, 5}));
                       EXPECT_EQ(c->GetStrvHandles(), std::vector<std::int32_t>({2, 4}));
                       // With a stream type given, the selection narrows from handles 2 and 4 to
                       // the physical stream at 4.
                       EXPECT_EQ(c->GetStrvHandles(Stv::eStrvTypePhys),
                                 std::vector<std::int32_t>({4}));
                   },
                   [](Container& c, bool) { ExpectCacheIsTheTruth(*c); });
}

// A destructor cannot report a failure: destroying a container must work (and free every
// variable) even when memory is exhausted. Run in a child process, as a failure terminates.
TEST(AllocFailureDeathTest, DestroyingContainers) {
    // Destructors are noexcept by default, so a bad_alloc that escapes one calls std::terminate
    // and the child does not exit with 0. The result of Stop is not used, as destruction need not
    // allocate at all. The live count is taken after all three objects are built, so it has to be
    // lower once they are gone.
    for (std::size_t n = 1; n <= 3; ++n) {
        EXPECT_EXIT(
            {
                auto c = FilledContainer(true);
                auto values = std::make_unique<KRStvValueContainer>();
                values->Add(KRStvValueData(L"a payload that is long enough"));
                auto table = std::make_unique<KRStvKeyMapping>();
                table->Add(1, 2, 3);
                const long before = KRAlloc::Live();
                KRAlloc::FailAt(n);
                c.reset();
                values.reset();
                table.reset();
                KRAlloc::Stop();
                // Every object of the three is freed: 6 variables with their definitions
                // and the containers' own storage.
                _exit(KRAlloc::Live() < before ? 0 : 3);
            },
            testing::ExitedWithCode(0), "")
            << "allocation " << n << " failing during destruction";
    }
}

// --- Value container ---------------------------------------------------------------------------

std::unique_ptr<KRStvValueContainer> FilledValues() {
    auto v = std::make_unique<KRStvValueContainer>();
    for (int i = 0; i < 5; ++i) {
        // The handles are 0 to 4 and each payload contains its own number, so a test can tell
        // which payload it finds under a handle.
        v->Add(KRStvValueData(L"payload number " + std::to_wstring(i) + L" long enough"));
    }
    return v;
}

TEST(AllocFailure, ValueContainer) {
    using Values = std::unique_ptr<KRStvValueContainer>;
    // Set replaces a payload in place: the handles have to be the same afterwards, whether or not
    // the call failed.
    const std::vector<std::int32_t> five = {0, 1, 2, 3, 4};
    ForEachFailure(
        FilledValues, [](Values& v) { v->Add(KRStvValueData(L"one more, long enough")); },
        [&](Values& v, bool failed) { EXPECT_EQ(v->GetHandles().size(), failed ? 5u : 6u); });
    ForEachFailure(
        FilledValues, [](Values& v) { v->Set(2, KRStvValueData(L"replaced, long")); },
        [&](Values& v, bool failed) {
            EXPECT_EQ(v->GetHandles(), five);
            // Handle 2 holds its complete old text or the complete new one.
            EXPECT_EQ(v->Get(2).m_str,
                      failed ? L"payload number 2 long enough" : L"replaced, long");
        });
    // Handle 9 leaves a gap after 0 to 4, so this is an insertion under a chosen handle and not
    // the next free one. After a failure the handle must not exist.
    ForEachFailure(
        FilledValues, [](Values& v) { v->Insert(9, KRStvValueData(L"inserted, long")); },
        [&](Values& v, bool failed) { EXPECT_EQ(v->Has(9), !failed); });
    ForEachFailure(
        FilledValues, [](Values& v) { v->Clear(); },
        [&](Values& v, bool failed) { EXPECT_EQ(v->GetSize(), failed ? 5u : 0u); });
    ForEachFailure(
        FilledValues,
        [](Values& v) {
            // The two queries run first and change nothing, so a failure in them leaves handle 3
            // in place. Remove must have finished everything that can fail before it takes the
            // payload out; otherwise the payload would be lost along with the exception, and
            // Has(3) would be false after a failure.
            const auto handles = v->GetHandles();
            const auto payloads = v->GetDataTypes();
            const KRStvValueData removed = v->Remove(3);
        },
        [&](Values& v, bool failed) { EXPECT_EQ(v->Has(3), failed); });
}

// --- Factory and registry ----------------------------------------------------------------------

const auto kRegisteredLow = static_cast<Stv::ETypeSysv>(3);
const auto kRegisteredHigh = static_cast<Stv::ETypeSysv>(7);
// Lies between the two types registered by the fixture, so the identifiers are expected as 3, 5, 7
// although 5 is registered last. That tells sorting by type from the order of registration.
const auto kRegisteredNew = static_cast<Stv::ETypeSysv>(5);
constexpr unsigned kNameId = 940000;
constexpr unsigned kDescriptionId = 940001;

// The creator gets the ids of the two texts and not the texts. SetUp has to store the texts under
// these ids, as ExpectRegistry expects the stored text as the name of each created variable.
KRStvSystemVariableCreator Creator(Stv::ETypeSysv type) {
    return KRStvSystemVariableCreator(type, kNameId, kDescriptionId, static_cast<Stv::EScope>(1),
                                      Stv::eVtTime, true, false, true);
}

// The registry behind the factory is shared by the whole process. A registrar enters its creator
// when it is built and removes it when it is destroyed, so the fixture's two pointers decide how
// long the two types are known.
class AllocFailureRegistry : public testing::Test {
protected:
    void SetUp() override {
        Txts::SetString(kNameId, L"the name of a system variable, long enough");
        Txts::SetString(kDescriptionId, L"the description of a system variable, long enough");
        m_low = std::make_unique<KRStvSystemVariableRegistrar>(Creator(kRegisteredLow));
        m_high = std::make_unique<KRStvSystemVariableRegistrar>(Creator(kRegisteredHigh));
    }
    void TearDown() override {
        // The registrars are released here because the fixture's members would otherwise live
        // until after TearDown, and the registry could not be expected to be empty yet. An entry
        // left behind by a test is reported by that test.
        m_low.reset();
        m_high.reset();
        EXPECT_TRUE(KRStvStorageVariablesFactory::GetAllIdentifiers().empty());
    }

    // The types must be given in ascending order, as the lists are compared element by element.
    // Creating a variable of each type shows that the entry is usable and not just listed.
    static void ExpectRegistry(const std::vector<Stv::ETypeSysv>& types) {
        EXPECT_EQ(KRStvStorageVariablesFactory::GetAllIdentifiers(), types);
        for (const Stv::ETypeSysv type : types) {
            // The factory returns a bare pointer that the caller owns.
            const std::unique_ptr<KRStvSystemVariable> v(
                KRStvStorageVariablesFactory::CreateSystemVariable(type));
            ASSERT_NE(v, nullptr) << type;
            EXPECT_EQ(v->GetTypeSysv(), type);
            EXPECT_EQ(v->GetName(), L"the name of a system variable, long enough");
        }
    }

    std::unique_ptr<KRStvSystemVariableRegistrar> m_low;
    std::unique_ptr<KRStvSystemVariableRegistrar> m_high;
};

TEST_F(AllocFailureRegistry, Registration) {
    using Registrar = std::unique_ptr<KRStvSystemVariableRegistrar>;
    // Made outside the operation, so that the injected failures hit the registrar and its
    // registration and not the construction of the creator.
    const KRStvSystemVariableCreator creator = Creator(kRegisteredNew);
    ForEachFailure(
        [] { return Registrar(); },
        [&](Registrar& r) { r = std::make_unique<KRStvSystemVariableRegistrar>(creator); },
        [](Registrar& r, bool failed) {
            // The pointer is assigned after make_unique has returned, so it stays null when the
            // constructor throws. No destructor runs for such a registrar, so the constructor
            // itself has to leave no entry in the registry.
            EXPECT_EQ(r == nullptr, failed);
            if (failed) {
                ExpectRegistry({kRegisteredLow, kRegisteredHigh});
            } else {
                ExpectRegistry({kRegisteredLow, kRegisteredNew, kRegisteredHigh});
            }
        });
    // Each run's registrar was destroyed together with its state, so the new type must be gone
    // again and the fixture's two entries left as they were.
    ExpectRegistry({kRegisteredLow, kRegisteredHigh});
}

TEST_F(AllocFailureRegistry, CreatingVariables) {
    using Owned = std::vector<std::unique_ptr<KRStvStorageVariable>>;
    // Room made beforehand, so that only the library's allocations fail.
    const auto room = [] {
        Owned owned;
        // No operation adds more than 4 elements, so emplace_back never has to grow the vector. If
        // growing failed, a bare pointer that the factory had just returned would have no owner
        // yet and would leak.
        owned.reserve(8);
        return owned;
    };
    ForEachFailure(
        room,
        [](Owned& owned) {
            for (KRStvSystemVariable* v :
                 KRStvStorageVariablesFactory::CreateAllSystemVariables()) {
                owned.emplace_back(v);
            }
        },
        [](Owned& owned, bool failed) {
            // All variables are created in the one call, before the first is stored in the vector.
            // A failure therefore leaves 0 and means the factory has to delete those it had
            // already made; success gives one for each of the 2 registered types.
            EXPECT_EQ(owned.size(), failed ? 0u : 2u);
            ExpectRegistry({kRegisteredLow, kRegisteredHigh});
        });
    ForEachFailure(
        room,
        [](Owned& owned) {
            // Four separate calls, each stored before the next one starts. A failure may leave any
            // number of finished variables in the vector, so the check looks at the registry and
            // not at the size.
            owned.emplace_back(KRStvStorageVariablesFactory::CreateSystemVariable(kRegisteredHigh));
            owned.emplace_back(
                KRStvStorageVariablesFactory::CreateUserDefinedVariable(FullDefinition(L"u")));
            owned.emplace_back(KRStvStorageVariablesFactory::CreateStreamVariable(
                static_cast<Stv::EStrvType>(1), FullDefinition(L"s")));
            owned.emplace_back(KRStvStorageVariablesFactory::CreatePhysStreamVariable(
                L"physical type, long enough", L"physical unit, long enough",
                FullDefinition(L"p")));
        },
        [](Owned&, bool) {
            ExpectRegistry({kRegisteredLow, kRegisteredHigh});
        });
}

// --- Key mapping -------------------------------------------------------------------------------

using Entry = KRStvKeyMappingEntry;

// A table of `count` entries that share fields, and the entries in the order added.
std::pair<std::unique_ptr<KRStvKeyMapping>, std::vector<Entry>> FilledTable(int count) {
    auto table = std::make_unique<KRStvKeyMapping>();
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        // The second number is i itself, so each pair of the first two is unique, while the first
        // and the third repeat and give selections with several entries. For i = 7 the entry is
        // (3, 7, 1).
        const Entry e(i % 4, i, i % 3);
        table->Add(e.m_hstv, e.m_hstvValueKey, e.m_hstvValue);
        entries.push_back(e);
    }
    return {std::move(table), entries};
}

// Every index holds exactly `entries`, selections in the order of addition.
void ExpectIndicesAgree(const KRStvKeyMapping& table, const std::vector<Entry>& entries) {
    std::vector<Entry> all = table.GetEntries();
    std::vector<Entry> expected = entries;
    // The order of GetEntries is not part of what is checked, so both lists are sorted first. The
    // selections further down are compared unsorted.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    for (const Entry& e : entries) {
        EXPECT_EQ(table.Get(e.m_hstv, e.m_hstvValueKey), e.m_hstvValue);
    }
    // The range covers numbers that occur in some fields and numbers that occur in none, such as
    // -1, for which the selection must be empty. The expected lists are gathered by a plain scan,
    // which keeps the order of addition.
    for (std::int32_t n = -1; n < 50; ++n) {
        std::vector<Entry> byHstv;
        std::vector<Entry> byKey;
        std::vector<Entry> byValue;
        for (const Entry& e : entries) {
            if (e.m_hstv == n) {
                byHstv.push_back(e);
            }
            if (e.m_hstvValueKey == n) {
                byKey.push_back(e);
            }
            if (e.m_hstvValue == n) {
                byValue.push_back(e);
            }
        }
        EXPECT_EQ(table.GetEntriesHstv(n), byHstv) << n;
        EXPECT_EQ(table.GetEntriesHstvValueKey(n), byKey) << n;
        EXPECT_EQ(table.GetEntriesHstvValue(n), byValue) << n;
    }
}

TEST(AllocFailure, KeyMappingAdd) {
    // Table sizes around the growth of the hashed index's buckets.
    for (int count = 0; count < 120; ++count) {
        ForEachFailure([&] { return FilledTable(count); },
                       [](auto& t) { t.first->Add(2, 1000, 7); },
                       [&](auto& t, bool failed) {
                           // The reference list follows the table here and not in the operation,
                           // so that its own allocation cannot fail. The added entry shares its
                           // first number with existing ones once the table has 3 entries, while
                           // the key 1000 is always new.
                           if (!failed) {
                               t.second.emplace_back(2, 1000, 7);
                           }
                           ExpectIndicesAgree(*t.first, t.second);
                           EXPECT_EQ(t.first->Has(2, 1000), !failed);
                       });
        // Stops at the first table size that shows a fault, as the larger ones would probably
        // repeat the same report.
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(AllocFailure, KeyMappingSelections) {
    ForEachFailure([] { return FilledTable(30); },
                   [](auto& t) {
                       // With 30 entries the selections hold 8 entries for the first number 1 (i =
                       // 1, 5, ... 29), one for the key 7, and 10 for the value 2 (i = 2, 5, ...
                       // 29). The results are dropped; the check makes sure that the reading left
                       // the table as it was.
                       const auto all = t.first->GetEntries();
                       const auto byHstv = t.first->GetEntriesHstv(1);
                       const auto byKey = t.first->GetEntriesHstvValueKey(7);
                       const auto byValue = t.first->GetEntriesHstvValue(2);
                   },
                   [](auto& t, bool) { ExpectIndicesAgree(*t.first, t.second); });
}

// --- Checks and formats ------------------------------------------------------------------------

struct Shown {
    // The two vectors run in parallel: values[i] belongs to vars[i].
    std::vector<std::unique_ptr<KRStvStorageVariable>> vars;
    std::vector<KRStvValue> values;
};

Shown VariablesAndValues() {
    Shown s;
    auto add = [&s](EValueType type, const Stv::Notation& notation, const std::wstring& text) {
        Stv::Properties p(L"variable", L"", static_cast<Stv::EScope>(1), type, L"unit, long enough",
                          notation, true, false);
        // Every variable gets both lists, whatever its type. The double 2.5 and the string "the
        // label of true" used below are entries of them, so those values have a match.
        p.m_vecPredefinedString = {L"the label of false", L"the label of true"};
        p.m_ePredefType = Stv::ePredefTypeList;
        p.m_vecPredefinedDouble = {2.5};
        s.vars.push_back(std::make_unique<KRStvUserDefinedVariable>(p));
        s.values.emplace_back(type, text);
    };
    add(Stv::eVtBool, Stv::Notation(), L"true");
    add(Stv::eVtDouble, Stv::Notation(3, true), L"2.5");
    // This time with a mask has index 2, which FormatsInALocaleNotSeenBefore uses directly. Keep
    // its place when adding a variable.
    add(Stv::eVtTime, Stv::Notation(L"EEEE d MMMM yyyy HH:mm:ss.SSS a"),
        L"2026-12-22T16:58:01.25Z");
    add(Stv::eVtTime, Stv::Notation(), L"2026-12-22T16:58:01.25Z");
    add(Stv::eVtDuration, Stv::Notation(L"d 'days and' HH:mm:ss.SSSSSSS"), L"-2.03:04:05.5");
    add(Stv::eVtString, Stv::Notation(), L"the label of true");
    add(Stv::eVtStringFree, Stv::Notation(), L"any text at all, long enough");
    return s;
}

TEST(AllocFailure, ChecksAndFormats) {
    // A fixed locale makes the texts independent of the machine's setting. It applies beyond this
    // test, so it is set back to 0 at the end.
    KRGenOsInfo::SetDefaultLocale(0x0407);
    const Shown s = VariablesAndValues();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    for (std::size_t i = 0; i < s.vars.size(); ++i) {
        const KRStvStorageVariable* var = s.vars[i].get();
        const KRStvValue& value = s.values[i];
        // The undisturbed run gives the text to compare with, and it comes before the failures, so
        // data kept from the first use is already there when the live allocations are counted.
        const std::wstring expected = formatters->Format(0, var, value);
        const bool accepted = checkers->GetChecker(var->GetValueType())->Check(var, value);
        ForEachFailure([] { return std::wstring(); },
                       [&](std::wstring& shown) { shown = formatters->Format(0, var, value); },
                       [&](std::wstring& shown, bool failed) {
                           // The assignment happens after Format has returned, so a failure leaves
                           // the empty string of the setup. Formatting again then shows that the
                           // failed call left nothing broken in the shared formatter.
                           EXPECT_EQ(shown, failed ? L"" : expected) << i;
                           EXPECT_EQ(formatters->Format(0, var, value), expected) << i;
                       });
        ForEachFailure(
            [] { return false; },
            [&](bool& ok) { ok = checkers->GetChecker(var->GetValueType())->Check(var, value); },
            [&](bool& ok, bool failed) {
                // After a failure the flag still holds the false of the setup, which says nothing
                // about the value.
                if (!failed) {
                    EXPECT_EQ(ok, accepted) << i;
                }
            });
    }
    KRGenOsInfo::SetDefaultLocale(0);
}

// CheckText builds the stored form aside: a failed allocation leaves the value as it was.
TEST(AllocFailure, CheckTextLeavesTheValueWholeOrUntouched) {
    const Shown s = VariablesAndValues();
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValue before(Stv::eVtString, L"the value before, long enough to be on the heap");
    for (std::size_t i = 0; i < s.vars.size(); ++i) {
        const KRStvStorageVariable* var = s.vars[i].get();
        const std::wstring text = s.values[i].GetAsString();
        // Starts as the same value the operation starts with. If CheckText leaves the value alone
        // for some text, the expectation is then the untouched one.
        KRStvValue expectedValue = before;
        const Stv::ECheckResult expected = checkers->CheckText(var, text, &expectedValue);
        struct State {
            KRStvValue value;
            Stv::ECheckResult result;
        };
        ForEachFailure(
            [&] {
                return State{before, Stv::eCheckNoVariable};
            },
            [&](State& st) { st.result = checkers->CheckText(var, text, &st.value); },
            [&](State& st, bool failed) {
                EXPECT_EQ(st.value, failed ? before : expectedValue) << i;
                // The result is assigned after the call has returned, so it has a meaning only
                // when nothing was thrown.
                if (!failed) {
                    EXPECT_EQ(st.result, expected) << i;
                }
            });
        // With the display too: both whole, or both untouched.
        const std::wstring shownBefore = L"the display before, long enough to be on the heap";
        std::wstring expectedShown = shownBefore;
        // Without a value to fill, the call yields the display alone. The expectation for the call
        // with both targets is put together from this text and the value found above.
        checkers->CheckText(var, text, nullptr, &expectedShown);
        struct Shown2 {
            KRStvValue value;
            std::wstring shown;
        };
        ForEachFailure(
            [&] {
                return Shown2{before, shownBefore};
            },
            [&](Shown2& st) { checkers->CheckText(var, text, &st.value, &st.shown); },
            [&](Shown2& st, bool failed) {
                // Both targets are compared by the same flag. A call that stored the new value and
                // then failed on the display would pass the second comparison and fail this one.
                EXPECT_EQ(st.value, failed ? before : expectedValue) << i;
                EXPECT_EQ(st.shown, failed ? shownBefore : expectedShown) << i;
            });
    }
}

// The locale data cache filled for the first time while allocations fail: a failed fill leaves
// no broken record behind.
TEST(AllocFailure, FormatsInALocaleNotSeenBefore) {
    const Shown s = VariablesAndValues();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    // None of these locales is used elsewhere in this file, so their data is not yet in the cache
    // when the loop reaches them.
    const unsigned long locales[] = {0x0416, 0x0C0A, 0x0410, 0x0413};
    for (const unsigned long locale : locales) {
        KRGenOsInfo::SetDefaultLocale(locale);
        std::wstring shown;
        // The loop is written out because ForEachFailure starts with a run without failure, which
        // would fill the cache before the first injected one. Its leak check would not fit either,
        // as a successful fill keeps its data.
        for (std::size_t n = 1; n < 100000; ++n) {
            KRAlloc::FailAt(n);
            bool failed = false;
            try {
                shown = formatters->Format(0, s.vars[2].get(), s.values[2]);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            // False means that the n-th allocation was not reached, so Format got through and
            // shown holds its text. Otherwise the next round tries again with a later allocation,
            // on whatever the failed attempt left in the cache.
            if (!KRAlloc::Stop()) {
                break;
            }
            EXPECT_TRUE(failed) << "allocation " << n;
        }
        // A formatter built afterwards agrees with the one that got through.
        KRGenTimeStringFormatter fresh;
        // The mask and the locale are the same as in the loop, so the two texts can differ only if
        // one of the ways to the locale data went wrong.
        fresh.SetAbsoluteMask(s.vars[2]->GetFormat(), locale);
        KRGenTime t(KRGenTime::eInitNull);
        ASSERT_TRUE(Gen::convert<KRGenTime>(s.values[2].GetAsString(), &t));
        EXPECT_EQ(shown, fresh.Format2String(t, true)) << std::hex << locale;
    }
    // Back to the setting that ChecksAndFormats also leaves behind, so later tests do not run in
    // the last of the four locales.
    KRGenOsInfo::SetDefaultLocale(0);
}

}  // namespace

#else

// Each DLL allocates through the C++ runtime DLL, which the program's replaced operator new
// does not reach: failures cannot be injected into the library's own allocations there.
TEST(AllocFailure, NotOnWindows) {
    GTEST_SKIP() << "a replaced global operator new serves only the program itself on Windows, "
                    "not the library's DLLs";
}

#endif
