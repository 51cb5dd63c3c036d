/*
 * Passes file-system calls on to a wrapped medium through one shared read head and logs how each
 * went. Status, List, Open and LocalFolder register as running, take a record from Begin, do their
 * work in a lambda given to the head, and hand the record to Finish; reads on opened files go the
 * same way but do not register. The head, the log and the set of forbidden threads live in one
 * object that the shim and its files own jointly. A failure comes out of the head as a negative
 * errno, which ErrnoOf makes positive for the log.
 */
#include "ShimMedium.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <set>

namespace testsupport {

// What the shim and the files it opened share, so that a file may outlive the shim.
struct ShimMedium::Shared {
    Shared(std::unique_ptr<medium::Medium> medium, ReadHead::Timing timing)
        : inner(std::move(medium)), head(timing) {}

    // A call as it is made: on this thread, now.
    Call Begin(Op op, const std::string& path) {
        // The time is taken before the mutex, so waiting for the mutex or the head counts towards
        // the call's duration. Whether the thread is forbidden is settled here, once: a later
        // ForbidThread or AllowThread does not change this record.
        Call call;
        call.op = op;
        call.path = path;
        call.thread = std::this_thread::get_id();
        call.begin = Clock::now();
        const std::lock_guard lock(mutex);
        call.forbidden = forbidden.contains(call.thread);
        return call;
    }
    // Moves the record into the log, so the caller must not use `call` afterwards. Calls enter the
    // log as they finish, not as they began.
    void Finish(Call& call, int error) {
        call.end = Clock::now();
        call.error = error;
        const std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Returns copies, so the caller can read them while other threads go on logging. `keep` runs
    // with the mutex held and must not call anything that locks it again.
    template <typename Keep> std::vector<Call> Select(Keep keep) const {
        const std::lock_guard lock(mutex);
        std::vector<Call> selected;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(selected), keep);
        return selected;
    }

    // Counts a call of the shim while it runs, so that the shim's end can wait for it.
    class Running {
      public:
        // Declared first in a method, so it is destroyed last: the count drops after Finish has
        // written the log.
        explicit Running(Shared& shared) : shared_(shared) {
            const std::lock_guard lock(shared_.mutex);
            ++shared_.inProgress;
        }
        ~Running() {
            const std::lock_guard lock(shared_.mutex);
            if (--shared_.inProgress == 0) {
                // Notified with the mutex held: the shim's destructor cannot leave its wait before
                // this thread has finished with `idle`.
                shared_.idle.notify_all();
            }
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        Shared& shared_;
    };

    const std::unique_ptr<medium::Medium> inner;
    ReadHead head;
    mutable std::mutex mutex; // guards everything below
    std::condition_variable idle;
    int inProgress = 0; // calls of the shim itself that have not returned
    std::vector<Call> calls;
    std::set<std::thread::id> forbidden;
};

namespace {

// The errno in a result: -5 gives 5, while 0 or a byte count such as 4096 gives 0.
int ErrnoOf(std::int64_t result) {
    return result < 0 ? static_cast<int>(-result) : 0;
}

} // namespace

class ShimMedium::ShimFile : public medium::File {
  public:
    ShimFile(std::shared_ptr<Shared> shared, std::unique_ptr<medium::File> inner, std::string path,
             std::uint64_t generation)
        : shared_(std::move(shared)), inner_(std::move(inner)), path_(std::move(path)),
          generation_(generation) {}

    // Size and Modified go straight to the inner file: no head, no record, no check of the
    // generation.
    [[nodiscard]] std::int64_t Size() const override { return inner_->Size(); }
    [[nodiscard]] std::int64_t Modified() const override { return inner_->Modified(); }

    std::int64_t ReadAt(std::int64_t offset, char* buffer, std::int64_t size) override {
        Call call = shared_->Begin(Op::Read, path_);
        call.offset = offset;
        // A file of a medium that has vanished since it was opened answers at once, as a dead
        // connection does, whether the medium has come back or not.
        const auto read = [&]() -> std::int64_t {
            // Checked again when the head runs the read, because the medium may vanish while the
            // call waits its turn.
            if (generation_ != shared_->head.Generation()) {
                return -ENOTCONN;
            }
            return inner_->ReadAt(offset, buffer, size);
        };
        const std::int64_t result = generation_ != shared_->head.Generation()
                                        ? -ENOTCONN
                                        : shared_->head.Read(path_, offset, read);
        // A failed read logs 0 bytes: a result of -5 becomes bytes 0 and error 5, while the caller
        // still gets -5.
        call.bytes = std::max<std::int64_t>(result, 0);
        shared_->Finish(call, ErrnoOf(result));
        return result;
    }

