#include "KRGenHandleMap.h"
#include "KRStvValue.h"
#include "KRStvValueContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Handle = std::int32_t;
using Generator = KRGenHmHandleGeneratorTidy<Handle>;
constexpr Handle kMax = std::numeric_limits<Handle>::max();

// Element of the pointer map that counts its lives and records the order of its deaths.
class Tracked {
public:
    explicit Tracked(int id) : m_id(id) { ++ms_nAlive; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        --ms_nAlive;
        ms_deleted.push_back(m_id);
    }

    int m_id;

    static int ms_nAlive;
    static std::vector<int> ms_deleted;
};

int Tracked::ms_nAlive = 0;
std::vector<int> Tracked::ms_deleted;

// The value map: payloads held by value in a std::map; disposal does nothing.
struct ValueMapTraits {
    using Map = KRStvValueMap;
    using Element = KRStvValueData;
    static constexpr bool kOwns = false;

    static std::unique_ptr<Map> MakeMap() { return std::make_unique<KRStvValueContainer>(); }
    static std::unique_ptr<Map> MakeMap(const Generator& generator) {
        return std::make_unique<Map>(-1, 0, KRStvValueData(), generator);
    }
    static Element Make(int id) { return KRStvValueData(std::to_wstring(id)); }
    // -1 for the default (empty) element.
    static int Id(const Element& element) {
        return element.m_str.empty() ? -1 : std::stoi(element.m_str);
    }
    static void Release(const Element& /*element*/) {}
};

// The pointer map: owning pointers in a flat map; disposal deletes. The maps used as they are
// are of the final class, as in the storage variable container; the tests' own maps derive from
// the flat map.
struct PointerMapTraits {
    using Map = KRGenHmHandleFmap<Handle, Tracked*, KRGenHmDelete<Tracked*>, Generator>;
    using Final = KRGenHmHandleFmapFinal<Handle, Tracked*, KRGenHmDelete<Tracked*>, Generator>;
    using Element = Tracked*;
    static constexpr bool kOwns = true;

    static std::unique_ptr<Map> MakeMap() { return std::make_unique<Final>(-1, 0, nullptr); }
    static std::unique_ptr<Map> MakeMap(const Generator& generator) {
        return std::make_unique<Final>(-1, 0, nullptr, generator);
    }
    static Element Make(int id) { return new Tracked(id); }
    static int Id(const Element& element) { return element != nullptr ? element->m_id : -1; }
    static void Release(Element element) { delete element; }
};

// A map that records its hooks and the virtual operations that its base calls, and can steer
// GetNextHandle and Delete.
template <typename Base>
class RecordingMap : public Base {
public:
    using Base::Base;
    using Handle = std::int32_t;

    std::vector<std::string>* m_pLog = nullptr;  // outlives the map
    Handle m_hForcedNext = -1;                   // issued instead when not -1
    Handle m_hKeep = -1;                         // Delete refuses this handle

    Handle GetNextHandle() const override {
        Log("next");
        return m_hForcedNext != -1 ? m_hForcedNext : Base::GetNextHandle();
    }
    std::vector<Handle> GetHandles() const override {
        Log("handles");
        return Base::GetHandles();
    }
    bool Delete(Handle h) override {
        Log("delete " + std::to_string(h));
        return h != m_hKeep && Base::Delete(h);
    }

protected:
    void OnAddHandle(Handle h) override { Log("add " + std::to_string(h)); }
    // The entry is still there while the hook runs.
    void OnRemoveHandle(Handle h) override {
        Log("remove " + std::to_string(h) + (Base::Has(h) ? " present" : " absent"));
    }
    void OnSetHandle(Handle h) override { Log("set " + std::to_string(h)); }

private:
    void Log(const std::string& entry) const {
        if (m_pLog != nullptr) {
            m_pLog->push_back(entry);
        }
    }
};

// Records, on top of RecordingMap, every call of the public operations that the map's own
// operations reach only through their private implementations.
template <typename Base>
class FullRecordingMap : public RecordingMap<Base> {
    using Recording = RecordingMap<Base>;

public:
    using Recording::Recording;
    using Handle = std::int32_t;
    using Element = typename Base::const_iterator::value_type::second_type;

