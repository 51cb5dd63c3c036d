#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where a collection's files lie: a folder (on a disc, a stick, a share, a local disc) or a disc
// image. Everything the program reads of a collection goes through this one interface, so that
// the reading can be moved off the user-interface thread as a whole, queued in the order a
// medium with one read head can serve, and slowed down, made to fail or made to vanish in tests.
//
// Paths are relative to the medium's root: names as the medium stores them (bytes), separated by
// '/', without empty, "." or ".." components; the empty path is the root itself.
// Errors are errno values (ENOENT, ENOTDIR, EACCES, EIO, ENOTCONN, ...); 0 is success.
// A medium may be used from any one thread at a time.
namespace medium {

enum class Kind { Missing, File, Folder, Other };

struct Entry {
    std::string name;
    Kind kind = Kind::Other; // what the name leads to, symbolic links followed
    // The name is a symbolic link. A walk of the whole tree does not go through it: a link to a
    // folder above would lead it round for ever, and what a link leads to inside the collection
    // is met at its own place.
    bool link = false;
};

// An open file. It holds the medium busy only while it lives: readers open, read and close.
class File {
  public:
    virtual ~File() = default;
    [[nodiscard]] virtual std::int64_t Size() const = 0;
    // Modification time in nanoseconds since the epoch, as far as the medium keeps one: with the
    // size, what tells a changed file from the one read before.
    [[nodiscard]] virtual std::int64_t Modified() const = 0;
    // Up to `size` bytes from `offset` into `buffer`: the count read (0 at the end of the file),
    // or -errno.
    virtual std::int64_t ReadAt(std::int64_t offset, char* buffer, std::int64_t size) = 0;
};

class Medium {
  public:
    virtual ~Medium() = default;

    // What `path` is. Missing when it is not there; then `error` (when given) says why: ENOENT or
    // ENOTDIR for a name that is not there, anything else for a medium that cannot be read.
    [[nodiscard]] virtual Kind Status(const std::string& path, int* error = nullptr) = 0;
    // The entries of the folder `path` ("." and ".." left out) in the medium's order.
    // Returns 0 or the errno that stopped the listing (`entries` is then empty).
    [[nodiscard]] virtual int List(const std::string& path, std::vector<Entry>& entries) = 0;
    // Opens the regular file `path` for reading. Returns 0 or the errno: EISDIR for a folder,
    // EACCES for anything that is not a regular file (a pipe, a device), which is never opened.
    [[nodiscard]] virtual int Open(const std::string& path, std::unique_ptr<File>& file) = 0;

    // A folder of this machine that holds the files of the medium's folder `path`, for the file
    // manager: the folder itself where the medium is a folder. Returns 0 or the errno.
    [[nodiscard]] virtual int LocalFolder(const std::string& path,
                                          std::filesystem::path& folder) = 0;

    // Where the medium lies, for messages: the collection's folder or the image file.
    [[nodiscard]] virtual std::filesystem::path Location() const = 0;
};

// Whether `error` is an answer about the collection (a name that is not there, a folder that may
// not be listed, a folder where a file should be) rather than a medium that could not be read (an
// I/O error, a medium gone, one not there yet). 0 is an answer too.
[[nodiscard]] bool IsAnswer(int error);

// `pread` of up to `size` bytes at `offset`, again when a signal breaks it off: the count read,
// or -errno. For the media's files.
[[nodiscard]] std::int64_t ReadAtPlace(int fd, char* buffer, std::int64_t size, std::int64_t offset);

// How much is read at a time: a read that is no longer wanted stops within one block.
inline constexpr std::int64_t ReadBlock = 64 * 1024;

// Appends up to `size` bytes of `file` from `offset` to `bytes` (fewer at the end of the file), a
// block at a time; `stop`, asked before each block, ends the read early with ECANCELED.
// Returns 0 or the errno.
[[nodiscard]] int ReadInto(File& file, std::int64_t offset, std::int64_t size, std::string& bytes,
                           const std::function<bool()>& stop = {});

} // namespace medium
