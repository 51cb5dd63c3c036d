// A collection in a disc image against the same collection in its folder, in one run:
//  - start-up: the browser as main() starts it (bench_startup's startup_browser_first_frame) on
//    the sample collection's folder and on an image made of it, as whole processes in turn, to
//    the first frame with the catalogue on it and to the first frame that also shows the first
//    preview. Each ratio is the median of the turns' own ratios, as the machine's load swings
//    over seconds; the two start in either order by turns, so that neither always finds the
//    other's files read.
//  - one selection's preview: bench_preview's selection through the main window, on its
//    collection of four items, from the folder and from an image made of it, for a preview of
//    200 x 150 (most of the sample collection's) and one of 4000 x 3000.
// The images are xorriso's, with Rock Ridge and Joliet names as a published disc has them. All
// runs offscreen, so that no display server's time weighs on either side.
#include "Application.h"
#include "Browser.h"
#include "Collection.h"
#include "FirstFrameRun.h"
#include "ImageMaker.h"
#include "ImageMedium.h"
#include "JpegWriter.h"
#include "Median.h"
#include "Reporter.h"
#include "SelectionBench.h"
#include "TempDir.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::MedianOf;

// Options of xorriso given before the tree: Joliet beside Rock Ridge.
const std::vector<std::string> DiscNames{"-joliet", "on"};

fs::path sampleImage; // the sample collection's image

struct Turn {
    double folder = 0; // to the first frame with the catalogue on it
    double image = 0;
    double folderPreview = 0; // to the first frame that also shows the first preview
    double imagePreview = 0;
};

// Every turn of every repetition, for the ratios printed at the end.
std::vector<Turn>& Turns() {
    static std::vector<Turn> turns;
    return turns;
}

double StartBrowser(const fs::path& collection, bool untilPreview) {
    if (untilPreview) {
        setenv("CB_STARTUP_UNTIL", "preview", 1);
    } else {
        unsetenv("CB_STARTUP_UNTIL");
    }
    return bench::RunToFirstFrame(BROWSER_FIRST_FRAME, "/", {collection.string()});
}

bool RunTurn(Turn& turn, bool imageFirst) {
    for (const bool untilPreview : {false, true}) {
        double& folder = untilPreview ? turn.folderPreview : turn.folder;
        double& image = untilPreview ? turn.imagePreview : turn.image;
        if (imageFirst) {
            image = StartBrowser(sampleImage, untilPreview);
        }
        folder = StartBrowser(SAMPLE_COLLECTION, untilPreview);
        if (!imageFirst) {
            image = StartBrowser(sampleImage, untilPreview);
        }
    }
    return turn.folder > 0 && turn.image > 0 && turn.folderPreview > 0 && turn.imagePreview > 0;
}

// The time of one iteration is the browser's start-up on the image to its first frame; the
// counters give the medians of this run's turns.
void BM_Startup(benchmark::State& state) {
    std::vector<Turn> turns;
    for (auto _ : state) {
        Turn turn;
        if (!RunTurn(turn, turns.size() % 2 == 1)) {
            state.SkipWithError("the browser could not start or failed");
            break;
        }
        state.SetIterationTime(turn.image / 1000.0);
        turns.push_back(turn);
    }
    state.counters["folder_ms"] = MedianOf(turns, &Turn::folder);
    state.counters["folder_preview_ms"] = MedianOf(turns, &Turn::folderPreview);
    state.counters["image_preview_ms"] = MedianOf(turns, &Turn::imagePreview);
    Turns().insert(Turns().end(), turns.begin(), turns.end());
}

struct PreviewSize {
    const char* name;
    QSize size;
};
constexpr PreviewSize PreviewSizes[] = {{"200x150", {200, 150}}, {"4000x3000", {4000, 3000}}};
// Noise of a photograph's fine detail, as bench_preview's pictures have it.
constexpr int Grain = 10;

std::string SelectionRun(const PreviewSize& size, bool image) {
    return std::string("selection/") + size.name + (image ? "/image" : "/folder");
}

void RegisterSelection(const PreviewSize& size, bool image) {
    benchmark::RegisterBenchmark(
        SelectionRun(size, image).c_str(),
        [size, image](benchmark::State& state) {
            Collection collection; // the working folder while the window lives
            MakeSelectionCollection(
                collection, jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(size.size, Grain)));
            const std::string root = QFile::encodeName(collection.Root()).toStdString();
            std::shared_ptr<medium::Medium> medium;
            testsupport::TempDir dir;
            if (image) {
                const fs::path file = dir.Path() / "collection.iso";
                const std::string failed = testsupport::MakeImage(root, file, DiscNames);
                std::unique_ptr<medium::ImageMedium> opened;
                medium::ImageRefusal refusal;
                if (!failed.empty() || medium::OpenImage(file, opened, refusal) != 0) {
                    state.SkipWithError(
                        (failed.empty() ? "the image cannot be opened " + refusal.detail : failed)
                            .c_str());
                    return;
                }
                medium = std::move(opened);
            } else {
                medium = std::make_shared<medium::FolderMedium>(root);
            }
            TestBrowser browser(false, std::move(medium));
            MeasureSelections(state, browser, true, false);
        })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

} // namespace

BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->Iterations(12)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const testsupport::TempDir dir;
    sampleImage = dir.Path() / "sample.iso";
    if (const std::string failed =
            testsupport::MakeImage(SAMPLE_COLLECTION, sampleImage, DiscNames);
        !failed.empty()) {
        std::fprintf(stderr, "%s\n", failed.c_str());
        return 1;
    }
    for (const PreviewSize& size : PreviewSizes) {
        for (const bool image : {false, true}) {
            RegisterSelection(size, image);
        }
    }
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nThe sample collection's folder and its image (%.1f MB):\n",
                double(fs::file_size(sampleImage)) / 1e6);
    if (const std::vector<Turn>& turns = Turns(); !turns.empty()) {
        std::printf("start-up to the first frame, %zu turns: folder %.1f ms, image %.1f ms, "
                    "ratio image/folder %.3f (target at most 1.2)\n",
                    turns.size(), MedianOf(turns, &Turn::folder), MedianOf(turns, &Turn::image),
                    MedianOf(turns, [](const Turn& t) { return t.image / t.folder; }));
        std::printf(
            "start-up to the first preview: folder %.1f ms, image %.1f ms, ratio "
            "image/folder %.3f\n",
            MedianOf(turns, &Turn::folderPreview), MedianOf(turns, &Turn::imagePreview),
            MedianOf(turns, [](const Turn& t) { return t.imagePreview / t.folderPreview; }));
    }
    for (const PreviewSize& size : PreviewSizes) {
        const std::string folder = SelectionRun(size, false);
        const std::string image = SelectionRun(size, true);
        if (reporter.Has(folder) && reporter.Has(image) && reporter.Time(folder) > 0) {
            std::printf("one selection's %s preview: folder %.0f us, image %.0f us, ratio "
                        "image/folder %.3f (target at most 1.5)\n",
                        size.name, reporter.Time(folder), reporter.Time(image),
                        reporter.Time(image) / reporter.Time(folder));
        }
    }
    benchmark::Shutdown();
    return 0;
}
