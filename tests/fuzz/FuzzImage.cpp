// A disc image from arbitrary bytes, opened as the browser opens one; then every entry is walked
// (List, Status of each name, Open and ReadAt of each file) and the root is copied out for the
// file manager into a cache of the fuzzer's own, which must be gone with the medium.
//
// Input: the image without its system area, the first 32 KiB, which ISO 9660 leaves to other
// uses and the reading never looks at: the target puts zeros there, so that the fuzzer spends its
// mutations on the volume descriptors and what follows them.
#include "ImageMedium.h"
#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t SystemArea = 32 * 1024;
// Links may make a folder hold its own ancestors: the walk stops this deep, or after this many
// names.
constexpr int MaxDepth = 8;
constexpr int MaxNames = 4000;

struct Scratch {
    fs::path image = fuzz::ScratchFolder() / "image.iso";
    fs::path cache = [] {
        const fs::path folder = fuzz::ScratchFolder() / "cache";
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
        return folder;
    }();
};

const Scratch& TheScratch() {
    static const Scratch scratch;
    return scratch;
}

void CheckFile(medium::ImageMedium& image, const std::string& path) {
    std::unique_ptr<medium::File> file;
    const int error = image.Open(path, file);
    if ((error == 0) != (file != nullptr)) {
        fuzz::Fail("Open's result and its file disagree");
    }
    if (file == nullptr) {
        return;
    }
    const std::int64_t size = file->Size();
    if (size < 0) {
        fuzz::Fail("a file of negative size");
    }
    std::vector<char> buffer(4096);
    const auto wanted = static_cast<std::int64_t>(buffer.size());
    for (const std::int64_t at : {std::int64_t{0}, size / 2, size - 1}) {
        const std::int64_t got = file->ReadAt(at < 0 ? 0 : at, buffer.data(), wanted);
        if (got > wanted || (got >= 0 && got > size - (at < 0 ? 0 : at))) {
            fuzz::Fail("ReadAt gave more than was asked or than the file holds");
        }
    }
    if (file->ReadAt(size, buffer.data(), wanted) != 0) {
        fuzz::Fail("ReadAt at the end gave bytes");
    }
}

void Walk(medium::ImageMedium& image, const std::string& path, int depth, int& names) {
    std::vector<medium::Entry> entries;
    if (image.List(path, entries) != 0) {
        fuzz::Fail("a folder that Status found does not list");
    }
    for (const medium::Entry& entry : entries) {
        if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
            entry.name.find('/') != std::string::npos) {
            fuzz::Fail("a name that leads elsewhere");
        }
        if (++names > MaxNames) {
            return;
        }
        const std::string child = path.empty() ? entry.name : path + '/' + entry.name;
        if (image.Status(child) != entry.kind) {
            fuzz::Fail("List and Status disagree");
        }
        if (entry.kind == medium::Kind::Folder && depth < MaxDepth) {
            Walk(image, child, depth + 1, names);
        } else if (entry.kind == medium::Kind::File) {
            CheckFile(image, child);
        }
    }
}

// Everything under the scratch folder but the image and the cache's own folder for extractions.
bool OnlyImageAndCache(const Scratch& scratch) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fuzz::ScratchFolder(), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& found = it->path();
        if (found == scratch.image || found == medium::ExtractionsFolder() ||
            medium::ExtractionsFolder().string().starts_with(found.string() + '/')) {
            continue;
        }
        return false;
    }
    return !error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& scratch = TheScratch();
    std::string bytes(SystemArea, '\0');
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (!fuzz::WriteBytes(scratch.image, bytes.data(), bytes.size())) {
        fuzz::Fail("cannot write the image");
    }
    std::unique_ptr<medium::ImageMedium> image;
    medium::ImageRefusal refusal;
    const int error = medium::OpenImage(scratch.image, image, refusal);
    if ((error == 0) != (image != nullptr) ||
        (error == 0) != (refusal.why == medium::ImageRefusal::Why::None)) {
        fuzz::Fail("OpenImage's result, medium and refusal disagree");
    }
    if (image != nullptr) {
        if (image->Status("") != medium::Kind::Folder) {
            fuzz::Fail("the root is no folder");
        }
        int names = 0;
        Walk(*image, "", 0, names);
        image->SetExtractionLimit(std::int64_t{4} << 20);
        fs::path copy;
        if (image->LocalFolder("", copy) == 0 &&
            !copy.string().starts_with(medium::ExtractionsFolder().string() + '/')) {
            fuzz::Fail("the copy is not in the cache");
        }
        image.reset();
        std::error_code ignored;
        if (fs::exists(medium::ExtractionsFolder(), ignored) &&
            !fs::is_empty(medium::ExtractionsFolder(), ignored)) {
            fuzz::Fail("the copy outlived its medium");
        }
    }
    if (!OnlyImageAndCache(scratch)) {
        fuzz::Fail("something was written outside the cache");
    }
    return 0;
}
