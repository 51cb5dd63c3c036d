/*
 * Measures how far apart two pictures are by averaging the absolute red, green and blue
 * differences over all pixels, from 0 to 255.
 */
#include "JpegFixtures.h"

#include <cstdlib>

namespace fixtures {

double MeanDifference(const QImage& a, const QImage& b) {
    // Unequal sizes or null pictures score 255, the largest possible mean, so a caller's upper
    // limit rejects them.
    if (a.size() != b.size() || a.isNull()) {
        return 255;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace fixtures
