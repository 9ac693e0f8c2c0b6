// Concurrent use of what may be shared between threads: checks and formats of shared values
// for shared variables through the process-wide containers, system variable creation while
// the text resources change, the text-resource library itself, and the default locale with the
// default formats that depend on it. Every thread compares its results with a single-threaded
// baseline; ThreadSanitizer (the tsan preset) watches for races.
#include "KRGenOsInfo.h"
#include "KRGenTimeStringFormatter.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"
#include "KRStvValueFormatter.h"
#include "Txts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the checkers, formatters, text resources, default locale, variable factory and variable
// containers from several threads at once and compares what each thread got with a known result.
// RunTogether joins its threads before it returns, so a test prepares its data before the call and
// asserts after it. The workers do not assert; they count failures in atomics or write to a slot
// of their own. Where shared settings change during a run, thread 0 makes the changes and the
// other threads check what they read meanwhile. The first two tests work on the variables of
// SharedVariables, which stay unchanged while the threads run.
constexpr std::size_t kThreads = 8;

// Runs `body(thread index)` on kThreads threads that start together.
void RunTogether(const std::function<void(std::size_t)>& body, std::size_t threads = kThreads) {
    // The flag opens only after the last thread was created, so early threads cannot finish before
    // late ones exist. A thread may still be starting up at that moment, so overlap is likely but
    // not forced.
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (std::size_t i = 0; i < threads; ++i) {
        // The index is captured by value because the loop goes on changing it. The flag and the
        // body are captured by reference, which holds because the pool is joined before this
        // function returns.
        pool.emplace_back([&, i] {
            while (!go.load(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
            body(i);
        });
    }
    go.store(true, std::memory_order_release);
    // Joining also orders memory: what a worker wrote is visible to the caller afterwards, so a
    // test may read plain vectors filled by the threads without a lock.
    for (std::thread& t : pool) {
        t.join();
    }
}

// Keeps the process's default locale fixed for a test and removes the override afterwards.
class LocaleOverride {
public:
    explicit LocaleOverride(unsigned long locale) { KRGenOsInfo::SetDefaultLocale(locale); }
    // Runs also when a failed ASSERT leaves the test early, so the fixed locale does not leak into
    // the next test of the process.
    ~LocaleOverride() { KRGenOsInfo::SetDefaultLocale(0); }
    // A copy's destructor would remove the override while the original is still in scope.
    LocaleOverride(const LocaleOverride&) = delete;
    LocaleOverride& operator=(const LocaleOverride&) = delete;
};

// The name is "v" and the type's number, so two variables of the same type share a name. The tests
// reach them by position, so the names need not be unique.
Stv::Properties Definition(Stv::EValueType type, const std::wstring& unit,
                           const Stv::Notation& notation) {
    return Stv::Properties(L"v" + std::to_wstring(type), L"", static_cast<Stv::EScope>(1), type,
                           unit, notation, true, true);
}

// One variable of every value type, with the settings that checkers and formatters read.
std::vector<std::unique_ptr<KRStvStorageVariable>> SharedVariables() {
    // Positions matter: the test with its own formatter objects takes vars[2] as the double with a
    // unit, vars[5] as the time with a long format and vars[7] as the duration. New variables
    // belong at the end.
    std::vector<std::unique_ptr<KRStvStorageVariable>> vars;
    // The plain pointer is for further settings and stays valid when the vector grows, because
    // only the owning pointers move, not the variables.
    auto add = [&vars](const Stv::Properties& p) {
        vars.push_back(std::make_unique<KRStvUserDefinedVariable>(p));
        return vars.back().get();
    };
    KRStvStorageVariable* v = add(Definition(Stv::eVtBool, L"", Stv::Notation()));
    v->SetPredefinedString({L"off", L"on"});
    add(Definition(Stv::eVtInt, L"", Stv::Notation()));
    v = add(Definition(Stv::eVtDouble, L"m", Stv::Notation(3, false)));
    v->SetPredefinitionType(Stv::ePredefTypeRange);
    // Among the sample texts, 2.5 lies inside this range and 5.5 above it.
    v->SetRange(Stv::Range(1.0, 5.0));
    v = add(Definition(Stv::eVtDouble, L"", Stv::Notation(2, true)));
    v->SetPredefinitionType(Stv::ePredefTypeList);
    v->SetOtherValueAllowed(false);
    // Two texts go with two numbers. The sample 2.5 equals the second number, while 1 and 5.5
    // equal neither.
    v->SetPredefinedString({L"low", L"high"});
    v->SetPredefinedDouble({1.5, 2.5});
    v = add(Definition(Stv::eVtString, L"", Stv::Notation()));
    v->SetOtherValueAllowed(false);
    v->SetPredefinedString({L"a", L"b"});
    add(Definition(Stv::eVtTime, L"", Stv::Notation(L"EEEE d MMMM yyyy HH:mm:ss.SSS a")));
    add(Definition(Stv::eVtTime, L"", Stv::Notation()));
    add(Definition(Stv::eVtDuration, L"", Stv::Notation(L"d 'days' HH:mm:ss.SSS")));
    add(Definition(Stv::eVtStringFree, L"", Stv::Notation()));
    add(Definition(Stv::eVtIntOrNone, L"", Stv::Notation()));
    return vars;
}

const std::vector<std::wstring>& SampleTexts() {
    // Built on the first call, which the baseline makes before any worker starts; after that the
    // list is only read.
    static const std::vector<std::wstring> s_texts = {L"",
                                                      L"x",
                                                      L"1",
                                                      L"true",
                                                      L"2.5",
                                                      L"5.5",
                                                      L"nan",
                                                      L"-0",
                                                      L"2024-06-01T12:00:00Z",
                                                      L"@5",
                                                      L"-1.02:03:04.5",
                                                      L"00:00:01",
                                                      L"a",
                                                      L"B"};
    return s_texts;
}

struct Outcome {
    bool bAccepted;
    std::wstring strShown;
    // Both halves count, so a wrong text is a mismatch even where the checker's answer is right.
    bool operator==(const Outcome& other) const {
        return bAccepted == other.bAccepted && strShown == other.strShown;
    }
};

std::vector<Outcome> CheckAndFormatAll(
    const std::vector<std::unique_ptr<KRStvStorageVariable>>& vars) {
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    // The outcomes come in a fixed order: 10 variables, 14 texts and 2 values per text give 280
    // entries, so two passes can be compared position by position.
    std::vector<Outcome> out;
    for (const auto& var : vars) {
        const KRStvValueChecker* checker = checkers->GetChecker(var->GetValueType());
        for (const std::wstring& text : SampleTexts()) {
            // Each text is tried as a value of the variable's own type and as a string, so a value
            // whose type differs from its variable's is covered too.
            for (const KRStvValue& value :
                 {KRStvValue(var->GetValueType(), text), KRStvValue(Stv::eVtString, text)}) {
                out.push_back(
                    {checker->Check(var.get(), value), formatters->Format(0, var.get(), value)});
            }
        }
    }
    return out;
}

TEST(Threads, ChecksAndFormatsOfSharedVariables) {
    const LocaleOverride locale(0x0407);  // month and weekday names from a fixed locale
    const auto vars = SharedVariables();
    // Taken while no other thread runs. It also makes the first use of both containers, so this
    // test is about their use, not their construction.
    const std::vector<Outcome> baseline = CheckAndFormatAll(vars);
    std::atomic<std::size_t> mismatches{0};
    RunTogether([&](std::size_t) {
        for (int round = 0; round < 20; ++round) {
            // A whole pass counts as one mismatch, however many of its outcomes differ; 8 threads
            // with 20 rounds make 160 passes.
            if (!(CheckAndFormatAll(vars) == baseline)) {
                mismatches.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(mismatches.load(), 0u);
}

TEST(Threads, ChecksAndFormatsWithOwnFormatterObjects) {
    const LocaleOverride locale(0x040C);
    const auto vars = SharedVariables();
    const KRStvValueFormatterTime time;
    const KRStvValueFormatterDuration duration;
    const KRStvValueFormatterDouble number;
    const KRStvValue t(Stv::eVtTime, L"2001-02-03T04:05:06.789Z");
    const KRStvValue d(Stv::eVtDuration, L"-3.04:05:06.5");
    const KRStvValue x(Stv::eVtDouble, L"3.14159");
    const std::wstring shownTime = time.Format(vars[5].get(), t);
    const std::wstring shownDuration = duration.Format(vars[7].get(), d);
    const std::wstring shownNumber = number.Format(vars[2].get(), x);
    // An empty baseline would be matched by threads that also got nothing, and the comparison
    // would then prove little.
    ASSERT_FALSE(shownTime.empty());
    ASSERT_FALSE(shownDuration.empty());
    std::atomic<std::size_t> mismatches{0};
    // The formatter objects are shared as well: each call works on a time formatter of its own.
    RunTogether([&](std::size_t) {
        for (int round = 0; round < 200; ++round) {
            if (time.Format(vars[5].get(), t) != shownTime ||
                duration.Format(vars[7].get(), d) != shownDuration ||
                number.Format(vars[2].get(), x) != shownNumber) {
                mismatches.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(mismatches.load(), 0u);
}

TEST(Threads, TextResourcesWhileOtherThreadsChangeThem) {
    constexpr unsigned kShared = 910000;
    constexpr unsigned kFlipping = 910001;
    Txts::SetString(kShared, L"constant");
    // Both shared texts exist before the threads start, so a reader that finds neither A nor B has
    // met a real failure, not a text still to come.
    Txts::SetString(kFlipping, L"A");
    std::atomic<std::size_t> failures{0};
    RunTogether([&](std::size_t i) {
        // Each thread has a block of 100 numbers and uses the first 50: thread 3 works on 920300
        // to 920349. The blocks do not meet each other or the two shared numbers, so a thread
        // knows exactly what its own texts must be.
        const unsigned own = 920000 + static_cast<unsigned>(i) * 100;
        for (unsigned round = 0; round < 300; ++round) {
            if (i == 0) {
                Txts::SetString(kFlipping, round % 2 == 0 ? L"B" : L"A");
                continue;
            }
            const unsigned id = own + round % 50;
            const std::wstring text = L"t" + std::to_wstring(i) + L"." + std::to_wstring(round);
            Txts::SetString(id, text);
            // Read once and compared twice. With two separate reads, B could come first and A
            // second, and both comparisons would report a difference although each text was valid.
            const std::wstring flipping = Txts::GetString(kFlipping);
            if (Txts::GetString(id) != text || Txts::GetString(kShared) != L"constant" ||
                (flipping != L"A" && flipping != L"B")) {
                failures.fetch_add(1);
            }
            // The text was set in this same round, so removal must succeed and leave nothing
            // behind. The number comes round again 50 rounds later and is set anew before it is
            // read.
            if (round % 7 == 0 && (!Txts::RemoveString(id) || !Txts::GetString(id).empty())) {
                failures.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(failures.load(), 0u);
    EXPECT_EQ(Txts::GetString(kShared), L"constant");
}

// Creators look their texts up on every call; lookups of the registry may overlap each other.
TEST(Threads, SystemVariablesCreatedWhileTheirTextsChange) {
    constexpr unsigned kNameId = 930000;
    constexpr unsigned kDescriptionId = 930001;
    const auto type = static_cast<Stv::ETypeSysv>(4242);
    Txts::SetString(kNameId, L"alpha");
    Txts::SetString(kDescriptionId, L"first");
    // Registered before the threads start, so the workers find the creator in place from their
    // first round on.
    const KRStvSystemVariableRegistrar registrar(
        KRStvSystemVariableCreator(type, kNameId, kDescriptionId, static_cast<Stv::EScope>(1),
                                   Stv::eVtTime, true, false, true));
    std::atomic<std::size_t> failures{0};
    RunTogether([&](std::size_t i) {
        for (int round = 0; round < 100; ++round) {
            if (i == 0) {
                // Only the name flips; the description keeps its text, so the check below can
                // demand one exact value for it.
                Txts::SetString(kNameId, round % 2 == 0 ? L"beta" : L"alpha");
                continue;
            }
            const std::unique_ptr<KRStvSystemVariable> v(
                KRStvStorageVariablesFactory::CreateSystemVariable(type));
            // The plain pointers are wrapped at once, so every created variable is deleted at the
            // end of the round.
            const std::vector<std::unique_ptr<KRStvSystemVariable>> all = [] {
                std::vector<std::unique_ptr<KRStvSystemVariable>> owned;
                for (KRStvSystemVariable* p :
                     KRStvStorageVariablesFactory::CreateAllSystemVariables()) {
                    owned.emplace_back(p);
                }
                return owned;
            }();
            // The order of the conditions matters: the null test guards the calls on v, and the
            // size test guards front(), which must not be called on an empty vector. A size of 1
            // also means that no other creator may be registered in this process.
            if (v == nullptr || (v->GetName() != L"alpha" && v->GetName() != L"beta") ||
                v->GetDescription() != L"first" || v->GetTypeSysv() != type || all.size() != 1 ||
                all.front()->GetTypeSysv() != type) {
                failures.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(failures.load(), 0u);
}

// The default locale read and overridden at once, and the default formats of definitions
// built meanwhile: each record gets the formats of one locale or the other, never a mixture.
TEST(Threads, DefaultLocaleAndDefaultFormats) {
    constexpr unsigned long kGerman = 0x0407;
    constexpr unsigned long kFrench = 0x040C;
    // Looked up by explicit locale number before the override is set, so the set does not depend
    // on the default locale.
    const std::set<std::wstring> formats = {
        KRGenTimeStringFormatter::GetDefaultDateTimeFormat(kGerman, true, true),
        KRGenTimeStringFormatter::GetDefaultDateTimeFormat(kFrench, true, true)};
    KRGenOsInfo::SetDefaultLocale(kGerman);  // one of the two from the start
    std::atomic<std::size_t> failures{0};
    RunTogether([&](std::size_t i) {
        for (int round = 0; round < 200; ++round) {
            if (i == 0) {
                KRGenOsInfo::SetDefaultLocale(round % 2 == 0 ? kFrench : kGerman);
                continue;
            }
            // The locale may change between this line and the next, so the format is compared with
            // both candidates and not with the locale just read.
            const unsigned long locale = KRGenOsInfo::GetDefaultLocale();
            const Stv::Properties p(L"t", L"", static_cast<Stv::EScope>(1), Stv::eVtTime, true,
                                    true);
            if ((locale != kGerman && locale != kFrench) ||
                formats.count(p.m_notation.m_strFormat) == 0) {
                failures.fetch_add(1);
            }
        }
    });
    KRGenOsInfo::SetDefaultLocale(0);
    EXPECT_EQ(failures.load(), 0u);
}

// Locale data filled in by many threads at once: every thread sees the same patterns.
TEST(Threads, LocaleDataLookedUpForTheFirstTime) {
    // None of these numbers is used by another test of this file, so earlier tests do not ask for
    // them by number.
    const std::vector<unsigned long> locales = {0x0411, 0x0404, 0x0401, 0x041E, 0x0419,
                                                0x0410, 0x0416, 0x0C0A, 0x0809, 0x0413};
    // Sized before the start, so each thread appends to a vector of its own and the outer one
    // never reallocates.
    std::vector<std::vector<std::wstring>> seen(kThreads);
    RunTogether([&](std::size_t i) {
        for (std::size_t k = 0; k < locales.size(); ++k) {
            // Each thread starts one place further on: thread 3 begins with 0x041E and wraps round
            // after 0x0413. Different locales are thus asked for at the same time.
            const unsigned long locale = locales[(i + k) % locales.size()];
            // The number keeps locales with equal patterns apart in the set, and shows a pattern
            // that was returned for the wrong locale.
            seen[i].push_back(
                KRGenTimeStringFormatter::GetDefaultDateTimeFormat(locale, true, true) + L"|" +
                std::to_wstring(locale));
        }
    });
    // Computed after the threads are done; computing it earlier would take the first lookups away
    // from them.
    std::set<std::wstring> expected;
    for (const unsigned long locale : locales) {
        expected.insert(KRGenTimeStringFormatter::GetDefaultDateTimeFormat(locale, true, true) +
                        L"|" + std::to_wstring(locale));
    }
    for (std::size_t i = 0; i < kThreads; ++i) {
        EXPECT_EQ(std::set<std::wstring>(seen[i].begin(), seen[i].end()), expected)
            << "thread " << i;
    }
}

// Containers of their own on each thread, built, filled, looked up by name and destroyed at
// once: each finds its own variables, whichever containers come and go beside it.
TEST(Threads, ContainersOfTheirOwnLookUpByName) {
    // Separate int elements may be written by different threads without a lock, as each thread
    // touches only its own.
    std::vector<int> failures(kThreads, 0);
    RunTogether([&](std::size_t t) {
        for (int round = 0; round < 50; ++round) {
            auto container = std::make_unique<KRStvStorageVariableContainer>();
            const std::wstring name = L"t" + std::to_wstring(t) + L"." + std::to_wstring(round);
            for (int k = 0; k < 4; ++k) {
                // Even k gets the thread's own name and odd k the name "other", so the expected
                // handles are 0 and 2 for the one, 1 and 3 for the other, in ascending order.
                container->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
                    Stv::Properties(k % 2 == 0 ? name : L"other", L"", static_cast<Stv::EScope>(1),
                                    Stv::eVtInt, true, true)));
            }
            failures[t] +=
                container->GetHstvsByName(name) == std::vector<std::int32_t>{0, 2} ? 0 : 1;
            // This name is the same on all threads, so entries mixed in from another thread's
            // container would show as extra handles.
            failures[t] +=
                container->GetHstvsByName(L"other") == std::vector<std::int32_t>{1, 3} ? 0 : 1;
        }
    });
    for (std::size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << t;
    }
}

}  // namespace
