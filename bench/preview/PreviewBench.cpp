#include "PreviewBench.h"

#include "Jpeg.h"
#include "JpegWriter.h"
#include "Picture.h"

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

[[nodiscard]] platform::PictureRequest RequestFor(const DisplayMode& mode) {
    return {Frame, true, mode.proportional, mode.stretch, false};
}

[[nodiscard]] std::string Name(const PictureSize& size, const DisplayMode& mode, const char* way) {
    return std::string("preview/") + size.name + "/" + mode.name + "/" + way;
}

[[nodiscard]] std::vector<unsigned char> ReadAll(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        throw std::runtime_error("cannot open " + file);
    }
    std::vector<unsigned char> data;
    unsigned char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
    }
    std::fclose(f);
    return data;
}

// The least libjpeg needs to produce the same pixels as the control decodes: the same DCT
// scale, or the same crop and skipped rows, into one buffer; no error handling beyond libjpeg's.
void BareDecode(const std::string& file, const platform::PictureRequest& request,
                std::vector<unsigned char>& pixels) {
    const std::vector<unsigned char> data = ReadAll(file);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const QSize natural(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    const platform::Placement placement = platform::PlaceInFrame(natural, request);
    const bool crop = placement.drawn.size() == natural;
    cinfo.scale_denom = crop ? 1
                             : static_cast<unsigned>(
                                   platform::JpegScaleDenominator(natural, placement.drawn.size()));
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    JDIMENSION first = 0;
    JDIMENSION rows = cinfo.output_height;
    if (crop) {
        const QRect part = placement.visible.translated(-placement.drawn.topLeft());
        auto left = static_cast<JDIMENSION>(part.x());
        auto width = static_cast<JDIMENSION>(part.width());
        if (width < cinfo.output_width) {
            jpeg_crop_scanline(&cinfo, &left, &width);
        }
        first = static_cast<JDIMENSION>(part.y());
        rows = static_cast<JDIMENSION>(part.height());
    }
    const std::size_t stride = std::size_t(cinfo.output_width) * 4;
    pixels.resize(stride * rows);
    if (first > 0) {
        jpeg_skip_scanlines(&cinfo, first);
    }
    for (JDIMENSION done = 0; done < rows;) {
        JSAMPROW row = pixels.data() + done * stride;
        done += jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
}

void Register(const QString& file, const PictureSize& size, const DisplayMode& mode) {
    const std::filesystem::path path(file.toStdString());
    const platform::PictureRequest request = RequestFor(mode);

    benchmark::RegisterBenchmark(Name(size, mode, "control").c_str(), [path, mode](
                                                                          benchmark::State& state) {
        platform::TImage image;
        image.resize(Frame);
        image.SetCenter(true);
        image.SetProportional(mode.proportional);
        image.SetStretch(mode.stretch);
        for (auto _ : state) {
            image.LoadFromFile(path);
            benchmark::DoNotOptimize(image.HasPicture());
        }
    })->Unit(benchmark::kMicrosecond);

    benchmark::RegisterBenchmark(Name(size, mode, "bare").c_str(), [path, request](
                                                                       benchmark::State& state) {
        std::vector<unsigned char> pixels;
        for (auto _ : state) {
            BareDecode(path.string(), request, pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
    })->Unit(benchmark::kMicrosecond);

    benchmark::RegisterBenchmark(Name(size, mode, "naive").c_str(), [path, request](
                                                                        benchmark::State& state) {
        platform::PictureRequest whole;
        whole.wholePicture = true;
        for (auto _ : state) {
            const platform::DecodedPicture full = platform::DecodeJpeg(path, whole);
            const QImage shown =
                platform::ScaleAndCut(full.image, platform::PlaceInFrame(full.natural, request));
            benchmark::DoNotOptimize(shown.constBits());
        }
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

void RegisterPreviewBenchmarks(const QString& fixtureDir) {
    for (const PictureSize& size : Sizes) {
        const QString file =
            QDir(fixtureDir).filePath(QLatin1String(size.name) + QStringLiteral(".jpg"));
        jpeg_writer::WriteFile(file,
                               jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(size.size, Grain)));
        for (const DisplayMode& mode : Modes) {
            Register(file, size, mode);
        }
    }
}

void PrintPreviewRatios(const std::map<std::string, double>& timePerIteration, std::ostream& out) {
    const auto time = [&timePerIteration](const std::string& name) {
        const auto found = timePerIteration.find(name);
        return found == timePerIteration.end() ? 0.0 : found->second;
    };
    out << "\nPreview in a " << Frame.width() << " x " << Frame.height() << " frame"
        << " (control: TImage::LoadFromFile; bare: libjpeg alone; naive: whole decode + scale)\n"
        << std::left << std::setw(12) << "picture" << std::setw(15) << "mode" << std::right
        << std::setw(12) << "control us" << std::setw(12) << "bare us" << std::setw(12)
        << "naive us" << std::setw(12) << "window us" << std::setw(14) << "control/bare"
        << std::setw(14) << "window/bare" << std::setw(15) << "naive/window" << '\n';
    for (const PictureSize& size : Sizes) {
        for (const DisplayMode& mode : Modes) {
            const double control = time(Name(size, mode, "control"));
            const double bare = time(Name(size, mode, "bare"));
            const double naive = time(Name(size, mode, "naive"));
            const double window = time(Name(size, mode, "window"));
            if (control <= 0 || bare <= 0 || naive <= 0 || window <= 0) {
                continue; // filtered out
            }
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
