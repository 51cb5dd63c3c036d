#pragma once

#include "Picture.h"

#include <QtGlobal>
#include <filesystem>
#include <list>
#include <optional>
#include <string>

namespace platform {

// Which decode of which file: the file by its path, size and modification time (a file that
// changes is another file), and the request it was decoded for.
struct PictureKey {
    std::string path;
    qint64 bytes = 0;
    qint64 modified = 0; // nanoseconds
    PictureRequest request;

    friend bool operator==(const PictureKey&, const PictureKey&) = default;
};

// The key of `file` as it is on disc now; none when it cannot be looked at.
[[nodiscard]] std::optional<PictureKey> KeyOf(const std::filesystem::path& file,
                                              const PictureRequest& request);

// Decoded pictures kept for a second showing, the least recently used dropped first once their
// pixels take more than the budget. A picture larger than the whole budget is not kept.
class PictureCache {
  public:
    explicit PictureCache(qint64 budgetBytes = 0) : budget_(budgetBytes) {}

    void SetBudget(qint64 bytes);
    [[nodiscard]] qint64 Budget() const { return budget_; }
    [[nodiscard]] qint64 Bytes() const { return bytes_; }
    [[nodiscard]] int Count() const { return int(entries_.size()); }

    // The picture decoded for `key`, now the most recently used; null when there is none.
    [[nodiscard]] const DecodedPicture* Find(const PictureKey& key);
    void Insert(const PictureKey& key, const DecodedPicture& picture);

  private:
    struct Entry {
        PictureKey key;
        DecodedPicture picture;
    };
    void Trim();

    qint64 budget_;
    qint64 bytes_ = 0;
    std::list<Entry> entries_; // most recently used first; a few dozen at most
};

} // namespace platform
