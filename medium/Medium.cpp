/*
 * Helpers shared by the media and their readers: sorting errors into answers and failures, one
 * positioned read, and a block-wise read built on File::ReadAt.
 */
#include "Medium.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace medium {

bool IsAnswer(int error) {
    switch (error) {
    case 0:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EACCES:
    case EPERM:
    case ENOTSUP: // a file stored in a way that cannot be read (compressed in a disc image)
        return true;
    // EIO, ENOTCONN, ESTALE and ECANCELED, among others, say nothing about the name asked for.
    default:
        return false;
    }
}

std::int64_t ReadAtPlace(int fd, char* buffer, std::int64_t size, std::int64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(size), offset);
        if (n >= 0) {
            // May be fewer than `size`; ReadInto goes on from there.
            return n;
        }
        if (errno != EINTR) {
            return -errno;
        }
    }
}

int ReadInto(File& file, std::int64_t offset, std::int64_t size, std::string& bytes,
             const std::function<bool()>& stop) {
    // From offset 100000 in a file of 200000 bytes, at most 100000 are read, as blocks of 65536
    // and 34464. An offset past the end reads nothing and returns 0.
    const std::int64_t end = offset + std::min(size, std::max<std::int64_t>(file.Size() - offset, 0));
    bytes.reserve(bytes.size() + static_cast<std::size_t>(end - offset));
    while (offset < end) {
        if (stop && stop()) {
            return ECANCELED;
        }
        const std::int64_t want = std::min(ReadBlock, end - offset);
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(want));
        const std::int64_t got = file.ReadAt(offset, bytes.data() + at, want);
        if (got < 0) {
            // Drops only the failed block; those read before stay in `bytes`.
            bytes.resize(at);
            return static_cast<int>(-got);
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) {
            break; // the file is shorter than it said: what it holds is read
        }
        offset += got;
    }
    return 0;
}

} // namespace medium
