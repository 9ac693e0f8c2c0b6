// Rows of the values family: making typed values from text (double, int, time, duration) and
// the typed ordering.
#include "KRStvBench.h"
#include "KRStvBenchRaw.h"
#include "KRStvValue.h"

#include <benchmark/benchmark.h>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "values/KRStvValueOrder.h"
#include <date/date.h>

namespace krbench {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// Warns when the limit does not produce what ours produces on the corpus: the limit must do
// the same job.
template <class Ours, class Limit>
void CheckSameOutput(const char* what, const std::vector<std::wstring>& texts, Ours ours,
                     Limit limit) {
    // Runs both functions once over each text and counts the mismatches. A mismatch only prints a
    // warning; the cases are registered and timed all the same.
    std::size_t differ = 0;
    for (const std::wstring& t : texts) {
        differ += ours(t) != limit(t) ? 1 : 0;
    }
    if (differ != 0) {
        std::cerr << "krstv_bench: the limit of " << what << " differs from ours on " << differ
                  << " of " << texts.size() << " texts\n";
    }
}

// The three cases of "make a value of `type` from text".
template <class Limit, class Alternative>
void AddMakeValue(const std::string& id, Stv::EValueType type,
                  const std::vector<std::wstring>& texts, Limit limit, Alternative alternative) {
    // This comparison happens during registration, before the cases below are added, and uses the
    // same limit function that is timed later.
    CheckSameOutput(
        id.c_str(), texts,
        [type](const std::wstring& t) { return KRStvValue(type, t).GetAsString(); }, limit);
    // The texts are captured by reference, here and in the cases below, so the caller must pass a
    // vector that lives until the cases have run.
    AddCase(id, ECase::eOurs, "", 1, [type, &texts](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            // The value is built and destroyed in each iteration, so both count towards the time.
            KRStvValue v(type, texts[i++ & kMask]);
            benchmark::DoNotOptimize(v);
        }
    });
    AddCase(id, ECase::eLimit, "", 1, [limit, &texts](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            std::wstring s = limit(texts[i++ & kMask]);
            benchmark::DoNotOptimize(s);
        }
    });
    AddCase(id, ECase::eAlternative, "", 1, [alternative, &texts](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            // The alternative also gets the index, because reading a time needs the format that
            // belongs to that text. As i appears twice in the call, it is incremented in a
            // statement of its own.
            std::wstring s = alternative(i & kMask, texts[i & kMask]);
            ++i;
            benchmark::DoNotOptimize(s);
        }
    });
    // What the interface itself costs: the std::wstring of the canonical text, whose short
    // buffer holds three characters, so nearly every canonical text allocates.
    AddCase(id, ECase::ePart, "alloc", 1, [limit, &texts](benchmark::State& state) {
        // The result texts are prepared ahead of the timing loop, so that the loop measures only
        // the allocation and copying of a text already known.
        std::vector<std::wstring> outputs;
        for (const std::wstring& t : texts) {
            outputs.push_back(limit(t));
        }
        std::size_t i = 0;
        for (auto _ : state) {
            const std::wstring& o = outputs[i++ & kMask];
            std::wstring s(o.data(), o.size());
            benchmark::DoNotOptimize(s);
        }
    });
}

// The unnamed index is there only to fit the signature that AddMakeValue calls. The try_ form
// reports an unreadable text through its return value, which is dropped here, and does not throw.
std::wstring LexicalDouble(std::size_t, const std::wstring& text) {
    double d = 0.0;
    boost::conversion::try_lexical_convert(text, d);
    std::wstring out;
    boost::conversion::try_lexical_convert(d, out);
    return out;
}

// Builds one stream for reading and one for writing per text, and both are part of the cost shown.
// A failed read still leaves a number to print: 0 for a text that is no number, the nearest limit
// of int for one out of range.
std::wstring StreamInt(std::size_t, const std::wstring& text) {
    std::wistringstream in(text);
    int v = 0;
    in >> v;
    std::wostringstream out;
    out << v;
    return out.str();
}

