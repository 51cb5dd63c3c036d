/*
 * Identifies decoded pictures by file state and request, and keeps them in a list ordered by last
 * use. A find or an insert brings an entry to the front, and trimming drops from the back until
 * bytes_, the running total of image sizes, fits the budget.
 */
#include "PictureCache.h"

#include <sys/stat.h>

namespace platform {

std::optional<PictureKey> KeyOf(const std::filesystem::path& file, const PictureRequest& request) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    PictureKey key;
    key.path = file.string();
    key.bytes = qint64(status.st_size);
    key.modified = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    key.request = request;
    return key;
}

void PictureCache::SetBudget(qint64 bytes) {
    budget_ = bytes;
    Trim();
}

const DecodedPicture* PictureCache::Find(const PictureKey& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            // Relinks the node without copying the picture; the returned pointer holds until that
            // entry is replaced or trimmed.
            entries_.splice(entries_.begin(), entries_, it);
            return &entries_.front().picture;
        }
    }
    return nullptr;
}

void PictureCache::Insert(const PictureKey& key, const DecodedPicture& picture) {
    const qint64 size = picture.image.sizeInBytes();
    if (!picture.Ok() || size > budget_) {
        return;
    }
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            // The old entry leaves the total first, or its bytes would be counted for ever.
            bytes_ -= it->picture.image.sizeInBytes();
            entries_.erase(it);
            break;
        }
    }
    entries_.push_front({key, picture});
    bytes_ += size;
    Trim();
}

void PictureCache::Trim() {
    while (bytes_ > budget_ && !entries_.empty()) {
        bytes_ -= entries_.back().picture.image.sizeInBytes();
        entries_.pop_back();
    }
}

} // namespace platform
