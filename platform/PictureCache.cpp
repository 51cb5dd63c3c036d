/*
 * Keeps decoded pictures in one list ordered by use, with a running total of their pixel bytes. A
 * hit moves its entry to the front, an insert adds there, and Trim drops entries from the back
 * until the total fits the budget. The public methods each take the mutex; Trim takes none and
 * relies on its caller holding it, since locking again would deadlock.
 */
#include "PictureCache.h"

namespace platform {

void PictureCache::SetBudget(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    budget_ = bytes;
    Trim();
}

qint64 PictureCache::Budget() const {
    const std::lock_guard lock(mutex_);
    return budget_;
}

qint64 PictureCache::Bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

int PictureCache::Count() const {
    const std::lock_guard lock(mutex_);
    return int(entries_.size());
}

std::optional<DecodedPicture> PictureCache::Find(const PictureKey& key) {
    const std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            it->lookedAt = Clock::now();
            // Splicing relinks the node without copying the picture.
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().picture;
        }
    }
    return std::nullopt;
}

std::optional<DecodedPicture> PictureCache::FindRecent(const std::string& source,
                                                       const PictureRequest& request) {
    const std::lock_guard lock(mutex_);
    const Clock::time_point since = Clock::now() - TrustFor;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // A hit here leaves lookedAt alone, so showings cannot prolong the trust: looked at at 0 s
        // and hit at 4 s, the entry still misses at 6 s.
        if (it->key.source == source && it->key.request == request && it->lookedAt >= since) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().picture;
        }
    }
    return std::nullopt;
}

void PictureCache::Insert(const PictureKey& key, const DecodedPicture& picture) {
    const qint64 size = picture.image.sizeInBytes();
    const std::lock_guard lock(mutex_);
    if (!picture.Ok() || size > budget_) {
        return;
    }
    // A decode of the same source for the same request is of this file or of an older one: it goes.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->key.source == key.source && it->key.request == key.request) {
            // The size is read before erase destroys the entry.
            bytes_ -= it->picture.image.sizeInBytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    entries_.push_front({key, picture, Clock::now()});
    bytes_ += size;
    Trim();
}

void PictureCache::Trim() {
    // With a budget of 100 and sizes 40, 50, 30 from the front, the total 120 loses the 30 and
    // stops at 90.
    while (bytes_ > budget_ && !entries_.empty()) {
        bytes_ -= entries_.back().picture.image.sizeInBytes();
        entries_.pop_back();
    }
}

} // namespace platform
