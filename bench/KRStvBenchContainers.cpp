// Rows of the containers and the factory: the two handle map instances beside their raw maps,
// Add after a caller-chosen high handle at growing sizes, the key mapping, and creating a
// system variable through the registry.
#include "KRGenHandleMap.h"
#include "KRStvBench.h"
#include "KRStvKeyMapping.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValue.h"
#include "KRStvValueContainer.h"
#include "Txts.h"

#include <benchmark/benchmark.h>
#include <boost/container/flat_map.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace krbench {

namespace {

using Clock = std::chrono::steady_clock;

// Number of elements in the handle map rows and the operation count of their batch cases. It must
// stay a power of two, because the Get cases wrap their index with kBatch - 1.
constexpr std::size_t kBatch = 1024;

// Gives fractional seconds, the unit that SetIterationTime expects. The earlier time point comes
// first.
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Payloads as a value container holds them: canonical texts of mixed types.
const std::vector<KRStvValueData>& Payloads() {
    static const std::vector<KRStvValueData> payloads = [] {
        std::vector<KRStvValueData> p;
        for (std::size_t i = 0; i < kCorpus; ++i) {
            // Types take turns by position: 0 is a double, 1 an int, 2 a time, 3 a double again.
            // The type passed to KRStvValue below repeats this test and must stay in step with it,
            // or a text would be paired with the wrong type.
            const std::wstring& text = i % 3 == 0   ? DoubleTexts()[i]
                                       : i % 3 == 1 ? IntTexts()[i]
                                                    : TimeTexts()[i];
            p.emplace_back(KRStvValue(i % 3 == 0   ? Stv::eVtDouble
                                      : i % 3 == 1 ? Stv::eVtInt
                                                   : Stv::eVtTime,
                                      text)
                               .GetAsString());
        }
        return p;
    }();
    return payloads;
}

// Element i of the batch for each instance: a payload, or a null variable pointer (the
// variable's own deletion is the same work for every map and would only dilute the ratio).
template <class T>
const T& Element(std::size_t i) {
    // The choice is made at compile time from the element type of the map, so one template serves
    // the value map and the variable map.
    if constexpr (std::is_pointer_v<T>) {
        (void)i;
        // Static because the function returns a reference, which must stay valid after the call.
        static const T none = nullptr;
        return none;
    } else {
        // The mask lets callers pass an index far beyond the corpus. ScaledMap counts up to a
        // million and simply goes round the 1024 payloads again.
        return Payloads()[i & kMask];
    }
}

using VariableMap = KRStvStorageVariableContainer::StvMap;

// A map of the rows, empty: the variable map as the storage variable container builds it, the
// value container as it is.
template <class Map>
Map NewMap() {
    // Decided at compile time, so the three constructor arguments are compiled for the variable
    // map alone. The map is built directly in the caller's object, without a copy or a move.
    if constexpr (std::is_same_v<Map, VariableMap>) {
        return Map(-1, 0, nullptr);
    } else {
        return Map();
    }
}

// Ours: the handle map instance. Raw: the same operations on its underlying map.
template <class Map, class Raw>
void AddHandleMapRows(const std::string& name, const std::string& rawName) {
    using T = typename Raw::mapped_type;
    // Forms the row ids together with a suffix, for example "hm_value map" and "_add". The cases
    // must use the same concatenation to land in their row.
    const std::string id = "hm_" + name;
    // A permutation of 0 to 1023 that Get and Delete walk through. The cases on our map count on
    // Add having issued just these handles to an empty map. The lambdas copy the vector, since
    // this local is gone when they run.
    const std::vector<std::int32_t> order = Shuffled(kBatch, 11);

    AddRow({id + "_add", "handle map Add, " + name + " (batch of 1024 into an empty map)",
            rawName + "::emplace_hint at the end with a counter", "", 1.2, 0, "≤ 1.2× limit",
            "Add must issue its handle through the virtual GetNextHandle, which checks it against "
            "the highest handle in use ({issue} a call), and run the virtual hook OnAddHandle; "
            "the raw map appends at a counter"});
    // Fills a map once and then asks for the next handle over and over. Going through a const
    // reference ensures that asking adds nothing, so the map keeps its 1024 entries.
    AddCase(id + "_add", ECase::ePart, "issue", 1, [](benchmark::State& state) {
        Map m = NewMap<Map>();
        for (std::size_t k = 0; k < kBatch; ++k) {
            m.Add(Element<T>(k));
        }
        const Map& view = m;
        for (auto _ : state) {
            benchmark::DoNotOptimize(view.GetNextHandle());
        }
    });
    AddCase(
        id + "_add", ECase::eOurs, "", kBatch,
        [](benchmark::State& state) {
            for (auto _ : state) {
                // Each iteration starts with an empty map. Its construction lies before t0 and its
                // destruction after the time is taken, so the manual time covers the Adds alone.
                // One iteration counts as kBatch operations: 51.2 µs for the batch shows as 50 ns
                // per Add.
                Map m = NewMap<Map>();
                const auto t0 = Clock::now();
                for (std::size_t k = 0; k < kBatch; ++k) {
                    benchmark::DoNotOptimize(m.Add(Element<T>(k)));
                }
                state.SetIterationTime(Seconds(t0, Clock::now()));
            }
        },
        true);
    AddCase(
        id + "_add", ECase::eLimit, "", kBatch,
        [](benchmark::State& state) {
            for (auto _ : state) {
                Raw m;
                std::int32_t next = 0;
                const auto t0 = Clock::now();
                for (std::size_t k = 0; k < kBatch; ++k) {
                    // The counter rises, so the end is the right place for each new key and the
                    // hint spares the search. That makes this the cheapest way to fill the raw map
                    // in order.
                    m.emplace_hint(m.end(), next++, Element<T>(k));
                    benchmark::ClobberMemory();
                }
                state.SetIterationTime(Seconds(t0, Clock::now()));
            }
        },
        true);

    AddRow({id + "_get", "handle map Get(h), " + name + " (1024 entries, random handles)",
            rawName + "::find and a copy of the element", "", 1.2, 0, "≤ 1.2× limit",
            "once inlined Get is the raw find (callgrind counts the same instructions: 140 a "
            "lookup against 145 for the variable map); what is left is code placement and the "
            "noise of the machine"});
    // The map is filled before the loop and only read inside it, so ordinary timing is enough here
    // and no manual time is needed.
    AddCase(id + "_get", ECase::eOurs, "", 1, [order](benchmark::State& state) {
        Map m = NewMap<Map>();
        for (std::size_t k = 0; k < kBatch; ++k) {
            m.Add(Element<T>(k));
        }
        std::size_t i = 0;
        for (auto _ : state) {
            // The element is copied into a local, because the limit copies its element too. With
            // payloads that copy is a noticeable share of the time.
            T t = m.Get(order[i++ & (kBatch - 1)]);
            benchmark::DoNotOptimize(t);
        }
    });
    AddCase(id + "_get", ECase::eLimit, "", 1, [order](benchmark::State& state) {
        Raw m;
        for (std::size_t k = 0; k < kBatch; ++k) {
            m.emplace_hint(m.end(), static_cast<std::int32_t>(k), Element<T>(k));
        }
        // The answer for a key that is not found, so that the limit has the same branch to take as
        // a lookup that may fail. The keys asked for are 0 to 1023, all present.
        const T none{};
        std::size_t i = 0;
        for (auto _ : state) {
            const auto pos = m.find(order[i++ & (kBatch - 1)]);
            T t = pos != m.end() ? pos->second : none;
            benchmark::DoNotOptimize(t);
        }
    });

    AddRow({id + "_delete", "handle map Delete, " + name + " (1024 entries, random order)",
            rawName + "::find and erase", "", 1.2, 0, "≤ 1.2× limit",
            "Delete runs the virtual hook OnRemoveHandle and moves the element out before it is "
            "disposed of, as the handle map's design prescribes"});
    AddCase(
        id + "_delete", ECase::eOurs, "", kBatch,
        [order](benchmark::State& state) {
            for (auto _ : state) {
                // Deleting empties the map, so each iteration has to fill a new one. This happens
                // before t0 and stays out of the measured time.
                Map m = NewMap<Map>();
                for (std::size_t k = 0; k < kBatch; ++k) {
                    m.Add(Element<T>(k));
                }
                const auto t0 = Clock::now();
                for (std::size_t k = 0; k < kBatch; ++k) {
                    benchmark::DoNotOptimize(m.Delete(order[k]));
                }
                state.SetIterationTime(Seconds(t0, Clock::now()));
            }
        },
        true);
    AddCase(
        id + "_delete", ECase::eLimit, "", kBatch,
        [order](benchmark::State& state) {
            for (auto _ : state) {
                Raw m;
                for (std::size_t k = 0; k < kBatch; ++k) {
                    m.emplace_hint(m.end(), static_cast<std::int32_t>(k), Element<T>(k));
                }
                const auto t0 = Clock::now();
                for (std::size_t k = 0; k < kBatch; ++k) {
                    // Search and erase are separate steps, so that the position found is used
                    // directly and the raw map is searched once per key. The flag stands in for a
                    // result that Delete would return.
                    const auto pos = m.find(order[k]);
                    bool removed = false;
                    if (pos != m.end()) {
                        m.erase(pos);
                        removed = true;
                    }
                    benchmark::DoNotOptimize(removed);
                }
                state.SetIterationTime(Seconds(t0, Clock::now()));
            }
        },
        true);
}

// A map holding Insert(2000000000, x) and then n - 1 issued handles, built once per size.
template <class Map>
Map& ScaledMap(std::size_t n) {
    using T = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Map&>().Get(0))>>;
    // One collection per map type, kept until the program ends. The library may call a case
    // several times to settle the iteration count, and building a million entries each time would
    // take far longer than the measurement.
    static std::map<std::size_t, std::unique_ptr<Map>> maps;
    // Creates an empty pointer for a size seen for the first time, which the test below then
    // fills. The reference stays valid when other sizes are added, because std::map does not move
    // its nodes.
    std::unique_ptr<Map>& m = maps[n];
    if (!m) {
        // The new map is initialised straight from the result of NewMap, so no copy or move
        // constructor is needed. make_unique would take the map as an argument and have to move
        // it.
        m.reset(new Map(NewMap<Map>()));
        // Comes before the Adds, so that each of them has to place its handle below an existing
        // high one. The loop starts at 1 because this entry already counts, giving n entries in
        // all.
        m->Insert(2000000000, Element<T>(0));
        for (std::size_t k = 1; k < n; ++k) {
            m->Add(Element<T>(k));
        }
    }
    return *m;
}

