#pragma once

#include <benchmark/benchmark.h>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The name a run is known by in the report: the benchmark's with its arguments
// (RunName("BM_HoldDown", {1, 30}) is "BM_HoldDown/1/30").
[[nodiscard]] std::string RunName(const char* name, std::initializer_list<std::int64_t> args);

// The console report, keeping what each run measured for the ratios a benchmark prints after it.
// A run is known by its name with its arguments ("BM_HoldDown/30"), without what the library adds
// to the name (iterations, minimum time, repetitions); with --benchmark_repetitions its median
// stands for it, as the mean and the spread are no figures to compare. A run that failed is not
// kept: its figures would be compared as if it had measured something.
class Reporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal: the library decides so for its own reporter, not for ours.
    Reporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    [[nodiscard]] bool Has(const std::string& run) const;
    // Real time per iteration in the benchmark's unit; 0 for a run not kept (filtered out, failed).
    [[nodiscard]] double Time(const std::string& run) const;
    // The same in processor time.
    [[nodiscard]] double CpuTime(const std::string& run) const;
    // The value of one of the run's counters; 0 when there is none.
    [[nodiscard]] double Counter(const std::string& run, const std::string& counter) const;

  private:
    struct Figures {
        double time = 0;
        double cpuTime = 0;
        std::map<std::string, double> counters;
        bool median = false;
    };
    std::map<std::string, Figures> runs_;
};

} // namespace bench