    bool Has(Handle h) const override {
        Log("Has " + std::to_string(h));
        return Recording::Has(h);
    }
    bool Get(Handle h, Element* pOut) const override {
        Log("Get " + std::to_string(h));
        return Recording::Get(h, pOut);
    }
    Element Get(Handle h) const override {
        Log("Get " + std::to_string(h));
        return Recording::Get(h);
    }
    bool Set(Handle h, const Element& t) override {
        Log("Set " + std::to_string(h));
        return Recording::Set(h, t);
    }
    bool Insert(Handle h, const Element& t) override {
        Log("Insert " + std::to_string(h));
        return Recording::Insert(h, t);
    }
    Element Remove(Handle h) override {
        Log("Remove " + std::to_string(h));
        return Recording::Remove(h);
    }

private:
    void Log(const std::string& entry) const {
        if (this->m_pLog != nullptr) {
            this->m_pLog->push_back(entry);
        }
    }
};

template <typename Traits>
class KRGenHandleMapTest : public ::testing::Test {
protected:
    using Map = typename Traits::Map;
    using Element = typename Traits::Element;

    void SetUp() override {
        Tracked::ms_nAlive = 0;
        Tracked::ms_deleted.clear();
    }
    // Every pointer element has been deleted exactly once.
    void TearDown() override { EXPECT_EQ(Tracked::ms_nAlive, 0); }

    static Element Make(int id) { return Traits::Make(id); }
    static int Id(const Element& element) { return Traits::Id(element); }
    // Live pointer elements; only checked for the pointer map.
    static void ExpectAlive(int n) {
        if (Traits::kOwns) {
            EXPECT_EQ(Tracked::ms_nAlive, n);
        }
    }
    static std::vector<int> Ids(const std::vector<Element>& elements) {
        std::vector<int> ids;
        for (const auto& element : elements) {
            ids.push_back(Id(element));
        }
        return ids;
    }
    static std::vector<Handle> Adds(Map& map, int count) {
        std::vector<Handle> handles;
        for (int i = 0; i < count; ++i) {
            handles.push_back(map.Add(Make(100 + i)));
        }
        return handles;
    }
};

using MapTypes = ::testing::Types<ValueMapTraits, PointerMapTraits>;
TYPED_TEST_SUITE(KRGenHandleMapTest, MapTypes);

TYPED_TEST(KRGenHandleMapTest, FreshMapIsEmptyAndAnswersDefaults) {
    auto map = TypeParam::MakeMap();
    EXPECT_TRUE(map->IsEmpty());
    EXPECT_EQ(map->GetSize(), 0u);
    EXPECT_TRUE(map->GetHandles().empty());
    EXPECT_TRUE(map->GetDataTypes().empty());
    EXPECT_TRUE(map->GetIteratorRange().empty());
    EXPECT_EQ(map->GetIteratorBegin(), map->GetIteratorEnd());
    EXPECT_EQ(map->GetHandleDefault(), 0);
    EXPECT_FALSE(map->Has(5));
    EXPECT_EQ(this->Id(map->Get(5)), -1);

    auto out = this->Make(7);
    EXPECT_FALSE(map->Get(5, &out));
    EXPECT_EQ(this->Id(out), 7);  // left as it was
    TypeParam::Release(out);

    EXPECT_EQ(this->Id(map->Remove(5)), -1);
    EXPECT_FALSE(map->Delete(5));
    static_assert(!std::is_copy_constructible_v<typename TypeParam::Map>);
    static_assert(!std::is_copy_assignable_v<typename TypeParam::Map>);
}

TYPED_TEST(KRGenHandleMapTest, IssuedHandlesRiseAndAreNotReissued) {
    auto map = TypeParam::MakeMap();
    EXPECT_EQ(this->Adds(*map, 3), (std::vector<Handle>{0, 1, 2}));
    EXPECT_TRUE(map->Delete(1));
    this->ExpectAlive(2);
    EXPECT_EQ(map->Add(this->Make(3)), 3);
    TypeParam::Release(map->Remove(3));
    EXPECT_EQ(map->Add(this->Make(4)), 4);
    EXPECT_EQ(map->GetHandles(), (std::vector<Handle>{0, 2, 4}));
}

