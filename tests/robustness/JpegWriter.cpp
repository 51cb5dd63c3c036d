/*
 * Builds JPEG test input in memory: libjpeg encodes a computed picture, and byte-level helpers
 * supply an EXIF body or alter a finished header. EncodeJpeg takes each pixel's colour from
 * PixelAt and lets PutPixel turn it into samples, reusing one row buffer. ExifOrientation's result
 * goes in through the picture's exif field before encoding; WithClaimedSize works on the finished
 * bytes.
 */
#include "JpegWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace robustness {

namespace {

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb PixelAt(const JpegPicture& wanted, int x, int y) {
    if (x < wanted.size.width() / 2 && y < wanted.size.height() / 2) {
        return {255, 255, 255};
    }
    Rgb p{wanted.fill.red(), wanted.fill.green(), wanted.fill.blue()};
    if (wanted.texture) {
        // A fixed hash of the position: noise of ±15 that no DCT block can code cheaply.
        const unsigned h = (unsigned(x) * 73856093U) ^ (unsigned(y) * 19349663U);
        // The remainder is 0 to 30, so d runs from -15 to 15; the clamp then holds a channel of
        // 250 + 15 at 255, within a sample's range.
        const int d = int((h >> 7) % 31U) - 15;
        p = {std::clamp(p.r + d, 0, 255), std::clamp(p.g + d, 0, 255), std::clamp(p.b + d, 0, 255)};
    }
    return p;
}

// Writes 3, 1 or 4 samples at `out`, which must agree with the input_components EncodeJpeg sets
// for that colour.
void PutPixel(const JpegPicture& wanted, const Rgb& p, JSAMPLE* out) {
    switch (wanted.color) {
    case JpegColor::Rgb:
        out[0] = JSAMPLE(p.r);
        out[1] = JSAMPLE(p.g);
        out[2] = JSAMPLE(p.b);
        return;
    case JpegColor::Gray:
        out[0] = JSAMPLE((p.r * 299 + p.g * 587 + p.b * 114) / 1000);
        return;
    case JpegColor::Cmyk: {
        // Adobe's inverted inks: 255 is no ink. Black is the missing brightness, the colour
        // inks what is left of each channel.
        const int k = std::max({p.r, p.g, p.b});
        // For (128, 64, 0), k is 128 and the inks are 255, 127 and 0. Black has k == 0 and takes
        // 255, no ink, instead of dividing by zero.
        const auto ink = [k](int channel) { return k == 0 ? 255 : channel * 255 / k; };
        out[0] = JSAMPLE(ink(p.r));
        out[1] = JSAMPLE(ink(p.g));
        out[2] = JSAMPLE(ink(p.b));
        out[3] = JSAMPLE(k);
        return;
    }
    }
}

} // namespace

QByteArray EncodeJpeg(const JpegPicture& wanted) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, such as a zero width.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = JDIMENSION(wanted.size.width());
    cinfo.image_height = JDIMENSION(wanted.size.height());
    switch (wanted.color) {
    case JpegColor::Rgb:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    case JpegColor::Gray:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegColor::Cmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    }
    // Reads in_color_space, so it must follow the switch, and resets the other parameters, so
    // quality, progression and the JFIF flag are set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, wanted.quality, TRUE);
    if (wanted.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    if (!wanted.exif.isEmpty()) {
        cinfo.write_JFIF_header = FALSE; // as a camera writes it: EXIF in place of JFIF
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (!wanted.exif.isEmpty()) {
        // libjpeg accepts markers only between jpeg_start_compress and the first scanline.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(wanted.exif.constData()),
                          unsigned(wanted.exif.size()));
    }
    std::vector<JSAMPLE> row(std::size_t(wanted.size.width()) *
                             std::size_t(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < wanted.size.width(); ++x) {
            PutPixel(wanted, PixelAt(wanted, x, y),
                     row.data() + std::size_t(x) * std::size_t(cinfo.input_components));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Finishing sets buffer and size; destroying cinfo leaves the malloc'd buffer to the caller,
    // hence the copy and the free.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QByteArray WithClaimedSize(QByteArray jpeg, QSize size) {
    const auto byte = [&jpeg](qsizetype i) { return static_cast<unsigned char>(jpeg[i]); };
    qsizetype at = 2; // after SOI
    while (at + 9 < jpeg.size() && byte(at) == 0xFF) {
        const unsigned char marker = byte(at + 1);
        // C4, C8 and CC lie in the range but are not frame headers.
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
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20.
        at += 2 + (qsizetype(byte(at + 2)) << 8) + byte(at + 3);
    }
    return {};
}

QByteArray ExifOrientation(int orientation) {
    QByteArray exif("Exif\0\0", 6);
    // TIFF header, little-endian: "II", 42, first IFD at offset 8.
    exif.append("II\x2A\x00\x08\x00\x00\x00", 8);
    // One entry: tag 0x0112 (orientation), type 3 (SHORT), count 1, the value; no next IFD.
    exif.append("\x01\x00", 2);
    exif.append("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
    exif.append(char(orientation & 0xFF));
    exif.append(char(0));
    // The value field is four bytes wide; a SHORT fills the first two, and these pad the rest.
    exif.append("\x00\x00", 2);
    exif.append("\x00\x00\x00\x00", 4);
    return exif;
}

} // namespace robustness