std::wstring DateTime(std::size_t i, const std::wstring& text) {
    std::wistringstream in(text);
    // Counts in ticks of 100 ns, which makes %T print seven decimals: half past ten is written as
    // 10:30:00.0000000. The value starts at the epoch, which is what gets printed if the parse
    // fails.
    date::sys_time<Ticks> tp{};
    in >> date::parse(TimeParseFormats()[i], tp);
    // The Z is a literal character of the format; sys_time counts in UTC, so no conversion is
    // needed.
    return date::format(L"%FT%TZ", tp);
}

// date::parse reads no sign of a duration: the sign is taken off and put back by hand.
std::wstring DateDuration(std::size_t, const std::wstring& text) {
    // The test for an empty text comes first, so that the first character is looked at only if
    // there is one. For -01:30:00 the stream reads 01:30:00, and the minus is put in front of the
    // printed result.
    const bool negative = !text.empty() && text[0] == L'-';
    std::wistringstream in(negative ? text.substr(1) : text);
    Ticks d{};
    in >> date::parse(L"%T", d);
    std::wstring out = date::format(L"%T", d);
    return negative ? L"-" + out : out;
}

// Keeps the order and number of the texts, so an index into the result names the same entry as in
// the texts and in a permutation of that length.
std::vector<KRStvValue> MakeValues(Stv::EValueType type, const std::vector<std::wstring>& texts) {
    std::vector<KRStvValue> values;
    for (const std::wstring& t : texts) {
        values.emplace_back(type, t);
    }
    return values;
}

// The canonical texts of values made from `texts`.
std::vector<std::wstring> TextsOf(const std::vector<KRStvValue>& values) {
    std::vector<std::wstring> t;
    for (const KRStvValue& v : values) {
        t.push_back(v.GetAsString());
    }
    return t;
}

// The order of canonical texts of type T, out of line.
template <Stv::EValueType T>
[[gnu::noinline]] Stv::detail::EOrderResult OrderOf(const std::wstring& a, const std::wstring& b) {
    // T is fixed at compile time, so each instance serves one type and can be reached through a
    // plain function pointer. Being kept out of line, it costs a real call in the timing.
    return Stv::detail::LessCanonical(T, a, b);
}

