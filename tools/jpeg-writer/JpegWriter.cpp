/*
 * Turns rows of QRgb pixels into a JPEG in memory, and makes test pictures and altered files to go
 * with it. EncodeJpeg wraps an image as a row source for EncodeJpegRows, which owns the row
 * buffers, while Compress drives libjpeg and asks for one row at a time from the top down. An
 * error inside libjpeg comes back to Compress by longjmp, leaves it as false and becomes an
 * exception only in EncodeJpegRows. The functions that alter files edit finished bytes and do not
 * call libjpeg.
 */
#include "JpegWriter.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace jpeg_writer {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub; // first: libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
};

// Takes the place of libjpeg's error_exit, which would end the process. libjpeg does not expect
// this handler to return, so it jumps to the setjmp in Compress.
[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Samples per pixel. Both input_components and the length of the sample buffer come from here, so
// they agree: a row of 100 pixels takes 300 samples for YCbCr and 400 for either CMYK.
int Components(JpegColors colors) {
    switch (colors) {
    case JpegColors::YCbCr:
        return 3;
    case JpegColors::Gray:
        return 1;
    case JpegColors::AdobeCmyk:
    case JpegColors::PlainCmyk:
        return 4;
    }
    return 3;
}

// One row of colours in the components libjpeg is given.
void ToComponents(const QRgb* line, int width, JpegColors colors, JSAMPLE* out) {
    for (int x = 0; x < width; ++x) {
        const int r = qRed(line[x]);
        const int g = qGreen(line[x]);
        const int b = qBlue(line[x]);
        switch (colors) {
        // RGB goes in as it is: Compress declares the input as JCS_RGB and libjpeg converts it to
        // YCbCr.
        case JpegColors::YCbCr:
            out[x * 3] = JSAMPLE(r);
            out[x * 3 + 1] = JSAMPLE(g);
            out[x * 3 + 2] = JSAMPLE(b);
            break;
        case JpegColors::Gray:
            out[x] = JSAMPLE(qGray(r, g, b));
            break;
        case JpegColors::AdobeCmyk: {
            // Inverted CMYK keeps 255 − ink; with black = 255 − max(r, g, b) each inverted ink is
            // the colour scaled up by 255 / max, and the inverted black is max.
            const int top = std::max({r, g, b});
            // Adding top / 2 rounds to the nearest, and black would divide by zero, so it is a
            // case of its own. (200, 100, 50) has top 200 and gives 255, 128, 64 and 200.
            const auto scaled = [top](int v) {
                return JSAMPLE(top == 0 ? 0 : (v * 255 + top / 2) / top);
            };
            out[x * 4] = scaled(r);
            out[x * 4 + 1] = scaled(g);
            out[x * 4 + 2] = scaled(b);
            out[x * 4 + 3] = JSAMPLE(top);
            break;
        }
        case JpegColors::PlainCmyk:
            out[x * 4] = JSAMPLE(255 - r);
            out[x * 4 + 1] = JSAMPLE(255 - g);
            out[x * 4 + 2] = JSAMPLE(255 - b);
            out[x * 4 + 3] = 0;
            break;
        }
    }
}

// The state of one compression, as plain data: a jump out of libjpeg back into Compress then
// skips no destructor.
struct Compression {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    unsigned char* out;
    unsigned long size;
};

// Runs one compression from create to destroy; false means that libjpeg raised an error. `colours`
// must hold a row of pixels and `samples` that many times Components(). The caller owns both,
// since a longjmp past the destructor of a vector made here would be undefined.
bool Compress(Compression& c, QSize size, const RowSource& rows, const JpegOptions& options,
              QRgb* colours, JSAMPLE* samples) {
    jpeg_compress_struct* cinfo = &c.cinfo;
    // The handlers come before jpeg_create_compress, which can already fail. jpeg_std_error fills
    // in all of them, so error_exit is replaced after it.
    cinfo->err = jpeg_std_error(&c.errors.pub);
    c.errors.pub.error_exit = JumpOut;
    if (setjmp(c.errors.jump) != 0) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &c.out, &c.size);
    cinfo->image_width = JDIMENSION(size.width());
    cinfo->image_height = JDIMENSION(size.height());
    cinfo->input_components = Components(options.colors);
    cinfo->in_color_space = options.colors == JpegColors::YCbCr  ? JCS_RGB
                            : options.colors == JpegColors::Gray ? JCS_GRAYSCALE
                                                                 : JCS_CMYK;
    // Derives the file's colour space, sampling and marker flags from in_color_space, so it must
    // follow that field and come before the options below, which it would overwrite.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, options.quality, TRUE);
    cinfo->optimize_coding = options.optimizeCoding ? TRUE : FALSE;
    cinfo->arith_code = options.arithmetic ? TRUE : FALSE;
    cinfo->restart_in_rows = options.restartRows;
    // The chroma factors stay at 1 x 1, so the luma factors alone set the ratio: 2 x 2 is 4:2:0, 2
    // x 1 is 4:2:2 and 1 x 1 is 4:4:4.
    if (options.colors == JpegColors::YCbCr) {
        cinfo->comp_info[0].h_samp_factor = options.subsampling == Subsampling::S444 ? 1 : 2;
        cinfo->comp_info[0].v_samp_factor = options.subsampling == Subsampling::S420 ? 2 : 1;
    }
    if (options.colors == JpegColors::PlainCmyk) {
        cinfo->write_Adobe_marker = FALSE;
    }
    if (options.progressive) {
        jpeg_simple_progression(cinfo);
    }
    if (!options.exif.isEmpty()) {
        cinfo->write_JFIF_header = FALSE; // as a camera writes it: EXIF in place of JFIF
    }
    jpeg_start_compress(cinfo, TRUE);
    // An extra marker may be written only after jpeg_start_compress and before the first row.
    // JPEG_APP0 + 1 is APP1; a body over 65533 bytes does not fit a segment and is a libjpeg
    // error.
    if (!options.exif.isEmpty()) {
        jpeg_write_marker(cinfo, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(options.exif.constData()),
                          unsigned(options.exif.size()));
    }
    // jpeg_write_scanlines advances next_scanline, which is therefore both the loop counter and
    // the number of the row asked for.
    while (cinfo->next_scanline < cinfo->image_height) {
        rows(int(cinfo->next_scanline), colours);
        ToComponents(colours, size.width(), options.colors, samples);
        JSAMPROW row[1] = {samples};
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

// The noise depends only on the position and `grain`, so a picture comes out the same on each run.
// With grain 10 the remainder is 0 to 20 and the noise −10 to 10.
[[nodiscard]] QRgb WithGrain(QRgb color, int x, int y, int grain) {
    auto hash = static_cast<unsigned>(x) * 73856093U ^ static_cast<unsigned>(y) * 19349663U;
    const auto channel = [&hash, grain](int value) {
        hash = hash * 1103515245U + 12345U;
        const int noise = static_cast<int>((hash >> 16) % static_cast<unsigned>(2 * grain + 1));
        return std::clamp(value + noise - grain, 0, 255);
    };
    // Separate statements fix the order: each call steps `hash`, and arguments of a single qRgb
    // call could be evaluated in any order.
    const int r = channel(qRed(color));
    const int g = channel(qGreen(color));
    const int b = channel(qBlue(color));
    return qRgb(r, g, b);
}

} // namespace

// `rows` must fill size.width() pixels on each call. A width of 0 still gets buffers of one
// element; libjpeg then refuses the empty picture and this throws.
QByteArray EncodeJpegRows(QSize size, const RowSource& rows, const JpegOptions& options) {
    std::vector<QRgb> colours(std::size_t(std::max(size.width(), 1)));
    std::vector<JSAMPLE> samples(colours.size() * std::size_t(Components(options.colors)));
    // Zeroed, because a null `out` tells jpeg_mem_dest to allocate the output itself.
    Compression c{};
    const bool done = Compress(c, size, rows, options, colours.data(), samples.data());
    QByteArray bytes;
    if (done) {
        bytes = QByteArray(reinterpret_cast<const char*>(c.out), qsizetype(c.size));
    }
    std::free(c.out);
    if (!done) {
        throw std::runtime_error("libjpeg cannot encode the picture");
    }
    return bytes;
}

// In Format_RGB32 each pixel is a QRgb, which the cast of the scan line relies on. The lambda
// refers to the local `rgb`, which works because EncodeJpegRows does not keep it after returning.
QByteArray EncodeJpeg(const QImage& image, const JpegOptions& options) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return EncodeJpegRows(
        rgb.size(),
        [&rgb](int y, QRgb* row) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            std::copy(line, line + rgb.width(), row);
        },
        options);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QFile buffers what it is given, so a full disk may show only at flush().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

