// The benchmark binary of `make bench`: runs every case with repetitions, takes the median of
// each, and prints one table (Markdown) of ours against the raw limit and the alternative,
// with the goal of each row and whether it is met; writes the same as JSON.
//
//   krstv_bench [--json=PATH] [Google Benchmark flags]
//
// Defaults: 15 repetitions of 0.02 s each, interleaved at random across all cases so that a
// passing disturbance of the machine does not fall on one case only; aggregates only. Google
// Benchmark's own report goes to stderr; the table goes to stdout.
#include "KRStvBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace krbench {

namespace {

// One registered benchmark. `ops` is the number of operations that a single iteration performs,
// and PerOp divides by it: an iteration of 5000 ns with 1000 operations gives 5 ns per operation.
// It must therefore not be zero.
struct Case {
    std::string name;  // "<row>/ours", "<row>/limit", "<row>/alt", "<row>/<part>"
    double ops;
};

// The function-local static is built on first use, so AddRow works whenever it is called. The
// vector keeps the order of the calls, which becomes the order of the table and of the JSON.
// Results hold pointers into it, so no row may be added once main has begun to judge them.
std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

// Keyed by the full case name, the same string under which Collector stores its times. Registering
// a name twice replaces the earlier `ops`.
std::map<std::string, Case>& Cases() {
    static std::map<std::string, Case> cases;
    return cases;
}

// The suffixes built here must stay equal to those that main, LimitOf and Expand append when they
// ask PerOp for a time; a mismatch shows up only as an unmeasured case. `partName` counts for
// ePart alone and is ignored for the other kinds.
std::string CaseName(const std::string& rowId, ECase kind, const std::string& partName) {
    switch (kind) {
        case ECase::eOurs:
            return rowId + "/ours";
        case ECase::eLimit:
            return rowId + "/limit";
        case ECase::eAlternative:
            return rowId + "/alt";
        case ECase::ePart:
            break;
    }
    return rowId + "/" + partName;
}

// Collects the median of every case (nanoseconds per iteration) while the console reporter
// shows progress on stderr.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run leaves no time behind, so its case later reads as not measured instead
            // of as zero.
            if (run.error_occurred) {
                continue;
            }
            // `function_name` is the name as registered. The full run name would also carry
            // suffixes for repetitions, minimum time or manual time and would not match the keys
            // of Cases().
            const std::string& name = run.run_name.function_name;
            // With repetitions the library also reports other aggregates, such as the mean and the
            // standard deviation; they are passed over here.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_medians[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration) {
                // With a single repetition there are no aggregates, and this is the only time
                // available. If several repetitions are reported one by one, the last one stays
                // here, but PerOp prefers the median.
                m_single[name] = run.GetAdjustedRealTime();  // used when there is no median
            }
        }
        // The base class does the printing, so leaving out this call would silence the progress
        // report.
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds per operation of a case; negative when it was not measured.
    double PerOp(const std::string& name) const {
        auto pos = m_medians.find(name);
        if (pos == m_medians.end()) {
            pos = m_single.find(name);
            if (pos == m_single.end()) {
                return -1;
            }
        }
        const auto c = Cases().find(name);
        return c == Cases().end() ? -1 : pos->second / c->second.ops;
    }

private:
    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_single;
};

// The unit and the number of decimals follow the size: 9.5 gives "9.50 ns", 9999 stays "9999 ns",
// 12'345 gives "12.3 µs" and 10'000'000 gives "10.0 ms". A negative value is the mark for "not
// measured" and becomes a dash.
std::string FormatTime(double ns) {
    if (ns < 0) {
        return "—";
    }
    char buf[32];
    if (ns < 10) {
        std::snprintf(buf, sizeof buf, "%.2f ns", ns);
    } else if (ns < 100) {
        std::snprintf(buf, sizeof buf, "%.1f ns", ns);
    } else if (ns < 10'000) {
        std::snprintf(buf, sizeof buf, "%.0f ns", ns);
    } else if (ns < 10'000'000) {
        std::snprintf(buf, sizeof buf, "%.1f µs", ns / 1e3);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f ms", ns / 1e6);
    }
    return buf;
}

// Factors below ten keep two decimals, larger ones none: 1.25 gives "1.25×" and 37.4 gives "37×".
// Callers pass -1 when one side of the division is unknown.
std::string FormatFactor(double x) {
    if (x < 0 || !std::isfinite(x)) {
        return "—";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, x < 10 ? "%.2f×" : "%.0f×", x);
    return buf;
}

