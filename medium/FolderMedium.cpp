/*
 * Answers a medium's questions from a folder of the host by plain POSIX calls. Each path is joined
 * to the root by Host() and looked up afresh, so no listing or status is kept between calls. Links
 * are followed, so an entry counts as what it leads to. Failures come back as errno values, and
 * the outputs of List and Open are then left empty. An opened file lives on as a FolderFile, which
 * owns its descriptor.
 */
#include "FolderMedium.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace medium {
namespace fs = std::filesystem;

namespace {

Kind KindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return Kind::File;
    }
    if (S_ISDIR(info.st_mode)) {
        return Kind::Folder;
    }
    return Kind::Other;
}

// Takes over `fd` and closes it when destroyed. Size and time are those of the moment of opening:
// a file that grows later still reports its old size.
class FolderFile : public File {
  public:
    FolderFile(int fd, const struct stat& info)
        : fd_(fd), size_(info.st_size),
          modified_(std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec) {}
    ~FolderFile() override { ::close(fd_); }
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    [[nodiscard]] std::int64_t Size() const override { return size_; }
    [[nodiscard]] std::int64_t Modified() const override { return modified_; }
    std::int64_t ReadAt(std::int64_t offset, char* buffer, std::int64_t size) override {
        return ReadAtPlace(fd_, buffer, size, offset);
    }

  private:
    int fd_;
    std::int64_t size_;
    std::int64_t modified_;
};

} // namespace

FolderMedium::FolderMedium(const fs::path& root) : root_(fs::absolute(root).lexically_normal()) {
    // "/media/disc/" and "/media/disc" are one root; the empty file name would end every path.
    if (!root_.has_filename() && root_.has_relative_path()) {
        root_ = root_.parent_path();
    }
}

// `path` must be relative, as operator/ drops root_ before an absolute one. The empty path is the
// root itself; joining it would add a trailing '/'.
fs::path FolderMedium::Host(const std::string& path) const {
    return path.empty() ? root_ : root_ / path;
}

Kind FolderMedium::Status(const std::string& path, int* error) {
    struct stat info {};
    if (::stat(Host(path).c_str(), &info) != 0) {
        if (error != nullptr) {
            *error = errno;
        }
        // Any failure of stat gives Missing, a link that leads nowhere (ENOENT) as well as a
        // folder that may not be searched (EACCES); `error` tells them apart.
        return Kind::Missing;
    }
    if (error != nullptr) {
        *error = 0;
    }
    return KindOf(info);
}

int FolderMedium::List(const std::string& path, std::vector<Entry>& entries) {
    entries.clear();
    const fs::path folder = Host(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return errno;
    }
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end:
        // only a zero set before each call tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        Kind kind = Kind::Other;
        bool link = entry->d_type == DT_LNK;
        switch (entry->d_type) {
        case DT_REG:
            kind = Kind::File;
            break;
        case DT_DIR:
            kind = Kind::Folder;
            break;
        case DT_UNKNOWN: {
            // Some file systems do not say what an entry is.
            struct stat own {};
            link = ::lstat((folder / name).c_str(), &own) == 0 && S_ISLNK(own.st_mode);
            [[fallthrough]];
        }
        case DT_LNK: {
            // A link is what it leads to.
            struct stat info {};
            // A link to a folder becomes Kind::Folder with `link` true, a dangling one
            // Kind::Missing with `link` true.
            kind = ::stat((folder / name).c_str(), &info) == 0 ? KindOf(info) : Kind::Missing;
            break;
        }
        default:
            break;
        }
        entries.push_back(Entry{name, kind, link});
    }
    ::closedir(dir);
    // A listing that broke off midway is dropped whole, so that a part is not taken for all.
    if (error != 0) {
        entries.clear();
    }
    return error;
}

int FolderMedium::Open(const std::string& path, std::unique_ptr<File>& file) {
    file.reset();
    // Non-blocking, so that a pipe standing where a file should be never blocks the open.
    const int fd = ::open(Host(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    int error = 0;
    // Asks the descriptor, not the path, so the checks hold for the very file that will be read.
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        // Opening a folder read-only succeeds, so it must be turned away here.
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = EACCES;
    }
    if (error != 0) {
        ::close(fd);
        return error;
    }
    file = std::make_unique<FolderFile>(fd, info);
    return 0;
}

// Nothing is copied, and whether the folder exists is not checked.
int FolderMedium::LocalFolder(const std::string& path, fs::path& folder) {
    folder = Host(path);
    return 0;
}

} // namespace medium
