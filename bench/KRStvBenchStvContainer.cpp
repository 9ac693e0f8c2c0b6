// Rows of the storage variable container: GetSysvHandle on a valid cache and GetUdvHandles
// over 10^4 variables of all four kinds.
#include "KRStvBench.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvVisitor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace krbench {

namespace {

// Also passed as the operation count of the udv_handles cases, whose one iteration goes over the
// whole container. A pass of 50 µs therefore shows as 5 ns per variable.
constexpr std::size_t kVariables = 10'000;
// About 2000 draws from 1500 types must repeat some of them, so several system variables can share
// one type. Values from 1500 up belong to no variable.
constexpr std::int32_t kSysvTypes = 1'500;  // system types 0..1499, 2000 system variables

enum class EKind : std::int32_t { eUdv, eSysv, eStrv, ePhysStrv };

// The kinds in a plausible mix: 40 % user-defined, 20 % system, 30 % stream, 10 % physical.
std::vector<EKind> Kinds() {
    // The fixed seed gives the same sequence on each call with the same standard library, so runs
    // can be compared. A draw of 0 to 3 becomes eUdv, 4 or 5 eSysv, 6 to 8 eStrv and 9 ePhysStrv.
    std::vector<EKind> kinds;
    std::mt19937_64 rng(23);
    std::uniform_int_distribution<int> pick(0, 9);
    for (std::size_t i = 0; i < kVariables; ++i) {
        const int k = pick(rng);
        kinds.push_back(k < 4   ? EKind::eUdv
                        : k < 6 ? EKind::eSysv
                        : k < 9 ? EKind::eStrv
                                : EKind::ePhysStrv);
    }
    return kinds;
}

// The index ends the name, so no two variables share one: 41 gives "Line1.Station1.Signal41". The
// station repeats after 40, which leaves the names with long common beginnings.
Stv::Properties Definition(std::size_t i) {
    return Stv::Properties(
        L"Line1.Station" + std::to_wstring(i % 40) + L".Signal" + std::to_wstring(i),
        L"A signal of the station", static_cast<Stv::EScope>(1), Stv::eVtDouble, L"bar",
        Stv::Notation(2, false), true, false);
}

// One pass fills the container and its plain counterparts side by side, so both hold the same
// handles for the same kinds. The cases only read it through a const reference; adding a variable
// later would make the two sides differ.
struct Fixture {
    KRStvStorageVariableContainer container;
    std::vector<EKind> kinds = Kinds();
    std::unordered_map<Stv::ETypeSysv, std::int32_t> sysvRaw;  // the limit of GetSysvHandle
    std::vector<Stv::ETypeSysv> queries;                       // 80 % present, 20 % absent

    // The limit of the kind queries: the same number of objects of the same size, each with a
    // kind field, in the same order.
    struct RawVariable {
        EKind kind;
        // Pads the object to the size of a user-defined variable, whatever its kind, so the
        // limit's loop touches memory at a comparable spacing instead of reading tightly packed
        // kinds.
        char rest[sizeof(KRStvUserDefinedVariable) - sizeof(EKind)];
    };
    // Owns the objects, each allocated on its own. When this vector grows only the owning pointers
    // move, so the plain pointers in raw stay valid.
    std::vector<std::unique_ptr<RawVariable>> rawObjects;
    std::vector<std::pair<std::int32_t, const RawVariable*>> raw;

