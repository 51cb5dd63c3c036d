#include "Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace platform {

int JpegScaleDenominator(QSize picture, QSize drawn) {
    for (const int denominator : {8, 4, 2}) {
        const int w = (picture.width() + denominator - 1) / denominator;
        const int h = (picture.height() + denominator - 1) / denominator;
        if (w >= drawn.width() && h >= drawn.height()) {
            return denominator;
        }
    }
    return 1;
}

namespace {

// 32-bit pixels in the byte order of QImage::Format_RGB32, the X byte set to 0xFF by libjpeg.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE Rgb32Space = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE Rgb32Space = JCS_EXT_XRGB;
#endif

enum class Failure { None, Decoder, TooLarge, TooManyScans, OutOfMemory, Cancelled };

struct ErrorManager {
    jpeg_error_mgr pub; // first: libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    bool tooManyScans;
    bool cancelled;
    bool reachedEnd;          // the data ended before the decoder was done with it
    const CancelFlag* cancel; // may be null
};

// One decode, as plain data owned by the caller of RunDecoder: a jump out of libjpeg back into
// RunDecoder then skips no destructor, and nothing the jump could leave stale is a local there.
struct DecodeJob {
    const unsigned char* data;
    unsigned long size;
    PictureRequest request;
    const CancelFlag* cancel; // may be null
    bool headerOnly;          // stop once the header is read and checked

    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;

    Failure failure;
    int jpegError;
    QSize natural;
    Placement placement;   // in the pixels the picture is made for (PlaceOnDevice)
    bool cropped;          // decoded at the picture's own size, only around the visible part
    unsigned char* pixels; // malloc'd rows of 4-byte pixels; the caller's on success
    int width;             // decoded columns (a crop is widened to iMCU boundaries)
    int rows;
    int skipColumns; // decoded columns left of the visible part
};
static_assert(std::is_trivially_destructible_v<DecodeJob>);

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (recoverable damage) are not reported: the picture shows what could be read.
void DropMessage(j_common_ptr /*cinfo*/) {}

void NoteWarning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->reachedEnd = true;
    }
}

// Called by libjpeg between its steps, also while it reads all scans of a progressive file
// before the first row comes out: the place to give up on a file, or on a decode no longer wanted.
void WatchProgress(j_common_ptr common) {
    const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (errors->cancel != nullptr && errors->cancel->IsSet()) {
        errors->cancelled = true;
        std::longjmp(errors->jump, 1);
    }
    if (cinfo->progressive_mode && cinfo->input_scan_number > MaxProgressiveScans) {
        errors->tooManyScans = true;
        std::longjmp(errors->jump, 1);
    }
}

// Adobe applications store CMYK inverted and mark the file with an Adobe segment; libjpeg
// writes that segment for every CMYK file it makes, and stores what it is given.
void CmykToRgb32(unsigned char* pixels, qsizetype count, bool inverted) {
    const auto mix = [](int ink, int black) { return (ink * black + 127) / 255; };
    for (qsizetype i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * 4;
        int c = p[0];
        int m = p[1];
        int y = p[2];
        int k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const QRgb rgb = qRgb(mix(c, k), mix(m, k), mix(y, k));
        std::memcpy(p, &rgb, sizeof rgb);
    }
}