TYPED_TEST(KRGenHandleMapTest, IssueSkipsHandlesChosenByTheCaller) {
    auto map = TypeParam::MakeMap();
    EXPECT_TRUE(map->Insert(5, this->Make(5)));
    EXPECT_EQ(this->Adds(*map, 6), (std::vector<Handle>{0, 1, 2, 3, 4, 6}));

    auto below = TypeParam::MakeMap();
    EXPECT_TRUE(below->Insert(-5, this->Make(-5)));
    EXPECT_EQ(below->Add(this->Make(0)), 0);  // the candidate lies above every handle

    auto set = TypeParam::MakeMap();
    EXPECT_TRUE(set->Set(1, this->Make(1)));
    EXPECT_EQ(this->Adds(*set, 2), (std::vector<Handle>{0, 2}));
}

TYPED_TEST(KRGenHandleMapTest, GetNextHandleUsesHandlesUp) {
    auto map = TypeParam::MakeMap();
    EXPECT_EQ(map->GetNextHandle(), 0);
    EXPECT_EQ(map->GetNextHandle(), 1);
    EXPECT_EQ(map->Add(this->Make(2)), 2);
    EXPECT_TRUE(map->IsEmpty() == false);
    EXPECT_EQ(map->GetSize(), 1u);
}

TYPED_TEST(KRGenHandleMapTest, ClearDisposesAscendingAndDoesNotResetIssue) {
    auto map = TypeParam::MakeMap();
    EXPECT_TRUE(map->Insert(9, this->Make(9)));
    EXPECT_TRUE(map->Insert(-3, this->Make(-3)));
    EXPECT_TRUE(map->Insert(4, this->Make(4)));
    map->Clear();
    EXPECT_TRUE(map->IsEmpty());
    if (TypeParam::kOwns) {
        EXPECT_EQ(Tracked::ms_deleted, (std::vector<int>{-3, 4, 9}));
    }

    auto issued = TypeParam::MakeMap();
    this->Adds(*issued, 3);
    issued->Clear();
    EXPECT_TRUE(issued->IsEmpty());
    EXPECT_EQ(issued->Add(this->Make(3)), 3);
}

TYPED_TEST(KRGenHandleMapTest, InsertOnTakenHandleKeepsTheStoredElement) {
    auto map = TypeParam::MakeMap();
    const auto stored = this->Make(1);
    EXPECT_TRUE(map->Insert(0, stored));
    EXPECT_FALSE(map->Insert(0, this->Make(2)));  // the refused element is disposed of
    this->ExpectAlive(1);
    EXPECT_EQ(this->Id(map->Get(0)), 1);

    // The very element stored under the handle: nothing is disposed of.
    EXPECT_FALSE(map->Insert(0, stored));
    this->ExpectAlive(1);
    EXPECT_EQ(this->Id(map->Get(0)), 1);
    EXPECT_EQ(map->GetSize(), 1u);
}

TYPED_TEST(KRGenHandleMapTest, SetReplacesOrAdds) {
    auto map = TypeParam::MakeMap();
    EXPECT_TRUE(map->Set(3, this->Make(1)));
    EXPECT_TRUE(map->Set(3, this->Make(2)));  // the first element is disposed of
    this->ExpectAlive(1);
    EXPECT_EQ(this->Id(map->Get(3)), 2);
    if (TypeParam::kOwns) {
        EXPECT_EQ(Tracked::ms_deleted, (std::vector<int>{1}));
    }

    // Setting the very element again keeps it.
    const auto stored = map->Get(3);
    EXPECT_TRUE(map->Set(3, stored));
    this->ExpectAlive(1);
    EXPECT_EQ(this->Id(map->Get(3)), 2);

    // The stored element itself (same object, not only the same value).
    EXPECT_TRUE(map->Set(3, map->GetIteratorBegin()->second));
    EXPECT_EQ(this->Id(map->Get(3)), 2);
    EXPECT_EQ(map->GetSize(), 1u);
}

TYPED_TEST(KRGenHandleMapTest, GetCopiesTheElementOut) {
    auto map = TypeParam::MakeMap();
    EXPECT_EQ(map->Add(this->Make(8)), 0);
    auto out = typename TypeParam::Element();
    EXPECT_TRUE(map->Get(0, &out));
    EXPECT_EQ(this->Id(out), 8);
    EXPECT_TRUE(map->Get(0, nullptr));
    EXPECT_TRUE(map->Has(0));
}

