#include "Worker.h"

#include "Application.h"

namespace platform {

Worker::Worker(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
}

Worker::~Worker() {
    // Jobs still waiting are dropped; the one running stops at its next look at its flag. Its
    // result is posted to this object and removed with it.
    for (const std::shared_ptr<CancelFlag>& flag : live_) {
        flag->Set();
    }
    pool_.clear();
    pool_.waitForDone();
}

WorkerCounts Worker::Counts() const {
    return {submitted_.load(), started_.load(), delivered_, cancelled_};
}

void Worker::Post(Task task, std::shared_ptr<CancelFlag> flag, int priority) {
    ++pending_;
    ++submitted_;
    live_.push_back(flag);
    pool_.start(
        [this, task = std::move(task), flag]() mutable {
            std::function<void()> deliver;
            bool began = false;
            if (!flag->IsSet()) {
                began = true;
                ++started_;
                try {
                    deliver = task(*flag);
                } catch (...) {
                    deliver = nullptr; // a job that fails has nothing to hand over
                }
            }
            // Captured by value: the job's own state is gone when this runs.
            QMetaObject::invokeMethod(
                this,
                [this, flag, began, deliver = std::move(deliver)]() mutable {
                    --pending_;
                    std::erase(live_, flag);
                    if (deliver && !flag->IsSet()) {
                        ++delivered_;
                        Guarded(deliver);
                    } else if (began) {
                        ++cancelled_;
                    }
                },
                Qt::QueuedConnection);
        },
        priority);
}

} // namespace platform
