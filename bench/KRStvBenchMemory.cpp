// Memory figures: sizes of the value records and of a definition, and heap bytes per entry of
// the key mapping and of both handle map instances at 10^5 entries beside the raw containers,
// measured with glibc's mallinfo2 (bytes in use before and after building).
#include "KRGenHandleMap.h"
#include "KRStvBench.h"
#include "KRStvKeyMapping.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvValue.h"
#include "KRStvValueContainer.h"

#include <boost/container/flat_map.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <malloc.h>

namespace krbench {

namespace {

// Serves both as the number of entries built and as the divisor in BytesPerEntry. The labels below
// spell out 10⁵ as text and have to be changed along with it.
constexpr std::size_t kEntries = 100'000;

// Bytes in use on the heap and in blocks that malloc maps on its own (large arrays).
std::size_t HeapInUse() {
    // glibc counts the two kinds of block separately; without `hblkhd` a container with one large
    // array would seem to cost almost nothing. The figures include malloc's own overhead per
    // block.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap bytes per entry of what `build` returns, the object itself included.
template <class Build>
double BytesPerEntry(Build build) {
    // The second reading is taken while the object is still alive, and after the locals of `build`
    // are gone, so only what the result holds is counted. A growth of 4'000'000 bytes gives 40 per
    // entry. Callers return a unique_ptr where the container object itself should count as heap
    // too.
    const std::size_t before = HeapInUse();
    auto object = build();
    const std::size_t after = HeapInUse();
    // Makes the object count as used, so that the compiler cannot drop it together with its
    // allocations.
    benchmark::DoNotOptimize(object);
    return static_cast<double>(after - before) / static_cast<double>(kEntries);
}

using VariableMap = KRStvStorageVariableContainer::StvMap;
using Pair = std::pair<std::int32_t, std::int32_t>;

// hstv = i / 8, eight value keys per variable, values rising.
KRStvKeyMappingEntry Triple(std::size_t i) {
    // For i = 17 this gives handle 2, value key 101 and value 17. No pair of handle and key occurs
    // twice, so the maps keyed by that pair really hold kEntries entries. There are only eight
    // different value keys, each shared by 12'500 entries.
    return KRStvKeyMappingEntry(static_cast<std::int32_t>(i / 8),
                                static_cast<std::int32_t>(100 + i % 8),
                                static_cast<std::int32_t>(i));
}

}  // namespace

// The order of the figures is the order in the report. Each container is destroyed before the next
// is built, because BytesPerEntry hands back only a number.
std::vector<MemoryFigure> MeasureMemory() {
    std::vector<MemoryFigure> figures;
    figures.push_back({"sizeof(KRStvValue)", sizeof(KRStvValue),
                       sizeof(std::pair<std::int32_t, std::wstring>),
                       "std::pair<std::int32_t, std::wstring>", "bytes"});
    figures.push_back({"sizeof(KRStvValueData)", sizeof(KRStvValueData), sizeof(std::wstring),
                       "std::wstring", "bytes"});
    // This sum is kept by hand and has to follow the fields of Stv::Properties; otherwise the
    // difference shown is no longer just padding.
    constexpr std::size_t fields = 4 * sizeof(std::wstring) + 4 * sizeof(std::int32_t) +
                                   sizeof(std::vector<std::wstring>) + sizeof(std::vector<double>) +
                                   sizeof(Stv::Range) + sizeof(std::int32_t) + 3 * sizeof(bool);
    figures.push_back({"sizeof(Stv::Properties)", sizeof(Stv::Properties), fields,
                       "the sum of its fields' sizes", "bytes; the difference is padding"});

    // Measured once and set against three raw containers below, each of which covers a different
    // share of the selections.
    const double km = BytesPerEntry([] {
        auto t = std::make_unique<KRStvKeyMapping>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            const KRStvKeyMappingEntry e = Triple(i);
            t->Add(e.m_hstv, e.m_hstvValueKey, e.m_hstvValue);
        }
        return t;
    });
    // The flat map keeps its elements in one array with free slots, and these count towards its
    // bytes per entry.
    const double kmFlat = BytesPerEntry([] {
        auto m =
            std::make_unique<boost::unordered_flat_map<Pair, std::int32_t, boost::hash<Pair>>>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            const KRStvKeyMappingEntry e = Triple(i);
            m->emplace(Pair(e.m_hstv, e.m_hstvValueKey), e.m_hstvValue);
        }
        return m;
    });
    // Offering every selection with standard containers takes one index for each, and every
    // multimap holds its own full copy of the entry.
    struct Four {
        std::unordered_map<Pair, std::int32_t, boost::hash<Pair>> byPair;
        std::multimap<std::int32_t, KRStvKeyMappingEntry> byHstv, byKey, byValue;
    };
    const double kmFour = BytesPerEntry([] {
        auto m = std::make_unique<Four>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            const KRStvKeyMappingEntry e = Triple(i);
            m->byPair.emplace(Pair(e.m_hstv, e.m_hstvValueKey), e.m_hstvValue);
            m->byHstv.emplace(e.m_hstv, e);
            m->byKey.emplace(e.m_hstvValueKey, e);
            m->byValue.emplace(e.m_hstvValue, e);
        }
        return m;
    });
    figures.push_back({"key mapping, bytes per entry at 10⁵", km, kmFlat,
                       "boost::unordered_flat_map<pair, int32> (lookup by pair only)",
                       "one node with a hash link and three ordered-index links"});
    figures.push_back({"key mapping, bytes per entry at 10⁵", km, kmFour,
                       "unordered_map + 3 multimaps (every selection)", ""});
    const double kmMulti = BytesPerEntry([] {
        auto m = std::make_unique<std::multimap<std::int32_t, KRStvKeyMappingEntry>>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            const KRStvKeyMappingEntry e = Triple(i);
            m->emplace(e.m_hstv, e);
        }
        return m;
    });
    figures.push_back({"key mapping, bytes per entry at 10⁵", km, kmMulti,
                       "std::multimap<int32, entry> (selection by handle only)",
                       "the limit of GetEntriesHstv"});

    const double valueMap = BytesPerEntry([] {
        auto m = std::make_unique<KRStvValueContainer>();
        const KRStvValueData empty;
        for (std::size_t i = 0; i < kEntries; ++i) {
            m->Add(empty);
        }
        return m;
    });
    const double valueRaw = BytesPerEntry([] {
        auto m = std::make_unique<std::map<std::int32_t, KRStvValueData>>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            // The keys rise, so the end is the right hint and each insertion avoids a search
            // through the tree. The size of the result does not depend on it.
            m->emplace_hint(m->end(), static_cast<std::int32_t>(i), KRStvValueData());
        }
        return m;
    });
    figures.push_back({"value map, bytes per entry at 10⁵", valueMap, valueRaw,
                       "std::map<int32, KRStvValueData>", "empty payloads (texts not counted)"});

    const double variableMap = BytesPerEntry([] {
        auto m = std::make_unique<VariableMap>(-1, 0, nullptr);
        for (std::size_t i = 0; i < kEntries; ++i) {
            // The entries are null pointers, so the figure shows the storage of the map alone.
            m->Add(nullptr);
        }
        return m;
    });
    const double variableRaw = BytesPerEntry([] {
        auto m =
            std::make_unique<boost::container::flat_map<std::int32_t, KRStvStorageVariable*>>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            // Appending at the end avoids moving elements. The array grows in steps, so its
            // capacity can exceed the number of entries, which is the unused capacity named in the
            // note.
            m->emplace_hint(m->end(), static_cast<std::int32_t>(i), nullptr);
        }
        return m;
    });
    figures.push_back({"variable map, bytes per entry at 10⁵", variableMap, variableRaw,
                       "flat_map<int32, pointer>",
                       "the variables themselves not counted; unused capacity included"});

    // The container with its index by name, less the variables it holds, beside the variable
    // map and a std::unordered_map of the same names to their handles.
    const auto name = [](std::size_t i) { return L"Line1.Station.Signal" + std::to_wstring(i); };
    const auto variable = [&](std::size_t i) {
        return new KRStvUserDefinedVariable(
            Stv::Properties(name(i), L"", static_cast<Stv::EScope>(1), Stv::eVtInt, true, true));
    };
    const double container = BytesPerEntry([&] {
        auto c = std::make_unique<KRStvStorageVariableContainer>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            c->AddStv(variable(i));
        }
        return c;
    });
    const double variables = BytesPerEntry([&] {
        std::vector<std::unique_ptr<KRStvStorageVariable>> v;
        // Reserving up front leaves no spare capacity from growth, so the array holds exactly one
        // pointer per variable.
        v.reserve(kEntries);
        for (std::size_t i = 0; i < kEntries; ++i) {
            v.emplace_back(variable(i));
        }
        return v;
    });
    const double namesRaw = BytesPerEntry([&] {
        // As the names are distinct, each vector holds a single handle in a heap block of its own,
        // which is part of the cost shown.
        auto m = std::make_unique<std::unordered_map<std::wstring, std::vector<std::int32_t>>>();
        for (std::size_t i = 0; i < kEntries; ++i) {
            (*m)[name(i)].push_back(static_cast<std::int32_t>(i));
        }
        return m;
    });
    // What is left after both subtractions is put down to the index by name: a container of 900
    // bytes per variable, less 600 for the variables and 20 for the map, would leave 280. This
    // works only because `container` and `variables` are built from the same `variable` function
    // and the same number of entries.
    figures.push_back({"variable container with its index by name, bytes per variable at 10⁵",
                       container - variables - variableMap, namesRaw,
                       "unordered_map<wstring, vector<int32>> of the names",
                       "the variables and the variable map not counted; names of 25 characters"});
    return figures;
}

}  // namespace krbench
