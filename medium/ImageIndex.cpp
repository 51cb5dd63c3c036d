#include "ImageIndex.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <memory>
#include <unistd.h>
#include <unordered_map>

namespace medium {

namespace {

constexpr std::int64_t SectorSize = 2048;
// The volume descriptors begin after the system area of 16 sectors.
constexpr std::int64_t FirstDescriptor = 16 * SectorSize;
// How far the volume an image declares may reach past the image's end. A copy read from a disc
// often lacks the last sectors (a drive cannot read the run-out of a disc written track at once),
// and those hold only padding; a shorter image has lost data.
constexpr std::int64_t MissingTailAllowed = std::int64_t{1} << 20;
// How many symbolic links one lookup follows, as Linux allows.
constexpr int MaxLinks = 40;
// How many bytes libarchive asks for at a time while it reads the directories.
constexpr std::size_t ReadBlock = 32 * 1024;

std::uint64_t Le32(const unsigned char* p) {
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 |
           std::uint64_t{p[3]} << 24;
}

std::uint64_t Le16(const unsigned char* p) { return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8; }

// Whether the image is ISO 9660 at all, and not cut short: the volume it declares, and the root
// folder of each naming system, lie within it. Checked before libarchive reads it, as libarchive
// sizes its buffers by the directories' sizes, which only the declared volume bounds (and the
// root's not even that); so a few kilobytes can never make it allocate gigabytes.
int CheckVolume(int fd, std::int64_t imageSize, ImageRefusal& why) {
    const auto reach = static_cast<std::uint64_t>(imageSize + MissingTailAllowed);
    bool iso = false;
    bool udf = false;
    unsigned char descriptor[SectorSize];
    for (int i = 0; i < 32; ++i) {
        if (::pread(fd, descriptor, SectorSize, FirstDescriptor + i * SectorSize) != SectorSize) {
            break;
        }
        const std::string_view id(reinterpret_cast<const char*>(descriptor) + 1, 5);
        if (id == "CD001" && (i == 0 || iso)) {
            iso = true;
            // The primary and the supplementary (Joliet) descriptors each declare a volume size
            // and hold the record of a root folder: its sector at 158, its size at 166.
            if ((descriptor[0] == 1 || descriptor[0] == 2) &&
                (Le32(descriptor + 80) * Le16(descriptor + 128) > reach ||
                 Le32(descriptor + 158) * SectorSize + Le32(descriptor + 166) > reach)) {
                why = {ImageRefusal::Why::CutShort};
                return EIO;
            }
            if (descriptor[0] == 255) {
                break;
            }
        } else if (id == "BEA01" || id == "TEA01" || id == "NSR02" || id == "NSR03") {
            udf = udf || id.substr(0, 3) == "NSR";
        } else {
            break;
        }
    }
    if (!iso) {
        why = {udf ? ImageRefusal::Why::UdfOnly : ImageRefusal::Why::NotIso9660};
        return EMEDIUMTYPE;
    }
    return 0;
}

// libarchive gives Joliet names (UTF-16) in the character set of the thread's locale, and the
// program's may not be UTF-8 (the tests' and the fuzzer's is "C"): for the time of a reading the
// thread's locale is C.UTF-8, so that Joliet names come as UTF-8 like Rock Ridge names usually
// are. Rock Ridge and plain ISO 9660 names are bytes, which libarchive passes on as they are.
class Utf8Names {
  public:
    Utf8Names() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (locale_ != static_cast<locale_t>(nullptr)) {
            previous_ = ::uselocale(locale_);
        }
    }
    ~Utf8Names() {
        if (locale_ != static_cast<locale_t>(nullptr)) {
            ::uselocale(previous_);
            ::freelocale(locale_);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

  private:
    locale_t locale_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

// What libarchive says of one entry.
struct Header {
    std::string path;
    ImageEntry::Type type = ImageEntry::Type::Other;
    std::int64_t size = 0;
    std::int64_t offset = 0;
    std::int64_t modified = 0;
    std::string target;
    std::string hardlink; // the path of an earlier entry whose bytes this one shares
};

std::int64_t Nanoseconds(std::int64_t seconds, long nanoseconds) {
    constexpr std::int64_t Limit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
    return std::clamp(seconds, -Limit, Limit) * 1'000'000'000 + nanoseconds;
}

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// The Rock Ridge entry that marks a file stored compressed (zisofs): "ZF", its length (16),
// version 1 and the algorithm "pz", which is the only form libarchive unpacks.
constexpr std::string_view ZisofsMark{"ZF\x10\x01pz", 6};

// What libarchive reads the image through: blocks read at a position of its own, and a skip
// that moves the position without reading. libarchive's own reader of a descriptor reads what
// it is asked to skip up to a whole block, which for an image of small files is nearly every
// byte; this way only the directories are read. It also tells whether zisofs' mark was among
// the bytes read: libarchive cannot know of a compressed file but from there.
class Source {
  public:
    Source(int fd, std::int64_t size) : fd_(fd), size_(size), buffer_(ReadBlock) {}

    [[nodiscard]] bool SawZisofs() const { return sawZisofs_; }

    static la_ssize_t Read(archive* reader, void* self, const void** block) {
        Source& source = *static_cast<Source*>(self);
        for (;;) {
            const ssize_t n =
                ::pread(source.fd_, source.buffer_.data(), source.buffer_.size(), source.at_);
            if (n >= 0) {
                source.at_ += n;
                source.Look(std::string_view(source.buffer_.data(), static_cast<std::size_t>(n)));
                *block = source.buffer_.data();
                return n;
            }
            if (errno != EINTR) {
                archive_set_error(reader, errno, "Read error");
                return -1;
            }
        }
    }
    static la_int64_t Skip(archive* /*reader*/, void* self, la_int64_t request) {
        Source& source = *static_cast<Source*>(self);
        const la_int64_t step = std::clamp<la_int64_t>(request, 0, source.size_ - source.at_);
        source.at_ += step;
        source.tail_.clear();
        return step;
    }
    static la_int64_t Seek(archive* /*reader*/, void* self, la_int64_t offset, int whence) {
        Source& source = *static_cast<Source*>(self);
        const la_int64_t base =
            whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.at_ : source.size_;
        if (offset < -base || offset > source.size_ - base) {
            return ARCHIVE_FATAL;
        }
        source.at_ = base + offset;
        source.tail_.clear();
        return source.at_;
    }

  private:
    // The mark may begin at the end of the block before.
    void Look(std::string_view block) {
        if (sawZisofs_) {
            return;
        }
        tail_.append(block.substr(0, ZisofsMark.size() - 1));
        sawZisofs_ = tail_.find(ZisofsMark) != std::string::npos ||
                     block.find(ZisofsMark) != std::string_view::npos;
        tail_.assign(block.substr(block.size() - std::min(block.size(), ZisofsMark.size() - 1)));
    }

    int fd_;
    std::int64_t size_;
    std::int64_t at_ = 0;
    std::vector<char> buffer_;
    std::string tail_;
    bool sawZisofs_ = false;
};

// Why libarchive stopped, as `why` and the errno to return: damage for what it finds wrong with
// the image, the system's errno for what it could not read.
int Stopped(archive* reader, ImageRefusal& why) {
    const char* text = archive_error_string(reader);
    const std::string said = text != nullptr ? text : "no reason given";
    // libarchive's own errno for a format error is EILSEQ on Linux, and -1 for other damage.
    const int error = archive_errno(reader);
    if (error > 0 && error != EILSEQ) {
        why = {ImageRefusal::Why::CannotRead, said};
        return error;
    }
    why = {ImageRefusal::Why::Damaged, said};
    return EIO;
}

// Reads every header of the image at `fd` and hands it to `take`; `zisofs` tells whether a file
// may be stored compressed. With `plain`, Rock Ridge and Joliet are ignored: the sizes are then
// those of the bytes as stored, whatever Rock Ridge says.
int ReadHeaders(int fd, std::int64_t size, bool plain, const std::function<void(Header&&)>& take,
                bool& zisofs, ImageRefusal& why) {
    Source source(fd, size);
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    if (reader == nullptr) {
        why = {ImageRefusal::Why::CannotRead, std::strerror(ENOMEM)};
        return ENOMEM;
    }
    // ISO 9660 alone, and no decompression filter: a file's place in the stream read is its
    // place in the image file.
    archive_read_support_format_iso9660(reader.get());
    if (plain) {
        archive_read_set_format_option(reader.get(), "iso9660", "rockridge", nullptr);
        archive_read_set_format_option(reader.get(), "iso9660", "joliet", nullptr);
    }
    archive_read_set_callback_data(reader.get(), &source);
    archive_read_set_read_callback(reader.get(), &Source::Read);
    archive_read_set_skip_callback(reader.get(), &Source::Skip);
    archive_read_set_seek_callback(reader.get(), &Source::Seek);
    if (archive_read_open1(reader.get()) != ARCHIVE_OK) {
        return Stopped(reader.get(), why);
    }
    for (;;) {
        archive_entry* entry = nullptr;
        const int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF) {
            zisofs = archive_format(reader.get()) == ARCHIVE_FORMAT_ISO9660_ROCKRIDGE &&
                     source.SawZisofs();
            return 0;
        }
        // A warning is damage too: libarchive then leaves a folder unread, or a name it could
        // not read, and an image shown with holes would only puzzle.
        if (result != ARCHIVE_OK) {
            return Stopped(reader.get(), why);
        }
        const char* path = archive_entry_pathname(entry);
        if (path == nullptr) {
            continue;
        }
        Header header;
        header.path = path;
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            header.type = ImageEntry::Type::File;
            break;
        case AE_IFDIR:
            header.type = ImageEntry::Type::Folder;
            break;
        case AE_IFLNK:
            header.type = ImageEntry::Type::Link;
            break;
        default:
            break;
        }
        header.size = archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : 0;
        // libarchive has moved the stream to the entry's first byte: its reader goes through the
        // image in the order of the bytes' places and is at a file's bytes once it has given
        // the file's header, so that they could be read next.
        header.offset = archive_filter_bytes(reader.get(), 0);
        header.modified = Nanoseconds(archive_entry_mtime(entry), archive_entry_mtime_nsec(entry));
        if (const char* target = archive_entry_symlink(entry); target != nullptr) {
            header.target = target;
        }
        if (const char* original = archive_entry_hardlink(entry); original != nullptr) {
            header.hardlink = original;
        }
        take(std::move(header));
    }
}

// The names of a path; false when one would lead outside the root or nowhere (empty, "." or
// "..": what an absolute name, a doubled '/' or ".." in a name gives).
bool SplitPath(std::string_view path, std::vector<std::string_view>& names) {
    names.clear();
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        names.push_back(name);
        if (slash == std::string_view::npos) {
            return true;
        }
        path.remove_prefix(slash + 1);
    }
}

} // namespace

