// Qt 6 beside ours, measured in the same run: what a Qt program does with a double it already
// holds in a QVariant or as a number. Built without Qt, no case is registered, and the rows
// that lean on Qt show that they were not measured.
#include "KRStvBench.h"

#include <benchmark/benchmark.h>

#ifdef KRSTV_BENCH_QT
#include <QString>
#include <QVariant>
#endif
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krbench {

#ifdef KRSTV_BENCH_QT

const char* QtSource() {
    return "Qt " QT_VERSION_STR ", measured in this run";
}

void AddQtFormatCases(const std::string& rowId, const std::vector<double>& numbers) {
    // The same work counted as two operations shows half of its time.
    for (const auto& [kind, ops] :
         {std::pair{ECase::eLimit, 2.0}, std::pair{ECase::eAlternative, 1.0}}) {
        AddCase(rowId, kind, "", ops, [&numbers](benchmark::State& state) {
            const QString pattern = QStringLiteral("%1 °C");
            std::size_t i = 0;
            for (auto _ : state) {
                QString s = pattern.arg(numbers[i++ & kMask], 0, 'f', 1);
                benchmark::DoNotOptimize(s);
            }
        });
    }
}

void AddQtCompareCases(const std::string& rowId, const std::vector<double>& numbers,
                       const std::vector<std::int32_t>& perm) {
    const auto* held = new std::vector<QVariant>(numbers.begin(), numbers.end());
    AddCase(rowId, ECase::eLimit, "", 1, [held, &perm](benchmark::State& state) {
        std::size_t i = 0;
        for (auto _ : state) {
            const std::size_t k = i++ & kMask;
            bool r = QVariant::compare((*held)[k], (*held)[static_cast<std::size_t>(perm[k])]) ==
                     QPartialOrdering::Less;
            benchmark::DoNotOptimize(r);
        }
    });
}

#else

const char* QtSource() {
    return "Qt 6 was not found at build time (make bench installs it)";
}

void AddQtFormatCases(const std::string& /*rowId*/, const std::vector<double>& /*numbers*/) {}

void AddQtCompareCases(const std::string& /*rowId*/, const std::vector<double>& /*numbers*/,
                       const std::vector<std::int32_t>& /*perm*/) {}

#endif

}  // namespace krbench
