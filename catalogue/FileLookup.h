#pragma once

#include "Medium.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Finds the paths of a collection on its medium. A path text of the collection (Windows-1251,
// backslashes, relative to the collection's root) is decoded to UTF-8 and split at its
// backslashes (two in a row act as one, "." is dropped, ".." goes up a folder but never above the
// root, a leading backslash starts at the root); the text ends at its first NUL byte, as a path
// does on Windows. Each name is then looked up in its folder: the name as written when it is of
// the kind wanted, else an entry equal to it ignoring case (Cyrillic included), because
// collections are authored on case-insensitive file systems; a name on the medium that is not
// UTF-8 (copied from an old Windows disc or share, or unpacked from an archive without
// conversion) matches by its text in Windows-1251 or in CP866, and a UTF-8 name of the same text
// wins over it; of several equal candidates the smallest name wins, so that the listing order
// does not matter.
//
// A path as written is one question to the medium. Where it is not there, the finder lists the
// folders on the way and keeps an index of them (names and kinds), so that finding the preview,
// the full-size picture and the folder of one item costs one listing of its folder and a medium
// with one read head is not asked the same question twice. A listing is trusted for
// `ListingLife`; after that, and after Forget(), the folder is listed again, so that a file added
// or removed while the program runs is seen.
//
// The finder reads the medium: use it where reading may take its time (never on the
// user-interface thread). It may be called from any one thread at a time.
class Finder {
  public:
    static constexpr std::chrono::milliseconds ListingLife{5000};

    explicit Finder(medium::Medium& medium, std::chrono::milliseconds listingLife = ListingLife)
        : medium_(medium), listingLife_(listingLife) {}

    // What a lookup asks between its questions to the medium: whether it is still wanted. One that
    // is not ends with nothing found (and LastError ECANCELED).
    using Stop = std::function<bool()>;

    // The regular file (not a folder) or the folder found for the text: its path on the medium.
    [[nodiscard]] std::optional<std::string> FindFile(std::string_view path1251,
                                                      const Stop& stop = {});
    [[nodiscard]] std::optional<std::string> FindFolder(std::string_view path1251);
    // The path on the medium the text names, found as far as it goes and as written from there:
    // the best guess when nothing matches.
    [[nodiscard]] std::string Guess(std::string_view path1251);
    // Opens the regular file the text names: the path as written is opened at once (one question
    // to the medium, where its folder has not been listed), else the file found. Returns 0 with
    // `file` open and `path` its path on the medium, or the errno: ENOENT for no such file.
    [[nodiscard]] int Open(std::string_view path1251, std::unique_ptr<medium::File>& file,
                           std::string& path, const Stop& stop = {});

    // The error that stopped the last lookup from reading a folder, when it was not for want of
    // the folder (ENOENT, ENOTDIR): an I/O error, a medium gone. 0 when none.
    [[nodiscard]] int LastError() const { return lastError_; }

    // Drops every listing: the medium may have changed (it went and came back).
    void Forget();

    [[nodiscard]] medium::Medium& Medium() const { return medium_; }

  private:
    enum class Kind { Any, File, Folder };
    struct Listing {
        std::chrono::steady_clock::time_point at;
        int error = 0;
        std::vector<medium::Entry> entries;
    };
    // `asWritten`: ask for the path as written first, where its folder has not been listed.
    [[nodiscard]] std::string Resolve(std::string_view path1251, Kind want, bool& found,
                                      bool asWritten = true, const Stop& stop = {});
    [[nodiscard]] std::optional<std::string> Find(std::string_view path1251, Kind want,
                                                  const Stop& stop = {});
    [[nodiscard]] const Listing& ListingOf(const std::string& folder);
    [[nodiscard]] bool HasListing(const std::string& folder) const;
    [[nodiscard]] static bool IsWanted(medium::Kind kind, Kind want);
    [[nodiscard]] std::optional<std::string> FindEntry(const std::string& folder,
                                                       const std::string& name, Kind want,
                                                       bool& kindMatches);

    medium::Medium& medium_;
    std::chrono::milliseconds listingLife_;
    std::mutex mutex_;
    std::map<std::string, Listing> listings_;
    Listing failed_; // the last listing that failed, not kept
    int lastError_ = 0;
};

// A path on a medium as a path of this machine under `root`, for the medium of a folder.
[[nodiscard]] std::filesystem::path UnderRoot(const std::filesystem::path& root,
                                              const std::string& onMedium);

// One-shot lookups in the folder `base` (the working folder when empty), for tools and tests; the
// path found is relative when `base` is empty and under `base` otherwise.
[[nodiscard]] std::filesystem::path HostPath(std::string_view path1251,
                                             const std::filesystem::path& base = {});
[[nodiscard]] std::optional<std::filesystem::path> FindFile(std::string_view path1251,
                                                            const std::filesystem::path& base = {});
[[nodiscard]] bool FileExists(std::string_view path1251, const std::filesystem::path& base = {});
[[nodiscard]] std::optional<std::filesystem::path>
FindFolder(std::string_view path1251, const std::filesystem::path& base = {});
[[nodiscard]] bool FolderExists(std::string_view path1251, const std::filesystem::path& base = {});
// The folder of this machine that the file manager is asked to show for the path text: the folder
// found (even where a file beside it differs from its name only in case), else the path as the
// text names it, so that the file manager says that it is not there; for a disc image its copy
// (medium::Medium::LocalFolder). Returns 0 or the errno.
[[nodiscard]] int FolderToShow(Finder& finder, std::string_view path1251,
                               std::filesystem::path& folder);

// A name on disc that is not UTF-8, as its author most likely wrote it.
struct LegacyName {
    std::string_view codePage; // "cp1251" or "cp866", as convmv names them
    std::string text;          // UTF-8
};
// How a file or folder name that is not UTF-8 reads: in the code page in which more of its
// characters are letters, Windows-1251 on a tie. Nothing for a UTF-8 name.
[[nodiscard]] std::optional<LegacyName> ReadLegacyName(std::string_view name);

} // namespace catalogue
