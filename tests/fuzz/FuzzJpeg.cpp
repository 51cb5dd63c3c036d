// A JPEG file of arbitrary bytes read and decoded as the browser reads and decodes its pictures
// (the header first, then the rest, a block at a time): in the preview frame (292 x 217, centred)
// in its three display modes, and whole as the viewer shows it.
#include "Picture.h"
#include "ScratchFolder.h"

#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr QSize PreviewFrame(292, 217);

platform::PictureRequest Preview(bool proportional, bool stretch) {
    platform::PictureRequest request;
    request.frame = PreviewFrame;
    request.center = true;
    request.proportional = proportional;
    request.stretch = stretch;
    return request;
}

platform::PictureRequest Whole() {
    platform::PictureRequest request;
    request.wholePicture = true;
    return request;
}

const std::array<platform::PictureRequest, 4> Requests{
    Preview(true, false),  // shrink to fit
    Preview(true, true),   // fit
    Preview(false, false), // natural size
    Whole(),
};

// Reads every pixel byte of the image, so that a buffer smaller than the image claims is caught.
// Left out of the coverage the fuzzer is guided by: it has nothing to find here, and tracing each
// of a large picture's bytes took longer than the fuzzer's timeout.
__attribute__((no_sanitize("coverage"))) unsigned ReadAllPixels(const QImage& image) {
    unsigned sum = 0;
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (std::size_t x = 0; x < rowBytes; ++x) {
            sum += row[x];
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "picture.jpg";
    if (!fuzz::WriteBytes(file, data, size)) {
        fuzz::Fail("cannot write the picture file");
    }
    for (const platform::PictureRequest& request : Requests) {
        const platform::DecodedPicture picture = platform::DecodePictureFile(file, request);
        if (!picture.Ok()) {
            if (!picture.image.isNull()) {
                fuzz::Fail("a failed decode gave a picture");
            }
            continue;
        }
        if (picture.image.isNull()) {
            continue;
        }
        const platform::Placement placement = platform::PlaceInFrame(picture.natural, request);
        if (picture.image.size() != placement.visible.size() ||
            picture.at != placement.visible.topLeft()) {
            fuzz::Fail("the decoded part is not the visible part of the picture");
        }
        volatile unsigned sink = ReadAllPixels(picture.image);
        static_cast<void>(sink);
    }
    return 0;
}