// Per-Add cost at a size: a batch of 1000 Adds is timed, then deleted again untimed, so the
// size stays put and the handles keep rising below the chosen one.
template <class Map>
void AddScaleCase(const std::string& id, ECase kind, const std::string& part, std::size_t n) {
    // Large enough for the clock reads to vanish in the batch. At the smallest size the map grows
    // from 1,000 to 2,000 entries during a batch, while at a million the growth is 0.1 percent.
    constexpr std::size_t kAdds = 1000;
    AddCase(
        id, kind, part, kAdds,
        [n](benchmark::State& state) {
            using T =
                std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Map&>().Get(0))>>;
            // The map is shared by the calls of this case and by any other case of the same type
            // and size. Each batch must therefore leave it with the n entries it had.
            Map& m = ScaledMap<Map>(n);
            std::vector<std::int32_t> handles(kAdds);
            for (auto _ : state) {
                const auto t0 = Clock::now();
                for (std::size_t k = 0; k < kAdds; ++k) {
                    // Keeps the issued handle so that the cleanup removes just the entries of this
                    // batch and never the one at 2000000000.
                    handles[k] = m.Add(Element<T>(k));
                }
                state.SetIterationTime(Seconds(t0, Clock::now()));
                // Runs after the time has been reported, so the deletions are not counted. Without
                // them the map would grow by 1000 entries with each iteration and the size in the
                // row would no longer hold.
                for (const std::int32_t h : handles) {
                    m.Delete(h);
                }
            }
        },
        true);
}

