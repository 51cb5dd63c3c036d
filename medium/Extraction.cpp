#include "Extraction.h"

#include "Identity.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace medium {
namespace fs = std::filesystem;

namespace {

// The free space an extraction leaves on the cache's disc at least.
constexpr std::int64_t KeepFree = std::int64_t{100} << 20;
// A folder younger than this is never taken for a leftover: its program may be making it.
constexpr auto YoungFolder = std::chrono::minutes(1);
constexpr std::size_t CopyBuffer = 256 * 1024;
constexpr const char* LockName = ".lock";

fs::path CacheHome() {
    // XDG's rule for base folders: a relative XDG_CACHE_HOME is ignored.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        return cache;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".cache";
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return fs::path(user->pw_dir) / ".cache";
    }
    return {};
}

// Removes a folder tree that may hold read-only folders; symbolic links are removed, never
// followed.
void RemoveTree(const fs::path& top) {
    std::error_code error;
    fs::permissions(top, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                    error);
    for (auto it = fs::recursive_directory_iterator(top, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(top, error);
}

// A folder name of ours: the process id, '-', what mkdtemp made.
bool IsExtractionName(const std::string& name) {
    const std::size_t dash = name.find('-');
    return dash != std::string::npos && dash > 0 &&
           name.find_first_not_of("0123456789") == dash;
}

// The copy keeps the modification time of what it copies (one before 1970 is left as it is).
void SetTimes(int fd, std::int64_t modified) {
    if (modified < 0) {
        return;
    }
    const timespec times[2]{{0, UTIME_OMIT},
                            {static_cast<time_t>(modified / 1'000'000'000),
                             static_cast<long>(modified % 1'000'000'000)}};
    (void)::futimens(fd, times);
}

// The extractions of this process that stand, for a process that ends by exit() with its media
// never destroyed: Qt ends the program so when its display goes away (the X server ended with the
// session), and main() is then never left. Made once and never destroyed, so that they outlive
// every medium whatever the order in which the process ends.
std::mutex& LiveMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<fs::path>& LiveFolders() {
    static auto* folders = new std::set<fs::path>;
    return *folders;
}

void RemoveLiveFolders() {
    // A thread that holds the lock as the process ends may be making a folder: what is left then
    // is removed by the next program that looks for leftovers.
    if (!LiveMutex().try_lock()) {
        return;
    }
    for (const fs::path& folder : LiveFolders()) {
        RemoveTree(folder);
    }
    LiveFolders().clear();
    LiveMutex().unlock();
}

void NoteLive(const fs::path& folder) {
    static const bool removedAtExit = std::atexit(RemoveLiveFolders) == 0;
    (void)removedAtExit;
    const std::lock_guard lock(LiveMutex());
    LiveFolders().insert(folder);
}

void ForgetLive(const fs::path& folder) {
    const std::lock_guard lock(LiveMutex());
    LiveFolders().erase(folder);
}

} // namespace

fs::path ExtractionsFolder() {
    const fs::path cache = CacheHome();
    return cache.empty() ? cache : cache / identity::ProgramName / "extracted";
}

void RemoveStaleExtractions() {
    const fs::path all = ExtractionsFolder();
    std::error_code error;
    if (all.empty() || !fs::is_directory(all, error)) {
        return;
    }
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(all, error)) {
        std::error_code ignored;
        if (!entry.is_directory(ignored) || entry.is_symlink(ignored) ||
            !IsExtractionName(entry.path().filename().string()) ||
            now - entry.last_write_time(ignored) < YoungFolder) {
            continue;
        }
        // A running program holds its folder's lock; a program that has ended holds nothing.
        const int lock =
            ::open((entry.path() / LockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        RemoveTree(entry.path());
        if (lock >= 0) {
            ::close(lock);
        }
    }
}

Extraction::Extraction(std::string name) : name_(std::move(name)) {}

Extraction::~Extraction() { Reset(); }

void Extraction::Reset() {
    if (!folder_.empty()) {
        RemoveTree(folder_);
        ForgetLive(folder_);
    }
    if (lock_ >= 0) {
        ::close(lock_);
    }
    folder_.clear();
    lock_ = -1;
    copiedFiles_.clear();
    copiedFolders_.clear();
    copiedBytes_ = 0;
}

int Extraction::Prepare() {
    // The user may have emptied the cache meanwhile: then everything is made again.
    std::error_code error;
    if (!folder_.empty() && fs::is_directory(folder_ / name_, error)) {
        return 0;
    }
    Reset();
    RemoveStaleExtractions();
    const fs::path all = ExtractionsFolder();
    if (all.empty()) {
        return ENOENT;
    }
    fs::create_directories(all, error);
    if (error) {
        return error.value();
    }
    std::string pattern = (all / (std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return errno;
    }
    folder_ = pattern;
    NoteLive(folder_);
    lock_ = ::open((folder_ / LockName).c_str(),
                   O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
        ::mkdir((folder_ / name_).c_str(), 0755) != 0) {
        const int failed = errno;
        Reset();
        return failed;
    }
    return 0;
}

bool Extraction::Holds(const std::string& path, fs::path& folder) const {
    std::error_code error;
    if (folder_.empty() || !copiedFolders_.contains(path) ||
        !fs::is_directory(folder_ / name_ / path, error)) {
        return false;
    }
    folder = folder_ / name_ / path;
    return true;
}

int Extraction::Copy(const std::string& path, const std::vector<Item>& items, fs::path& folder) {
    if (const int error = Prepare(); error != 0) {
        return error;
    }
    std::int64_t needed = 0;
    for (const Item& item : items) {
        if (!item.folder && !copiedFiles_.contains(item.path)) {
            needed += item.size;
        }
    }
    if (needed > limit_ - copiedBytes_) {
        return EFBIG;
    }
    struct statvfs disc {};
    if (::statvfs(folder_.c_str(), &disc) == 0 &&
        static_cast<std::int64_t>(disc.f_bavail) * static_cast<std::int64_t>(disc.f_frsize) -
                needed <
            KeepFree) {
        return ENOSPC;
    }
    const fs::path top = folder_ / name_;
    int error = 0;
    // Folders stay writable while they are filled, and become read-only once all is copied.
    std::vector<const Item*> folders;
    for (const Item& item : items) {
        const fs::path host = top / item.path;
        if (item.folder) {
            if (::mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) {
                error = errno;
                break;
            }
            (void)::chmod(host.c_str(), 0755);
            folders.push_back(&item);
        } else if (!copiedFiles_.contains(item.path)) {
            error = CopyFile(host, item);
            if (error != 0) {
                break;
            }
            copiedFiles_.insert(item.path);
            copiedBytes_ += item.size;
        }
    }
    for (auto item = folders.rbegin(); item != folders.rend(); ++item) {
        const int fd = ::open((top / (*item)->path).c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            (void)::fchmod(fd, 0555);
            SetTimes(fd, (*item)->modified);
            ::close(fd);
        }
    }
    if (error != 0) {
        return error;
    }
    copiedFolders_.insert(path);
    folder = top / path;
    return 0;
}

int Extraction::CopyFile(const fs::path& host, const Item& item) {
    std::unique_ptr<File> source;
    if (const int error = item.open(source); error != 0) {
        return error;
    }
    // Never through a link, never over something there: only a new file of ours is written.
    const int fd =
        ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    std::vector<char> buffer(CopyBuffer);
    for (std::int64_t at = 0; error == 0 && at < item.size;) {
        const std::int64_t got =
            source->ReadAt(at, buffer.data(), static_cast<std::int64_t>(buffer.size()));
        if (got <= 0) {
            error = got < 0 ? static_cast<int>(-got) : EIO;
            break;
        }
        for (std::int64_t written = 0; written < got;) {
            const ssize_t n = ::write(fd, buffer.data() + written, static_cast<size_t>(got - written));
            if (n < 0 && errno != EINTR) {
                error = errno;
                break;
            }
            written += n > 0 ? n : 0;
        }
        at += got;
    }
    if (error == 0 && ::fchmod(fd, 0444) != 0) {
        error = errno;
    }
    SetTimes(fd, item.modified);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        (void)::unlink(host.c_str());
    }
    return error;
}

} // namespace medium
