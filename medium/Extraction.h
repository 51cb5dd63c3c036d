#pragma once

#include "Medium.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace medium {

// Folders of a medium that is no folder of this machine (a disc image), copied out on demand for
// the file manager into the user's cache: $XDG_CACHE_HOME/catalogue-browser/extracted/ (else
// ~/.cache/...), in a folder of one medium of one running program, named by the process id, so
// that two programs never meet. The copies are read-only (files 0444, folders 0555), as the
// medium itself; a folder asked again is the copy made before. All is removed with the medium (at
// the program's end), or by exit() where the medium is never destroyed (Qt ends the program so
// when its display goes away). A program killed (by a signal, a crash) leaves its folder unlocked,
// and the next image opened or folder copied by any program removes it once it is a minute old.
class Extraction {
  public:
    // What one medium copies out in all: 1 GiB, more than a CD holds, so that any folder of a CD
    // opens, while a DVD's folder of several gigabytes does not fill the user's home unasked.
    static constexpr std::int64_t DefaultLimit = std::int64_t{1} << 30;

    // One folder or file to copy, by its path on the medium ('/'-separated, none of its names
    // empty, "." or ".."). A file's bytes come from `open`.
    struct Item {
        std::string path;
        bool folder = false;
        std::int64_t size = 0;
        std::int64_t modified = 0; // nanoseconds since the epoch
        std::function<int(std::unique_ptr<File>&)> open{};
    };

    // `name` names the folder that holds the medium's tree in the cache: what the user sees of
    // the image in the file manager's path.
    explicit Extraction(std::string name);
    ~Extraction();
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    void SetLimit(std::int64_t bytes) { limit_ = bytes; }

    // Whether the medium's folder `path` has been copied whole and is still there; then
    // `folder` is the copy.
    [[nodiscard]] bool Holds(const std::string& path, std::filesystem::path& folder) const;
    // Copies `items` (each folder before what it holds) as the medium's folder `path` and its
    // way from the root, files copied before kept, and gives the copy of `path` in `folder`.
    // Returns 0 or the errno: EFBIG when the copies would pass the limit and ENOSPC when they
    // would leave the cache's disc with less than 100 MiB free (then nothing is copied), or what
    // stopped the copy.
    [[nodiscard]] int Copy(const std::string& path, const std::vector<Item>& items,
                           std::filesystem::path& folder);

  private:
    [[nodiscard]] int Prepare();
    [[nodiscard]] int CopyFile(const std::filesystem::path& host, const Item& item);
    void Reset();

    std::string name_;
    std::int64_t limit_ = DefaultLimit;
    std::filesystem::path folder_; // this medium's folder in the cache, once made
    int lock_ = -1;                // held while the folder is in use
    std::set<std::string> copiedFiles_;
    std::set<std::string> copiedFolders_;
    std::int64_t copiedBytes_ = 0;
};

// Where the extractions of all programs lie; empty when the user has no home.
[[nodiscard]] std::filesystem::path ExtractionsFolder();
// Removes the extractions that no running program holds any more (left behind by a program
// killed), once they are a minute old.
void RemoveStaleExtractions();

} // namespace medium
