#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace robustness {

enum class JpegColor { Rgb, Gray, Cmyk };

// A picture to encode: `fill` with a white top-left quarter, so that both colours can be looked
// for where the picture is drawn; `texture` adds a fine pattern that makes decoding as costly as
// for a photograph.
struct JpegPicture {
    QSize size;
    QColor fill = Qt::darkCyan;
    JpegColor color = JpegColor::Rgb;
    bool progressive = false;
    bool texture = false;
    QByteArray exif; // the body of an APP1 segment; empty: none
    int quality = 85;
};

// The JPEG file, encoded by libjpeg row by row, so a large picture never lies in memory whole.
// CMYK is stored as Adobe applications store it (inverted, with an Adobe segment).
[[nodiscard]] QByteArray EncodeJpeg(const JpegPicture& wanted);

// The same file with its frame header claiming `size`; the coded data are left as they are.
// Empty when the file has no frame header.
[[nodiscard]] QByteArray WithClaimedSize(QByteArray jpeg, QSize size);

// An EXIF body as cameras write it: "Exif", a little-endian TIFF header and one entry, the
// orientation tag with `orientation` (6: the picture must be turned 90° clockwise).
[[nodiscard]] QByteArray ExifOrientation(int orientation);

} // namespace robustness
