/*
 * Serves a disc image as a medium without mounting it. OpenImage checks the file, reads its
 * directories into an ImageIndex and closes it again; from then on paths are resolved in that
 * index, and only OpenEntry goes back to the image. It compares the file found there with the
 * device, inode, size and time recorded at opening, then hands the descriptor to an ImageFile,
 * which reads one file's range. LocalFolder plans a copy from the same index and has Extraction
 * carry it out under a mutex.
 */
#include "ImageMedium.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace medium {
namespace fs = std::filesystem;

namespace {

using Type = ImageEntry::Type;

// One file of the image: its bytes read at their place in the image file, which this holds open
// for as long as it lives.
class ImageFile : public File {
  public:
    // Takes over `fd`: the destructor closes it, so the caller must not. Copying is deleted
    // because two owners would close the same descriptor twice.
    ImageFile(int fd, const ImageEntry& entry)
        : fd_(fd), start_(entry.offset), size_(entry.size), modified_(entry.modified) {}
    ~ImageFile() override { ::close(fd_); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    [[nodiscard]] std::int64_t Size() const override { return size_; }
    [[nodiscard]] std::int64_t Modified() const override { return modified_; }
    std::int64_t ReadAt(std::int64_t offset, char* buffer, std::int64_t size) override {
        if (offset < 0 || size < 0) {
            return -EINVAL;
        }
        if (offset >= size_) {
            return 0;
        }
        // The limit is the file's own end, not the image's, or the read would run on into whatever
        // lies behind it. With a size of 100 and an offset of 90, a request for 64 bytes reads 10.
        // Subtracting also avoids the overflow that `offset + size` could give.
        const std::int64_t wanted = std::min(size, size_ - offset);
        const std::int64_t n = ReadAtPlace(fd_, buffer, wanted, start_ + offset);
        // The index placed the bytes within the image: an image that ends before them has been
        // cut short since.
        return n == 0 && wanted > 0 ? -EIO : n;
    }

  private:
    int fd_;
    std::int64_t start_;
    std::int64_t size_;
    std::int64_t modified_;
};

// The name under which the image's tree lies in the cache: the image's own, without extension.
std::string CopyName(const fs::path& image) {
    // "/x/disc.iso" gives "disc". An empty or dot name cannot serve as a folder of its own, hence
    // the fixed fallback.
    const std::string stem = image.stem().string();
    return stem.empty() || stem == "." || stem == ".." ? "image" : stem;
}

} // namespace

int OpenImage(const fs::path& image, std::unique_ptr<ImageMedium>& medium, ImageRefusal& refusal) {
    medium.reset();
    refusal = {};
    std::error_code error;
    // OpenEntry opens the image again by this path, perhaps after the working directory has
    // changed, so a relative one would not do.
    const fs::path absolute = fs::absolute(image, error).lexically_normal();
    // Non-blocking, so that a pipe given as the image never blocks the open.
    const int fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Kept at once, since the calls that build the refusal may change errno.
        const int failed = errno;
        refusal = {ImageRefusal::Why::CannotOpen, std::strerror(failed)};
        return failed;
    }
    struct stat identity {};
    if (::fstat(fd, &identity) != 0 || !S_ISREG(identity.st_mode)) {
        const int failed = S_ISDIR(identity.st_mode) ? EISDIR : EMEDIUMTYPE;
        ::close(fd);
        refusal = {ImageRefusal::Why::NotAFile};
        return failed;
    }
    // Read through the same descriptor that `identity` was taken from, so index and identity
    // describe one file even if the path is given to another meanwhile.
    ImageIndex index;
    const int failed = index.Read(fd, identity.st_size, refusal);
    ::close(fd);
    if (failed != 0) {
        return failed;
    }
    // The constructor is private and open to this friend only, so std::make_unique could not call
    // it.
    medium.reset(new ImageMedium(absolute, std::move(index), identity));
    RemoveStaleExtractions();
    return 0;
}

// The extraction's name comes from the member `image_`, as the parameter has been moved from by
// then; this relies on `image_` being declared before `extraction_`.
ImageMedium::ImageMedium(fs::path image, ImageIndex index, const struct stat& identity)
    : image_(std::move(image)), index_(std::move(index)), device_(identity.st_dev),
      inode_(identity.st_ino), size_(identity.st_size), modified_(identity.st_mtim),
      extraction_(CopyName(image_)) {}

Kind ImageMedium::KindOf(std::uint32_t entry) const {
    switch (index_[entry].type) {
    case Type::File:
        return Kind::File;
    case Type::Folder:
        return Kind::Folder;
    case Type::Link: {
        std::uint32_t target = 0;
        // A link's target counts from the folder holding the link. Resolve follows the last link
        // too, so the entry it finds is no link and the recursion ends after one step. A link that
        // leads nowhere is Missing.
        return index_.Resolve(index_[entry].parent, index_[entry].target, true, target) == 0
                   ? KindOf(target)
                   : Kind::Missing;
    }
    case Type::Other:
        break;
    }
    return Kind::Other;
}