QImage TestPattern(QSize size, int grain) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width();
    const double h = size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = y / h;
        for (int x = 0; x < size.width(); ++x) {
            const double fx = x / w;
            // The product of sine and cosine stays within ±1, so red lies between 28 and 228 and
            // needs no clamping.
            const int r = static_cast<int>(128 + 100 * std::sin(fx * 9.0) * std::cos(fy * 7.0));
            const int g = static_cast<int>(255 * fx);
            const int b = static_cast<int>(255 * (1.0 - fy));
            // A band and a disc with hard edges, placed relative to the size.
            const bool band = fy > 0.45 && fy < 0.55;
            const double dx = fx - 0.7;
            const double dy = fy - 0.3;
            const bool disc = dx * dx + dy * dy < 0.01;
            const QRgb color = band ? qRgb(240, 240, 40) : disc ? qRgb(20, 20, 160) : qRgb(r, g, b);
            line[x] = grain == 0 ? color : WithGrain(color, x, y, grain);
        }
    }
    return image;
}

RowSource QuarterPattern(QSize size, const QColor& fill, bool texture) {
    return [size, fill = fill.rgb(), texture](int y, QRgb* row) {
        for (int x = 0; x < size.width(); ++x) {
            if (x < size.width() / 2 && y < size.height() / 2) {
                row[x] = qRgb(255, 255, 255);
                continue;
            }
            if (!texture) {
                row[x] = fill;
                continue;
            }
            // A fixed hash of the position: noise of ±15 that no DCT block can code cheaply.
            const unsigned h = (unsigned(x) * 73856093U) ^ (unsigned(y) * 19349663U);
            const int d = int((h >> 7) % 31U) - 15;
            row[x] = qRgb(std::clamp(qRed(fill) + d, 0, 255), std::clamp(qGreen(fill) + d, 0, 255),
                          std::clamp(qBlue(fill) + d, 0, 255));
        }
    };
}

