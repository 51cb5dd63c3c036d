// Writes JPEG files of the kinds the sample collection lacks (progressive, grayscale, CMYK,
// arithmetic coding, restart markers, headers that claim more pixels than the data holds) into
// a folder, as seeds for fuzz_jpeg.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

struct Kind {
    const char* name;
    int width;
    int height;
    int components; // 1 grayscale, 3 RGB, 4 CMYK
    bool progressive;
    bool arithmetic;
    int restartRows;
    int sampling; // horizontal and vertical factor of the first component
};

const Kind Kinds[] = {
    {"baseline-420", 64, 48, 3, false, false, 0, 2},
    {"baseline-444-restart", 120, 90, 3, false, false, 1, 1},
    {"progressive-large", 400, 300, 3, true, false, 0, 2},
    {"progressive-gray", 40, 30, 1, true, false, 0, 1},
    {"gray-cropped", 300, 250, 1, false, false, 0, 1},
    {"cmyk", 80, 60, 4, false, false, 0, 1},
    {"arithmetic", 64, 48, 3, false, true, 0, 2},
    {"arithmetic-progressive", 48, 64, 3, true, true, 0, 1},
};

std::vector<unsigned char> Pixels(const Kind& kind) {
    std::vector<unsigned char> pixels(std::size_t(kind.width) * kind.height * kind.components);
    std::size_t i = 0;
    for (int y = 0; y < kind.height; ++y) {
        for (int x = 0; x < kind.width; ++x) {
            for (int c = 0; c < kind.components; ++c) {
                pixels[i++] =
                    static_cast<unsigned char>((x * (c + 3) + y * (5 - c) + (x ^ y)) & 0xFF);
            }
        }
    }
    return pixels;
}

std::vector<unsigned char> Encode(const Kind& kind) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(kind.width);
    cinfo.image_height = static_cast<JDIMENSION>(kind.height);
    cinfo.input_components = kind.components;
    cinfo.in_color_space =
        kind.components == 1 ? JCS_GRAYSCALE : (kind.components == 4 ? JCS_CMYK : JCS_RGB);
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    cinfo.comp_info[0].h_samp_factor = kind.sampling;
    cinfo.comp_info[0].v_samp_factor = kind.sampling;
    cinfo.arith_code = kind.arithmetic ? TRUE : FALSE;
    cinfo.restart_in_rows = kind.restartRows;
    if (kind.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    const std::vector<unsigned char> pixels = Pixels(kind);
    const std::size_t stride = std::size_t(kind.width) * kind.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + cinfo.next_scanline * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The frame header of a baseline file made to claim `width` x `height`; the data that follows
// is what the small picture had, so the decoder meets the end of the data early.
std::vector<unsigned char> ClaimSize(std::vector<unsigned char> bytes, int width, int height) {
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height & 0xFF);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width & 0xFF);
            break;
        }
    }
    return bytes;
}

bool Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-jpeg-seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (const Kind& kind : Kinds) {
        ok = Write(folder + "/" + kind.name + ".jpg", Encode(kind)) && ok;
    }
    const std::vector<unsigned char> small = Encode(Kinds[0]);
    ok = Write(folder + "/claims-1600x1200.jpg", ClaimSize(small, 1600, 1200)) && ok;
    ok = Write(folder + "/claims-too-large.jpg", ClaimSize(small, 12000, 10001)) && ok;
    if (!ok) {
        std::fprintf(stderr, "make-jpeg-seeds: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
