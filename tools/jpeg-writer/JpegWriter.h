#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <functional>

// Writes JPEG files with libjpeg: the one encoder of the sample generator, the tests and the
// benchmarks, with every option they use.
namespace jpeg_writer {

enum class JpegColors { YCbCr, Gray, AdobeCmyk, PlainCmyk };
enum class Subsampling { S444, S422, S420 };

struct JpegOptions {
    // Gray: the picture's qGray values. AdobeCmyk: inverted CMYK with black, as Adobe applications
    // store it, marked by the Adobe segment. PlainCmyk: without that segment and not inverted,
    // each ink what its colour lacks and no black, as a few other writers do.
    JpegColors colors = JpegColors::YCbCr;
    Subsampling subsampling = Subsampling::S420; // of the colour channels of YCbCr
    bool progressive = false;
    int quality = 90;
    bool optimizeCoding = false; // smaller files, slower to write
    bool arithmetic = false;     // arithmetic coding in place of Huffman's
    int restartRows = 0;         // a restart marker every so many rows of blocks; 0: none
    QByteArray exif{};           // the body of an APP1 segment, written in place of JFIF; or none
};

// The colour of each pixel of row `y`, written into `row` (as wide as the picture).
using RowSource = std::function<void(int y, QRgb* row)>;

// The JPEG file of a picture made row by row, so that a large one never lies in memory whole.
// Throws std::runtime_error when libjpeg refuses.
[[nodiscard]] QByteArray EncodeJpegRows(QSize size, const RowSource& rows,
                                        const JpegOptions& options = {});
[[nodiscard]] QByteArray EncodeJpeg(const QImage& image, const JpegOptions& options = {});

// Writes the bytes to the file; throws std::runtime_error when it cannot.
void WriteFile(const QString& path, const QByteArray& bytes);

// Pictures to encode.
// Smooth gradients crossed by a few sharp edges; the same drawing at every size. `grain` adds
// that much fixed pseudo-random noise to each channel, for the detail of a photograph.
[[nodiscard]] QImage TestPattern(QSize size, int grain = 0);
// `fill` with a white top-left quarter, so that both colours can be looked for where the picture
// is drawn; `texture` adds a fine noise that makes decoding as costly as for a photograph.
[[nodiscard]] RowSource QuarterPattern(QSize size, const QColor& fill, bool texture = false);

// Forged files.
// The same file with its frame header claiming `size`; the coded data are left as they are.
// Empty when the file has no frame header.
[[nodiscard]] QByteArray WithClaimedSize(QByteArray jpeg, QSize size);
// A progressive file with its last scan repeated `times` more times.
[[nodiscard]] QByteArray WithLastScanRepeated(const QByteArray& jpeg, int times);
// An EXIF body as cameras write it: "Exif", a little-endian TIFF header and one entry, the
// orientation tag with `orientation` (6: the picture must be turned 90° clockwise).
[[nodiscard]] QByteArray ExifOrientation(int orientation);

} // namespace jpeg_writer