    Fixture() {
        std::mt19937_64 rng(29);
        // Both ends of the distribution are inclusive, hence the minus one. The same generator
        // later supplies the queries, so an extra draw in the loop changes them too.
        std::uniform_int_distribution<std::int32_t> type(0, kSysvTypes - 1);
        for (std::size_t i = 0; i < kVariables; ++i) {
            KRStvStorageVariable* v = nullptr;
            switch (kinds[i]) {
                case EKind::eUdv:
                    v = KRStvStorageVariablesFactory::CreateUserDefinedVariable(Definition(i));
                    break;
                case EKind::eSysv: {
                    const auto t = static_cast<Stv::ETypeSysv>(type(rng));
                    v = new KRStvSystemVariable(t, Definition(i), true);
                    break;
                }
                case EKind::eStrv:
                    // Even indexes get stream type 1 and odd ones type 2.
                    v = KRStvStorageVariablesFactory::CreateStreamVariable(
                        static_cast<Stv::EStrvType>(1 + i % 2), Definition(i));
                    break;
                case EKind::ePhysStrv:
                    v = KRStvStorageVariablesFactory::CreatePhysStreamVariable(L"pressure", L"bar",
                                                                               Definition(i));
                    break;
            }
            // The container owns the variable from here on. The pointer is still good for the
            // lines below, because nothing is deleted from the container.
            const std::int32_t h = container.AddStv(v);
            if (kinds[i] == EKind::eSysv) {
                // The cast relies on kinds[i] having chosen the system variable branch above.
                // emplace leaves an existing entry alone, so a repeated type keeps its first
                // handle: type 7 added under handles 12 and 90 stays at 12, matching the lowest
                // handle that GetSysvHandle reports.
                sysvRaw.emplace(static_cast<KRStvSystemVariable*>(v)->GetTypeSysv(), h);
            }
            rawObjects.push_back(std::make_unique<RawVariable>());
            rawObjects.back()->kind = kinds[i];
            raw.emplace_back(h, rawObjects.back().get());
        }
        std::uniform_int_distribution<int> percent(0, 99);
        for (std::size_t i = 0; i < kCorpus; ++i) {
            // The second branch starts at kSysvTypes, beyond every type given out above, so those
            // lookups miss for certain.
            queries.push_back(
                static_cast<Stv::ETypeSysv>(percent(rng) < 80 ? type(rng) : kSysvTypes + i));
        }
        // Has to follow the last AddStv, so that the timed calls find the cache built and measure
        // the lookup alone.
        container.GetSysvHandle(queries[0]);  // the cache is valid from here on
    }
};

// 10^5 variables for the lookup by name, and the same names in a std::unordered_map.
struct NameFixture {
    static constexpr std::size_t kNamed = 100'000;
    KRStvStorageVariableContainer container;
    std::unordered_map<std::wstring, std::vector<std::int32_t>> raw;
    std::vector<std::wstring> queries;  // 80 % present, 20 % absent

