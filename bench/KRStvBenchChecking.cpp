// Rows of checking and formatting: the double checker under a range and under a list, the
// checker container's CheckText against the three calls it stands for, the formatter
// container on a double with precision and unit (also a reading beside Qt 6), and on a time
// with a mask.
#include "KRGenConvert.h"
#include "KRGenStringFormatter.h"
#include "KRStvBench.h"
#include "KRStvBenchRaw.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"
#include "KRStvValueFormatter.h"

#include <benchmark/benchmark.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace krbench {

namespace {

// Registers the table rows that time checking texts and values against a variable, and turning
// values into display text. A row sets a case on the library's own classes beside hand-written
// loops, or beside the library's longer road, over the same corpus. The helpers build the
// variables and corpora, and the registered lambdas run later, after registration has returned, so
// what they hold by reference has to have static lifetime. Variables, container lookups and parsed
// inputs are prepared before the timing loop, and the loops index the inputs through kMask, which
// needs kCorpus entries in each corpus.
constexpr double kMin = -1e5;
// RangeVariable and InRange both take their bounds from this pair, so the library and the
// hand-written loops decide about the same interval.
constexpr double kMax = 1e5;
// Goes into the variable's notation and also into the to_chars and swprintf calls of
// format_double, so the sides keep printing the same number of decimals.
constexpr int kPrecision = 3;
const std::wstring kUnit = L"m/s";
const std::wstring kTimeMask = L"EEE, d MMM yyyy HH:mm:ss.SSS";
// The same pattern as kTimeMask, in UTF-16 because udat_open takes UChar text. Edit both together,
// or format_time compares two different outputs.
const char16_t kTimeMaskIcu[] = u"EEE, d MMM yyyy HH:mm:ss.SSS";

// Carries the unit and the precision but no predefinition; RangeVariable and ListVariable each add
// their own. That is why format_double can use the range variable for a formatting row.
Stv::Properties DoubleProperties() {
    return Stv::Properties(L"Line1.Axis3.Speed", L"Speed of axis 3", static_cast<Stv::EScope>(1),
                           Stv::eVtDouble, kUnit, Stv::Notation(kPrecision, false), true, false);
}

// The canonical values of the double corpus.
const std::vector<KRStvValue>& DoubleValues() {
    // Built on the first call and kept until the program ends, so the references that the
    // benchmark lambdas capture stay valid.
    static const std::vector<KRStvValue> values = [] {
        std::vector<KRStvValue> v;
        for (const std::wstring& t : DoubleTexts()) {
            v.emplace_back(Stv::eVtDouble, t);
        }
        return v;
    }();
    return values;
}

// The limit and alternative loops of the value rows parse these rather than DoubleTexts(), so they
// start from the text that the value itself reports. Entry i belongs to DoubleValues()[i].
const std::vector<std::wstring>& DoubleValueTexts() {
    static const std::vector<std::wstring> texts = [] {
        std::vector<std::wstring> t;
        for (const KRStvValue& v : DoubleValues()) {
            t.push_back(v.GetAsString());
        }
        return t;
    }();
    return texts;
}

// Eight predefined numbers with their labels; every other value of the corpus is one of them.
struct ListPredefinition {
    // doubles[k] and labels[k] describe the same predefined entry, so the two vectors keep equal
    // length and order.
    std::vector<double> doubles;
    std::vector<std::wstring> labels;
    // The inputs to be checked, kCorpus of them; texts[i] is the text of values[i], which lets
    // ours and the raw loops walk the same sequence.
    std::vector<KRStvValue> values;
    std::vector<std::wstring> texts;
};

// Picks the predefined numbers out of the double corpus and then mixes them back into the checked
// inputs, so the list row sees hits as well as misses.
const ListPredefinition& List() {
    static const ListPredefinition list = [] {
        ListPredefinition l;
        const std::vector<KRStvValue>& all = DoubleValues();
        // Takes corpus entries 0, 17, 34 and so on up to 7 * 17 = 119, well inside the 1024
        // entries.
        for (std::size_t i = 0; i < 8; ++i) {
            double d = 0.0;
            // The number comes from the canonical text through the parser that the limit loop
            // uses, so a later hit in InList is an exact match of equal doubles.
            raw::ParseDouble(all[i * 17].GetAsString(), &d);
            l.doubles.push_back(d);
            l.labels.push_back(L"Setpoint " + std::to_wstring(i + 1));
        }
        for (std::size_t i = 0; i < kCorpus; ++i) {
            // Even i cycle through the predefined entries: i = 0, 2, 4 give all[0], all[17],
            // all[34], and i = 16 starts again at all[0]. Odd i take all[i], which can be a
            // predefined entry too, as at i = 17, 51, 85 and 119.
            l.values.push_back(i % 2 == 0 ? all[(i / 2 % 8) * 17] : all[i]);
            l.texts.push_back(l.values.back().GetAsString());
        }
        return l;
    }();
    return list;
}

// Returns the base type because AddCheckRow and AddCheckTextRow take the maker as a plain function
// pointer; the makers therefore need this exact signature. The caller owns the variable.
std::unique_ptr<KRStvStorageVariable> RangeVariable() {
    auto v = std::make_unique<KRStvUserDefinedVariable>(DoubleProperties());
    v->SetPredefinitionType(Stv::ePredefTypeRange);
    v->SetRange(Stv::Range(kMin, kMax));
    return v;
}

// Sets numbers and labels from the same List(), eight of each in matching order. The two ePart
// cases of check_list time reading them back.
std::unique_ptr<KRStvStorageVariable> ListVariable() {
    auto v = std::make_unique<KRStvUserDefinedVariable>(DoubleProperties());
    v->SetPredefinitionType(Stv::ePredefTypeList);
    v->SetPredefinedDouble(List().doubles);
    v->SetPredefinedString(List().labels);
    return v;
}

// An empty or invalid range lets any number through; the comparison with the bounds decides only
// after these two tests. The range is built inside the function, so the limit and the alternative
// both contain it.
bool InRange(double d) {
    const Stv::Range r(kMin, kMax);
    return r.IsEmpty() || !r.IsValid() || r.IsInRange(d);
}

// A linear search with exact equality: a miss compares against all the entries, eight for List(),
// while a hit stops early. A NaN matches nothing, not even a NaN in the list.
bool InList(double d, const std::vector<double>& doubles) {
    return std::find(doubles.begin(), doubles.end(), d) != doubles.end();
}

// Accepts a text only when wcstod consumed all of it: "12.5" ends at position 4 of 4 and passes,
// "12.5x" ends at 4 of 5 and fails. The empty text needs its own test, because there end equals
// the start and the length is 0.
bool WcstodDouble(const std::wstring& text, double* out) {
    wchar_t* end = nullptr;
    *out = std::wcstod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// Registers one row with its three cases. values and texts are captured by reference and read when
// the cases run, so pass vectors of static lifetime, parallel to each other. make and accept are
// plain function pointers and are copied, so a lambda given for them cannot capture.
void AddCheckRow(const std::string& id, const std::string& operation,
                 std::unique_ptr<KRStvStorageVariable> (*make)(),
                 const std::vector<KRStvValue>& values, const std::vector<std::wstring>& texts,
                 bool (*accept)(double), const std::string& note) {
    // The bounds 1.5 and 3 are what is tested, the text after them is what is shown, so change
    // them together. Ours at 60 ns just meets the goal with a limit of 40 ns and an alternative of
    // 180 ns.
    AddRow({id, operation, "from_chars plus the comparison", "std::wcstod plus the comparison", 1.5,
            3, "≤ 1.5× limit; ≥ 3× faster", note});
    AddCase(id, ECase::eOurs, "", 1, [make, &values](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = make();
        // Looked up once before the loop, so this row times Check alone; the CheckText rows
        // contain the lookup of the checker in their timed work.
        const KRStvValueChecker* checker =
            KRStvValueCheckerContainer::Instance()->GetChecker(Stv::eVtDouble);
        std::size_t i = 0;
        for (auto _ : state) {
            // The index runs on and the mask wraps it: 1023 reads the last entry, 1024 the first
            // again.
            bool r = checker->Check(variable.get(), values[i++ & kMask]);
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase(id, ECase::eLimit, "", 1, [accept, &texts](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            double d = 0.0;
            // The comparison runs only after a successful parse, so a text that cannot be read
            // costs the parse alone and counts as refused.
            bool r = raw::ParseDouble(texts[i++ & kMask], &d) && accept(d);
            benchmark::DoNotOptimize(r);
        }
    });
    AddCase(id, ECase::eAlternative, "", 1, [accept, &texts](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            double d = 0.0;
            bool r = WcstodDouble(texts[i++ & kMask], &d) && accept(d);
            benchmark::DoNotOptimize(r);
        }
    });
}

// CheckText from an incoming text to a kept value, against the road of three calls it
// replaces: IsType on the text, the value's constructor, GetChecker(type)->Check.
void AddCheckTextRow(const std::string& id, const std::string& operation,
                     std::unique_ptr<KRStvStorageVariable> (*make)(),
                     const std::vector<std::wstring>& texts, const std::string& limit,
                     std::function<void(benchmark::State&)> limitCase) {
    // A maximum ratio of 0 switches the bound against the limit off, so the limit is shown but not
    // judged. The minimum speed-up of 1 asks that ours take no longer than the alternative.
    // {twocalls} is filled from the part case of that name below, so the two spellings must agree.
    AddRow({id, operation, limit,
            "IsType, KRStvValue(type, text), GetChecker(type)->Check (the text read three "
            "times)",
            0, 1, "no slower than the three calls", "",
            "the value and the check alone, without IsType, cost {twocalls}"});
    AddCase(id, ECase::eOurs, "", 1, [make, &texts](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = make();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        // Declared outside the loop, here and in the other two cases on the variable, so an
        // iteration overwrites a kept value and the cost of replacing the old one is counted
        // alike.
        KRStvValue value;
        std::size_t i = 0;
        for (auto _ : state) {
            Stv::ECheckResult r = checkers->CheckText(variable.get(), texts[i++ & kMask], &value);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
        }
    });
    AddCase(id, ECase::eAlternative, "", 1, [make, &texts](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = make();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        KRStvValue value;
        std::size_t i = 0;
        for (auto _ : state) {
            const std::wstring& text = texts[i++ & kMask];
            const Stv::EValueType type = variable->GetValueType();
            // Stays at unreadable when IsType refuses the text. With the range variable a readable
            // number outside the bounds, such as 200000, ends as not allowed, so this road yields
            // the same three kinds of result as CheckText.
            Stv::ECheckResult r = Stv::eCheckUnreadable;
            // IsType takes a KRStvValueData, so the wrapping of the text is part of this road's
            // cost.
            if (KRStvValueDataUtil::IsType(type, KRStvValueData(text))) {
                value = KRStvValue(type, text);
                r = checkers->GetChecker(type)->Check(variable.get(), value)
                        ? Stv::eCheckAccepted
                        : Stv::eCheckNotAllowed;
            }
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
        }
    });
    // The alternative without its IsType step. A value is built and checked even from a text that
    // the alternative would have turned away, so the difference between the two cases is only
    // roughly the price of IsType.
    AddCase(id, ECase::ePart, "twocalls", 1, [make, &texts](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = make();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        KRStvValue value;
        std::size_t i = 0;
        for (auto _ : state) {
            const Stv::EValueType type = variable->GetValueType();
            value = KRStvValue(type, texts[i++ & kMask]);
            bool r = checkers->GetChecker(type)->Check(variable.get(), value);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
        }
    });
    // The limit comes from the caller because its raw work depends on the type: number parsing for
    // doubles, ISO parsing for times. This is the last use of the function object, so it can be
    // moved.
    AddCase(id, ECase::eLimit, "", 1, std::move(limitCase));
}

// Has neither a predefinition nor a mask, so for check_text_time the work lies in reading the text
// and keeping the value. format_time needs a mask and builds its own variable.
std::unique_ptr<KRStvStorageVariable> TimeVariable() {
    return std::make_unique<KRStvUserDefinedVariable>(
        Stv::Properties(L"Line1.Oven.Start", L"Start of the oven cycle",
                        static_cast<Stv::EScope>(1), Stv::eVtTime, true, false));
}

// ICU's UTF-16 result as the std::wstring the interface returns.
std::wstring FromUtf16(const UChar* s, int32_t n) {
    // Sized for n characters because the wide text cannot be longer than its UTF-16 form. Where
    // wchar_t has 32 bits, a surrogate pair shrinks from 2 units to 1 character, hence the resize
    // to the written count. n must not be negative.
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The capacity is exactly n, which leaves ICU no room for a terminator; ICU reports that as a
    // warning, and std::wstring keeps its own terminator.
    u_strToWCS(out.data(), n, &written, s, n, &status);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

// Registers the rows together with their cases. The corpora made inside are static locals: the
// lambdas name them without capturing and run after this function has returned. A part's name has
// to match its placeholder in the row's note or info.
void RegisterChecking() {
    AddCheckRow("check_range", "double checker Check, range predefinition", RangeVariable,
                DoubleValues(), DoubleValueTexts(), InRange,
                "even the limit is only {alt/limit} faster than std::wcstod, from_chars being "
                "most of it; ours also asks the variable through two virtual getters");
    // Unlike the range row, this one needs inputs that hit the list, so it passes the mixed values
    // and texts of List() instead of the plain double corpus.
    AddCheckRow(
        "check_list", "double checker Check, list predefinition (8 entries)", ListVariable,
        List().values, List().texts, [](double d) { return InList(d, List().doubles); },
        "the virtual getters GetPredefinedString and GetPredefinedDouble return the lists "
        "by value: copying the 8 labels costs {labels}, the 8 doubles {doubles}; even the "
        "limit is only {alt/limit} faster than std::wcstod");
    // The returned vector dies at the end of the iteration, so the figure covers copying the
    // labels and freeing them again.
    AddCase("check_list", ECase::ePart, "labels", 1, [](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = ListVariable();
        for (auto _ : state) {
            std::vector<std::wstring> labels = variable->GetPredefinedString();
            benchmark::DoNotOptimize(labels);
        }
    });
    AddCase("check_list", ECase::ePart, "doubles", 1, [](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = ListVariable();
        for (auto _ : state) {
            std::vector<double> doubles = variable->GetPredefinedDouble();
            benchmark::DoNotOptimize(doubles);
        }
    });

    // Checker container, from an incoming text to a decision and a kept value.
    AddCheckTextRow("check_text_double", "checker container CheckText, double with a range",
                    RangeVariable, DoubleTexts(),
                    "from_chars, the range test, to_chars shortest into a std::wstring",
                    [](benchmark::State& state) {
                        const std::vector<std::wstring>& texts = DoubleTexts();
                        std::wstring kept;
                        std::size_t i = 0;
                        for (auto _ : state) {
                            double d = 0.0;
                            bool r = raw::ParseDouble(texts[i++ & kMask], &d);
                            if (r) {
                                // A number outside the range is still printed below, so the limit
                                // pays for the text on refusals too and is not made cheaper by
                                // them.
                                r = InRange(d);
                                // The shortest form of a double needs at most 24 characters, as in
                                // -2.2250738585072014e-308, so 32 are enough and to_chars cannot
                                // run out of room.
                                char out[32];
                                const auto end = std::to_chars(out, out + sizeof out, d);
                                // Widens character by character, which is correct because to_chars
                                // writes ASCII. kept lives outside the loop and can reuse its
                                // storage once it has grown.
                                kept.assign(out, end.ptr);
                            }
                            benchmark::DoNotOptimize(r);
                            benchmark::DoNotOptimize(kept);
                        }
                    });
    AddCheckTextRow("check_text_time", "checker container CheckText, time", TimeVariable,
                    TimeTexts(), "ISO parse into ticks and the canonical text of the ticks",
                    [](benchmark::State& state) {
                        const std::vector<std::wstring>& texts = TimeTexts();
                        std::wstring kept;
                        std::size_t i = 0;
                        for (auto _ : state) {
                            std::int64_t ticks = 0;
                            bool r = raw::ParseTime(texts[i++ & kMask], &ticks);
                            if (r) {
                                // Printing follows only a successful parse, since ticks means
                                // something only then; after a failure kept still holds the text
                                // of an earlier iteration.
                                kept = raw::PrintTime(ticks);
                            }
                            benchmark::DoNotOptimize(r);
                            benchmark::DoNotOptimize(kept);
                        }
                    });

    // Check and display in one reading, against CheckText and then Format, which reads the
    // kept value's text again.
    AddRow({"check_text_display", "CheckText with the display, double with precision and unit",
            "CheckText, then Format of the kept value (the text read twice)", "", 0.7, 0,
            "≤ 0.7× CheckText + Format",
            "the reading saved is one from_chars; the canonical text kept in the value and the "
            "display text remain: CheckText alone costs {checkonly}"});
    // The fourth argument of CheckText makes the same call deliver the display text, so one
    // reading of the incoming text serves both the decision and the display.
    AddCase("check_text_display", ECase::eOurs, "", 1, [](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = RangeVariable();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        const std::vector<std::wstring>& texts = DoubleTexts();
        KRStvValue value;
        std::wstring shown;
        std::size_t i = 0;
        for (auto _ : state) {
            Stv::ECheckResult r =
                checkers->CheckText(variable.get(), texts[i++ & kMask], &value, &shown);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(shown);
        }
    });
    // Here the limit is the library's own two-step road and not a raw loop. With the ratio bound
    // of 0.7, a limit of 200 ns allows ours 140 ns.
    AddCase("check_text_display", ECase::eLimit, "", 1, [](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = RangeVariable();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
        const std::vector<std::wstring>& texts = DoubleTexts();
        KRStvValue value;
        std::wstring shown;
        std::size_t i = 0;
        for (auto _ : state) {
            Stv::ECheckResult r = checkers->CheckText(variable.get(), texts[i++ & kMask], &value);
            // Refused texts are not formatted and leave shown as it was, so this road pays for
            // Format only where there is an accepted value to show.
            if (r == Stv::eCheckAccepted) {
                shown = formatters->Format(0, variable.get(), value);
            }
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(shown);
        }
    });
    // The same loop as ours without the display argument; the gap between the two is what the
    // display text costs.
    AddCase("check_text_display", ECase::ePart, "checkonly", 1, [](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = RangeVariable();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        const std::vector<std::wstring>& texts = DoubleTexts();
        KRStvValue value;
        std::size_t i = 0;
        for (auto _ : state) {
            Stv::ECheckResult r = checkers->CheckText(variable.get(), texts[i++ & kMask], &value);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(value);
        }
    });

    // Formatter container, double with precision 3 and a unit.
    AddRow({"format_double", "formatter container Format, double with precision and unit",
            "from_chars, to_chars fixed with precision, append the unit to the std::wstring",
            "std::wcstod + swprintf(L\"%.*f %ls\")", 1.5, 3, "≤ 1.5× limit; ≥ 3× faster",
            "even the limit is only {alt/limit} faster than the alternative: to_chars fixed with "
            "precision alone costs {tochars}"});
    AddCase("format_double", ECase::eOurs, "", 1, [](benchmark::State& state) {
        const std::unique_ptr<KRStvStorageVariable> variable = RangeVariable();
        const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
        const std::vector<KRStvValue>& values = DoubleValues();
        std::size_t i = 0;
        for (auto _ : state) {
            std::wstring s = formatters->Format(0, variable.get(), values[i++ & kMask]);
            benchmark::DoNotOptimize(s);
        }
    });
    AddCase("format_double", ECase::eLimit, "", 1, [](benchmark::State& state) {
        const std::vector<std::wstring>& texts = DoubleValueTexts();
        std::size_t i = 0;
        for (auto _ : state) {
            double d = 0.0;
            // A new string in each iteration, so its allocation is timed, as it is in ours, where
            // Format returns a new string.
            std::wstring s;
            if (raw::ParseDouble(texts[i++ & kMask], &d)) {
                // Fixed notation spells out the whole integer part. The largest double has 309
                // digits there, and with sign, point and three decimals that makes 314 characters,
                // which fit into 400.
                char buf[400];
                const auto r =
                    std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, kPrecision);
                const auto n = static_cast<std::size_t>(r.ptr - buf);
                // Reserves the final length so that the appends need no second allocation:
                // "12.500", a space and "m/s" make 6 + 1 + 3 = 10 characters.
                s.reserve(n + 1 + kUnit.size());
                s.append(buf, r.ptr);
                s += L' ';
                s += kUnit;
            }
            benchmark::DoNotOptimize(s);
        }
    });
    AddCase("format_double", ECase::eAlternative, "", 1, [](benchmark::State& state) {
        const std::vector<std::wstring>& texts = DoubleValueTexts();
        std::size_t i = 0;
        for (auto _ : state) {
            double d = 0.0;
            std::wstring s;
            if (WcstodDouble(texts[i++ & kMask], &d)) {
                wchar_t buf[400];
                const int n = std::swprintf(buf, 400, L"%.*f %ls", kPrecision, d, kUnit.c_str());
                // swprintf returns a negative number on failure; that becomes an empty string
                // instead of a huge unsigned length.
                s.assign(buf, static_cast<std::size_t>(n > 0 ? n : 0));
            }
            benchmark::DoNotOptimize(s);
        }
    });
    AddCase("format_double", ECase::ePart, "tochars", 1, [](benchmark::State& state) {
        // The texts are parsed before the timing starts, so the loop holds nothing but to_chars.
        std::vector<double> numbers;
        for (const std::wstring& t : DoubleValueTexts()) {
            double d = 0.0;
            raw::ParseDouble(t, &d);
            numbers.push_back(d);
        }
        std::size_t i = 0;
        for (auto _ : state) {
            char buf[400];
            const auto r = std::to_chars(buf, buf + sizeof buf, numbers[i++ & kMask],
                                         std::chars_format::fixed, kPrecision);
            benchmark::DoNotOptimize(r.ptr);
            // DoNotOptimize above exposes just the end pointer; the clobber makes the compiler
            // treat the characters in buf as read, so writing them cannot be dropped.
            benchmark::ClobberMemory();
        }
    });

    // Formatter container, a temperature reading with precision 1 and a unit, beside Qt 6
    // formatting the same number that it already holds.
    struct Readings {
        // Three parallel forms of one reading: the value goes to Format, the text to the reading
        // part, and the number to the printing part and to Qt.
        std::vector<KRStvValue> values;
        std::vector<std::wstring> texts;  // their canonical texts
        std::vector<double> numbers;
    };
    static const Readings readings = [] {
        Readings r;
        for (const std::wstring& t : ReadingTexts()) {
            r.values.emplace_back(Stv::eVtDouble, t);
            r.texts.push_back(r.values.back().GetAsString());
            double d = 0.0;
            // The number is read back from the canonical text, not from the corpus text, so the
            // three forms at one index stand for the same reading.
            raw::ParseDouble(r.texts.back(), &d);
            r.numbers.push_back(d);
        }
        return r;
    }();
    AddRow({"format_reading",
            "formatter container Format, double with precision 1 and unit (\"21.5 °C\")",
            "half of Qt 6's QString(\"%1 °C\").arg(d, 0, 'f', 1) on the double it holds",
            "Qt 6's QString(\"%1 °C\").arg(d, 0, 'f', 1)", 1, 0, "≤ half of Qt's",
            "reading the text costs {read}, the fixed text {fixed}", std::string(QtSource())});
    // Qt's limit is registered as half of its measured work, so with a ratio bound of 1 a Qt time
    // of 300 ns gives a limit of 150 ns that ours must not exceed.
    AddCase("format_reading", ECase::eOurs, "", 1, [](benchmark::State& state) {
        auto variable = std::make_unique<KRStvUserDefinedVariable>(Stv::Properties(
            L"Line1.Oven.Temperature", L"Temperature of the oven", static_cast<Stv::EScope>(1),
            Stv::eVtDouble, L"°C", Stv::Notation(1, false), true, false));
        const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
        std::size_t i = 0;
        for (auto _ : state) {
            std::wstring s = formatters->Format(0, variable.get(), readings.values[i++ & kMask]);
            benchmark::DoNotOptimize(s);
        }
    });
    AddCase("format_reading", ECase::ePart, "read", 1, [](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            double d = 0.0;
            // Uses the library's own conversion rather than raw::ParseDouble, because the note
            // splits up the cost of ours.
            bool r = Gen::convert<double>(readings.texts[i++ & kMask], &d);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(d);
        }
    });
    AddCase("format_reading", ECase::ePart, "fixed", 1, [](benchmark::State& state) {
        const KRGenStringFormatter formatter;
        std::size_t i = 0;
        for (auto _ : state) {
            // Repeats the 1 and false of the variable's notation on a number that is already
            // parsed, which leaves the reading and the unit out of this part.
            std::wstring s = formatter.Format2String(readings.numbers[i++ & kMask], 1, false);
            benchmark::DoNotOptimize(s);
        }
    });
    // Supplies the limit and the alternative of this row. The numbers belong to the static
    // readings, so they outlive the registration.
    AddQtFormatCases("format_reading", readings.numbers);

    // Formatter container, time with a mask.
    static const std::vector<KRStvValue> times = [] {
        std::vector<KRStvValue> v;
        for (const std::wstring& t : TimeTexts()) {
            v.emplace_back(Stv::eVtTime, t);
        }
        return v;
    }();
    // Filled from times, so it has to be defined after it. The ICU case parses these canonical
    // texts, entry by entry the same moments that ours formats.
    static const std::vector<std::wstring> timeTexts = [] {
        std::vector<std::wstring> t;
        for (const KRStvValue& v : times) {
            t.push_back(v.GetAsString());
        }
        return t;
    }();
    AddRow({"format_time", "formatter container Format, time with a mask", "",
            "ISO parse (as the limit of KRStvValue) + ICU udat_format, same pattern, cached "
            "formatter, into std::wstring",
            0, 5, "≥ 5× faster than ICU", ""});
    // The row has no limit case and a ratio bound of 0, so only the speed-up of 5 over ICU is
    // judged: ours at 200 ns needs ICU at 1000 ns or more.
    AddCase("format_time", ECase::eOurs, "", 1, [](benchmark::State& state) {
        auto variable = std::make_unique<KRStvUserDefinedVariable>(
            Stv::Properties(L"Line1.Oven.Start", L"Start of the oven cycle",
                            static_cast<Stv::EScope>(1), Stv::eVtTime, true, false));
        variable->SetFormat(kTimeMask);
        const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
        std::size_t i = 0;
        for (auto _ : state) {
            std::wstring s = formatters->Format(0, variable.get(), times[i++ & kMask]);
            benchmark::DoNotOptimize(s);
        }
    });
    AddCase("format_time", ECase::eAlternative, "", 1, [](benchmark::State& state) {
        UErrorCode status = U_ZERO_ERROR;
        // Both styles must be UDAT_PATTERN for ICU to use the pattern. The locale is fixed because
        // EEE and MMM print names; the null zone means ICU's default zone. Opening happens once,
        // outside the loop, so only formatting is compared.
        UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US", nullptr, -1,
                                        reinterpret_cast<const UChar*>(kTimeMaskIcu), -1, &status);
        // Leaves before the loop starts; a failed open has given no formatter that would need
        // closing.
        if (U_FAILURE(status)) {
            state.SkipWithError("udat_open failed");
            return;
        }
        std::size_t i = 0;
        for (auto _ : state) {
            std::int64_t ticks = 0;
            raw::ParseTime(timeTexts[i++ & kMask], &ticks);
            UChar buf[128];
            UErrorCode st = U_ZERO_ERROR;
            // UDate counts milliseconds as a double, and 10,000 ticks make one, so a tick is 100
            // ns: 15,000 ticks become 1.5. The mask yields about 29 characters, far below the 128
            // units of the buffer.
            const int32_t n =
                udat_format(format, static_cast<UDate>(ticks) / 10'000.0, buf, 128, nullptr, &st);
            std::wstring s = FromUtf16(buf, n);
            benchmark::DoNotOptimize(s);
        }
        udat_close(format);
    });
}

}  // namespace krbench
