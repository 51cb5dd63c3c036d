#include "Worker.h"

#include "Application.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() {
    // Jobs still waiting are dropped; the one running stops at its next look at its flag. Its
    // result is never handed over: a posted hand-over goes with this object.
    for (const std::shared_ptr<CancelFlag>& flag : live_) {
        flag->Set();
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

WorkerCounts Worker::Counts() const {
    const std::lock_guard lock(mutex_);
    return {submitted_, started_, delivered_, cancelled_};
}

void Worker::Post(Task task, std::shared_ptr<CancelFlag> flag, int priority, bool yields) {
    ++pending_;
    live_.push_back(flag);
    {
        const std::lock_guard lock(mutex_);
        ++submitted_;
        for (Job& job : waiting_) {
            if (job.yields && job.priority < priority) {
                job.flag->Set();
            }
        }
        if (runningYields_ && runningPriority_ < priority) {
            runningYields_->Set();
        }
        // After every job of the same or a higher priority.
        const auto at = std::find_if(waiting_.begin(), waiting_.end(), [priority](const Job& job) {
            return job.priority < priority;
        });
        waiting_.insert(at, Job{std::move(task), std::move(flag), priority, yields});
    }
    wake_.notify_one();
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
    }
}

namespace {

// How much nicer than the thread that made it a worker's thread runs. Decodes are long and
// CPU-bound; a key, a wheel notch or a paint is short and must never wait for a core behind them
// (two decodes at once fill this kind of two-core machine).
constexpr int NicerBy = 5;

// Linux gives each thread a nice value of its own, set through its thread id. Where that fails
// (a platform without it, or already at the lowest priority) the worker runs as it is.
void YieldToTheUserInterface() {
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0) {
        setpriority(PRIO_PROCESS, self, std::min(nice + NicerBy, 19));
    }
}

} // namespace

void Worker::Run() {
    YieldToTheUserInterface();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(waiting_.front());
            waiting_.erase(waiting_.begin());
            running_ = true;
            runningYields_ = job.yields ? job.flag : nullptr;
            runningPriority_ = job.priority;
        }
        Done done{job.flag, false, {}};
        if (!job.flag->IsSet()) {
            done.began = true;
            {
                const std::lock_guard lock(mutex_);
                ++started_;
            }
            try {
                done.deliver = job.task(*job.flag);
            } catch (...) {
                // A job that fails (out of memory, say) is reported where results are handed
                // over, as a failing handler is: in the error box, on the user-interface thread.
                done.deliver = [failure = std::current_exception()] {
                    std::rethrow_exception(failure);
                };
            }
        }
        job = {}; // the job's own state goes here, on its thread
        bool first = false;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            first = done_.empty();
            done_.push_back(std::move(done));
            running_ = false;
            runningYields_.reset();
        }
        finished_.notify_all();
        if (first) {
            QMetaObject::invokeMethod(this, &Worker::Drain, Qt::QueuedConnection);
        }
    }
}

void Worker::Finish() {
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return waiting_.empty() && !running_; });
    }
    Drain();
}

void Worker::Drain() {
    std::vector<Done> done;
    {
        const std::lock_guard lock(mutex_);
        done.swap(done_);
    }
    for (Done& d : done) {
        --pending_;
        std::erase(live_, d.flag);
        if (d.deliver && !d.flag->IsSet()) {
            ++delivered_;
            Guarded(d.deliver);
        } else if (d.began) {
            ++cancelled_;
        }
    }
}

} // namespace platform