TYPED_TEST(KRGenHandleMapTest, RemoveHandsTheElementToTheCaller) {
    auto map = TypeParam::MakeMap();
    EXPECT_EQ(map->Add(this->Make(6)), 0);
    const auto removed = map->Remove(0);
    EXPECT_EQ(this->Id(removed), 6);
    this->ExpectAlive(1);  // not deleted: the caller owns it
    EXPECT_FALSE(map->Has(0));
    EXPECT_EQ(this->Id(map->Remove(0)), -1);
    TypeParam::Release(removed);
}

TYPED_TEST(KRGenHandleMapTest, HandlesAndElementsComeInAscendingHandleOrder) {
    auto map = TypeParam::MakeMap();
    EXPECT_TRUE(map->Insert(7, this->Make(1)));   // a
    EXPECT_TRUE(map->Insert(-2, this->Make(2)));  // b
    EXPECT_TRUE(map->Insert(3, this->Make(3)));   // c
    EXPECT_EQ(map->GetHandles(), (std::vector<Handle>{-2, 3, 7}));
    EXPECT_EQ(this->Ids(map->GetDataTypes()), (std::vector<int>{2, 3, 1}));

    std::vector<Handle> iterated;
    for (const auto& entry : map->GetIteratorRange()) {
        iterated.push_back(entry.first);
    }
    EXPECT_EQ(iterated, map->GetHandles());
}

