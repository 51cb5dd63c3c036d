#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Set on the user-interface thread when a job's result is no longer wanted; the job looks at it
// between steps (a decode between scanlines) and stops early.
class CancelFlag {
  public:
    [[nodiscard]] bool IsSet() const noexcept { return set_.load(std::memory_order_relaxed); }
    void Set() noexcept { set_.store(true, std::memory_order_relaxed); }

  private:
    std::atomic<bool> set_{false};
};

// Counts of the jobs a worker has been given, for tests and benchmarks.
struct WorkerCounts {
    int submitted = 0; // given to the worker
    int started = 0;   // began to run (a job cancelled while it waited never starts)
    int delivered = 0; // ran to the end and handed its result over
    int cancelled = 0; // began to run, but was cancelled before its result was handed over
};

// The one way work leaves the user-interface thread: jobs run one at a time on a thread of the
// worker's own, and each hands its result back to the thread the worker lives on (queued), where
// it is dropped if the job was cancelled in the meantime. One thread means that a cancelled job
// still running is the only thing between a new job and the processor. Jobs and results pass
// between the threads under the worker's own mutex, which ThreadSanitizer sees (Qt's locks it
// does not, Qt not being built for it).
class Worker : public QObject {
    Q_OBJECT
  public:
    explicit Worker(QObject* parent = nullptr);
    ~Worker() override; // cancels every job and waits for the one running

    // Runs `work(cancel)` on the worker's thread, then `deliver(result)` on this object's thread,
    // unless the returned flag was set before. A job of higher `priority` starts first. A job that
    // `yields` gives way to every job of a higher priority started after it: it is cancelled,
    // waiting or running (work that may be wanted later, such as a prefetch, must never hold up
    // what is wanted now on a medium that reads one thing at a time).
    template <typename Work, typename Deliver>
    std::shared_ptr<CancelFlag> Start(Work work, Deliver deliver, int priority = 0,
                                      bool yields = false) {
        auto flag = std::make_shared<CancelFlag>();
        Post(
            [work = std::move(work), deliver = std::move(deliver)](
                const CancelFlag& cancel) mutable -> std::function<void()> {
                auto result = std::make_shared<decltype(work(cancel))>(work(cancel));
                return [deliver = std::move(deliver), result]() mutable {
                    deliver(std::move(*result));
                };
            },
            flag, priority, yields);
        return flag;
    }

    // Waits until every job has run, then hands their results over at once, here: for work that
    // must be done before the caller goes on, started early so that it ran beside other work.
    void Finish();

    // No job waiting, running, or with a result not yet handed over.
    [[nodiscard]] bool Idle() const { return pending_ == 0; }
    [[nodiscard]] WorkerCounts Counts() const;

  private:
    using Task = std::function<std::function<void()>(const CancelFlag&)>;
    struct Job {
        Task task;
        std::shared_ptr<CancelFlag> flag;
        int priority;
        bool yields;
    };
    struct Done {
        std::shared_ptr<CancelFlag> flag;
        bool began;
        std::function<void()> deliver; // empty when the job did not run to its end
    };
    void Post(Task task, std::shared_ptr<CancelFlag> flag, int priority, bool yields);
    void Run();   // the worker's thread
    void Drain(); // this object's thread: hands the results over

    mutable std::mutex mutex_; // guards waiting_, done_, stopping_ and the two counts after it
    std::condition_variable wake_;
    std::condition_variable finished_; // a job has run
    bool running_ = false;
    std::shared_ptr<CancelFlag> runningYields_; // the running job's flag, when it yields
    int runningPriority_ = 0;
    std::vector<Job> waiting_; // in the order they start: higher priority, then older, first
    std::vector<Done> done_;
    bool stopping_ = false;
    int submitted_ = 0;
    int started_ = 0;
    std::thread thread_; // started with the first job

    // This object's thread only.
    std::vector<std::shared_ptr<CancelFlag>> live_; // jobs not yet handed over
    int pending_ = 0;
    int delivered_ = 0;
    int cancelled_ = 0;
};

// A sequence of jobs of which only the newest counts: starting one cancels the one before, and a
// result is handed over only while its job is still the newest (its generation is current).
// Lives on the worker's thread, as the worker does.
class Lane {
  public:
    explicit Lane(Worker& worker) : worker_(worker), state_(std::make_shared<State>()) {}
    ~Lane() { Cancel(); }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    template <typename Work, typename Deliver>
    void Start(Work work, Deliver deliver, int priority = 0) {
        Cancel();
        const quint64 generation = state_->generation;
        auto state = state_;
        state_->busy = true;
        current_ = worker_.Start(
            std::move(work),
            [state, generation, deliver = std::move(deliver)](auto&& result) mutable {
                if (state->generation != generation) {
                    return; // superseded: a newer job, or none, is wanted now
                }
                state->busy = false;
                deliver(std::forward<decltype(result)>(result));
            },
            priority);
    }

    // Drops the job in flight: it stops early and its result is never handed over.
    void Cancel() {
        ++state_->generation;
        state_->busy = false;
        if (current_) {
            current_->Set();
            current_.reset();
        }
    }

    // A job was started and its result is neither handed over nor dropped.
    [[nodiscard]] bool Busy() const { return state_->busy; }
    [[nodiscard]] quint64 Generation() const { return state_->generation; }

  private:
    struct State {
        quint64 generation = 0;
        bool busy = false;
    };
    Worker& worker_;
    std::shared_ptr<State> state_; // shared with the deliveries on their way
    std::shared_ptr<CancelFlag> current_;
};

} // namespace platform
