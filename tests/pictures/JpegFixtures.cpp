#include "JpegFixtures.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace fixtures {
namespace {

[[nodiscard]] QRgb WithGrain(QRgb color, int x, int y, int grain) {
    auto hash = static_cast<unsigned>(x) * 73856093U ^ static_cast<unsigned>(y) * 19349663U;
    const auto channel = [&hash, grain](int value) {
        hash = hash * 1103515245U + 12345U;
        const int noise = static_cast<int>((hash >> 16) % static_cast<unsigned>(2 * grain + 1));
        return std::clamp(value + noise - grain, 0, 255);
    };
    const int r = channel(qRed(color));
    const int g = channel(qGreen(color));
    const int b = channel(qBlue(color));
    return qRgb(r, g, b);
}

} // namespace

QImage TestPattern(QSize size, int grain) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width();
    const double h = size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = y / h;
        for (int x = 0; x < size.width(); ++x) {
            const double fx = x / w;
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

QByteArray EncodeJpeg(const QImage& image, const JpegOptions& options) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);

    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    switch (options.colors) {
    case JpegColors::YCbCr:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    case JpegColors::Gray:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegColors::AdobeCmyk:
    case JpegColors::PlainCmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.colors == JpegColors::YCbCr) {
        const int h = options.subsampling == Subsampling::S444 ? 1 : 2;
        const int v = options.subsampling == Subsampling::S420 ? 2 : 1;
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
    }
    if (options.colors == JpegColors::PlainCmyk) {
        cinfo.write_Adobe_marker = FALSE;
    }
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);

    std::vector<unsigned char> row(static_cast<std::size_t>(rgb.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto* line =
            reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            unsigned char* p = row.data();
            switch (options.colors) {
            case JpegColors::YCbCr:
                p[x * 3] = static_cast<unsigned char>(r);
                p[x * 3 + 1] = static_cast<unsigned char>(g);
                p[x * 3 + 2] = static_cast<unsigned char>(b);
                break;
            case JpegColors::Gray:
                p[x] = static_cast<unsigned char>(qGray(r, g, b));
                break;
            case JpegColors::AdobeCmyk: {
                // Inverted CMYK keeps 255 − ink; with black = 255 − max(r, g, b) each inverted
                // ink is the colour scaled up by 255 / max, and the inverted black is max.
                const int top = std::max({r, g, b});
                const auto scaled = [top](int v) {
                    return static_cast<unsigned char>(top == 0 ? 0 : (v * 255 + top / 2) / top);
                };
                p[x * 4] = scaled(r);
                p[x * 4 + 1] = scaled(g);
                p[x * 4 + 2] = scaled(b);
                p[x * 4 + 3] = static_cast<unsigned char>(top);
                break;
            }
            case JpegColors::PlainCmyk:
                p[x * 4] = static_cast<unsigned char>(255 - r);
                p[x * 4 + 1] = static_cast<unsigned char>(255 - g);
                p[x * 4 + 2] = static_cast<unsigned char>(255 - b);
                p[x * 4 + 3] = 0;
                break;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    std::free(out);
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    }
}

double MeanDifference(const QImage& a, const QImage& b) {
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