    NameFixture() {
        for (std::size_t i = 0; i < kNamed; ++i) {
            const Stv::Properties p = Definition(i);
            const std::int32_t h =
                container.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
            // A vector per name mirrors the result type of GetHstvsByName. As the names are
            // unique, each vector holds exactly one handle here.
            raw[p.m_strName].push_back(h);
        }
        std::mt19937_64 rng(31);
        std::uniform_int_distribution<std::size_t> pick(0, kNamed - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        for (std::size_t i = 0; i < kCorpus; ++i) {
            const std::size_t n = pick(rng);
            // No stored name ends in ".Absent", so such a query always misses, yet it is as long
            // as a real name and costs as much to hash. Index 42 gives
            // "Line1.Station2.Signal42.Absent".
            queries.push_back(percent(rng) < 80 ? Definition(n).m_strName
                                                : Definition(n).m_strName + L".Absent");
        }
    }
};

// Built on the first call, so the 10⁵ variables cost nothing unless a case that needs them runs.
// The cases call this before their timed loop, which keeps the construction out of the result.
NameFixture& TheNameFixture() {
    static NameFixture* const fixture = new NameFixture();
    return *fixture;
}

Fixture& TheFixture() {
    static Fixture* const fixture = new Fixture();  // lives to the end, like a plant model
    return *fixture;
}

}  // namespace

// Only registers rows and cases; the fixtures are built when a case runs. A case joins its row by
// the id, so both strings must match, and a name in braces in a row's text matches the label of an
// ePart case.
void RegisterStorageVariableContainer() {
    AddRow({"sysv_handle", "GetSysvHandle on a valid cache (10⁴ variables)",
            "std::unordered_map::find on the same content", "", 1.5, 0, "≤ 1.5× limit",
            "the lookup is the same std::unordered_map::find; the rest is the exported call, "
            "which checks the cache first: {call} on an empty valid cache"});
    AddCase("sysv_handle", ECase::ePart, "call", 1, [](benchmark::State& state) {
        // The container stays empty, so no lookup can succeed and what remains is the cost of the
        // call and its check. The queries come from the shared fixture, as in the other two cases.
        const KRStvStorageVariableContainer empty;
        empty.GetSysvHandle(static_cast<Stv::ETypeSysv>(0));  // valid from here on
        const Fixture& f = TheFixture();
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(empty.GetSysvHandle(f.queries[i++ & kMask]));
        }
    });
    AddCase("sysv_handle", ECase::eOurs, "", 1, [](benchmark::State& state) {
        const Fixture& f = TheFixture();
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(f.container.GetSysvHandle(f.queries[i++ & kMask]));
        }
    });
    AddCase("sysv_handle", ECase::eLimit, "", 1, [](benchmark::State& state) {
        const Fixture& f = TheFixture();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto pos = f.sysvRaw.find(f.queries[i++ & kMask]);
            // Gives -1 for an absent type, as GetSysvHandle does, so both sides produce the same
            // kind of answer.
            benchmark::DoNotOptimize(pos != f.sysvRaw.end() ? pos->second : -1);
        }
    });

    AddRow({"hstvs_by_name", "GetHstvsByName at 10⁵ variables",
            "std::unordered_map<std::wstring, std::vector<std::int32_t>>::find and a copy of the "
            "handles",
            "", 1.5, 0, "≤ 1.5× limit",
            "the index is found by the container's address under a lock, and each handle found "
            "asks its variable for its name: {find} for the find alone"});
    AddCase("hstvs_by_name", ECase::eOurs, "", 1, [](benchmark::State& state) {
        const NameFixture& f = TheNameFixture();
        std::size_t i = 0;
        for (auto _ : state) {
            // The vector is created and freed within the iteration, so its allocation counts. The
            // limit below pays for the same by copying the handles it finds.
            std::vector<std::int32_t> handles = f.container.GetHstvsByName(f.queries[i++ & kMask]);
            benchmark::DoNotOptimize(handles);
        }
    });
    AddCase("hstvs_by_name", ECase::eLimit, "", 1, [](benchmark::State& state) {
        const NameFixture& f = TheNameFixture();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto pos = f.raw.find(f.queries[i++ & kMask]);
            std::vector<std::int32_t> handles;
            if (pos != f.raw.end()) {
                handles = pos->second;
            }
            benchmark::DoNotOptimize(handles);
        }
    });
    // The limit's lookup without the copy; the difference between the two is the price of the
    // returned vector.
    AddCase("hstvs_by_name", ECase::ePart, "find", 1, [](benchmark::State& state) {
        const NameFixture& f = TheNameFixture();
        std::size_t i = 0;
        for (auto _ : state) {
            const auto pos = f.raw.find(f.queries[i++ & kMask]);
            benchmark::DoNotOptimize(pos);
        }
    });

    AddRow({"udv_handles", "GetUdvHandles over 10⁴ variables (per variable)",
            "a loop that reads a kind field of each object", "a loop of dynamic_cast", 3, 1,
            "≤ 3× limit; not slower than dynamic_cast",
            "each variable is classified by double dispatch, Accept and then Visit, two virtual "
            "calls whose targets change with the kind ({accept} a variable for the two alone), "
            "and the predicate is a std::function, as the container's design prescribes"});
    AddCase("udv_handles", ECase::ePart, "accept", kVariables, [](benchmark::State& state) {
        const Fixture& f = TheFixture();
        KRStvStorageVariableTypesConstVisitor visitor(false);
        // Taken once, outside the timed loop. They can be reused in each iteration because nothing
        // changes the container meanwhile.
        const auto begin = f.container.GetIteratorBegin();
        const auto end = f.container.GetIteratorEnd();
        for (auto _ : state) {
            for (auto pos = begin; pos != end; ++pos) {
                pos->second->Accept(&visitor);
                // Reading the visitor's result after each Accept keeps the compiler from dropping
                // the work.
                benchmark::DoNotOptimize(visitor.m_types.m_pUdv);
            }
        }
    });
    AddCase("udv_handles", ECase::eOurs, "", kVariables, [](benchmark::State& state) {
        const Fixture& f = TheFixture();
        for (auto _ : state) {
            std::vector<std::int32_t> handles = f.container.GetUdvHandles();
            benchmark::DoNotOptimize(handles);
        }
    });
    AddCase("udv_handles", ECase::eLimit, "", kVariables, [](benchmark::State& state) {
        const Fixture& f = TheFixture();
        for (auto _ : state) {
            std::vector<std::int32_t> handles;
            // Room for 5000 handles against about 4000 expected, so the vector allocates once and
            // never grows in the loop.
            handles.reserve(f.raw.size() / 2);
            for (const auto& [h, p] : f.raw) {
                if (p->kind == EKind::eUdv) {
                    handles.push_back(h);
                }
            }
            benchmark::DoNotOptimize(handles);
        }
    });
    AddCase("udv_handles", ECase::eAlternative, "", kVariables, [](benchmark::State& state) {
        const Fixture& f = TheFixture();
        for (auto _ : state) {
            std::vector<std::int32_t> handles;
            handles.reserve(kVariables / 2);
            for (auto pos = f.container.GetIteratorBegin(); pos != f.container.GetIteratorEnd();
                 ++pos) {
                // The pointer form yields null for another kind instead of throwing, so the
                // roughly six in ten variables that do not match take an ordinary path.
                if (dynamic_cast<const KRStvUserDefinedVariable*>(pos->second) != nullptr) {
                    handles.push_back(pos->first);
                }
            }
            benchmark::DoNotOptimize(handles);
        }
    });
}

}  // namespace krbench
