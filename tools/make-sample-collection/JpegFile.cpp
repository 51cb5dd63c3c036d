/*
 * Compresses a QImage into a file through libjpeg's C interface. WriteJpeg brings the pixels to
 * one known layout and owns the file handle, while Compress feeds the rows and reports a libjpeg
 * error as false, which WriteJpeg turns into an exception.
 */
#include "JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>

namespace sample {
namespace {

// base must stay the first member, because OnJpegError casts libjpeg's pointer to it back to the
// whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Only trivially destructible locals live here, as a libjpeg error leaves by longjmp.
bool Compress(const QImage& picture, int quality, std::FILE* out) {
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    // Set after jpeg_std_error, which fills in the default handler that would end the process.
    errors.base.error_exit = OnJpegError;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    // QImage::Format_RGB32 is B, G, R, X in memory on the little-endian machines Qt runs on.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on in_color_space, so the input format has to be set before this call,
    // and quality and coding options after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(picture.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

void WriteJpeg(const std::filesystem::path& path, const QImage& picture, int quality) {
    const QImage pixels = picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("cannot write " + path.string());
    }
    const bool compressed = Compress(pixels, quality, out);
    // Closed whether or not compression worked; the result matters because buffered bytes may be
    // written only here.
    const bool closed = std::fclose(out) == 0;
    if (!compressed || !closed) {
        throw std::runtime_error("cannot compress " + path.string());
    }
}

} // namespace sample