std::string FormatBytes(double b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", b);
    return buf;
}

// Replaces "{part}" by the measured cost of "<row>/part" and "{alt/limit}" by that factor.
std::string Expand(const std::string& text, const Row& row, const Collector& c) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            // A brace that is never closed is ordinary text and is copied as it stands.
            const std::size_t close = text.find('}', i);
            if (close != std::string::npos) {
                const std::string key = text.substr(i + 1, close - i - 1);
                if (key == "alt/limit") {
                    const double alt = c.PerOp(row.id + "/alt");
                    const double limit = c.PerOp(row.id + "/limit");
                    // Both times must be positive, which also rules out a division by zero;
                    // otherwise -1 turns into a dash. The limit is read from the row's own
                    // "/limit" case, not from the sum that LimitOf forms out of parts.
                    out += FormatFactor(alt > 0 && limit > 0 ? alt / limit : -1);
                } else {
                    // Any other key is taken as the suffix of a case name, so "{ours}" works as
                    // well as the name of a part. A key without a measured case gives a dash.
                    out += FormatTime(c.PerOp(row.id + "/" + key));
                }
                // The loop's own increment then steps past the closing brace: for "{hash}" at
                // position 0, `i` becomes 5 and the copying goes on at 6.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Quotes, backslashes and newlines are escaped; other bytes pass unchanged, so UTF-8 text such as
// "×" in a note survives.
std::string JsonEscape(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// JSON has no notation for infinity or NaN, and a negative value means "not measured", so these
// become null. Others keep four significant digits: 12'346 is written as 1.235e+04, which is a
// valid JSON number.
std::string JsonNumber(double x) {
    if (x < 0 || !std::isfinite(x)) {
        return "null";
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4g", x);
    return buf;
}

std::string Markdown(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        // A bare "|" would end the table cell. Both branches build a std::string because the
        // conditional needs one common type.
        out += ch == '|' ? std::string("\\|") : std::string(1, ch);
    }
    return out;
}

// Takes the first "model name" line of Linux's procfs; the offset of 2 skips the colon and the
// space after it. If the file cannot be opened, the first getline fails and the fallback text is
// returned.
std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown CPU";
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

// The limit of a row: its own case, or the sum of the parts it names.
double LimitOf(const Row& row, const Collector& c) {
    if (row.limitParts.empty()) {
        return c.PerOp(row.id + "/limit");
    }
    double sum = 0;
    for (const std::string& part : row.limitParts) {
        const double ns = c.PerOp(row.id + "/" + part);
        // One missing part makes the whole limit unknown. A partial sum would be too small and
        // would make the ratio look worse than it is.
        if (ns < 0) {
            return -1;
        }
        sum += ns;
    }
    return sum;
}

// The outcome of one row. `row` points into Rows(), and -1 stands for an unknown number.
// `measured` tells whether every time that the row's goals need is there, and `met` is true only
// together with it.
struct Result {
    const Row* row;
    double ours, limit, alt, ratio, speedup;
    bool measured, met;
    std::string note;
};

}  // namespace

void AddRow(Row row) {
    Rows().push_back(std::move(row));
}

// The case is picked up in the report only if `rowId` equals the id of a row. With `manualTime`
// the library uses the time that `fn` itself sets for each iteration instead of its own clock.
void AddCase(const std::string& rowId, ECase kind, const std::string& partName, double ops,
             const std::function<void(benchmark::State&)>& fn, bool manualTime) {
    const std::string name = CaseName(rowId, kind, partName);
    Cases()[name] = Case{name, ops};
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), fn);
    // GetAdjustedRealTime scales to the unit of the case, so this line is what makes the collected
    // times nanoseconds, as PerOp and FormatTime expect.
    b->Unit(benchmark::kNanosecond);
    if (manualTime) {
        b->UseManualTime();
    }
}

// Returns each number from 0 to n - 1 exactly once. A given seed yields the same order on every
// run of the same binary, so repeated runs see the same access pattern. `n` must fit into
// std::int32_t.
std::vector<std::int32_t> Shuffled(std::size_t n, std::uint64_t seed) {
    std::vector<std::int32_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<std::int32_t>(i);
    }
    std::mt19937_64 rng(seed);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

}  // namespace krbench

