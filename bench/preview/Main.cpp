#include "PreviewBench.h"
#include "SelectionBench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The console report, keeping each benchmark's real time per iteration for the ratios: the
// median when runs are repeated, else the single run's.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) {
                continue;
            }
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                single_[name] = run.GetAdjustedRealTime();
            } else if (run.aggregate_name == "median") {
                median_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }
    [[nodiscard]] std::map<std::string, double> Times() const {
        std::map<std::string, double> times = median_;
        times.insert(single_.begin(), single_.end()); // keeps the medians
        return times;
    }

  private:
    std::map<std::string, double> single_;
    std::map<std::string, double> median_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QTemporaryDir fixtures;
    if (!fixtures.isValid()) {
        std::cerr << "no temporary folder\n";
        return 1;
    }
    RegisterPreviewBenchmarks(fixtures.path());
    RegisterSelectionBenchmarks(fixtures.path());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintPreviewRatios(reporter.Times(), std::cout);
    benchmark::Shutdown();
    return 0;
}