// The raw map under the same load: key 2000000000 and n - 1 keys below it, each new key one
// above the last (emplace, one search), erased again untimed.
template <class Raw>
void AddRawScaleCase(const std::string& id, const std::string& part, std::size_t n) {
    constexpr std::size_t kAdds = 1000;
    // Registered as a part, because the limit of the scale row is our own map at 10³ elements. The
    // raw figures only serve the note.
    AddCase(
        id, ECase::ePart, part, kAdds,
        [n](benchmark::State& state) {
            using T = typename Raw::mapped_type;
            // Belongs to one raw map type, and the sizes are kept apart by n. As in ScaledMap,
            // this saves rebuilding the large map on repeated calls.
            static std::map<std::size_t, std::unique_ptr<Raw>> maps;
            std::unique_ptr<Raw>& m = maps[n];
            if (!m) {
                m = std::make_unique<Raw>();
                m->emplace(2000000000, Element<T>(0));
                for (std::size_t k = 1; k < n; ++k) {
                    // The hint is the entry with key 2000000000, in front of which each rising key
                    // belongs. For n = 1000 the keys are 0 to 998 and the high one, 1000 entries
                    // in all.
                    m->emplace_hint(std::prev(m->end()), static_cast<std::int32_t>(k - 1),
                                    Element<T>(k));
                }
            }
            // The first key not yet used: 999 for n = 1000. It keeps rising from batch to batch,
            // although the keys of earlier batches have been erased.
            auto next = static_cast<std::int32_t>(n - 1);
            std::vector<std::int32_t> keys(kAdds);
            for (auto _ : state) {
                const auto t0 = Clock::now();
                for (std::size_t k = 0; k < kAdds; ++k) {
                    keys[k] = next;
                    // No hint is given here, unlike in the filling above. The place lies in front
                    // of the high key and not at the end, so the measured insertion includes
                    // finding it.
                    m->emplace(next++, Element<T>(k));
                }
                state.SetIterationTime(Seconds(t0, Clock::now()));
                for (const std::int32_t key : keys) {
                    m->erase(key);
                }
            }
        },
        true);
}

