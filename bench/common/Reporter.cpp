/*
 * Collects the figures of finished runs under names that RunName can rebuild, while still passing
 * the whole report on to the console. Lookups give 0 for an unknown run, so a caller that needs to
 * tell a missing run from a zero figure asks Has first.
 */
#include "Reporter.h"

#include <cstdio>
#include <unistd.h>

namespace bench {

std::string RunName(const char* name, std::initializer_list<std::int64_t> args) {
    std::string run = name;
    for (const std::int64_t arg : args) {
        run += '/' + std::to_string(arg);
    }
    return run;
}

Reporter::Reporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}

void Reporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) {
            continue;
        }
        // Rebuilt from function and arguments alone: "BM_HoldDown/1/0/30/iterations:3" is kept as
        // "BM_HoldDown/1/0/30".
        const std::string name = run.run_name.args.empty()
                                     ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
        // Without a median, each further repetition overwrites the one before; once a median is
        // stored, only another median replaces it.
        Figures& figures = runs_[name];
        if (figures.median && !median) {
            continue; // a repetition reported after the median that stands for it
        }
        figures.time = run.GetAdjustedRealTime();
        figures.cpuTime = run.GetAdjustedCPUTime();
        figures.median = median;
        // Counters of an earlier repetition must not survive beside the new figures.
        figures.counters.clear();
        for (const auto& [counter, value] : run.counters) {
            figures.counters[counter] = value.value;
        }
    }
    // The console gets every run, including the failed ones and the aggregates skipped above.
    ConsoleReporter::ReportRuns(runs);
}

bool Reporter::Has(const std::string& run) const {
    return runs_.count(run) != 0;
}

double Reporter::Time(const std::string& run) const {
    const auto found = runs_.find(run);
    return found == runs_.end() ? 0.0 : found->second.time;
}

double Reporter::CpuTime(const std::string& run) const {
    const auto found = runs_.find(run);
    return found == runs_.end() ? 0.0 : found->second.cpuTime;
}

double Reporter::Counter(const std::string& run, const std::string& counter) const {
    const auto found = runs_.find(run);
    if (found == runs_.end()) {
        return 0.0;
    }
    const auto value = found->second.counters.find(counter);
    return value == found->second.counters.end() ? 0.0 : value->second;
}

} // namespace bench