// The exit status is 1 for an unknown flag or an unwritable JSON file. Missed goals are only
// reported and do not change it.
int main(int argc, char** argv) {
    using namespace krbench;
    std::string jsonPath = KRSTV_BENCH_JSON_DEFAULT;
    // Our defaults first; flags given on the command line come later and win.
    std::vector<std::string> args{
        argv[0], "--benchmark_repetitions=15", "--benchmark_report_aggregates_only=true",
        "--benchmark_min_time=0.02", "--benchmark_enable_random_interleaving=true"};
    for (int i = 1; i < argc; ++i) {
        // This flag is ours and is kept out of `args`, since the library would report it as
        // unrecognized; 7 is the length of "--json=".
        if (std::strncmp(argv[i], "--json=", 7) == 0) {
            jsonPath = argv[i] + 7;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    // The pointers refer to the strings in `args`, which must neither grow nor go away while the
    // library uses them. The count is taken before the closing null is added: without extra flags
    // it is 5, while the array has 6 elements.
    std::vector<char*> cargs;
    for (std::string& a : args) {
        cargs.push_back(a.data());
    }
    int cargc = static_cast<int>(cargs.size());
    cargs.push_back(nullptr);

    // Registration has to be finished before RunSpecifiedBenchmarks, which runs what is registered
    // at that moment.
    RegisterValues();
    RegisterChecking();
    RegisterContainers();
    RegisterJson();

    // Initialize removes the flags it knows and lowers `cargc`. What is left after the program
    // name is unknown, and the run ends before anything is timed.
    benchmark::Initialize(&cargc, cargs.data());
    if (benchmark::ReportUnrecognizedArguments(cargc, cargs.data())) {
        return 1;
    }
    Collector collector;
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::vector<MemoryFigure> memory = MeasureMemory();
    for (MemoryFigure& figure : MeasureJsonMemory()) {
        memory.push_back(std::move(figure));
    }

    std::vector<Result> results;
    int met = 0;
    int missed = 0;
    for (const Row& row : Rows()) {
        Result r{&row,
                 collector.PerOp(row.id + "/ours"),
                 LimitOf(row, collector),
                 collector.PerOp(row.id + "/alt"),
                 -1,
                 -1,
                 false,
                 false,
                 ""};
        // With ours 12, limit 10 and alternative 30, the ratio is 1.2 (lower is better) and the
        // speedup 2.5 (higher is better).
        r.ratio = r.ours > 0 && r.limit > 0 ? r.ours / r.limit : -1;
        r.speedup = r.ours > 0 && r.alt > 0 ? r.alt / r.ours : -1;
        // A goal of 0 means that the row has none of that kind, so its missing time does not
        // matter. With the ratio 1.2 and the speedup 2.5, goals of at most 1.5 and at least 2 are
        // both met. A row without goals counts as met once ours is measured.
        r.measured = r.ours > 0 && (row.maxRatio == 0 || r.ratio > 0) &&
                     (row.minSpeedup == 0 || r.speedup > 0);
        r.met = r.measured && (row.maxRatio == 0 || r.ratio <= row.maxRatio) &&
                (row.minSpeedup == 0 || r.speedup >= row.minSpeedup);
        if (r.measured) {
            (r.met ? met : missed) += 1;
        }
        r.note = Expand(row.info, row, collector);
        if (!r.measured && (row.maxRatio != 0 || row.minSpeedup != 0)) {
            // A time that was not taken in this run is never stood in for.
            r.note += (r.note.empty() ? "" : "; ") +
                      std::string("not measured in this run: judged against no goal");
        }
        // The row's `note` is added only when a goal was missed, whereas `info` is shown in either
        // case.
        if (r.measured && !r.met && !row.note.empty()) {
            r.note += (r.note.empty() ? "" : "; ") + Expand(row.note, row, collector);
        }
        results.push_back(r);
    }

    const std::string date = Today();
    const std::string cpu = CpuModel();
    const unsigned threads = std::thread::hardware_concurrency();
    std::ostringstream md;
    md << "Run of " << date << " on " << cpu << " (" << threads
       << " hardware threads); medians of the repetitions, time per operation.\n\n";
    md << "| operation | ours | limit | ours/limit | alternative | alt./ours | goal | met | note "
          "|\n";
    md << "|---|---:|---:|---:|---:|---:|---|---|---|\n";
    for (const Result& r : results) {
        md << "| " << Markdown(r.row->operation) << " | " << FormatTime(r.ours) << " | "
           << FormatTime(r.limit) << " | " << FormatFactor(r.ratio) << " | " << FormatTime(r.alt)
           << " | " << FormatFactor(r.speedup) << " | " << Markdown(r.row->goal) << " | "
           << (!r.measured ? "—"
               : r.met     ? "yes"
                           : "**no**")
           << " | " << Markdown(r.note) << " |\n";
    }
    // Rows that were not measured are in neither count, so the total can be smaller than the
    // number of rows.
    md << "\nGoals met: " << met << " of " << (met + missed) << ".\n\n";
    md << "What the limit and the alternative of each row do:\n\n";
    for (const Result& r : results) {
        md << "- " << Markdown(r.row->operation) << ": limit "
           << (r.row->limit.empty() ? "—" : r.row->limit) << "; alternative "
           << (r.row->alternative.empty() ? "—" : r.row->alternative) << ".\n";
    }
    md << "\n| memory | ours | raw | raw container | note |\n|---|---:|---:|---|---|\n";
    for (const MemoryFigure& m : memory) {
        md << "| " << Markdown(m.item) << " | " << FormatBytes(m.ours) << " | "
           << (m.raw > 0 ? FormatBytes(m.raw) : "—") << " | " << Markdown(m.rawText) << " | "
           << Markdown(m.note) << " |\n";
    }
    // The table is out before the JSON file is opened, so it is not lost when that file cannot be
    // written.
    std::cout << md.str() << std::flush;

    std::ofstream json(jsonPath);
    json << "{\n  \"date\": \"" << date << "\",\n  \"cpu\": \"" << JsonEscape(cpu)
         << "\",\n  \"hardware_threads\": " << threads << ",\n  \"unit\": \"ns per operation\","
         << "\n  \"goals_met\": " << met << ",\n  \"goals_missed\": " << missed
         << ",\n  \"rows\": [\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        // A goal of 0 is written as null, since JsonNumber would print it as a real 0. `met` has
        // three states, with null for a row that was not measured. The comma is left out after the
        // last element because JSON does not allow a trailing one.
        json << "    {\"operation\": \"" << JsonEscape(r.row->operation)
             << "\", \"ours\": " << JsonNumber(r.ours) << ", \"limit\": " << JsonNumber(r.limit)
             << ", \"ratio\": " << JsonNumber(r.ratio) << ", \"alternative\": " << JsonNumber(r.alt)
             << ", \"speedup\": " << JsonNumber(r.speedup)
             << ", \"max_ratio\": " << (r.row->maxRatio > 0 ? JsonNumber(r.row->maxRatio) : "null")
             << ", \"min_speedup\": "
             << (r.row->minSpeedup > 0 ? JsonNumber(r.row->minSpeedup) : "null") << ", \"goal\": \""
             << JsonEscape(r.row->goal) << "\", \"met\": "
             << (!r.measured ? "null"
                 : r.met     ? "true"
                             : "false")
             << ", \"note\": \"" << JsonEscape(r.note) << "\", \"limit_does\": \""
             << JsonEscape(r.row->limit) << "\", \"alternative_does\": \""
             << JsonEscape(r.row->alternative) << "\"}" << (i + 1 < results.size() ? "," : "")
             << "\n";
    }
    json << "  ],\n  \"memory\": [\n";
    for (std::size_t i = 0; i < memory.size(); ++i) {
        const MemoryFigure& m = memory[i];
        json << "    {\"item\": \"" << JsonEscape(m.item) << "\", \"ours\": " << JsonNumber(m.ours)
             << ", \"raw\": " << JsonNumber(m.raw) << ", \"raw_container\": \""
             << JsonEscape(m.rawText) << "\", \"note\": \"" << JsonEscape(m.note) << "\"}"
             << (i + 1 < memory.size() ? "," : "") << "\n";
    }
    json << "  ]\n}\n";
    // A failed open or write leaves the stream in its error state and turns later output into
    // nothing, so one check here covers the writes above.
    if (!json) {
        std::cerr << "krstv_bench: cannot write " << jsonPath << "\n";
        return 1;
    }
    std::cerr << "krstv_bench: table written to " << jsonPath << "\n";
    return 0;
}
