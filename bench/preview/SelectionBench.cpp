#include "SelectionBench.h"

#include "BareDecode.h"
#include "Encoding.h"
#include "Picture.h"
#include "Unit1Tulix.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Mode {
    const char* name;
    bool proportional;
    bool stretch;
};
constexpr Mode Modes[] = {
    {"shrink-to-fit", true, false}, {"fit", true, true}, {"natural-size", false, false}};
constexpr const char* Sizes[] = {"4000x3000", "1600x1200", "200x150"};

void WriteDb(const QDir& db, const char* name, const std::string& text) {
    QFile file(db.filePath(QLatin1String(name)));
    if (file.open(QIODevice::WriteOnly)) {
        const std::string bytes = catalogue::To1251FromUtf8(text);
        file.write(bytes.data(), qint64(bytes.size()));
    }
}

// A collection of four items in the first category. The first and the third have previews,
// copies of one picture, so that every selection of the other reads and decodes the picture
// again; the second and the fourth have none, so there are no neighbours to decode beforehand.
void MakeCollection(const QString& root, const QString& picture) {
    QDir dir(root);
    dir.mkpath(QStringLiteral("DB"));
    const QDir db(dir.filePath(QStringLiteral("DB")));
    WriteDb(db, "dbsoft.mob",
            "1@A first@a@one\n1@B gap@x@two\n1@C second@b@three\n1@D last@y@four\n");
    for (const char* name : {"dbjava.mob", "dbinstruktion.mob", "dbMIDI.mob", "dbArticles.mob",
                             "Menu.mob", "AboutManual.mob", "AboutMIDI.mob"}) {
        WriteDb(db, name, "");
    }
    for (const char* folder : {"a", "b"}) {
        const QString to =
            dir.filePath(QStringLiteral("Data/Java/Data/%1").arg(QLatin1String(folder)));
        dir.mkpath(to);
        QFile::copy(picture, to + QStringLiteral("/pic1.jpg"));
    }
}

void Register(const QString& fixtureDir, const char* size, const Mode& mode) {
    const QString picture = QDir(fixtureDir).filePath(QLatin1String(size) + QStringLiteral(".jpg"));
    const QString root =
        QDir(fixtureDir).filePath(QStringLiteral("collection-%1").arg(QLatin1String(size)));
    MakeCollection(root, picture);
    const std::string name = std::string("preview/") + size + "/" + mode.name + "/window";
    benchmark::RegisterBenchmark(name.c_str(), [root, mode](benchmark::State& state) {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(root);
        {
            TForm1 form;
            form.ImageShot->SetCacheBytes(0); // every selection decodes its picture
            form.FormActivate();
            form.ImageShot->SetProportional(mode.proportional);
            form.ImageShot->SetStretch(mode.stretch);
            WaitForPicture(*form.ImageShot);
            int slot = 1;
            for (auto _ : state) {
                slot = 4 - slot;
                form.LabelClick(slot);
                WaitForPicture(*form.ImageShot);
                benchmark::DoNotOptimize(form.ImageShot->HasPicture());
            }
            // A selection whose item has no picture would hide the frame and decode nothing.
            if (form.SelectedSlot() != slot || !form.ImageShot->HasPicture() ||
                !form.ImageShot->isVisibleTo(&form)) {
                state.SkipWithError("the selection did not show the preview");
            }
        }
        QDir::setCurrent(previous);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

void RegisterSelectionBenchmarks(const QString& fixtureDir) {
    for (const char* size : Sizes) {
        for (const Mode& mode : Modes) {
            Register(fixtureDir, size, mode);
        }
    }
}
