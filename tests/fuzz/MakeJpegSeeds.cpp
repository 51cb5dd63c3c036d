// Writes JPEG files of the kinds the sample collection lacks (progressive, grayscale, CMYK,
// arithmetic coding, restart markers, headers that claim more pixels than the data holds) into
// a folder, as seeds for fuzz_jpeg.
#include "JpegWriter.h"

#include <QString>
#include <cstdio>
#include <exception>

namespace {

using jpeg_writer::JpegColors;
using jpeg_writer::Subsampling;

struct Kind {
    const char* name;
    QSize size;
    jpeg_writer::JpegOptions options;
};

const Kind Kinds[] = {
    {"baseline-420", {64, 48}, {}},
    {"baseline-444-restart", {120, 90}, {.subsampling = Subsampling::S444, .restartRows = 1}},
    {"progressive-large", {400, 300}, {.progressive = true}},
    {"progressive-gray", {40, 30}, {.colors = JpegColors::Gray, .progressive = true}},
    {"gray-cropped", {300, 250}, {.colors = JpegColors::Gray}},
    {"cmyk", {80, 60}, {.colors = JpegColors::AdobeCmyk}},
    {"arithmetic", {64, 48}, {.arithmetic = true}},
    {"arithmetic-progressive",
     {48, 64},
     {.subsampling = Subsampling::S444, .progressive = true, .arithmetic = true}},
};

[[nodiscard]] QByteArray Encode(const Kind& kind) {
    jpeg_writer::JpegOptions options = kind.options;
    options.quality = 75; // libjpeg's own default, which most writers leave as it is
    return jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern(kind.size, 8), options);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-jpeg-seeds <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    try {
        for (const Kind& kind : Kinds) {
            jpeg_writer::WriteFile(folder + QLatin1String(kind.name) + QStringLiteral(".jpg"),
                                   Encode(kind));
        }
        // Baseline files whose frame header claims more than the data holds: the decoder meets
        // the end of the data early, or refuses the size.
        const QByteArray small = Encode(Kinds[0]);
        jpeg_writer::WriteFile(folder + QStringLiteral("claims-1600x1200.jpg"),
                               jpeg_writer::WithClaimedSize(small, {1600, 1200}));
        jpeg_writer::WriteFile(folder + QStringLiteral("claims-too-large.jpg"),
                               jpeg_writer::WithClaimedSize(small, {12000, 10001}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-jpeg-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