void RunDecoder(DecodeJob& job) {
    jpeg_decompress_struct* cinfo = &job.cinfo;
    cinfo->err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = JumpOut;
    job.errors.pub.output_message = DropMessage;
    job.errors.pub.emit_message = NoteWarning;
    job.errors.cancel = job.cancel;
    if (setjmp(job.errors.jump) != 0) {
        job.failure = job.errors.cancelled      ? Failure::Cancelled
                      : job.errors.tooManyScans ? Failure::TooManyScans
                                                : Failure::Decoder;
        job.jpegError = job.errors.pub.msg_code;
        std::free(job.pixels);
        job.pixels = nullptr;
        jpeg_destroy_decompress(cinfo);
        return;
    }
    jpeg_create_decompress(cinfo);
    job.progress.progress_monitor = WatchProgress;
    cinfo->progress = &job.progress;
    jpeg_mem_src(cinfo, job.data, job.size);
    jpeg_read_header(cinfo, TRUE);

    job.natural =
        QSize(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height));
    if (qint64{cinfo->image_width} * cinfo->image_height > MaxPicturePixels) {
        job.failure = Failure::TooLarge;
        jpeg_destroy_decompress(cinfo);
        return;
    }
    if (job.headerOnly) {
        jpeg_destroy_decompress(cinfo);
        return;
    }
    job.placement = PlaceOnDevice(job.natural, job.request).placement;
    const QRect drawn = job.placement.drawn;
    const QRect visible = job.placement.visible;
    if (visible.isEmpty()) {
        jpeg_destroy_decompress(cinfo);
        return;
    }

    job.cropped = drawn.size() == job.natural;
    cinfo->scale_num = 1;
    cinfo->scale_denom = job.cropped ? 1 : JpegScaleDenominator(job.natural, drawn.size());
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : Rgb32Space;
    jpeg_start_decompress(cinfo);

    JDIMENSION firstRow = 0;
    job.rows = static_cast<int>(cinfo->output_height);
    if (job.cropped) {
        const QRect part = visible.translated(-drawn.topLeft());
        auto left = static_cast<JDIMENSION>(part.x());
        auto width = static_cast<JDIMENSION>(part.width());
        if (width < cinfo->output_width) {
            jpeg_crop_scanline(cinfo, &left, &width);
        }
        job.skipColumns = part.x() - static_cast<int>(left);
        firstRow = static_cast<JDIMENSION>(part.y());
        job.rows = part.height();
    }
    job.width = static_cast<int>(cinfo->output_width);
    if (qint64{job.width} * job.rows > MaxPicturePixels) {
        job.failure = Failure::TooLarge;
        jpeg_destroy_decompress(cinfo);
        return;
    }
    const std::size_t stride = std::size_t(job.width) * 4;
    job.pixels = static_cast<unsigned char*>(std::malloc(stride * std::size_t(job.rows)));
    if (job.pixels == nullptr) {
        job.failure = Failure::OutOfMemory;
        jpeg_destroy_decompress(cinfo);
        return;
    }

    if (firstRow > 0) {
        jpeg_skip_scanlines(cinfo, firstRow);
    }
    int done = 0;
    while (done < job.rows) {
        constexpr int Batch = 16;
        JSAMPROW rows[Batch];
        const int count = std::min(Batch, job.rows - done);
        for (int i = 0; i < count; ++i) {
            rows[i] = job.pixels + std::size_t(done + i) * stride;
        }
        const auto got = static_cast<int>(jpeg_read_scanlines(cinfo, rows, count));
        if (got == 0) {
            break;
        }
        if (job.cancel != nullptr && job.cancel->IsSet()) {
            job.failure = Failure::Cancelled;
            std::free(job.pixels);
            job.pixels = nullptr;
            jpeg_destroy_decompress(cinfo);
            return;
        }
        done += got;
    }
    if (done < job.rows) {
        std::memset(job.pixels + std::size_t(done) * stride, 0,
                    std::size_t(job.rows - done) * stride);
    }
    if (cmyk) {
        CmykToRgb32(job.pixels, qsizetype{job.width} * job.rows, cinfo->saw_Adobe_marker);
    }
    // What lies below is never drawn: stop without reading it.
    jpeg_destroy_decompress(cinfo);
}

[[nodiscard]] QString SizeText(QSize size) {
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

} // namespace

namespace {

// Runs the decoder on `bytes` and turns its failure into the message for the error box.
void Decode(const QByteArray& bytes, DecodeJob& job, DecodedPicture& result) {
    job.data = reinterpret_cast<const unsigned char*>(bytes.constData());
    job.size = static_cast<unsigned long>(bytes.size());
    RunDecoder(job);
    result.natural = job.natural;
    switch (job.failure) {
    case Failure::None:
        return;
    case Failure::Decoder:
        result.jpegError = job.jpegError;
        result.error = QStringLiteral("JPEG error #%1").arg(job.jpegError);
        return;
    case Failure::TooLarge:
        result.error = QStringLiteral("Picture too large (%1 pixels)").arg(SizeText(job.natural));
        return;
    case Failure::TooManyScans:
        result.error =
            QStringLiteral("Picture has too many scans (more than %1)").arg(MaxProgressiveScans);
        return;
    case Failure::OutOfMemory:
        result.error = QStringLiteral("Not enough memory for the picture (%1 pixels)")
                           .arg(SizeText(job.natural));
        return;
    case Failure::Cancelled:
        result.cancelled = true;
        result.error = QStringLiteral("Cancelled");
        return;
    }
}

} // namespace

DecodedPicture ReadJpegHeader(const QByteArray& bytes, bool* endedEarly) {
    DecodedPicture result;
    DecodeJob job{};
    job.headerOnly = true;
    Decode(bytes, job, result);
    if (endedEarly != nullptr) {
        *endedEarly = job.errors.reachedEnd;
    }
    return result;
}

DecodedPicture DecodeJpeg(const QByteArray& bytes, const PictureRequest& request,
                          const CancelFlag* cancel) {
    DecodedPicture result;
    DecodeJob job{};
    job.request = request;
    job.cancel = cancel;
    Decode(bytes, job, result);
    if (!result.Ok() || job.pixels == nullptr) {
        return result;
    }

    // The buffer becomes the image's own, freed with it; a widened crop is skipped over by
    // starting the image a few pixels into each row.
    const DevicePlacement device = PlaceOnDevice(job.natural, request);
    const QRect& visible = job.placement.visible;
    const int width = job.cropped ? visible.width() : job.width;
    const QImage decoded(
        job.pixels + std::size_t(job.skipColumns) * 4, width, job.rows, qsizetype{job.width} * 4,
        QImage::Format_RGB32, [](void* buffer) { std::free(buffer); }, job.pixels);
    result.image = job.cropped ? decoded : ScaleAndCut(decoded, job.placement);
    result.image.setDevicePixelRatio(device.ratio);
    result.at = device.at;
    return result;
}

} // namespace platform