int ImageIndex::Read(int fd, std::int64_t imageSize, ImageRefusal& why) {
    entries_.clear();
    why = {};
    if (const int error = CheckVolume(fd, imageSize, why); error != 0) {
        return error;
    }
    const Utf8Names utf8;
    std::vector<Header> headers;
    bool zisofs = false;
    int error = ReadHeaders(
        fd, imageSize, false, [&headers](Header&& header) { headers.push_back(std::move(header)); },
        zisofs, why);
    // A Rock Ridge file may be stored compressed (zisofs); libarchive then gives the size of the
    // bytes it would unpack, and it does not say that it unpacks. Read once more without Rock
    // Ridge, the same places hold the stored sizes: where the two differ, the bytes at the place
    // are not the file's. Only an image with zisofs' mark in its directories needs this.
    std::unordered_map<std::int64_t, std::int64_t> stored;
    if (error == 0 && zisofs) {
        bool ignored = false;
        error = ReadHeaders(
            fd, imageSize, true,
            [&stored](Header&& header) {
                if (header.type == ImageEntry::Type::File && header.hardlink.empty()) {
                    stored.emplace(header.offset, header.size);
                }
            },
            ignored, why);
    }
    if (error != 0) {
        return error;
    }

    entries_.push_back(ImageEntry{.type = ImageEntry::Type::Folder});
    std::unordered_map<std::string, std::uint32_t> byPath{{"", Root}};
    std::vector<std::string_view> names;
    for (Header& header : headers) {
        if (header.path == ".") {
            entries_[Root].modified = header.modified;
            continue;
        }
        if (!SplitPath(header.path, names)) {
            continue;
        }
        // A '/' inside a Rock Ridge name looks like a folder to libarchive's paths: such a
        // folder is made here, unless a file already has its name.
        std::uint32_t parent = Root;
        bool placed = true;
        for (std::size_t i = 0; i + 1 < names.size() && placed; ++i) {
            const std::string prefix =
                header.path.substr(0, static_cast<std::size_t>(names[i].end() - names[0].begin()));
            const auto [at, made] =
                byPath.emplace(prefix, static_cast<std::uint32_t>(entries_.size()));
            if (made) {
                entries_.push_back(ImageEntry{.name = std::string(names[i]),
                                              .type = ImageEntry::Type::Folder,
                                              .parent = parent,
                                              .modified = header.modified});
                entries_[parent].children.push_back(at->second);
            }
            placed = entries_[at->second].type == ImageEntry::Type::Folder;
            parent = at->second;
        }
        if (!placed || !byPath.emplace(header.path, static_cast<std::uint32_t>(entries_.size()))
                            .second) {
            continue;
        }
        ImageEntry entry{.name = std::string(names.back()),
                         .type = header.type,
                         .parent = parent,
                         .size = header.size,
                         .offset = header.offset,
                         .modified = header.modified,
                         .target = std::move(header.target)};
        if (entry.type == ImageEntry::Type::File && !header.hardlink.empty()) {
            // A second name of a file: the first one's bytes.
            const auto original = byPath.find(header.hardlink);
            if (original == byPath.end() ||
                entries_[original->second].type != ImageEntry::Type::File) {
                byPath.erase(header.path);
                continue;
            }
            entry.size = entries_[original->second].size;
            entry.offset = entries_[original->second].offset;
            entry.compressed = entries_[original->second].compressed;
        } else if (entry.type == ImageEntry::Type::File && entry.size > 0) {
            const auto plain = stored.find(entry.offset);
            entry.compressed = plain != stored.end() && plain->second != entry.size;
            const std::int64_t bytes = entry.compressed ? plain->second : entry.size;
            if (entry.offset > imageSize || bytes > imageSize - entry.offset) {
                entries_.clear();
                why = {ImageRefusal::Why::CutShort};
                return EIO;
            }
        }
        entries_[parent].children.push_back(static_cast<std::uint32_t>(entries_.size()));
        entries_.push_back(std::move(entry));
    }
    for (ImageEntry& folder : entries_) {
        std::sort(folder.children.begin(), folder.children.end(),
                  [this](std::uint32_t a, std::uint32_t b) {
                      return entries_[a].name < entries_[b].name;
                  });
    }
    return 0;
}

