#pragma once

#include <QString>

// A selection through the main window (ShowSelectedItem, headless) with the preview pictures
// that RegisterPreviewBenchmarks wrote into `fixtureDir`, named "preview/<size>/<mode>/window".
void RegisterSelectionBenchmarks(const QString& fixtureDir);
