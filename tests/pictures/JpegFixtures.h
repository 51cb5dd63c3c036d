#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures made on the spot with libjpeg, for the picture tests and the preview benchmark.
namespace fixtures {

enum class JpegColors { YCbCr, Gray, AdobeCmyk, PlainCmyk };
enum class Subsampling { S444, S422, S420 };

struct JpegOptions {
    JpegColors colors = JpegColors::YCbCr;
    Subsampling subsampling = Subsampling::S420;
    bool progressive = false;
    int quality = 90;
};

// Smooth gradients crossed by a few sharp edges; the same drawing at every size. `grain` adds
// that much fixed pseudo-random noise to each channel, for the detail of a photograph.
[[nodiscard]] QImage TestPattern(QSize size, int grain = 0);

// Gray: the picture's qGray values. AdobeCmyk: the colours as inverted CMYK with black, as Adobe
// applications store them, marked by the Adobe segment. PlainCmyk: without that segment and not
// inverted, each ink what its colour lacks and no black, as a few other writers do.
[[nodiscard]] QByteArray EncodeJpeg(const QImage& image, const JpegOptions& options = {});
void WriteFile(const QString& path, const QByteArray& bytes);

// The mean absolute difference per colour channel of two pictures of the same size.
[[nodiscard]] double MeanDifference(const QImage& a, const QImage& b);

} // namespace fixtures
