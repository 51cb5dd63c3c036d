#pragma once

#include "Picture.h"

#include <QtGlobal>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// Which decode of which file: the file by its source's key, its size and modification time (a
// file that changes is another file), and the request it was decoded for.
struct PictureKey {
    std::string source;
    qint64 bytes = 0;
    qint64 modified = 0; // nanoseconds
    PictureRequest request;

    friend bool operator==(const PictureKey&, const PictureKey&) = default;
};

// Decoded pictures kept for a second showing, the least recently used dropped first once their
// pixels take more than the budget. A picture larger than the whole budget is not kept.
//
// Looked up by its full key where the file has been opened (on the worker), and by its source
// alone where nothing may be read (on the user-interface thread): then only a picture whose file
// was looked at a moment ago counts, as the file could have changed since. Safe on any thread.
class PictureCache {
  public:
    using Clock = std::chrono::steady_clock;
    // How long a picture counts as its file's without the file being looked at again.
    static constexpr std::chrono::milliseconds TrustFor{5000};

    explicit PictureCache(qint64 budgetBytes = 0) : budget_(budgetBytes) {}

    void SetBudget(qint64 bytes);
    [[nodiscard]] qint64 Budget() const;
    [[nodiscard]] qint64 Bytes() const;
    [[nodiscard]] int Count() const;

    // The picture decoded for `key`, now the most recently used and looked at now.
    [[nodiscard]] std::optional<DecodedPicture> Find(const PictureKey& key);
    // The picture of `source` decoded for `request` whose file was looked at within TrustFor.
    [[nodiscard]] std::optional<DecodedPicture> FindRecent(const std::string& source,
                                                           const PictureRequest& request);
    void Insert(const PictureKey& key, const DecodedPicture& picture);

  private:
    struct Entry {
        PictureKey key;
        DecodedPicture picture;
        Clock::time_point lookedAt;
    };
    void Trim();

    mutable std::mutex mutex_;
    qint64 budget_;
    qint64 bytes_ = 0;
    std::list<Entry> entries_; // most recently used first; a few dozen at most
};

} // namespace platform
