/*
 * Keeps one scratch folder for the whole process, made on the first call and removed by a static
 * destructor, and writes input files into it; a failed check ends in abort.
 */
#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace fuzz {
namespace fs = std::filesystem;

namespace {

class Folder {
  public:
    Folder() {
        std::error_code ec;
        const fs::path shm("/dev/shm");
        const fs::path parent = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
        std::string pattern = (parent / "cb-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail("cannot make the scratch folder");
        }
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    [[nodiscard]] const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

} // namespace

const fs::path& ScratchFolder() {
    static const Folder folder;
    return folder.Path();
}

bool WriteBytes(const fs::path& file, const void* data, std::size_t size) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    // Buffered bytes may reach the disk only at fclose, so its result counts too; calling it first
    // closes the file even after a short write.
    return std::fclose(out) == 0 && written;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz target check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
