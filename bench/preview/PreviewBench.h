#pragma once

#include <QString>
#include <map>
#include <ostream>
#include <string>

// Preview pictures of three sizes shown in the 292 × 217 preview frame in the three display
// modes, each made three ways: by the picture control, by a bare libjpeg decode of the same
// part at the same scale, and naively (whole decode, then smooth scaling or copying).
void RegisterPreviewBenchmarks(const QString& fixtureDir);

// The ratios control / bare and naive / control, from the real time per iteration of each
// benchmark by name.
void PrintPreviewRatios(const std::map<std::string, double>& timePerIteration, std::ostream& out);