// operator< of two values of `type` (pairs i, perm[i] over the canonical values made from
// `texts`), beside the text comparison of the same two texts and the reading of both; `why`
// says what the recogniser of the type costs.
void AddLessRow(const std::string& id, const std::string& name, Stv::EValueType type,
                const std::vector<std::wstring>& texts, const std::string& why) {
    // The three vectors share one index: entry k is compared with entry perm[k], and canonical[k]
    // is the text of values[k].
    struct Inputs {
        std::vector<std::int32_t> perm;
        std::vector<KRStvValue> values;
        std::vector<std::wstring> canonical;
    };
    // Kept for the life of the process: the cases run after registration.
    const auto* in = new Inputs{Shuffled(kCorpus, 7), MakeValues(type, texts), {}};
    // The texts can only be taken once the values exist, hence this second step. Writing through
    // the const_cast is well defined because the object itself was created without const.
    const_cast<Inputs*>(in)->canonical = TextsOf(in->values);
    // The names in braces match the part cases added below, shape and call, so a renamed part
    // needs its placeholder renamed too.
    AddRow({id, "operator< of two " + name + " values", "std::wstring::compare of the two texts",
            "read both texts with the general library's reader and compare", 2, 3,
            "≤ 2× limit; ≥ 3× faster",
            "ours must look at every character of both texts, to know that both are canonical, "
            "where the text comparison stops at the first difference; " +
                why +
                "; the order of the two texts alone (one call, no fallback) costs {shape}; "
                "the exported call (two values of different types) {call}"});
    AddCase(id, ECase::eOurs, "", 1, [in](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            // The partner comes from the permutation, so the second operand jumps about in memory.
            // The limit and the alternative use the same pairs and bear the same access pattern.
            bool r = in->values[k] < in->values[static_cast<std::size_t>(in->perm[k])];
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase(id, ECase::eLimit, "", 1, [in](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            // compare returns a negative number when the left text comes first, so testing for < 0
            // gives the same kind of answer as operator<, though in text order: "10" comes before
            // "9".
            bool r =
                in->canonical[k].compare(in->canonical[static_cast<std::size_t>(in->perm[k])]) < 0;
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase(id, ECase::eAlternative, "", 1, [in, type](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            // Reads both texts on each call, with nothing kept from one pair to the next.
            bool r = Stv::detail::LessRead(type, in->canonical[k],
                                           in->canonical[static_cast<std::size_t>(in->perm[k])]);
            benchmark::DoNotOptimize(r);
        }
    });
    // The order of the two canonical texts alone, without the exported entry, the dispatch on
    // the type and the fallback to reading: one call per pair, as the library makes it.
    AddCase(id, ECase::ePart, "shape", 1, [in, type](benchmark::State& state) {
        using Order = Stv::detail::EOrderResult (*)(const std::wstring&, const std::wstring&);
        // Chosen ahead of the loop, so that the loop makes one indirect call per pair. Whatever is
        // not int, double or time falls through to duration, so a row for a further type needs an
        // arm of its own here.
        const Order order = type == Stv::eVtInt      ? &OrderOf<Stv::eVtInt>
                            : type == Stv::eVtDouble ? &OrderOf<Stv::eVtDouble>
                            : type == Stv::eVtTime   ? &OrderOf<Stv::eVtTime>
                                                     : &OrderOf<Stv::eVtDuration>;
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            auto r = order(in->canonical[k], in->canonical[static_cast<std::size_t>(in->perm[k])]);
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase(id, ECase::ePart, "call", 1, [in, type](benchmark::State& state) {
        // The partner must have a different type from the values of the row: the int row gets a
        // double, the others get an int. With equal types the case would time the comparison of
        // contents as well.
        const KRStvValue other(type == Stv::eVtInt ? Stv::eVtDouble : Stv::eVtInt, L"1");
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            // Even k puts the odd type on the right and odd k on the left, so both argument orders
            // are covered equally.
            bool r = k % 2 == 0 ? in->values[k] < other : other < in->values[k];
            benchmark::DoNotOptimize(r);
        }
    });
}

constexpr std::size_t kSorted = 1'000'000;

// 10^6 measured values: magnitudes from 1e-3 to 1e6, a third of them negative, at full
// precision (as computed values are).
const std::vector<double>& SortDoubles() {
    // Built on the first request and then shared, so the sort cases start from the same numbers in
    // the same order.
    static const std::vector<double> values = [] {
        std::mt19937_64 rng(0x5eed0006);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> v;
        v.reserve(kSorted);
        for (std::size_t i = 0; i < kSorted; ++i) {
            // The exponent is uniform over -3 to 6, which spreads the values evenly over the
            // powers of ten: a draw of 0 gives 0.001, a draw of 0.5 gives 10^1.5, about 31.6.
            const double m = std::pow(10.0, unit(rng) * 9 - 3);
            // The sign takes a second draw, independent of the magnitude.
            v.push_back(unit(rng) < 1.0 / 3 ? -m : m);
        }
        return v;
    }();
    return values;
}

// Sorts a fresh copy of `source` per iteration; only the sort is timed.
template <class T>
void TimeSorts(benchmark::State& state, const std::vector<T>& source) {
    for (auto _ : state) {
        // std::sort works in place, so without a fresh copy each iteration after the first would
        // sort data already in order.
        std::vector<T> v = source;
        const auto t0 = std::chrono::steady_clock::now();
        std::sort(v.begin(), v.end());
        // Hands the measured span to the library, which uses it in place of its own clock when a
        // case is registered for manual timing. The copy above and the destruction of v stay
        // outside it.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(v.data());
    }
}

void AddSortDoubles() {
    AddRow({"sort_double", "std::sort of 10^6 double values", "std::sort of the same 10^6 double",
            "", 4, 0, "≤ 4× limit",
            "about 2·10^7 comparisons, each of which fetches two texts from the heap (a "
            "std::wstring keeps 3 wchar_t inline) where the limit compares two doubles in an "
            "array: sorting the same canonical texts with std::wstring::compare alone costs "
            "{texts}"});
    // The final true goes with TimeSorts, which reports its own time; the other two sort cases
    // pass it too.
    AddCase(
        "sort_double", ECase::eOurs, "", 1,
        [](benchmark::State& state) {
            // The benchmark library may call a body several times while it looks for an iteration
            // count; the static builds the million values once for all those calls.
            static const std::vector<KRStvValue> values = [] {
                std::vector<KRStvValue> v;
                v.reserve(kSorted);
                for (const double d : SortDoubles()) {
                    v.emplace_back(Stv::eVtDouble, Gen::convert2str(d));
                }
                return v;
            }();
            TimeSorts(state, values);
        },
        true);
    AddCase(
        "sort_double", ECase::ePart, "texts", 1,
        [](benchmark::State& state) {
            // The same convert2str texts that the values are made from. Sorting them as text gives
            // another order than the numeric one, so this shows the cost of fetching and comparing
            // strings, not of the typed order.
            static const std::vector<std::wstring> texts = [] {
                std::vector<std::wstring> t;
                t.reserve(kSorted);
                for (const double d : SortDoubles()) {
                    t.push_back(Gen::convert2str(d));
                }
                return t;
            }();
            TimeSorts(state, texts);
        },
        true);
    // The numbers are generated while the argument is evaluated, before TimeSorts starts its
    // clock.
    AddCase(
        "sort_double", ECase::eLimit, "", 1,
        [](benchmark::State& state) { TimeSorts(state, SortDoubles()); }, true);
}

}  // namespace

// Each row is added before its cases and shares its id with them. Registration does real work
// here: the values for the ordering rows are built and the limits of the value rows are checked
// against ours.
void RegisterValues() {
    AddRow({"value_double", "KRStvValue(eVtDouble, text)",
            "narrow on the stack, from_chars, to_chars shortest, build the std::wstring",
            "boost::lexical_cast text→double→text", 1.3, 8, "≤ 1.3× limit; ≥ 8× faster",
            "the returned std::wstring must allocate (its short buffer holds 3 wchar_t): {alloc} "
            "of it, in ours and the limit alike"});
    // RoundTripDouble serves three purposes: it is checked against ours, timed as the limit, and
    // used to prepare the texts of the alloc part.
    AddMakeValue("value_double", Stv::eVtDouble, DoubleTexts(), raw::RoundTripDouble,
                 LexicalDouble);

    AddRow({"value_int", "KRStvValue(eVtInt, text)",
            "narrow on the stack, from_chars, to_chars, build the std::wstring",
            "std::wstringstream round trip", 1.3, 10, "≤ 1.3× limit; ≥ 10× faster",
            "the returned std::wstring must allocate beyond 3 characters: {alloc} of it, in ours "
            "and the limit alike"});
    AddMakeValue("value_int", Stv::eVtInt, IntTexts(), raw::RoundTripInt, StreamInt);

    AddRow({"value_time", "KRStvValue(eVtTime, text)",
            "hand-written ISO parse and print into a stack buffer, build the std::wstring",
            "date::parse + date::format (one stream per text)", 1.5, 5, "≤ 1.5× limit; ≥ 5× faster",
            "the returned std::wstring must allocate: {alloc} of it, in ours and the limit alike"});
    // DateTime picks its format by index, so the entries of TimeParseFormats must stay in step
    // with those of TimeTexts.
    AddMakeValue("value_time", Stv::eVtTime, TimeTexts(), raw::RoundTripTime, DateTime);

    AddRow({"value_duration", "KRStvValue(eVtDuration, text)",
            "fields checked and copied into the canonical text (hours carried into days, no tick "
            "count), build the std::wstring",
            "date::parse + date::format of %T, sign by hand", 1.5, 5, "≤ 1.5× limit; ≥ 5× faster",
            "the returned std::wstring must allocate: {alloc} of it, in ours and the limit alike"});
    AddMakeValue("value_duration", Stv::eVtDuration, DurationTexts(), raw::RoundTripDuration,
                 DateDuration);

    // The typed ordering: pairs (i, perm[i]) over canonical values.
    AddLessRow("less_int", "int", Stv::eVtInt, IntTexts(),
               "the digits are checked in three fixed blocks (texts of 1 to 3 characters one by "
               "one), but reading an int of up to 11 characters is itself cheap");
    AddLessRow("less_double", "double", Stv::eVtDouble, DoubleTexts(),
               "a double text has many shapes (1 to 24 characters, a point or none, an exponent "
               "or none, leading zeros of a fraction), and telling them apart takes branches "
               "that random pairs mispredict");
    AddLessRow("less_time", "time", Stv::eVtTime, TimeTexts(),
               "every character is checked against bounds of its position, 16 at a time as "
               "bytes and without a branch on the data, then the month, the day within it and "
               "the hour; about 100 instructions a text");
    AddLessRow("less_duration", "duration", Stv::eVtDuration, DurationTexts(),
               "the common shape (no days) is checked against bounds of its positions, 16 "
               "characters at a time as bytes; about 80 instructions a text, where reading one "
               "is cheap");
    AddSortDoubles();

    // Held values of short canonical texts beside Qt 6 comparing two doubles it holds in
    // QVariants: the same pairs, (i, perm[i]) over the readings.
    struct Held {
        std::vector<std::int32_t> perm;
        std::vector<KRStvValue> values;
        std::vector<double> numbers;
    };
    // Static, so the case bodies can use it without a capture after this function has returned.
    static const Held held = [] {
        Held h{Shuffled(kCorpus, 11), MakeValues(Stv::eVtDouble, ReadingTexts()), {}};
        for (const KRStvValue& v : h.values) {
            double d = 0.0;
            // Each number is read from the canonical text of the value at the same index, so both
            // sides compare the same quantities.
            raw::ParseDouble(v.GetAsString(), &d);
            h.numbers.push_back(d);
        }
        return h;
    }();
    AddRow({"less_reading", "operator< of two double values, readings (\"21.5\", \"-3.25\")",
            "Qt 6's QVariant::compare of two held doubles", "", 1, 0, "no slower than Qt's", "",
            QtSource()});
    AddCase("less_reading", ECase::eOurs, "", 1, [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            bool r = held.values[k] < held.values[static_cast<std::size_t>(held.perm[k])];
            benchmark::DoNotOptimize(r);
        }
    });
    // The helper gets the numbers and the permutation that ours uses, so the pairs are the same on
    // both sides.
    AddQtCompareCases("less_reading", held.numbers, held.perm);

    static const std::vector<std::int32_t> perm = Shuffled(kCorpus, 7);
    // Text values at the same indices as NameTexts; ours and the limit use perm to pick the same
    // pairs.
    static const std::vector<KRStvValue> names = MakeValues(Stv::eVtString, NameTexts());
    AddRow({"less_text", "operator< of two text values", "std::wstring::compare", "", 1.3, 0,
            "≤ 1.3× limit",
            "the ordering is an exported function that dispatches on the value type first: the "
            "call alone (two values of different types) costs {call}; the UTF-16 order needs a "
            "look at the first differing characters that wmemcmp does not make"});
    AddCase("less_text", ECase::ePart, "call", 1, [](benchmark::State& state) {
        // An int beside text values: the types differ in each pair, so the contents of the names
        // do not have to be ordered.
        const KRStvValue number(Stv::eVtInt, L"1");
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            bool r = k % 2 == 0 ? names[k] < number : number < names[k];
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase("less_text", ECase::eOurs, "", 1, [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            bool r = names[k] < names[static_cast<std::size_t>(perm[k])];
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase("less_text", ECase::eLimit, "", 1, [](benchmark::State& state) {
        // The limit works on the source texts of names, whose entry k belongs to names[k]. The
        // reference is taken ahead of the loop to keep the call out of the timing.
        const std::vector<std::wstring>& texts = NameTexts();
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            bool r = texts[k].compare(texts[static_cast<std::size_t>(perm[k])]) < 0;
            benchmark::DoNotOptimize(r);
        }
    });
}

}  // namespace krbench