const std::uint32_t* ImageIndex::Child(std::uint32_t folder, std::string_view name) const {
    const std::vector<std::uint32_t>& children = entries_[folder].children;
    const auto at = std::lower_bound(
        children.begin(), children.end(), name,
        [this](std::uint32_t child, std::string_view n) { return entries_[child].name < n; });
    return at != children.end() && entries_[*at].name == name ? &*at : nullptr;
}

int ImageIndex::Resolve(std::uint32_t from, std::string_view path, bool followLast,
                        std::uint32_t& found) const {
    // The names still to walk, the next one last; a link's target takes the link's place.
    std::vector<std::string_view> pending;
    const auto push = [&pending](std::string_view names) {
        const std::size_t first = pending.size();
        for (;;) {
            const std::size_t slash = names.find('/');
            pending.push_back(names.substr(0, slash));
            if (slash == std::string_view::npos) {
                break;
            }
            names.remove_prefix(slash + 1);
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    std::uint32_t current = path.starts_with('/') ? Root : from;
    push(path);
    int links = 0;
    while (!pending.empty()) {
        const std::string_view name = pending.back();
        pending.pop_back();
        if (entries_[current].type != ImageEntry::Type::Folder) {
            return ENOTDIR;
        }
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            current = entries_[current].parent;
            continue;
        }
        const std::uint32_t* child = Child(current, name);
        if (child == nullptr) {
            return ENOENT;
        }
        const ImageEntry& entry = entries_[*child];
        if (entry.type == ImageEntry::Type::Link && (followLast || !pending.empty())) {
            if (++links > MaxLinks) {
                return ELOOP;
            }
            if (entry.target.starts_with('/')) {
                current = Root;
            }
            push(entry.target);
            continue;
        }
        current = *child;
    }
    found = current;
    return 0;
}

std::string ImageIndex::PathOf(std::uint32_t index) const {
    std::vector<const std::string*> names;
    for (; index != Root; index = entries_[index].parent) {
        names.push_back(&entries_[index].name);
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        path += (path.empty() ? "" : "/") + **name;
    }
    return path;
}

} // namespace medium