// Steps from segment to segment until a frame header turns up, and patches the copy it was passed.
// The length field counts its own two bytes but not the marker, so a length of 16 moves `at` on by
// 18. The loop's bound keeps the bytes read and written inside the array. The fields have 16 bits:
// a width of 70000 would be stored as 4464.
QByteArray WithClaimedSize(QByteArray jpeg, QSize size) {
    const auto byte = [&jpeg](qsizetype i) { return static_cast<unsigned char>(jpeg[i]); };
    qsizetype at = 2; // after SOI
    while (at + 9 < jpeg.size() && byte(at) == 0xFF) {
        const unsigned char marker = byte(at + 1);
        // C4, C8 and CC lie in the same range but start no frame.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // FF Cn, length (2), precision (1), height (2), width (2)
            jpeg[at + 5] = char(size.height() >> 8);
            jpeg[at + 6] = char(size.height() & 0xFF);
            jpeg[at + 7] = char(size.width() >> 8);
            jpeg[at + 8] = char(size.width() & 0xFF);
            return jpeg;
        }
        at += 2 + (qsizetype(byte(at + 2)) << 8) + byte(at + 3);
    }
    return {};
}

// `jpeg` must contain a scan and an end marker. Searching for the bytes works because coded data
// follow each FF with 00 or a restart marker. A copy runs from the scan's header up to the end
// marker, which is put back after the last one.
QByteArray WithLastScanRepeated(const QByteArray& jpeg, int times) {
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    QByteArray forged = jpeg.left(end);
    for (int i = 0; i < times; ++i) {
        forged += scan;
    }
    return forged + QByteArray("\xFF\xD9", 2);
}

// The lengths are given explicitly because the literals contain zero bytes, where a C string would
// end.
QByteArray ExifOrientation(int orientation) {
    QByteArray exif("Exif\0\0", 6);
    // TIFF header, little-endian: "II", 42, first IFD at offset 8.
    exif.append("II\x2A\x00\x08\x00\x00\x00", 8);
    // One entry: tag 0x0112 (orientation), type 3 (SHORT), count 1, the value; no next IFD.
    exif.append("\x01\x00", 2);
    exif.append("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
    // The value field is four bytes wide and a SHORT fills the first two, low byte first:
    // orientation 6 is stored as 06 00 00 00.
    exif.append(char(orientation & 0xFF));
    exif.append(char(0));
    exif.append("\x00\x00", 2);
    exif.append("\x00\x00\x00\x00", 4);
    return exif;
}

} // namespace jpeg_writer