// Registers one row that compares our map with itself at two sizes: the case at 10⁶ is shown as
// ours and the one at 10³ as the limit. If an Add takes 150 ns at 10³, it may take up to 300 ns at
// 10⁶. The parts feed the placeholders of the same names, with the raw map at both ends to show
// how much growth comes from the container itself.
template <class Map, class Raw>
void AddScaleRow(const std::string& name, const std::string& rawName) {
    const std::string id = "hm_scale_" + name;
    AddRow({id, "Add after Insert(2000000000, x), " + name + ", at 10⁶ elements",
            "the same at 10³ elements", "", 2, 0, "per-Add at 10⁶ ≤ 2× at 10³",
            "the raw map grows as much: " + rawName +
                "::emplace at the same place costs {raw3} "
                "at 10³ and {raw6} at 10⁶",
            "10⁴: {n4}, 10⁵: {n5}"});
    AddScaleCase<Map>(id, ECase::eOurs, "", 1'000'000);
    AddScaleCase<Map>(id, ECase::eLimit, "", 1'000);
    AddScaleCase<Map>(id, ECase::ePart, "n4", 10'000);
    AddScaleCase<Map>(id, ECase::ePart, "n5", 100'000);
    AddRawScaleCase<Raw>(id, "raw3", 1'000);
    AddRawScaleCase<Raw>(id, "raw6", 1'000'000);
}

// --- Key mapping ---------------------------------------------------------------------------

constexpr std::int32_t kVariables = 10'000;
// Together with kVariables this gives 80,000 entries. The lookup cases mask their index with
// 65,535, so the product must not fall below 65,536.
constexpr std::int32_t kKeysPerVariable = 8;

// One entry of the key mapping in plain form, from which our table and the raw containers are
// filled alike.
struct KeyTriple {
    std::int32_t hstv, key, value;
};

// 10^4 variables with 8 value keys each, added in random order; values are value handles.
const std::vector<KeyTriple>& KeyTriples() {
    static const std::vector<KeyTriple> triples = [] {
        std::vector<KeyTriple> t;
        std::int32_t value = 0;
        for (std::int32_t h = 0; h < kVariables; ++h) {
            for (std::int32_t k = 0; k < kKeysPerVariable; ++k) {
                // Keys run from 100 to 107 for each variable and the value is a running number:
                // variable 2 with key 103 gets 2 * 8 + 3 = 19. No pair occurs twice, so each
                // insertion into a table adds an entry.
                t.push_back({h, 100 + k, value++});
            }
        }
        // The fixed seed repeats the same order from run to run. The shuffling keeps the tables
        // from being filled in key order, which would lay their nodes out unusually well.
        std::mt19937_64 rng(13);
        std::shuffle(t.begin(), t.end(), rng);
        return t;
    }();
    return triples;
}

// The one filled table shared by the cases of the key mapping rows. It is created on first use and
// deliberately held by a pointer that is never deleted, so no time goes into tearing it down at
// exit. A case that changes it has to restore it.
KRStvKeyMapping& FilledKeyMapping() {
    static KRStvKeyMapping* const table = [] {
        auto* km = new KRStvKeyMapping();
        for (const KeyTriple& t : KeyTriples()) {
            km->Add(t.hstv, t.key, t.value);
        }
        return km;
    }();
    return *table;
}

// The alternative: four standard containers kept in step by hand, the hash map holding the
// iterators of the three ordered ones so that removal is direct.
class FourContainers {
public:
    // Claims the pair in the hash map first, so a duplicate is refused before any of the ordered
    // maps is touched. Only then is the entry added to the three multimaps, whose iterators are
    // noted in the record. They stay valid while other entries come and go, since a multimap does
    // not move its nodes.
    bool Add(std::int32_t hstv, std::int32_t key, std::int32_t value) {
        const auto [pos, added] = m_byPair.try_emplace({hstv, key});
        if (!added) {
            return false;
        }
        const KRStvKeyMappingEntry entry(hstv, key, value);
        pos->second.value = value;
        pos->second.byHstv = m_byHstv.emplace(hstv, entry);
        pos->second.byKey = m_byKey.emplace(key, entry);
        pos->second.byValue = m_byValue.emplace(value, entry);
        return true;
    }
    // Looks up the pair once and erases the three ordered entries through the stored iterators.
    // Searching by field would be slow: key 100 alone is shared by 10,000 variables. The record
    // goes last, because it holds those iterators.
    bool Remove(std::int32_t hstv, std::int32_t key) {
        const auto pos = m_byPair.find({hstv, key});
        if (pos == m_byPair.end()) {
            return false;
        }
        m_byHstv.erase(pos->second.byHstv);
        m_byKey.erase(pos->second.byKey);
        m_byValue.erase(pos->second.byValue);
        m_byPair.erase(pos);
        return true;
    }

private:
    using Ordered = std::multimap<std::int32_t, KRStvKeyMappingEntry>;
    // What the hash map keeps for a pair: the value and the places of its three ordered entries.
    // The iterators have no meaning until Add has assigned them, which it does before returning.
    struct Record {
        std::int32_t value = -1;
        Ordered::iterator byHstv, byKey, byValue;
    };
    std::unordered_map<std::pair<std::int32_t, std::int32_t>, Record,
                       boost::hash<std::pair<std::int32_t, std::int32_t>>>
        m_byPair;
    Ordered m_byHstv, m_byKey, m_byValue;
};

// Bare multi_index_containers for the note of GetEntriesHstv: the key mapping's four indices,
// and the handle index alone.
namespace bmi = boost::multi_index;
using Pair = std::pair<std::int32_t, std::int32_t>;

// Tells the hashed index what to take as the key of an entry. Boost.MultiIndex requires the
// result_type alias of such a key extractor.
struct PairOf {
    using result_type = Pair;
    // Returns the pair by value, since the entry stores the two numbers as separate members and
    // has no pair to refer to.
    Pair operator()(const KRStvKeyMappingEntry& e) const noexcept {
        return {e.m_hstv, e.m_hstvValueKey};
    }
};

// Names an ordered index that allows equal keys over one std::int32_t member of the entry, chosen
// by a pointer to that member. Repeated keys are normal here: each variable occurs eight times.
template <auto Member>
using Ordered = bmi::ordered_non_unique<bmi::member<KRStvKeyMappingEntry, std::int32_t, Member>>;

using FourIndices = bmi::indexed_by<
    bmi::hashed_unique<PairOf, boost::hash<Pair>>, Ordered<&KRStvKeyMappingEntry::m_hstv>,
    Ordered<&KRStvKeyMappingEntry::m_hstvValueKey>, Ordered<&KRStvKeyMappingEntry::m_hstvValue>>;
using HandleIndexOnly = bmi::indexed_by<Ordered<&KRStvKeyMappingEntry::m_hstv>>;

// Fixes the element type and leaves the index list open, so the two bare tables differ in their
// indices alone. Their difference in time then shows what the additional indices cost.
template <class Indices>
using BareTable = bmi::multi_index_container<KRStvKeyMappingEntry, Indices>;

// Collects the entries of one variable after another from an index ordered by m_hstv. Callers must
// pass that index, which is number 1 in FourIndices and number 0 in HandleIndexOnly. It mirrors
// the limit of km_entries step by step, so the times can be set side by side.
template <class Index>
void RunSelection(benchmark::State& state, const Index& index) {
    // The same count and seed as in AddKeyMappingRows, so the variables are visited in the same
    // order as in the other cases of the row.
    const std::vector<std::int32_t> variables = Shuffled(kVariables, 17);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto range = index.equal_range(variables[i++ % variables.size()]);
        std::vector<KRStvKeyMappingEntry> v;
        // The iterators cannot be subtracted, so the range is walked once to count it and once
        // more to copy it. With eight entries that is cheaper than letting the vector grow.
        v.reserve(static_cast<std::size_t>(std::distance(range.first, range.second)));
        for (auto pos = range.first; pos != range.second; ++pos) {
            v.push_back(*pos);
        }
        benchmark::DoNotOptimize(v);
    }
}

using PairMap = boost::unordered_flat_map<std::pair<std::int32_t, std::int32_t>, std::int32_t,
                                          boost::hash<std::pair<std::int32_t, std::int32_t>>>;

// Registers the three key mapping rows. Our cases share the table of FilledKeyMapping, while the
// raw containers are filled from the same triples inside their own cases, before the timed loop
// begins.
void AddKeyMappingRows() {
    // Lookups: existing pairs in random order.
    AddRow({"km_get", "key mapping Get (8·10⁴ entries)",
            "boost::unordered_flat_map on the pair, find", "", 3, 0, "≤ 3× limit",
            "the hashed index leads through a bucket array to nodes that carry all four indices "
            "(bytes per entry under Memory), where the flat map probes 16 bytes an entry: a bare "
            "multi_index_container with the same indices takes {mi}"});
    AddCase("km_get", ECase::ePart, "mi", 1, [](benchmark::State& state) {
        BareTable<FourIndices> t;
        for (const KeyTriple& q : KeyTriples()) {
            t.insert(KRStvKeyMappingEntry(q.hstv, q.key, q.value));
        }
        // Index 0 of FourIndices is the hashed one, so the key of the search below is the pair and
        // not a single field.
        const auto& index = t.get<0>();
        const std::vector<KeyTriple>& triples = KeyTriples();
        std::size_t i = 0;
        for (auto _ : state) {
            // The mask is 2^16 - 1, so the first 65,536 of the 80,000 shuffled triples are looked
            // up in turn. This avoids a division per lookup, which would weigh on such a short
            // operation.
            const KeyTriple& q = triples[i++ & 65'535];
            const auto pos = index.find(Pair(q.hstv, q.key));
            benchmark::DoNotOptimize(pos != index.end() ? pos->m_hstvValue : -1);
        }
    });
    AddCase("km_get", ECase::eOurs, "", 1, [](benchmark::State& state) {
        // Bound to a const reference, since this case only reads the shared table and must leave
        // it as the other cases expect it.
        const KRStvKeyMapping& km = FilledKeyMapping();
        const std::vector<KeyTriple>& t = KeyTriples();
        const std::size_t mask = 65'535;
        std::size_t i = 0;
        for (auto _ : state) {
            const KeyTriple& q = t[i++ & mask];
            benchmark::DoNotOptimize(km.Get(q.hstv, q.key));
        }
    });
    AddCase("km_get", ECase::eLimit, "", 1, [](benchmark::State& state) {
        PairMap m;
        for (const KeyTriple& q : KeyTriples()) {
            m.emplace(std::make_pair(q.hstv, q.key), q.value);
        }
        const std::vector<KeyTriple>& t = KeyTriples();
        const std::size_t mask = 65'535;
        std::size_t i = 0;
        for (auto _ : state) {
            const KeyTriple& q = t[i++ & mask];
            const auto pos = m.find(std::make_pair(q.hstv, q.key));
            // A missing pair would give -1, which keeps the check of the search result in the
            // measured work. The pairs asked for are all in the map.
            benchmark::DoNotOptimize(pos != m.end() ? pos->second : -1);
        }
    });

    // Static because the cases below use it without a capture and run after this function has
    // returned. It also fixes one order of variables for km_entries and km_add_remove.
    static const std::vector<std::int32_t> variables = Shuffled(kVariables, 17);
    AddRow({"km_entries", "key mapping GetEntriesHstv, 8 entries (8·10⁴ in all)",
            "std::multimap::equal_range copied into an exactly sized vector", "", 1.3, 0,
            "≤ 1.3× limit",
            "each entry is one node with the links of all four indices (128 bytes an entry "
            "against 64 in the multimap, see Memory), so the search touches more memory: a bare "
            "multi_index_container with the same four indices takes {mi4}, with the handle index "
            "alone {mi1}"});
    AddCase("km_entries", ECase::ePart, "mi4", 1, [](benchmark::State& state) {
        BareTable<FourIndices> t;
        for (const KeyTriple& q : KeyTriples()) {
            t.insert(KRStvKeyMappingEntry(q.hstv, q.key, q.value));
        }
        // Index 1 is the one ordered by the variable handle. Index 0, the hashed pair, could not
        // answer a search by handle alone.
        RunSelection(state, t.get<1>());
    });
    AddCase("km_entries", ECase::ePart, "mi1", 1, [](benchmark::State& state) {
        BareTable<HandleIndexOnly> t;
        for (const KeyTriple& q : KeyTriples()) {
            t.insert(KRStvKeyMappingEntry(q.hstv, q.key, q.value));
        }
        // This table has a single index, so the one by handle is number 0 here. Its nodes carry
        // the links of that index only, which is what the note compares.
        RunSelection(state, t.get<0>());
    });
    AddCase("km_entries", ECase::eOurs, "", 1, [](benchmark::State& state) {
        const KRStvKeyMapping& km = FilledKeyMapping();
        std::size_t i = 0;
        for (auto _ : state) {
            std::vector<KRStvKeyMappingEntry> v =
                km.GetEntriesHstv(variables[i++ % static_cast<std::size_t>(kVariables)]);
            benchmark::DoNotOptimize(v);
        }
    });
    AddCase("km_entries", ECase::eLimit, "", 1, [](benchmark::State& state) {
        std::multimap<std::int32_t, KRStvKeyMappingEntry> m;
        for (const KeyTriple& q : KeyTriples()) {
            m.emplace(q.hstv, KRStvKeyMappingEntry(q.hstv, q.key, q.value));
        }
        std::size_t i = 0;
        for (auto _ : state) {
            const auto range = m.equal_range(variables[i++ % static_cast<std::size_t>(kVariables)]);
            std::vector<KRStvKeyMappingEntry> v;
            // Counting the range first gives the vector its final size at once, so the limit
            // allocates a single time for its eight entries.
            v.reserve(static_cast<std::size_t>(std::distance(range.first, range.second)));
            for (auto pos = range.first; pos != range.second; ++pos) {
                v.push_back(pos->second);
            }
            benchmark::DoNotOptimize(v);
        }
    });

    // Add and Remove of a pair that is not there, on the full table.
    AddRow({"km_add_remove", "key mapping Add + Remove (8·10⁴ entries)",
            "boost::unordered_flat_map emplace + erase (no selection by field)",
            "four hand-kept standard containers (unordered_map + 3 multimaps)", 0, 1.5,
            "≥ 1.5× faster than the alternative", ""});
    AddCase("km_add_remove", ECase::eOurs, "", 1, [](benchmark::State& state) {
        KRStvKeyMapping& km = FilledKeyMapping();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto h = variables[i++ % static_cast<std::size_t>(kVariables)];
            // Key 7 lies outside the keys 100 to 107 of the table, so the pair is new and Add has
            // real work to do.
            benchmark::DoNotOptimize(km.Add(h, 7, h));
            // Puts the shared table back to its 80,000 entries within the same iteration.
            // Otherwise the pair would already be there when the same variable comes round after
            // 10,000 iterations, and the other rows would find nine entries instead of eight.
            benchmark::DoNotOptimize(km.Remove(h, 7));
        }
    });
    // Shown for orientation: the row sets no ratio against it, because the flat map has no way to
    // select by a single field.
    AddCase("km_add_remove", ECase::eLimit, "", 1, [](benchmark::State& state) {
        PairMap m;
        for (const KeyTriple& q : KeyTriples()) {
            m.emplace(std::make_pair(q.hstv, q.key), q.value);
        }
        std::size_t i = 0;
        for (auto _ : state) {
            const auto h = variables[i++ % static_cast<std::size_t>(kVariables)];
            benchmark::DoNotOptimize(m.emplace(std::make_pair(h, 7), h).second);
            benchmark::DoNotOptimize(m.erase(std::make_pair(h, 7)));
        }
    });
    // The bound of the row: if Add and Remove take 200 ns together in ours, this case must need at
    // least 300 ns.
    AddCase("km_add_remove", ECase::eAlternative, "", 1, [](benchmark::State& state) {
        FourContainers m;
        for (const KeyTriple& q : KeyTriples()) {
            m.Add(q.hstv, q.key, q.value);
        }
        std::size_t i = 0;
        for (auto _ : state) {
            const auto h = variables[i++ % static_cast<std::size_t>(kVariables)];
            benchmark::DoNotOptimize(m.Add(h, 7, h));
            benchmark::DoNotOptimize(m.Remove(h, 7));
        }
    });
}

// --- Factory ---------------------------------------------------------------------------------

constexpr std::int32_t kFirstType = 1000;
// Types 1000 to 1023, twelve of each kind. The factory cases depend on this number being even and
// on the alternation in RegisterSystemTypes when they compute a type.
constexpr std::int32_t kTypes = 24;
// Identifiers under which RegisterSystemTypes stores the two texts. The creators with text
// identifiers are given these, and the limit of create_sysv_txt reads the texts back through them.
constexpr unsigned kNameId = 91001;
constexpr unsigned kDescriptionId = 91002;

// The definition used for the template creators and for the raw cases. Its name and description
// must match the strings set in RegisterSystemTypes, so that variables made by either kind of
// creator carry equally long texts.
Stv::Properties SystemProperties() {
    Stv::Properties p(L"Line1.Counter.Good", L"Good parts counted since the shift began",
                      static_cast<Stv::EScope>(2), Stv::eVtInt, L"pcs", Stv::Notation(), false,
                      false);
    return p;
}

// 24 registered types: even ones from a template, odd ones with text identifiers.
void RegisterSystemTypes() {
    // The static initialiser does the registration once, however many cases call this function.
    // The vector keeps the registrar objects alive until the program ends.
    static std::vector<std::unique_ptr<KRStvSystemVariableRegistrar>> registrars = [] {
        // The texts are set before any creator refers to their identifiers, so they are in place
        // whenever a variable is created.
        Txts::SetString(kNameId, L"Line1.Counter.Good");
        Txts::SetString(kDescriptionId, L"Good parts counted since the shift began");
        std::vector<std::unique_ptr<KRStvSystemVariableRegistrar>> r;
        for (std::int32_t k = 0; k < kTypes; ++k) {
            const auto type = static_cast<Stv::ETypeSysv>(kFirstType + k);
            // Offsets 0, 2 and so on up to 22 get a creator holding a complete definition, the odd
            // ones a creator holding the two identifiers. Both pass the same scope, type, unit and
            // notation.
            if (k % 2 == 0) {
                r.push_back(std::make_unique<KRStvSystemVariableRegistrar>(
                    KRStvSystemVariableCreator(type, SystemProperties(), true)));
            } else {
                r.push_back(
                    std::make_unique<KRStvSystemVariableRegistrar>(KRStvSystemVariableCreator(
                        type, kNameId, kDescriptionId, static_cast<Stv::EScope>(2), Stv::eVtInt,
                        L"pcs", Stv::Notation(), false, false, true)));
            }
        }
        return r;
    }();
}

// Registers one row for each kind of creator. Each case that goes through the factory or reads the
// texts calls RegisterSystemTypes ahead of its loop, so it also works when it is run alone.
void AddFactoryRows() {
    AddRow({"create_sysv", "CreateSystemVariable, creator with a template",
            "new KRStvSystemVariable(kind, properties, visible)", "", 1.5, 0, "≤ 1.5× limit", "",
            "the constructor copies the definition ({copy}), which is most of the limit"});
    AddCase("create_sysv", ECase::eOurs, "", 1, [](benchmark::State& state) {
        RegisterSystemTypes();
        std::size_t i = 0;
        for (auto _ : state) {
            // Steps through the twelve even offsets: 1000, 1002 and so on up to 1022, then 1000
            // again. Changing types keeps the lookup in the registry from being the same one each
            // time.
            const auto type = static_cast<Stv::ETypeSysv>(kFirstType + 2 * (i++ % (kTypes / 2)));
            // The pointer returned by the factory is handed to a unique_ptr, so the variable is
            // deleted at the end of the iteration. The limit does the same, and both times include
            // the deletion.
            std::unique_ptr<KRStvSystemVariable> v(
                KRStvStorageVariablesFactory::CreateSystemVariable(type));
            benchmark::DoNotOptimize(v.get());
        }
    });
    AddCase("create_sysv", ECase::eLimit, "", 1, [](benchmark::State& state) {
        // Built once before the loop, as a template held by a creator would be. The loop then pays
        // for constructing the variable from it, not for making the definition.
        const Stv::Properties properties = SystemProperties();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto type = static_cast<Stv::ETypeSysv>(kFirstType + 2 * (i++ % (kTypes / 2)));
            std::unique_ptr<KRStvSystemVariable> v(new KRStvSystemVariable(type, properties, true));
            benchmark::DoNotOptimize(v.get());
        }
    });
    // Copies the definition and destroys the copy in each iteration. The info text quotes this
    // figure to show how much of the limit goes into the copy.
    AddCase("create_sysv", ECase::ePart, "copy", 1, [](benchmark::State& state) {
        const Stv::Properties properties = SystemProperties();
        for (auto _ : state) {
            Stv::Properties copy(properties);
            benchmark::DoNotOptimize(copy);
        }
    });

    AddRow({"create_sysv_txt", "CreateSystemVariable, creator with text identifiers",
            "Txts::GetString twice, the template copied with both texts, new KRStvSystemVariable",
            "", 1.5, 0, "≤ 1.5× limit", ""});
    AddCase("create_sysv_txt", ECase::eOurs, "", 1, [](benchmark::State& state) {
        RegisterSystemTypes();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto type =
                static_cast<Stv::ETypeSysv>(kFirstType + 1 + 2 * (i++ % (kTypes / 2)));
            std::unique_ptr<KRStvSystemVariable> v(
                KRStvStorageVariablesFactory::CreateSystemVariable(type));
            benchmark::DoNotOptimize(v.get());
        }
    });
    AddCase("create_sysv_txt", ECase::eLimit, "", 1, [](benchmark::State& state) {
        // Needed although this case does not use the factory: it is the registration that stores
        // the two texts read by GetString below.
        RegisterSystemTypes();
        const Stv::Properties properties = SystemProperties();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto type =
                static_cast<Stv::ETypeSysv>(kFirstType + 1 + 2 * (i++ % (kTypes / 2)));
            // The template is copied whole and its two texts are replaced afterwards. The old
            // texts are thus copied for nothing, which belongs to the work that the row names as
            // its limit.
            Stv::Properties copy(properties);
            copy.m_strName = Txts::GetString(kNameId);
            copy.m_strDescription = Txts::GetString(kDescriptionId);
            std::unique_ptr<KRStvSystemVariable> v(new KRStvSystemVariable(type, copy, true));
            benchmark::DoNotOptimize(v.get());
        }
    });
}

}  // namespace

// Pairs each handle map with the raw map type it is measured against: the value map with std::map,
// the variable map with boost's flat_map. The names passed here become part of the row ids as well
// as of the visible text. The order of the calls is the order of the rows in the table.
void RegisterContainers() {
    AddHandleMapRows<KRStvValueContainer, std::map<std::int32_t, KRStvValueData>>("value map",
                                                                                  "std::map");
    AddHandleMapRows<VariableMap, boost::container::flat_map<std::int32_t, KRStvStorageVariable*>>(
        "variable map", "flat_map");
    AddScaleRow<KRStvValueContainer, std::map<std::int32_t, KRStvValueData>>("value map",
                                                                             "std::map");
    AddScaleRow<VariableMap, boost::container::flat_map<std::int32_t, KRStvStorageVariable*>>(
        "variable map", "flat_map");
    // Called from here so that the rows of the storage variable container appear between the
    // handle maps and the key mapping.
    RegisterStorageVariableContainer();
    AddKeyMappingRows();
    AddFactoryRows();
}

}  // namespace krbench