  private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<medium::File> inner_;
    std::string path_;
    std::uint64_t generation_;
};

ShimMedium::ShimMedium(std::unique_ptr<medium::Medium> inner, ReadHead::Timing timing)
    : shared_(std::make_shared<Shared>(std::move(inner), timing)) {}

ShimMedium::~ShimMedium() {
    // The head is stopped before the wait, or the calls in progress would first sit out their
    // delays. The wait releases the mutex, which those calls need to log and to count themselves
    // out. Reads through open files are not waited for; each file's shared pointer keeps the state
    // alive for them.
    shared_->head.Stop();
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [this] { return shared_->inProgress == 0; });
}

medium::Kind ShimMedium::Status(const std::string& path, int* error) {
    const Shared::Running running(*shared_);
    Call call = shared_->Begin(Op::Status, path);
    medium::Kind kind = medium::Kind::Missing;
    int why = 0;
    // The lambda returns 0 even when the inner medium reports an error, which arrives through
    // `why` instead. A negative result therefore comes from the head itself, and then replaces
    // whatever kind and error were there.
    const std::int64_t result = shared_->head.Seek(path, [&]() -> std::int64_t {
        kind = shared_->inner->Status(path, &why);
        return 0;
    });
    if (result < 0) {
        kind = medium::Kind::Missing;
        why = ErrnoOf(result);
    }
    shared_->Finish(call, why);
    if (error != nullptr) {
        *error = why;
    }
    return kind;
}

int ShimMedium::List(const std::string& path, std::vector<medium::Entry>& entries) {
    const Shared::Running running(*shared_);
    Call call = shared_->Begin(Op::List, path);
    entries.clear();
    // The inner List returns a positive errno and the head works with negative ones, so the sign
    // is turned on the way in and back by ErrnoOf: 5, -5, 5.
    const int error = ErrnoOf(shared_->head.Seek(
        path, [&]() -> std::int64_t { return -shared_->inner->List(path, entries); }));
    if (error != 0) {
        // A listing that broke off may have left some entries; a caller sees a whole list or an
        // empty one.
        entries.clear();
    }
    shared_->Finish(call, error);
    return error;
}

int ShimMedium::Open(const std::string& path, std::unique_ptr<medium::File>& file) {
    const Shared::Running running(*shared_);
    Call call = shared_->Begin(Op::Open, path);
    // Emptied first, so that `file` stays null when the open fails.
    file.reset();
    std::unique_ptr<medium::File> inner;
    std::uint64_t generation = 0;
    const int error = ErrnoOf(shared_->head.Seek(path, [&]() -> std::int64_t {
        // Read during the head's turn, next to the open itself. Taken before the wait, it could be
        // out of date by the time the file opens, and every read of that new file would answer
        // ENOTCONN.
        generation = shared_->head.Generation();
        return -shared_->inner->Open(path, inner);
    }));
    if (error == 0) {
        file = std::make_unique<ShimFile>(shared_, std::move(inner), path, generation);
    }
    shared_->Finish(call, error);
    return error;
}

int ShimMedium::LocalFolder(const std::string& path, std::filesystem::path& folder) {
    const Shared::Running running(*shared_);
    Call call = shared_->Begin(Op::LocalFolder, path);
    folder.clear();
    // Goes through Touch, which takes no path, rather than Seek; it can still fail, and then the
    // folder is left empty.
    const int error = ErrnoOf(shared_->head.Touch(
        [&]() -> std::int64_t { return -shared_->inner->LocalFolder(path, folder); }));
    if (error != 0) {
        folder.clear();
    }
    shared_->Finish(call, error);
    return error;
}

std::filesystem::path ShimMedium::Location() const {
    // Asks the inner medium directly, so this call is neither delayed nor logged.
    return shared_->inner->Location();
}

ReadHead& ShimMedium::Head() {
    return shared_->head;
}

// Applies to calls that begin from now on. A thread's id may be used again once the thread has
// ended, so a mark left in place can fall on a later thread.
void ShimMedium::ForbidThread(std::thread::id thread) {
    const std::lock_guard lock(shared_->mutex);
    shared_->forbidden.insert(thread);
}

void ShimMedium::AllowThread(std::thread::id thread) {
    const std::lock_guard lock(shared_->mutex);
    shared_->forbidden.erase(thread);
}

std::vector<ShimMedium::Call> ShimMedium::Calls() const {
    return shared_->Select([](const Call&) { return true; });
}

std::vector<ShimMedium::Call> ShimMedium::CallsOn(std::thread::id thread) const {
    return shared_->Select([thread](const Call& call) { return call.thread == thread; });
}

// Goes by the mark each call got when it began, so calls still count after AllowThread.
std::vector<ShimMedium::Call> ShimMedium::Violations() const {
    return shared_->Select([](const Call& call) { return call.forbidden; });
}

// A call in progress is not in the log yet and will appear in it after the clearing.
void ShimMedium::ClearCalls() {
    const std::lock_guard lock(shared_->mutex);
    shared_->calls.clear();
}

const char* Name(ShimMedium::Op op) {
    switch (op) {
    case ShimMedium::Op::Status:
        return "Status";
    case ShimMedium::Op::List:
        return "List";
    case ShimMedium::Op::Open:
        return "Open";
    case ShimMedium::Op::Read:
        return "Read";
    case ShimMedium::Op::LocalFolder:
        return "LocalFolder";
    }
    // Reached only by a value that is no enumerator. With no default case, compilers that check
    // switches can point out a missing one.
    return "?";
}

std::string Describe(const std::vector<ShimMedium::Call>& calls) {
    std::string text;
    for (const ShimMedium::Call& call : calls) {
        text += Name(call.op);
        text += ' ';
        text += call.path;
        if (call.op == ShimMedium::Op::Read) {
            text +=
                " at " + std::to_string(call.offset) + ", " + std::to_string(call.bytes) + " bytes";
        }
        // Whole milliseconds, cut off rather than rounded: 1900 microseconds shows as "1 ms".
        text +=
            ": " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(call.Duration()).count()) +
            " ms";
        if (call.error != 0) {
            text += ", error " + std::to_string(call.error);
        }
        text += '\n';
    }
    return text;
}

} // namespace testsupport
