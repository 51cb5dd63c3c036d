/*
 * Runs the preview and selection benchmarks in one offscreen application, both taking pictures
 * from a temporary folder that lives until main returns, then prints ratios from the times the
 * reporter kept.
 */
#include "Application.h"
#include "PreviewBench.h"
#include "Reporter.h"
#include "SelectionBench.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>

int main(int argc, char** argv) {
    // Set before the application is constructed, since Qt picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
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
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintPreviewRatios(reporter, std::cout);
    benchmark::Shutdown();
    return 0;
}
