#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace medium {

// One name of a disc image: a file, a folder, a symbolic link or something else (a device, a
// pipe), as the image's directories record it.
struct ImageEntry {
    enum class Type : std::uint8_t { File, Folder, Link, Other };

    std::string name{}; // bytes, as the image's best naming system stores them
    Type type = Type::Other;
    // A file whose bytes are stored compressed (zisofs): they do not lie in the image as they are,
    // so they cannot be read at their place.
    bool compressed = false;
    std::uint32_t parent = 0;   // the root is its own parent
    std::int64_t size = 0;      // a file's size in bytes
    std::int64_t offset = 0;    // where a file's bytes begin in the image
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::string target{};       // where a link leads, as the image records it
    std::vector<std::uint32_t> children{}; // a folder's entries, sorted by name
};

// What keeps a disc image from being read. The program words it for the user, in the user's
// language (the medium has no words of its own); `detail` holds the system's or libarchive's
// own words where there are any.
struct ImageRefusal {
    enum class Why : std::uint8_t {
        None,
        CannotOpen, // the file cannot be opened (detail: the system's words)
        NotAFile,   // a folder, a device, a pipe
        NotIso9660, // no ISO 9660 image
        UdfOnly,    // a UDF image without ISO 9660 names, which libarchive cannot read
        CutShort,   // the image ends before what it declares
        CannotRead, // the system could not read it (detail: the system's or libarchive's words)
        Damaged,    // libarchive finds it damaged (detail: libarchive's words)
    };
    Why why = Why::None;
    std::string detail{};
};

// Every entry of an ISO 9660 image (Rock Ridge, Joliet or plain names), read once through
// libarchive without reading any file's bytes: the directories are all it reads. Each file is
// known by where its bytes lie, so that it is read later at its place, as a file in a folder is.
class ImageIndex {
  public:
    // The index of the image open at `fd`, whose size is `imageSize`. Returns 0, or the errno
    // with `why` saying what is wrong with the image; the index is then empty.
    //  EMEDIUMTYPE: not an ISO 9660 image (NotIso9660, or UdfOnly for a UDF image);
    //  EIO: the image is cut short or damaged (CutShort, or Damaged with libarchive's words).
    // Entries whose names would lead outside the image's root (an empty, "." or ".." component,
    // which is what an absolute name or one with ".." gives) are left out, and so is the second
    // entry of a name met twice: the first one stands, as a mounted image would show it.
    [[nodiscard]] int Read(int fd, std::int64_t imageSize, ImageRefusal& why);

    [[nodiscard]] const ImageEntry& operator[](std::uint32_t index) const {
        return entries_[index];
    }
    [[nodiscard]] std::size_t Size() const { return entries_.size(); }
    static constexpr std::uint32_t Root = 0;

    // The entry `path` leads to from the folder `from` ('/'-separated; an absolute path starts at
    // the root; "." and empty components stay, ".." goes up and stops at the root, so nothing
    // leads outside). Symbolic links on the way are followed, the last component's too when
    // `followLast`. Returns 0 with `found`, or ENOENT, ENOTDIR or ELOOP as a file system would.
    [[nodiscard]] int Resolve(std::uint32_t from, std::string_view path, bool followLast,
                              std::uint32_t& found) const;
    // The entry's path from the root, its names joined by '/'; empty for the root.
    [[nodiscard]] std::string PathOf(std::uint32_t index) const;

  private:
    [[nodiscard]] const std::uint32_t* Child(std::uint32_t folder, std::string_view name) const;

    std::vector<ImageEntry> entries_;
};

} // namespace medium
