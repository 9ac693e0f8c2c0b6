// Rows of the values family: making typed values from text (double, int, time, duration) and
// the typed ordering.
#include "KRStvBench.h"
#include "KRStvBenchRaw.h"
#include "KRStvValue.h"

#include <benchmark/benchmark.h>
#include <boost/lexical_cast.hpp>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <date/date.h>

namespace krbench {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// Warns when the limit does not produce what ours produces on the corpus: the limit must do
// the same job.
template <class Ours, class Limit>
void CheckSameOutput(const char* what, const std::vector<std::wstring>& texts, Ours ours,
                     Limit limit) {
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
    CheckSameOutput(
        id.c_str(), texts,
        [type](const std::wstring& t) { return KRStvValue(type, t).GetAsString(); }, limit);
    AddCase(id, ECase::eOurs, "", 1, [type, &texts](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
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
            std::wstring s = alternative(i & kMask, texts[i & kMask]);
            ++i;
            benchmark::DoNotOptimize(s);
        }
    });
    // What the interface itself costs: the std::wstring of the canonical text, whose short
    // buffer holds three characters, so nearly every canonical text allocates.
    AddCase(id, ECase::ePart, "alloc", 1, [limit, &texts](benchmark::State& state) {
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

std::wstring LexicalDouble(std::size_t, const std::wstring& text) {
    double d = 0.0;
    boost::conversion::try_lexical_convert(text, d);
    std::wstring out;
    boost::conversion::try_lexical_convert(d, out);
    return out;
}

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
    date::sys_time<Ticks> tp{};
    in >> date::parse(TimeParseFormats()[i], tp);
    return date::format(L"%FT%TZ", tp);
}

// date::parse reads no sign of a duration: the sign is taken off and put back by hand.
std::wstring DateDuration(std::size_t, const std::wstring& text) {
    const bool negative = !text.empty() && text[0] == L'-';
    std::wistringstream in(negative ? text.substr(1) : text);
    Ticks d{};
    in >> date::parse(L"%T", d);
    std::wstring out = date::format(L"%T", d);
    return negative ? L"-" + out : out;
}

std::vector<KRStvValue> MakeValues(Stv::EValueType type, const std::vector<std::wstring>& texts) {
    std::vector<KRStvValue> values;
    for (const std::wstring& t : texts) {
        values.emplace_back(type, t);
    }
    return values;
}

}  // namespace

void RegisterValues() {
    AddRow({"value_double", "KRStvValue(eVtDouble, text)",
            "narrow on the stack, from_chars, to_chars shortest, build the std::wstring",
            "boost::lexical_cast text→double→text", 1.3, 8, "≤ 1.3× limit; ≥ 8× faster",
            "the returned std::wstring must allocate (its short buffer holds 3 wchar_t): {alloc} "
            "of it, in ours and the limit alike"});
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
    AddMakeValue("value_time", Stv::eVtTime, TimeTexts(), raw::RoundTripTime, DateTime);

    AddRow({"value_duration", "KRStvValue(eVtDuration, text)",
            "hand-written parse and print into a stack buffer, build the std::wstring",
            "date::parse + date::format of %T, sign by hand", 1.5, 5, "≤ 1.5× limit; ≥ 5× faster",
            "the returned std::wstring must allocate: {alloc} of it, in ours and the limit alike"});
    AddMakeValue("value_duration", Stv::eVtDuration, DurationTexts(), raw::RoundTripDuration,
                 DateDuration);

    // The typed ordering: pairs (i, perm[i]) over canonical values.
    static const std::vector<std::int32_t> perm = Shuffled(kCorpus, 7);
    static const std::vector<KRStvValue> doubles = MakeValues(Stv::eVtDouble, DoubleTexts());
    static const std::vector<std::wstring> doubleTexts = [] {
        std::vector<std::wstring> t;
        for (const KRStvValue& v : doubles) {
            t.push_back(v.GetAsString());
        }
        return t;
    }();
    AddRow({"less_double", "operator< of two double values",
            "parse both with from_chars and compare", "", 1.3, 0, "≤ 1.3× limit",
            "both texts are parsed through the general library's exported reader"});
    AddCase("less_double", ECase::eOurs, "", 1, [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            bool r = doubles[k] < doubles[static_cast<std::size_t>(perm[k])];
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase("less_double", ECase::eLimit, "", 1, [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            double a = 0.0;
            double b = 0.0;
            raw::ParseDouble(doubleTexts[k], &a);
            raw::ParseDouble(doubleTexts[static_cast<std::size_t>(perm[k])], &b);
            bool r = a < b;
            benchmark::DoNotOptimize(r);
        }
    });

    static const std::vector<KRStvValue> names = MakeValues(Stv::eVtString, NameTexts());
    AddRow({"less_text", "operator< of two text values", "std::wstring::compare", "", 1.3, 0,
            "≤ 1.3× limit",
            "the ordering is an exported function that dispatches on the value type first: the "
            "call alone (two values of different types) costs {call}; the UTF-16 order needs a "
            "look at the first differing characters that wmemcmp does not make"});
    AddCase("less_text", ECase::ePart, "call", 1, [](benchmark::State& state) {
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
