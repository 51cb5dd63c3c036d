/*
 * Reads a JPEG into memory, decodes it with libjpeg into a buffer of four bytes a pixel, and waits
 * for an image control by running nested event loops. The decode takes its geometry from the
 * placement the platform code works out: a picture drawn at its own size is cropped, any other is
 * scaled during the decode. The benchmark loop passes one buffer to successive decodes, so its
 * allocation is reused.
 */
#include "BareDecode.h"

#include "Jpeg.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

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

} // namespace

void BareDecode(const std::string& file, const platform::PictureRequest& request,
                std::vector<unsigned char>& pixels) {
    const std::vector<unsigned char> data = ReadAll(file);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the decompressor is created, as creating it
    // already reports through `err`.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from `data`, which must stay alive and unchanged until the
    // decompressor is destroyed.
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const QSize natural(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    const platform::Placement placement = platform::PlaceOnDevice(natural, request).placement;
    const bool crop = placement.drawn.size() == natural;
    cinfo.scale_denom = crop ? 1
                             : static_cast<unsigned>(
                                   platform::JpegScaleDenominator(natural, placement.drawn.size()));
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    JDIMENSION first = 0;
    JDIMENSION rows = cinfo.output_height;
    if (crop) {
        // `visible` moved into the picture's own coordinates: drawn at x = -100 and visible from x
        // = 0, the part starts at column 100.
        const QRect part = placement.visible.translated(-placement.drawn.topLeft());
        auto left = static_cast<JDIMENSION>(part.x());
        auto width = static_cast<JDIMENSION>(part.width());
        if (width < cinfo.output_width) {
            // libjpeg moves `left` down to an iMCU boundary and widens `width` to match: 100 and
            // 292 become 96 and 296 with iMCUs 16 wide. It also updates `output_width`, so the
            // stride must be taken after this call.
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
    // Several rows a call, as the control reads them: one row a call costs libjpeg a copy
    // through its own buffer when an iMCU row gives more than one row.
    for (JDIMENSION done = 0; done < rows;) {
        JSAMPROW batch[16];
        const JDIMENSION count = std::min<JDIMENSION>(16, rows - done);
        for (JDIMENSION i = 0; i < count; ++i) {
            batch[i] = pixels.data() + (done + i) * stride;
        }
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, batch, count);
        if (got == 0) {
            break;
        }
        done += got;
    }
    // Destroyed without jpeg_finish_decompress, which reports an error when rows are left unread,
    // as they are below a crop.
    jpeg_destroy_decompress(&cinfo);
}

void BareDecodeEach(benchmark::State& state, const std::string& file,
                    const platform::PictureRequest& request) {
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        BareDecode(file, request, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void LoadAndWait(platform::TImage& image, const std::filesystem::path& file) {
    image.LoadFrom(platform::LocalPictureSource(file));
    WaitForPicture(image);
}

void WaitForPicture(platform::TImage& image) {
    // A redraw for new settings is asked for on the next turn of the event loop: spun until the
    // control has nothing more to show.
    while (image.Loading()) {
        QEventLoop loop;
        QObject::connect(&image, &platform::TImage::LoadFinished, &loop, &QEventLoop::quit);
        // Covers a load that ended without another LoadFinished: the next turn checks once and
        // quits. The outer loop checks again, since a finished load may be followed by a new one.
        QTimer::singleShot(0, &loop, [&loop, &image] {
            if (!image.Loading()) {
                loop.quit();
            }
        });
        loop.exec();
    }
}
