#pragma once

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>

class Collection;
struct TestBrowser;

// A selection through the main window (a click on a row slot, headless) with the preview pictures
// that RegisterPreviewBenchmarks wrote into `fixtureDir`, named "preview/<size>/<mode>/window".
void RegisterSelectionBenchmarks(const QString& fixtureDir);

// The collection a selection is measured in: four items in the first category. The first and
// the third have previews, copies of the JPEG file `jpeg`, so that every selection of the other
// reads and decodes the picture again; the second and the fourth have none, so there are no
// neighbours to decode beforehand.
void MakeSelectionCollection(Collection& collection, const QByteArray& jpeg);

// Starts `browser` on such a collection, on whatever medium it was given, and measures one
// selection an iteration: a click on the first and the third item in turn, until its preview is
// shown, the preview's cache off and its display mode as given. The benchmark is skipped with an
// error when the catalogue does not come up or a selection does not show its preview.
void MeasureSelections(benchmark::State& state, TestBrowser& browser, bool proportional,
                       bool stretch);