TYPED_TEST(KRGenHandleMapTest, GeneratorIsCopiedWhole) {
    // Every field of the given generator counts; the map's own first two arguments (-1, 0) do
    // not reach it.
    struct Case {
        const char* what;
        Generator generator;
        std::vector<Handle> expected;
    };
    const Case cases[] = {
        {"last handle", Generator(-1, 0, 10, 0, 0), {11, 12}},
        {"first handle", Generator(-1, 5, -1, 0, 0), {5, 6}},
        {"invalid handle", Generator(-3, -5, -3, 0, 0), {-5, -4, -2, 0}},
        {"interval", Generator(-1, 0, 10, 0, 1), {0, 1, 2}},
        {"count", Generator(-1, 0, 10, 2, 3), {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        auto map = TypeParam::MakeMap(c.generator);
        EXPECT_EQ(this->Adds(*map, static_cast<int>(c.expected.size())), c.expected) << c.what;
        EXPECT_EQ(map->GetHandleDefault(), 0) << c.what;
    }
}

TYPED_TEST(KRGenHandleMapTest, TidyIntervalOneIssuesTheLowestFreeHandle) {
    auto map = TypeParam::MakeMap(Generator(-1, 0, 1));
    for (const Handle h : {0, 2, 3}) {
        EXPECT_TRUE(map->Insert(h, this->Make(h)));
    }
    EXPECT_EQ(map->GetNextHandle(), 1);
    EXPECT_EQ(map->GetNextHandle(), 1);  // 1 was not stored
    EXPECT_EQ(map->Add(this->Make(1)), 1);
    EXPECT_EQ(map->Add(this->Make(4)), 4);
}

TYPED_TEST(KRGenHandleMapTest, TidyIntervalThreeRestartsEveryThirdIssue) {
    auto map = TypeParam::MakeMap(Generator(-1, 0, 3));
    EXPECT_EQ(map->Add(this->Make(0)), 0);
    EXPECT_EQ(map->Add(this->Make(1)), 1);
    EXPECT_TRUE(map->Delete(0));
    EXPECT_EQ(map->Add(this->Make(2)), 0);  // third issue: from the first handle
    EXPECT_EQ(map->Add(this->Make(3)), 2);
    EXPECT_TRUE(map->Delete(1));
    EXPECT_EQ(map->Add(this->Make(4)), 3);
    EXPECT_EQ(map->Add(this->Make(5)), 1);  // sixth issue
}

TYPED_TEST(KRGenHandleMapTest, IssueNeverYieldsTheInvalidHandle) {
    auto map = TypeParam::MakeMap(Generator(-1, -3));
    EXPECT_EQ(this->Adds(*map, 3), (std::vector<Handle>{-3, -2, 0}));
}

TYPED_TEST(KRGenHandleMapTest, IssueGoesOnFromTheFirstHandleAfterTheLargest) {
    auto map = TypeParam::MakeMap(Generator(-1, 0, kMax - 1, 0, 0));
    EXPECT_TRUE(map->Insert(1, this->Make(1)));
    EXPECT_EQ(map->Add(this->Make(2)), kMax);
    EXPECT_EQ(map->Add(this->Make(3)), 0);  // lowest free handle from the first one
    EXPECT_EQ(map->Add(this->Make(4)), 2);
    EXPECT_TRUE(map->Delete(0));
    EXPECT_EQ(map->Add(this->Make(5)), 3);  // counting on, not back
    EXPECT_EQ(map->GetHandles(), (std::vector<Handle>{1, 2, 3, kMax}));
}

TYPED_TEST(KRGenHandleMapTest, AddWithoutAFreeHandleStoresNothing) {
    auto map = TypeParam::MakeMap(Generator(-1, kMax - 2));
    EXPECT_EQ(this->Adds(*map, 3), (std::vector<Handle>{kMax - 2, kMax - 1, kMax}));
    EXPECT_EQ(map->Add(this->Make(9)), -1);  // the element is disposed of
    EXPECT_EQ(map->GetNextHandle(), -1);
    this->ExpectAlive(3);
    EXPECT_EQ(map->GetSize(), 3u);
    EXPECT_TRUE(map->Delete(kMax - 1));
    EXPECT_EQ(map->Add(this->Make(10)), kMax - 1);
}

// The issue costs a search plus the run of taken handles at the candidate, never a walk from
// the lowest handle: a quadratic issue would not finish these adds in reasonable time (and
// neither would a clear of the final flat map that erased its lowest entry one by one).
TYPED_TEST(KRGenHandleMapTest, ManyAddsBelowAHighHandle) {
    auto map = TypeParam::MakeMap();
    EXPECT_TRUE(map->Insert(2000000000, this->Make(0)));
    constexpr int kAdds = 200000;
    Handle last = -1;
    for (int i = 0; i < kAdds; ++i) {
        last = map->Add(this->Make(i));
    }
    EXPECT_EQ(last, kAdds - 1);
    EXPECT_EQ(map->GetSize(), static_cast<std::size_t>(kAdds) + 1);
    // Clearing takes linear time as well, on the final flat map too.
    map->Clear();
    EXPECT_TRUE(map->IsEmpty());
    EXPECT_EQ(map->Add(this->Make(0)), kAdds);
}

TYPED_TEST(KRGenHandleMapTest, HooksAndVirtualCalls) {
    using Recording = RecordingMap<typename TypeParam::Map>;
    std::vector<std::string> log;
    {
        Recording map(-1, 0, typename TypeParam::Element());
        map.m_pLog = &log;
        EXPECT_EQ(map.Add(this->Make(0)), 0);
        EXPECT_TRUE(map.Set(0, this->Make(1)));
        EXPECT_TRUE(map.Set(4, this->Make(4)));
        EXPECT_FALSE(map.Insert(4, this->Make(5)));  // refused: no hook
        TypeParam::Release(map.Remove(4));
        EXPECT_FALSE(map.Delete(4));
        EXPECT_EQ(log, (std::vector<std::string>{"next", "add 0", "set 0", "add 4",
                                                 "remove 4 present", "delete 4"}));

        // Add stores under whatever the overridden GetNextHandle issues.
        log.clear();
        map.m_hForcedNext = 7;
        EXPECT_EQ(map.Add(this->Make(7)), 7);
        EXPECT_EQ(map.Add(this->Make(8)), -1);  // taken: refused and disposed of
        map.m_hForcedNext = -1;
        EXPECT_EQ(log, (std::vector<std::string>{"next", "add 7", "next"}));
        this->ExpectAlive(2);

        // Clear lists the handles and deletes each through the overrides.
        log.clear();
        map.Clear();
        EXPECT_EQ(log, (std::vector<std::string>{"handles", "delete 0", "remove 0 present",
                                                 "delete 7", "remove 7 present"}));
        this->ExpectAlive(0);

        // Destruction runs the map's own Clear and hooks: no override is called.
        EXPECT_EQ(map.Add(this->Make(9)), 1);  // the forced handles were not issued here
        log.clear();
    }
    EXPECT_TRUE(log.empty());
    this->ExpectAlive(0);
}

// Each operation reaches the other public operations only where listed (Add: GetNextHandle;
// Clear: GetHandles and Delete); everything else goes to the private implementations, so a
// derived class sees one call per call it made.
TYPED_TEST(KRGenHandleMapTest, InternalCallsAreVirtualOnlyWhereDocumented) {
    using Recording = FullRecordingMap<typename TypeParam::Map>;
    using Element = typename TypeParam::Element;
    struct Case {
        const char* what;
        std::function<void(Recording&)> call;
        std::vector<std::string> expected;
    };
    // Each case runs on a map holding handles 0 and 1.
    const Case cases[] = {
        {"Add", [this](Recording& m) { m.Add(this->Make(2)); }, {"next", "add 2"}},
        {"Insert free",
         [this](Recording& m) { m.Insert(5, this->Make(5)); },
         {"Insert 5", "add 5"}},
        {"Insert taken", [this](Recording& m) { m.Insert(1, this->Make(5)); }, {"Insert 1"}},
        {"Set present", [this](Recording& m) { m.Set(1, this->Make(5)); }, {"Set 1", "set 1"}},
        {"Set absent", [this](Recording& m) { m.Set(5, this->Make(5)); }, {"Set 5", "add 5"}},
        {"Has", [](Recording& m) { m.Has(1); }, {"Has 1"}},
        {"Get out",
         [](Recording& m) {
             Element out{};
             m.Get(1, &out);
         },
         {"Get 1"}},
        {"Get", [](Recording& m) { m.Get(1); }, {"Get 1"}},
        {"Remove",
         [](Recording& m) { TypeParam::Release(m.Remove(1)); },
         {"Remove 1", "remove 1 present"}},
        {"Delete", [](Recording& m) { m.Delete(1); }, {"delete 1", "remove 1 present"}},
        {"Clear",
         [](Recording& m) { m.Clear(); },
         {"handles", "delete 0", "remove 0 present", "delete 1", "remove 1 present"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Recording map(-1, 0, Element());
        this->Adds(map, 2);
        map.m_pLog = &log;
        c.call(map);
        EXPECT_EQ(log, c.expected) << c.what;
        map.m_pLog = nullptr;
    }
}

TYPED_TEST(KRGenHandleMapTest, ClearDisposesOfEntriesThatADerivedDeleteKept) {
    using Recording = RecordingMap<typename TypeParam::Map>;
    Recording map(-1, 0, typename TypeParam::Element());
    this->Adds(map, 3);
    map.m_hKeep = 1;
    map.Clear();
    EXPECT_TRUE(map.IsEmpty());
    this->ExpectAlive(0);
    if (TypeParam::kOwns) {
        EXPECT_EQ(Tracked::ms_deleted, (std::vector<int>{100, 102, 101}));
    }
}

TEST(KRStvValueContainerTest, IssuesFromZeroAndHoldsCopies) {
    KRStvValueContainer container;
    EXPECT_EQ(container.GetHandleDefault(), 0);
    EXPECT_TRUE(container.Get(3).m_str.empty());
    EXPECT_EQ(container.Add(KRStvValueData(L"a")), 0);
    EXPECT_EQ(container.Add(KRStvValueData(L"b")), 1);
    EXPECT_TRUE(container.Set(0, KRStvValueData(L"c")));
    EXPECT_EQ(container.Get(0).m_str, L"c");
    EXPECT_FALSE(container.Insert(1, KRStvValueData(L"d")));
    EXPECT_EQ(container.Get(1).m_str, L"b");
    EXPECT_EQ(container.Remove(1).m_str, L"b");
    EXPECT_EQ(container.GetSize(), 1u);
}

TEST(KRGenHmHandleGeneratorTidyTest, StartsFreshAndResets) {
    Generator generator(-1, 5, 0);
    EXPECT_EQ(generator.GetHandleInvalid(), -1);
    EXPECT_EQ(generator.GetHandleFirst(), 5);
    EXPECT_EQ(generator.GetHandleLast(), -1);
    EXPECT_EQ(generator.GetIssued(), 0u);
    EXPECT_EQ(generator.GetTidyInterval(), 0u);
    EXPECT_EQ(generator.NextCandidate(), 5);
    generator.SetHandleLast(8);
    EXPECT_EQ(generator.NextCandidate(), 9);
    const Generator copy = generator;
    generator.Reset();
    EXPECT_EQ(generator.NextCandidate(), 5);
    EXPECT_EQ(copy.GetHandleLast(), 8);
}

}  // namespace
