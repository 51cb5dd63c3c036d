/*
 * Serves calls one at a time, charging each for its seek and transfer around the real operation.
 * Seek, Read and Touch only describe a cost; Serve holds head_ for the whole call and takes mutex_
 * inside it, releasing mutex_ during waits and the operation. Fail, Vanish, Recover and Stop take
 * mutex_ alone, so they get in while a call is being served and wake its wait through changed_.
 */
#include "ReadHead.h"

#include <cerrno>

namespace testsupport {

ReadHead::ReadHead() : ReadHead(Timing{}) {}

ReadHead::ReadHead(Timing timing) : timing_(timing) {}

ReadHead::~ReadHead() = default;

std::int64_t ReadHead::Seek(const std::string& place, const Op& op) {
    return Serve(Cost{&place, 0, true, false}, op);
}

std::int64_t ReadHead::Read(const std::string& place, std::int64_t offset, const Op& op) {
    return Serve(Cost{&place, offset, false, true}, op);
}

std::int64_t ReadHead::Touch(const Op& op) {
    return Serve(Cost{}, op);
}

std::int64_t ReadHead::Serve(const Cost& cost, const Op& op) {
    const std::lock_guard served(head_);
    std::unique_lock lock(mutex_);
    ++counters_.calls;
    // Taken once per call, so a mode change made while op runs unlocked still cuts the later
    // transfer wait short.
    const std::uint64_t epoch = epoch_;
    // Once a wait has been cut short, the call owes no more time.
    bool owing = !stopped_;
    // The verdict is that of the mode set after the wait: Recover during a failure delay gives 0,
    // and the call goes on to op without waiting for its seek or transfer.
    const auto pay = [&](Clock::duration length) {
        if (owing) {
            owing = Wait(lock, length, epoch);
        }
        return Verdict(cost.read);
    };
    // Forgetting the position makes the next Seek or Read pay a seek.
    const auto fail = [&](std::int64_t verdict) {
        ++counters_.failed;
        place_.clear();
        offset_ = -1;
        return verdict;
    };

    if (const std::int64_t verdict = pay(mode_ == Mode::Failing ? failDelay_ : Clock::duration{});
        verdict != 0) {
        return fail(verdict);
    }
    if (cost.place != nullptr &&
        (cost.alwaysSeek || *cost.place != place_ || cost.offset != offset_)) {
        ++counters_.seeks;
        if (const std::int64_t verdict = pay(timing_.seek); verdict != 0) {
            return fail(verdict);
        }
    }

    // Dropped so that modes and counters stay reachable while op runs; head_ still keeps other
    // calls out.
    lock.unlock();
    const std::int64_t result = op();
    lock.lock();

    if (cost.read && result > 0) {
        counters_.bytes += result;
        if (timing_.bytesPerSecond > 0) {
            // At 2,000,000 bytes per second, a result of 500,000 owes 0.25 s.
            const std::chrono::duration<double> transfer(
                static_cast<double>(result) / static_cast<double>(timing_.bytesPerSecond));
            if (const std::int64_t verdict =
                    pay(std::chrono::duration_cast<Clock::duration>(transfer));
                verdict != 0) {
                return fail(verdict);
            }
        }
    }
    if (cost.place != nullptr) {
        place_ = *cost.place;
        // A read of 1000 bytes from 4096 leaves the head at 5096; a failed one leaves -1, so the
        // next read seeks.
        offset_ = cost.read ? (result >= 0 ? cost.offset + result : -1) : 0;
    }
    return result;
}

bool ReadHead::Wait(std::unique_lock<std::mutex>& lock, Clock::duration length,
                    std::uint64_t epoch) {
    // The predicate covers spurious wakeups and a change made before the wait began.
    const bool cut = changed_.wait_until(lock, Clock::now() + length,
                                         [&] { return stopped_ || epoch_ != epoch; });
    return !cut;
}

std::int64_t ReadHead::Verdict(bool read) const {
    switch (mode_) {
    case Mode::Normal:
        return 0;
    case Mode::Failing:
        return -error_;
    case Mode::Vanished:
        return read ? -ENOTCONN : -error_;
    }
    return 0;
}

void ReadHead::SetTiming(Timing timing) {
    const std::lock_guard lock(mutex_);
    timing_ = timing;
}

ReadHead::Timing ReadHead::GetTiming() const {
    const std::lock_guard lock(mutex_);
    return timing_;
}

void ReadHead::Fail(int error, Clock::duration delay) {
    {
        const std::lock_guard lock(mutex_);
        mode_ = Mode::Failing;
        error_ = error;
        failDelay_ = delay;
        ++epoch_;
    }
    changed_.notify_all();
}

void ReadHead::Vanish(int error) {
    {
        const std::lock_guard lock(mutex_);
        mode_ = Mode::Vanished;
        error_ = error;
        ++epoch_;
        ++generation_;
    }
    changed_.notify_all();
}

void ReadHead::Recover() {
    {
        const std::lock_guard lock(mutex_);
        mode_ = Mode::Normal;
        ++epoch_;
    }
    changed_.notify_all();
}

void ReadHead::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

std::uint64_t ReadHead::Generation() const {
    const std::lock_guard lock(mutex_);
    return generation_;
}

ReadHead::Counters ReadHead::GetCounters() const {
    const std::lock_guard lock(mutex_);
    return counters_;
}

} // namespace testsupport
