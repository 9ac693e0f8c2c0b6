// Shared parts of the benchmark binary: the rows of the result table, the cases measured for
// each row (ours, the raw limit, the alternative, and parts whose cost a note quotes), and the
// prebuilt input texts. Every input is read from an array filled at start-up from a seeded
// generator, so the compiler cannot fold any of it.
#ifndef KRSTV_BENCH_H_
#define KRSTV_BENCH_H_

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace krbench {

// One line of the table. A goal is met when every bound that is set (non-zero) holds.
struct Row {
    Row(std::string id_, std::string operation_, std::string limit_, std::string alternative_,
        double maxRatio_, double minSpeedup_, std::string goal_, std::string note_ = {},
        std::string info_ = {})
        : id(std::move(id_)),
          operation(std::move(operation_)),
          limit(std::move(limit_)),
          alternative(std::move(alternative_)),
          maxRatio(maxRatio_),
          minSpeedup(minSpeedup_),
          goal(std::move(goal_)),
          note(std::move(note_)),
          info(std::move(info_)) {}

    std::string id;           // key of the row's cases: "<id>/ours", "<id>/limit", "<id>/alt"
    std::string operation;    // what is measured, as the table shows it
    std::string limit;        // what the raw limit does
    std::string alternative;  // what the alternative does
    double maxRatio = 0;      // ours / limit must not exceed this
    double minSpeedup = 0;    // alternative / ours must reach this
    std::string goal;         // the goal as written in the table
    // Shown in the note column when the goal is missed: what stops it. "{name}" is replaced by
    // the cost of the case "<id>/name", "{alt/limit}" by the alternative's time over the limit's.
    std::string note;
    // Shown in the note column in every case (same placeholders).
    std::string info;
    // When set, the limit is the sum of these parts ("<id>/<part>"), each measured alone,
    // instead of the case "<id>/limit".
    std::vector<std::string> limitParts;
};

enum class ECase { eOurs, eLimit, eAlternative, ePart };

// Registers a row; rows are printed in the order of registration within each section.
void AddRow(Row row);

// Registers a Google Benchmark case for a row. `ops` is the number of operations one
// iteration performs: the table shows the median time of one iteration divided by it. A part
// (ECase::ePart) is a named piece of the work whose cost the row's note quotes.
void AddCase(const std::string& rowId, ECase kind, const std::string& partName, double ops,
             const std::function<void(benchmark::State&)>& fn, bool manualTime = false);

// A memory figure: bytes per entry of ours beside the raw container.
struct MemoryFigure {
    std::string item;
    double ours = 0;
    double raw = 0;
    std::string rawText;
    std::string note;
};

// Each source file fills in its part of the table.
void RegisterValues();
void RegisterChecking();
void RegisterContainers();
void RegisterStorageVariableContainer();  // called by RegisterContainers
std::vector<MemoryFigure> MeasureMemory();
void RegisterJson();  // the JSON documents
std::vector<MemoryFigure> MeasureJsonMemory();

// Input texts, built once from a fixed seed. Sizes are powers of two so that an index wraps
// with a mask.
constexpr std::size_t kCorpus = 1024;
constexpr std::size_t kMask = kCorpus - 1;

const std::vector<std::wstring>& DoubleTexts();    // mixed lengths, signs and exponents
const std::vector<std::wstring>& IntTexts();       // 1 to 10 digits, optional sign
const std::vector<std::wstring>& TimeTexts();      // ISO texts with and without fraction/zone
const std::vector<std::wstring>& DurationTexts();  // [-]hh:mm:ss[.f], within one day
const std::vector<std::wstring>& NameTexts();      // variable names with shared prefixes
const std::vector<std::wstring>& ReadingTexts();   // temperatures, mostly 1 or 2 decimals

// The format that date::parse needs for TimeTexts()[i] (the texts come in three forms).
const std::vector<const wchar_t*>& TimeParseFormats();

// Qt 6's side of the rows measured against it, registered only when Qt 6 was found at build
// time; QtSource() says whether it was.
const char* QtSource();
// "<rowId>/limit": half of QString("%1 °C").arg(d, 0, 'f', 1); "<rowId>/alt": the whole of it.
void AddQtFormatCases(const std::string& rowId, const std::vector<double>& numbers);
// "<rowId>/limit": QVariant::compare of two held doubles, pairs (i, perm[i]).
void AddQtCompareCases(const std::string& rowId, const std::vector<double>& numbers,
                       const std::vector<std::int32_t>& perm);

// A random permutation of 0..n-1 (fixed seed).
std::vector<std::int32_t> Shuffled(std::size_t n, std::uint64_t seed);

}  // namespace krbench

#endif  // KRSTV_BENCH_H_
