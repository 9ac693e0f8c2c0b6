// The handle map at its bounds: issue when every handle from the candidate up to the largest is
// taken, the generator after an issue that found none, the final flat map's one-pass Clear (its
// map empty before the first element is disposed of, its cost counted in element moves).
#include "KRGenHandleMap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

using Handle = std::int32_t;
using Generator = KRGenHmHandleGeneratorTidy<Handle>;
constexpr Handle kMax = std::numeric_limits<Handle>::max();

// The two kinds of map: the final flat map and a std::map.
using FlatMap = KRGenHmHandleFmapFinal<Handle, int, KRGenHmDelete<int>, Generator>;
using TreeMap = KRGenHmHandleMap<Handle, int, std::map<Handle, int>, KRGenHmDelete<int>, Generator>;

template <typename Map>
class KRGenHandleMapEdgeTest : public ::testing::Test {};

using MapTypes = ::testing::Types<FlatMap, TreeMap>;
TYPED_TEST_SUITE(KRGenHandleMapEdgeTest, MapTypes);

// From a candidate above the first handle, with every handle from it up to the largest taken,
// issue goes on with the lowest free handle from the first one; only when that finds none
// either is nothing issued.
TYPED_TEST(KRGenHandleMapEdgeTest, IssueGoesOnFromTheFirstHandleWhenTheTopIsTaken) {
    TypeParam map(-1, kMax - 4, 0, Generator(-1, kMax - 4));
    EXPECT_EQ(map.Add(1), kMax - 4);
    EXPECT_EQ(map.Add(2), kMax - 3);
    EXPECT_TRUE(map.Delete(kMax - 4));
    EXPECT_TRUE(map.Insert(kMax - 1, 3));
    EXPECT_TRUE(map.Insert(kMax, 4));
    // The candidate kMax - 2 is free: just inside, no second search.
    EXPECT_EQ(map.Add(5), kMax - 2);
    // The candidate kMax - 1 and everything above it taken: from the first handle again.
    EXPECT_EQ(map.Add(6), kMax - 4);
    EXPECT_EQ(map.GetHandles(),
              (std::vector<Handle>{kMax - 4, kMax - 3, kMax - 2, kMax - 1, kMax}));
    EXPECT_EQ(map.Add(7), -1);
    EXPECT_EQ(map.GetSize(), 5u);
}

// The largest handle is issued when it is free, also when every handle below it from the
// candidate on is taken.
TYPED_TEST(KRGenHandleMapEdgeTest, LargestHandleIsIssuedWhenFree) {
    TypeParam map(-1, 0, 0, Generator(-1, kMax - 2));
    EXPECT_TRUE(map.Insert(kMax - 2, 1));
    EXPECT_TRUE(map.Insert(kMax - 1, 2));
    EXPECT_EQ(map.Add(3), kMax);
    EXPECT_EQ(map.Add(4), -1);
}

// An issue that found no handle leaves the generator with its own invalid handle (not the
// map's), so that the next issue starts from the first handle.
TYPED_TEST(KRGenHandleMapEdgeTest, IssueAfterNoFreeHandleStartsFromTheFirst) {
    TypeParam map(-1, 0, 0, Generator(-3, kMax - 2));
    EXPECT_EQ(map.Add(1), kMax - 2);
    EXPECT_EQ(map.Add(2), kMax - 1);
    EXPECT_EQ(map.Add(3), kMax);
    EXPECT_EQ(map.Add(4), -1);
    EXPECT_EQ(map.GetNextHandle(), -1);
    EXPECT_TRUE(map.Delete(kMax - 1));
    EXPECT_EQ(map.Add(5), kMax - 1);
    EXPECT_EQ(map.GetHandles(), (std::vector<Handle>{kMax - 2, kMax - 1, kMax}));
}

// ---------------------------------------------------------------------------------------------
// The final flat map's Clear

// A disposal policy that hands each element to the test's observer.
std::function<void(int)> g_onDispose;

struct ObservedDelete {
    void operator()(int v) const {
        if (g_onDispose) {
            g_onDispose(v);
        }
    }
};

using ObservedMap = KRGenHmHandleFmapFinal<Handle, int, ObservedDelete, Generator>;
// The map class whose destructor disposes of the elements, which the observer calls through.
using ObservedBase = KRGenHmHandleMap<Handle, int, boost::container::flat_map<Handle, int>,
                                      ObservedDelete, Generator>;

// What the observer saw of the map at one disposal.
struct Seen {
    int element;
    std::size_t size;
    bool empty;
    bool has;
    bool operator==(const Seen&) const = default;
};

TEST(KRGenHmHandleFmapFinalTest, MapIsEmptyBeforeTheFirstElementIsDisposedOf) {
    std::vector<Seen> seen;
    {
        ObservedMap map(-1, 0, 0);
        const ObservedBase* base = &map;  // still valid while the base is destroyed
        g_onDispose = [&seen, base](int v) {
            seen.push_back({v, base->GetSize(), base->IsEmpty(), base->Has(v)});
        };
        for (const Handle h : {5, 1, 3}) {
            EXPECT_TRUE(map.Insert(h, h));
        }
        map.Clear();
        EXPECT_EQ(seen, (std::vector<Seen>{
                            {1, 0, true, false}, {3, 0, true, false}, {5, 0, true, false}}));
        // And on destruction.
        seen.clear();
        EXPECT_TRUE(map.Insert(2, 2));
        EXPECT_TRUE(map.Insert(4, 4));
    }
    g_onDispose = nullptr;
    EXPECT_EQ(seen, (std::vector<Seen>{{2, 0, true, false}, {4, 0, true, false}}));
}

// An element that counts its copies and moves.
struct Counted {
    int id = 0;
    static std::size_t ms_nTransfers;

    Counted() = default;
    explicit Counted(int i) : id(i) {}
    Counted(const Counted& o) : id(o.id) { ++ms_nTransfers; }
    Counted(Counted&& o) noexcept : id(o.id) { ++ms_nTransfers; }
    Counted& operator=(const Counted& o) {
        id = o.id;
        ++ms_nTransfers;
        return *this;
    }
    Counted& operator=(Counted&& o) noexcept {
        id = o.id;
        ++ms_nTransfers;
        return *this;
    }
};

std::size_t Counted::ms_nTransfers = 0;

// Clear and destruction of the final flat map move no element: one pass, linear in the number
// of entries (erasing the lowest entry again and again would move the rest each time).
TEST(KRGenHmHandleFmapFinalTest, ClearMovesNoElement) {
    using Map = KRGenHmHandleFmapFinal<Handle, Counted, KRGenHmDelete<Counted>, Generator>;
    constexpr int kEntries = 1000;
    Map map(-1, 0, Counted());
    for (int i = 0; i < kEntries; ++i) {
        map.Add(Counted(i));
    }
    Counted::ms_nTransfers = 0;
    map.Clear();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(Counted::ms_nTransfers, 0u);

    for (int i = 0; i < kEntries; ++i) {
        map.Add(Counted(i));
    }
    EXPECT_EQ(map.GetHandles().front(), kEntries);  // Clear does not reset the issue
    Counted::ms_nTransfers = 0;
    map.Clear();
    EXPECT_EQ(Counted::ms_nTransfers, 0u);
}

}  // namespace
