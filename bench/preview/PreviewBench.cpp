/*
 * Measures how long a JPEG takes to appear in a fixed frame, for each pairing of picture size and
 * display mode. Registration writes one generated picture per size, then adds three benchmarks per
 * mode, which capture their inputs by value because they run later. Printing comes after that run:
 * it rebuilds the same names to fetch times from the reporter, adds the window time that the
 * selection benchmarks measure, and writes one table row per pairing. The application object must
 * exist before either step, because both ask it for the pixel ratio.
 */
#include "PreviewBench.h"

#include "BareDecode.h"
#include "JpegWriter.h"
#include "Picture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iomanip>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize Frame(292, 217);

struct PictureSize {
    const char* name;
    QSize size;
};
// Only 200x150 is smaller than the 292 x 217 frame; the other two exceed it in both directions,
// even at pixel ratio 2 (584 x 434).
constexpr PictureSize Sizes[] = {
    {"4000x3000", {4000, 3000}}, {"1600x1200", {1600, 1200}}, {"200x150", {200, 150}}};

struct DisplayMode {
    const char* name;
    bool proportional;
    bool stretch;
};
constexpr DisplayMode Modes[] = {
    {"shrink-to-fit", true, false}, {"fit", true, true}, {"natural-size", false, false}};

// Noise of a photograph's fine detail, so that the entropy decoding costs what it does in life.
constexpr int Grain = 10;

// On the screen the benchmark runs on: QT_SCALE_FACTOR=2 runs it at pixel ratio 2.
[[nodiscard]] platform::PictureRequest RequestFor(const DisplayMode& mode) {
    return {Frame, true, mode.proportional, mode.stretch, false, qApp->devicePixelRatio()};
}

// The lookup key as well as the label: PrintPreviewRatios finds a time by building the same
// string, such as preview/200x150/fit/bare. The selection benchmarks spell out theirs separately,
// so a change of format has to be made there too.
[[nodiscard]] std::string Name(const PictureSize& size, const DisplayMode& mode, const char* way) {
    return std::string("preview/") + size.name + "/" + mode.name + "/" + way;
}

void Register(const QString& file, const PictureSize& size, const DisplayMode& mode) {
    const std::filesystem::path path(file.toStdString());
    const platform::PictureRequest request = RequestFor(mode);

    benchmark::RegisterBenchmark(Name(size, mode, "control").c_str(), [path, mode](
                                                                          benchmark::State& state) {
        // The control is built and configured once, outside the loop, so that only loading is
        // timed.
        platform::TImage image;
        image.resize(Frame);
        image.SetCenter(true);
        image.SetProportional(mode.proportional);
        image.SetStretch(mode.stretch);
        for (auto _ : state) {
            LoadAndWait(image, path);
            benchmark::DoNotOptimize(image.HasPicture());
        }
    })->Unit(benchmark::kMicrosecond);

    benchmark::RegisterBenchmark(Name(size, mode, "bare").c_str(), [path, request](
                                                                       benchmark::State& state) {
        BareDecodeEach(state, path.string(), request);
    })->Unit(benchmark::kMicrosecond);

    benchmark::RegisterBenchmark(Name(size, mode, "naive").c_str(), [path, request](
                                                                        benchmark::State& state) {
        // This request only asks for the whole picture; the frame and mode come in afterwards,
        // through the placement computed from the natural size.
        platform::PictureRequest whole;
        whole.wholePicture = true;
        for (auto _ : state) {
            const platform::DecodedPicture full = platform::DecodePictureFile(path, whole);
            const QImage shown = platform::ScaleAndCut(
                full.image, platform::PlaceOnDevice(full.natural, request).placement);
            benchmark::DoNotOptimize(shown.constBits());
        }
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

void RegisterPreviewBenchmarks(const QString& fixtureDir) {
    for (const PictureSize& size : Sizes) {
        const QString file =
            QDir(fixtureDir).filePath(QLatin1String(size.name) + QStringLiteral(".jpg"));
        // The file has to exist before the benchmarks run; the three modes share it, and the
        // selection benchmarks open it by the same name.
        jpeg_writer::WriteFile(file,
                               jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(size.size, Grain)));
        for (const DisplayMode& mode : Modes) {
            Register(file, size, mode);
        }
    }
}

void PrintPreviewRatios(const bench::Reporter& report, std::ostream& out) {
    out << "\nPreview in a " << Frame.width() << " x " << Frame.height() << " frame"
        << " at device pixel ratio " << qApp->devicePixelRatio()
        << " (control: TImage::LoadFrom a local file; bare: libjpeg alone; naive: whole decode +"
           " scale)\n"
        << std::left << std::setw(12) << "picture" << std::setw(15) << "mode" << std::right
        << std::setw(12) << "control us" << std::setw(12) << "bare us" << std::setw(12)
        << "naive us" << std::setw(12) << "window us" << std::setw(14) << "control/bare"
        << std::setw(14) << "window/bare" << std::setw(15) << "naive/window" << '\n';
    for (const PictureSize& size : Sizes) {
        for (const DisplayMode& mode : Modes) {
            const double control = report.Time(Name(size, mode, "control"));
            const double bare = report.Time(Name(size, mode, "bare"));
            const double naive = report.Time(Name(size, mode, "naive"));
            const double window = report.Time(Name(size, mode, "window"));
            // A zero or negative time counts as not measured. One absent way drops the whole row,
            // which also keeps zero out of the divisors.
            if (control <= 0 || bare <= 0 || naive <= 0 || window <= 0) {
                continue; // filtered out
            }
            // Times print without decimals, ratios with two: control 1200, bare 1000, window 1250
            // and naive 5000 give 1.20, 1.25 and 4.00. A width holds for one field only, hence the
            // setw before each.
            out << std::left << std::setw(12) << size.name << std::setw(15) << mode.name
                << std::right << std::fixed << std::setprecision(0) << std::setw(12) << control
                << std::setw(12) << bare << std::setw(12) << naive << std::setw(12) << window
                << std::setprecision(2) << std::setw(14) << control / bare << std::setw(14)
                << window / bare << std::setw(15) << naive / window << '\n';
        }
    }
    out << "Targets: window/bare <= 1.30; naive/window >= 4 for 4000x3000 in shrink-to-fit and"
           " natural-size.\n";
}
