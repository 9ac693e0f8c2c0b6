// Qt 6's side of the rows measured against it, where Qt 6 is not installed: each case reports
// the time that KRStvBenchQt.cpp measured last, so that the rows keep their limits.
#include "KRStvBench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace krbench {

namespace {

// Measured by KRStvBenchQt.cpp with Qt 6.4.2 (Debian) on AMD EPYC, 2026-12-25, medians of 15
// repetitions over the same inputs. Update them whenever the Qt rows are measured again.
constexpr double kQtFormatNs = 177.1;  // QString("%1 °C").arg(d, 0, 'f', 1)
constexpr double kQtCompareNs = 11.6;  // QVariant::compare of two held doubles

void AddRecorded(const std::string& rowId, ECase kind, double ops, double ns) {
    AddCase(
        rowId, kind, "", ops,
        [ns](benchmark::State& state) {
            for (auto _ : state) {
                state.SetIterationTime(ns * 1e-9);
            }
        },
        true);
}

}  // namespace

const char* QtSource() {
    return "Qt 6 not found at build time: the times of its last measurement";
}

void AddQtFormatCases(const std::string& rowId, const std::vector<double>& /*numbers*/) {
    AddRecorded(rowId, ECase::eLimit, 2, kQtFormatNs);
    AddRecorded(rowId, ECase::eAlternative, 1, kQtFormatNs);
}

void AddQtCompareCases(const std::string& rowId, const std::vector<double>& /*numbers*/,
                       const std::vector<std::int32_t>& /*perm*/) {
    AddRecorded(rowId, ECase::eLimit, 1, kQtCompareNs);
}

}  // namespace krbench
