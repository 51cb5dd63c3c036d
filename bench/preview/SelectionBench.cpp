/*
 * Times a click in a whole browser window until the preview has loaded. Each registered benchmark
 * builds its own collection from one fixture JPEG, creates a browser and hands both timing and
 * start to MeasureSelections, which sets the mode, waits out the first picture and only then
 * enters the timed loop. The fixtures are opened when a benchmark runs, not at registration.
 */
#include "SelectionBench.h"

#include "BareDecode.h"
#include "Browser.h"
#include "Collection.h"
#include "Picture.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

struct Mode {
    const char* name;
    bool proportional;
    bool stretch;
};
constexpr Mode Modes[] = {
    {"shrink-to-fit", true, false}, {"fit", true, true}, {"natural-size", false, false}};
constexpr const char* Sizes[] = {"4000x3000", "1600x1200", "200x150"};

void Register(const QString& fixtureDir, const char* size, const Mode& mode) {
    const QString picture = QDir(fixtureDir).filePath(QLatin1String(size) + QStringLiteral(".jpg"));
    // Has to match the key that PrintPreviewRatios builds, or the table leaves out the row for
    // this pairing.
    const std::string name = std::string("preview/") + size + "/" + mode.name + "/window";
    benchmark::RegisterBenchmark(name.c_str(), [picture, mode](benchmark::State& state) {
        QFile file(picture);
        Collection collection; // the working folder while the window lives
        MakeSelectionCollection(collection,
                                file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        // Declared after the collection, so it is destroyed first, while the collection still
        // exists.
        TestBrowser browser;
        MeasureSelections(state, browser, mode.proportional, mode.stretch);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

void MakeSelectionCollection(Collection& collection, const QByteArray& jpeg) {
    collection.WriteCatalogue({QStringLiteral("1@A first@a@one"), QStringLiteral("1@B gap@x@two"),
                               QStringLiteral("1@C second@b@three"),
                               QStringLiteral("1@D last@y@four")});
    // These are the folder fields of the first and third lines above; x and y get no file.
    for (const char* folder : {"a", "b"}) {
        collection.WriteBytes(
            QStringLiteral("Data/Java/Data/%1/pic1.jpg").arg(QLatin1String(folder)), jpeg);
    }
}

void MeasureSelections(benchmark::State& state, TestBrowser& browser, bool proportional,
                       bool stretch) {
    platform::TImage& preview = *browser.Preview();
    preview.SetCacheBytes(0); // every selection decodes its picture
    if (!browser.Start()) {
        state.SkipWithError("the catalogue did not come up");
        return;
    }
    preview.SetProportional(proportional);
    preview.SetStretch(stretch);
    // Keeps the load of the start-up picture out of the first iteration.
    WaitForPicture(preview);
    int slot = 1;
    for (auto _ : state) {
        // Alternates between 3 and 1: 4 - 1 = 3, then 4 - 3 = 1, so no click repeats the slot
        // before it.
        slot = 4 - slot;
        browser.Click(slot);
        WaitForPicture(preview);
        benchmark::DoNotOptimize(preview.HasPicture());
    }
    // A selection whose item has no picture would hide the frame and decode nothing.
    if (browser.Session().SelectedSlot() != slot || !preview.HasPicture() ||
        !preview.isVisibleTo(&browser.form) || !browser.errors.isEmpty()) {
        state.SkipWithError("the selection did not show the preview");
    }
}

void RegisterSelectionBenchmarks(const QString& fixtureDir) {
    for (const char* size : Sizes) {
        for (const Mode& mode : Modes) {
            Register(fixtureDir, size, mode);
        }
    }
}