Kind ImageMedium::Status(const std::string& path, int* error) {
    std::uint32_t entry = 0;
    const int failed = index_.Resolve(ImageIndex::Root, path, true, entry);
    if (error != nullptr) {
        *error = failed;
    }
    return failed == 0 ? KindOf(entry) : Kind::Missing;
}

int ImageMedium::List(const std::string& path, std::vector<Entry>& entries) {
    entries.clear();
    std::uint32_t folder = 0;
    if (const int error = index_.Resolve(ImageIndex::Root, path, true, folder); error != 0) {
        return error;
    }
    if (index_[folder].type != Type::Folder) {
        return ENOTDIR;
    }
    // A broken link is still listed, with kind Missing and `link` set.
    for (const std::uint32_t child : index_[folder].children) {
        entries.push_back(
            Entry{index_[child].name, KindOf(child), index_[child].type == Type::Link});
    }
    return 0;
}

int ImageMedium::Open(const std::string& path, std::unique_ptr<File>& file) {
    file.reset();
    std::uint32_t entry = 0;
    if (const int error = index_.Resolve(ImageIndex::Root, path, true, entry); error != 0) {
        return error;
    }
    switch (index_[entry].type) {
    case Type::File:
        return index_[entry].compressed ? ENOTSUP : OpenEntry(entry, file);
    case Type::Folder:
        return EISDIR;
    // Other entries end here; a link cannot, as Resolve has followed it.
    default:
        return EACCES;
    }
}

int ImageMedium::OpenEntry(std::uint32_t entry, std::unique_ptr<File>& file) const {
    const int fd = ::open(image_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // The image is not where it was: the medium that holds it has gone.
        return errno == ENOENT || errno == ENOTDIR ? ENOTCONN : errno;
    }
    // Checked on the open descriptor rather than the path, so the file compared is the very one
    // that will be read. The index's offsets hold for that file alone.
    struct stat now {};
    int error = 0;
    if (::fstat(fd, &now) != 0) {
        error = errno;
    } else if (now.st_dev != device_ || now.st_ino != inode_ || now.st_size != size_ ||
               now.st_mtim.tv_sec != modified_.tv_sec ||
               now.st_mtim.tv_nsec != modified_.tv_nsec) {
        error = ESTALE;
    }
    if (error != 0) {
        ::close(fd);
        return error;
    }
    file = std::make_unique<ImageFile>(fd, index_[entry]);
    return 0;
}

void ImageMedium::SetExtractionLimit(std::int64_t bytes) {
    // LocalFolder holds this mutex while it copies, so a new limit waits for a running copy to
    // end.
    const std::lock_guard lock(extractionMutex_);
    extraction_.SetLimit(bytes);
}

// Depth first, each folder before what it holds. Only real folders are entered, never links to
// them, so a link leading back up cannot make the recursion endless.
void ImageMedium::PlanCopy(std::uint32_t folder, std::vector<Extraction::Item>& items) const {
    const std::string path = index_.PathOf(folder);
    items.push_back({.path = path, .folder = true, .modified = index_[folder].modified});
    for (const std::uint32_t child : index_[folder].children) {
        const ImageEntry& entry = index_[child];
        // The entry whose bytes are copied: the child itself or, for a link, what it leads to.
        // Broken links are skipped.
        std::uint32_t bytes = child;
        if (entry.type == Type::Link &&
            index_.Resolve(folder, entry.target, true, bytes) != 0) {
            continue;
        }
        if (entry.type == Type::Folder) {
            PlanCopy(child, items);
        } else if (index_[bytes].type == Type::File && !index_[bytes].compressed) {
            // A link keeps its own name but takes size, time and bytes from its target:
            // "docs/readme" leading to "../a.txt" becomes "docs/readme" with the size of a.txt.
            // `open` captures `this`, so the items must not outlive the medium.
            items.push_back({.path = path.empty() ? entry.name : path + '/' + entry.name,
                             .size = index_[bytes].size,
                             .modified = index_[bytes].modified,
                             .open = [this, bytes](std::unique_ptr<File>& file) {
                                 return OpenEntry(bytes, file);
                             }});
        }
    }
}

int ImageMedium::LocalFolder(const std::string& path, fs::path& folder) {
    std::uint32_t entry = 0;
    if (const int error = index_.Resolve(ImageIndex::Root, path, true, entry); error != 0) {
        return error;
    }
    if (index_[entry].type != Type::Folder) {
        return ENOTDIR;
    }
    const std::lock_guard lock(extractionMutex_);
    // The path after links are followed, so a folder reached by two paths is copied once.
    const std::string copied = index_.PathOf(entry);
    if (extraction_.Holds(copied, folder)) {
        return 0;
    }
    // The folders on the way from the root, then the folder with all it holds.
    std::vector<Extraction::Item> items;
    // Each parent goes in at the front, so the root ends up first: for "a/b" the items begin "",
    // "a", and PlanCopy adds "a/b". For the root itself the loop does not run.
    for (std::uint32_t above = entry; above != ImageIndex::Root;) {
        above = index_[above].parent;
        items.insert(items.begin(), {.path = index_.PathOf(above),
                                     .folder = true,
                                     .modified = index_[above].modified});
    }
    PlanCopy(entry, items);
    return extraction_.Copy(copied, items, folder);
}

} // namespace medium
