#pragma once

#include "Reporter.h"

#include <QString>
#include <ostream>

// Preview pictures of three sizes shown in the 292 × 217 preview frame in the three display
// modes, each made three ways: by the picture control, by a bare libjpeg decode of the same
// part at the same scale, and naively (whole decode, then smooth scaling or copying).
void RegisterPreviewBenchmarks(const QString& fixtureDir);

// The ratios control / bare and naive / control, from the real time per iteration of each
// benchmark as `report` kept it.
void PrintPreviewRatios(const bench::Reporter& report, std::ostream& out);
