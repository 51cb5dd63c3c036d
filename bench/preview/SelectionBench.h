#pragma once

#include <QString>

// A selection through the main window (a click on a row slot, headless) with the preview pictures
// that RegisterPreviewBenchmarks wrote into `fixtureDir`, named "preview/<size>/<mode>/window".
void RegisterSelectionBenchmarks(const QString& fixtureDir);
