// The real main window (offscreen) on a disc of one read head, 100 ms a seek and 2 MB/s (the
// tests' ShimMedium), against the same window on the local folder, in one run: start-up to the
// first frame, and Down held at 10 and at 30 keys a second through the sample collection and
// through a category of 12-megapixel photographs.
#include "Application.h"
#include "Assets.h"
#include "BareDecode.h"
#include "Browser.h"
#include "Collections.h"
#include "Median.h"
#include "Reporter.h"
#include "ShimMedium.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bench::Median;
using bench::RunName;

// The disc: one read head.
const testsupport::ReadHead::Timing DiscTiming{100ms, 2'000'000};

constexpr int MinKeys = 30;    // in one burst, at least; it ends on an item with a preview
constexpr int PhotoItems = 60; // in category 1 of the photographs' collection

// The values travel as benchmark arguments and in run names: BM_HoldDown/1/0/30 is Photos, Local,
// 30 keys a second.
enum class Where { Local, Disc };
using bench::What;

// Filled in by main before the benchmarks run; the benchmarks find their folders and key counts
// here.
bench::Browsed browsed; // the collections, and the burst through each

// Both variants read the same folder through a FolderMedium; the disc only wraps it in the timed
// shim, so a difference between the two comes from the medium and not from the files.
std::shared_ptr<medium::Medium> MediumOf(What what, Where where) {
    auto folder = std::make_unique<medium::FolderMedium>(browsed.roots.at(what).toStdString());
    if (where == Where::Local) {
        return std::shared_ptr<medium::Medium>(std::move(folder));
    }
    return std::make_shared<testsupport::ShimMedium>(std::move(folder), DiscTiming);
}

// The condition is tested before any events are handled, so one that already holds returns at
// once. There is no time limit: `done` has to come true through the events handled here or through
// work going on meanwhile.
void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// When the window and its parts are painted, and how long the event loop went without turning:
// a timer that asks to tick every millisecond notes its longest wait.
class Watch : public QObject {
  public:
    explicit Watch(TestBrowser& b) : b_(b) {
        // Every time stamp of the watch counts from here, so stamps of keys and paints can be
        // subtracted from each other only when both come from this clock.
        clock.start();
        b.form.installEventFilter(this);
        // Slots are numbered from 1, hence the inclusive bound.
        for (int s = 1; s <= form1::SlotCount; ++s) {
            b.Slot(s)->installEventFilter(this);
        }
        b.Preview()->installEventFilter(this);
        connect(b.Preview(), &platform::TImage::LoadFinished, this,
                [this](platform::LoadOutcome outcome) {
                    // A load that ends in any other outcome clears the flag, so a paint after it
                    // is not taken for a shown picture.
                    previewShown_ = outcome == platform::LoadOutcome::Shown;
                });
        ticks_.setTimerType(Qt::PreciseTimer);
        ticks_.setInterval(1);
        connect(&ticks_, &QTimer::timeout, this, [this] {
            const qint64 now = clock.nsecsElapsed();
            // The longest gap between two ticks: ticks at 10, 11 and 48 ms give a stall of 37 ms.
            // An event loop that turns freely gives about 1 ms.
            stall_ = std::max(stall_, now - lastTick_);
            lastTick_ = now;
        });
    }
    [[nodiscard]] double Ms(qint64 ns) const { return double(ns) / 1e6; }

    void StartTicks() {
        // Without this the first gap would reach back to the last measurement, or to the start of
        // the clock, and count the start-up as a stall.
        lastTick_ = clock.nsecsElapsed();
        stall_ = 0;
        ticks_.start();
    }
    double StopTicks() {
        ticks_.stop();
        return Ms(stall_);
    }
    // The first paint of the window, and of a row slot or the preview after `since`.
    [[nodiscard]] qint64 FirstFrame() const { return firstFrame_; }
    // Strictly after `since`: with paints at 5, 9 and 14, asking after 9 gives 14; -1 when there
    // is none. The binary search relies on the paints being in ascending order, which they are
    // because they are appended as they happen.
    [[nodiscard]] qint64 RowPaintAfter(qint64 since) const {
        const auto at = std::upper_bound(rowPaints_.begin(), rowPaints_.end(), since);
        return at == rowPaints_.end() ? -1 : *at;
    }
    // Forgets the picture shown so far. It has to be called before the key whose preview is
    // awaited, or a paint from before that key would pass for the final one.
    void ExpectPreview() {
        previewShown_ = false;
        previewPainted_ = -1;
    }
    // The picture last asked for is shown and painted: when.
    [[nodiscard]] qint64 PreviewPainted() const {
        // While the control is still loading, an earlier picture may have been painted since
        // ExpectPreview, so the stamp is held back until the loading is over.
        return previewPainted_ >= 0 && !b_.Preview()->Loading() ? previewPainted_ : -1;
    }

    QElapsedTimer clock;

  protected:
    // Only observes: it returns false throughout, so the widgets still get their events. The stamp
    // is taken when the paint event arrives, before the widget handles it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        const qint64 now = clock.nsecsElapsed();
        // Later paints of the form fail this test and reach the last one, which keeps them out of
        // the row paints; what is left there are the slots.
        if (watched == &b_.form && firstFrame_ < 0) {
            firstFrame_ = now;
        } else if (watched == b_.Preview()) {
            if (previewShown_) {
                previewPainted_ = now;
            }
        } else if (watched != &b_.form) {
            rowPaints_.push_back(now);
        }
        return false;
    }

  private:
    TestBrowser& b_;
    QTimer ticks_;
    qint64 lastTick_ = 0;
    qint64 stall_ = 0;
    qint64 firstFrame_ = -1;
    std::vector<qint64> rowPaints_;
    bool previewShown_ = false;
    qint64 previewPainted_ = -1;
};

// The processor time this thread has used: what a key costs the user-interface thread, whatever
// else the machine is doing.
double ThreadCpuMs() {
    // Seconds and nanoseconds are joined into milliseconds: 1 s and 250,000,000 ns give 1250.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void SendDown(TestBrowser& b) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent returns only after the grid has handled the event, so timing this function covers
    // the handling itself, but not work that is put off to a later turn of the event loop, such as
    // a repaint.
    QCoreApplication::sendEvent(b.Grid(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(b.Grid(), &release);
}

// Start-up: from making the window to its first frame, and to the catalogue on it.
void BM_Startup(benchmark::State& state) {
    const auto where = Where(state.range(0));
    std::vector<double> frame;
    std::vector<double> catalogue;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TestBrowser b(false, MediumOf(What::Sample, where));
        Watch watch(b);
        const qint64 made = clock.nsecsElapsed();
        b.form.show();
        RunUntil([&] { return watch.FirstFrame() >= 0; });
        // FirstFrame counts from the watch's clock, which starts only after the window is made;
        // `made` brings in the time before that.
        frame.push_back(double(made + watch.FirstFrame()) / 1e6);
        RunUntil([&] { return b.Session().Started(); });
        catalogue.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Kept as counters because the time the library measures for an iteration also includes
    // tearing the window down.
    state.counters["first_frame_ms"] = Median(frame);
    state.counters["catalogue_ms"] = Median(catalogue);
}

// Down held: the keys posted from a timer, as a keyboard's repeat posts them.
void BM_HoldDown(benchmark::State& state) {
    const auto what = What(state.range(0));
    const auto where = Where(state.range(1));
    const int perSecond = int(state.range(2));
    const int Keys = browsed.bursts.at(what).keys;
    std::vector<double> keyMs;
    std::vector<double> keyCpuMs;
    std::vector<double> repaintMs;
    std::vector<double> stallMs;
    std::vector<double> finalMs;
    for (auto _ : state) {
        TestBrowser b(false, MediumOf(what, where));
        Watch watch(b);
        b.form.show();
        RunUntil([&] { return b.Session().Started(); });
        // The first preview and the reads of the start-up must be over, or they would compete with
        // the burst and be counted in it.
        RunUntil([&] { return !b.Preview()->Loading() && b.Session().Head().Idle(); });

        int sent = 0;
        std::vector<qint64> keyAt;
        QTimer keyTimer;
        keyTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&keyTimer, &QTimer::timeout, [&] {
            // The timer goes on ticking while the last preview is awaited; those ticks send
            // nothing.
            if (sent == Keys) {
                return;
            }
            // Set just before the last key, so that only the preview this key leads to can end the
            // wait.
            if (sent == Keys - 1) {
                watch.ExpectPreview();
            }
            // Taken before the key is handled, so repaint and final preview are measured from its
            // arrival and include the handling.
            const qint64 start = watch.clock.nsecsElapsed();
            const double cpuStart = ThreadCpuMs();
            SendDown(b);
            keyCpuMs.push_back(ThreadCpuMs() - cpuStart);
            keyMs.push_back(watch.Ms(watch.clock.nsecsElapsed() - start));
            keyAt.push_back(start);
            ++sent;
        });
        watch.StartTicks();
        // Whole milliseconds: 10 keys a second give 100 ms, 30 give 33 ms.
        keyTimer.start(1000 / perSecond);
        // Both conditions are needed: the preview is reset only with the last key, and that key's
        // picture arrives some time after it was sent.
        RunUntil([&] { return sent == Keys && watch.PreviewPainted() >= 0; });
        keyTimer.stop();
        stallMs.push_back(watch.StopTicks());
        for (const qint64 at : keyAt) {
            // Keys may share a paint: keys at 100 and 133 ms with the next paint at 140 ms count
            // 40 and 7 ms. A key with no paint after it counts as 1e9 ms, which stands out in the
            // maximum instead of vanishing from it.
            const qint64 painted = watch.RowPaintAfter(at);
            repaintMs.push_back(painted < 0 ? 1e9 : watch.Ms(painted - at));
        }
        finalMs.push_back(watch.Ms(watch.PreviewPainted() - keyAt.back()));
        // Rows count from 0, so after `Keys` presses from the first row the selection must be on
        // row `Keys`. A run marked as failed is not kept by the reporter, and so gets no line in
        // the summary.
        if (b.Model().Row() != Keys) {
            state.SkipWithError("the selection did not follow the keys");
        }
        // Lets outstanding reads end while the window and its medium still exist; both go at the
        // end of the iteration.
        RunUntil([&] { return b.Session().Head().Idle(); });
    }
    // The key and repaint figures run over all keys of all iterations, three times the burst; the
    // stall and the final preview give one value an iteration.
    state.counters["key_max_ms"] = *std::max_element(keyMs.begin(), keyMs.end());
    state.counters["key_cpu_max_ms"] = *std::max_element(keyCpuMs.begin(), keyCpuMs.end());
    state.counters["repaint_median_ms"] = Median(repaintMs);
    state.counters["repaint_max_ms"] = *std::max_element(repaintMs.begin(), repaintMs.end());
    state.counters["stall_max_ms"] = *std::max_element(stallMs.begin(), stallMs.end());
    state.counters["final_ms"] = Median(finalMs);
}

// The decode of the preview a burst ends on, as bare as libjpeg allows, warm.
void BM_BareDecode(benchmark::State& state) {
    const auto what = What(state.range(0));
    platform::PictureRequest request;
    request.frame = QSize(292, 217);
    BareDecodeEach(state, browsed.bursts.at(what).finalPreview.toStdString(), request);
}

// These must equal the enumerators, as the benchmarks cast their arguments back and main builds
// the run names from the same values.
constexpr int64_t Sample = int64_t(What::Sample);
constexpr int64_t PhotosArg = int64_t(What::Photos);
constexpr int64_t Local = int64_t(Where::Local);
constexpr int64_t OnDisc = int64_t(Where::Disc);

BENCHMARK(BM_Startup)->Arg(Local)->Arg(OnDisc)->Iterations(5)->Unit(benchmark::kMillisecond);
// Every combination of collection, medium and rate, eight runs; the order of the lists is the
// order of state.range(0), (1) and (2).
BENCHMARK(BM_HoldDown)
    ->ArgsProduct({{Sample, PhotosArg}, {Local, OnDisc}, {10, 30}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// The unit matters beyond the report: main adds this time to a sum in milliseconds.
BENCHMARK(BM_BareDecode)->Arg(Sample)->Arg(PhotosArg)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    // Both variables have to be set before the application is made, since Qt chooses its platform
    // plugin when the application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Gives the run an empty configuration folder of its own instead of the user's. Declared
    // before the application, it is removed only after the application is gone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    platform::Application application(argc, argv);
    cb_init_assets();
    // Takes the library's own flags out of argv, so that whatever is left afterwards can be
    // reported as unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Has to live until the benchmarks are done: `browsed` keeps only the path of its folder.
    Collection photos;
    browsed = bench::MakeBrowsed(QStringLiteral(SAMPLE_COLLECTION), photos, PhotoItems, MinKeys);

    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nThe disc: %lld ms a seek, %.1f MB/s; the local folder: this machine's.\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(DiscTiming.seek).count()),
                DiscTiming.bytesPerSecond / 1e6);
    const std::string local = RunName("BM_Startup", {Local});
    const std::string disc = RunName("BM_Startup", {OnDisc});
    // A filter on the command line may have left out either run, and the ratio needs both.
    if (reporter.Has(local) && reporter.Has(disc)) {
        const double l = reporter.Counter(local, "first_frame_ms");
        const double d = reporter.Counter(disc, "first_frame_ms");
        std::printf("Start-up, first frame: local %.0f ms, disc %.0f ms = %.2f x (target <= 1.2); "
                    "the catalogue on it: local %.0f ms, disc %.0f ms\n",
                    l, d, d / l, reporter.Counter(local, "catalogue_ms"),
                    reporter.Counter(disc, "catalogue_ms"));
    }
    for (const What what : {What::Sample, What::Photos}) {
        const char* name = what == What::Sample ? "sample collection" : "12-megapixel photographs";
        const std::string bare = RunName("BM_BareDecode", {int64_t(what)});
        // 0 when the bare decode was filtered out; the floor is then seek and read alone.
        const double decode = reporter.Time(bare);
        // The size sets the reading time in the floor: 2.7 MB at 2 MB/s take 1350 ms, so with a
        // seek of 100 ms and a decode of 40 ms the floor is 1490 ms.
        const double bytes = double(QFileInfo(browsed.bursts.at(what).finalPreview).size());
        // One seek, reading the file, its decode: what the final preview cannot be faster than.
        const double floor = std::chrono::duration<double, std::milli>(DiscTiming.seek).count() +
                             bytes / DiscTiming.bytesPerSecond * 1e3 + decode;
        // The rates have to match those BM_HoldDown is registered with, since a name that was
        // never run is passed over without a line.
        for (const int64_t rate : {10, 30}) {
            for (const Where where : {Where::Local, Where::Disc}) {
                const std::string run =
                    RunName("BM_HoldDown", {int64_t(what), int64_t(where), rate});
                if (!reporter.Has(run)) {
                    continue;
                }
                const auto figure = [&](const char* counter) {
                    return reporter.Counter(run, counter);
                };
                std::printf("%s, %s, %lld keys/s: a key %.1f ms at most (%.1f ms of the thread's "
                            "processor time); a key's repaint %.1f ms median, %.1f ms at most, "
                            "longest stall %.1f ms (target <= 50); last key to final preview "
                            "%.0f ms",
                            name, where == Where::Local ? "local" : "disc",
                            static_cast<long long>(rate), figure("key_max_ms"),
                            figure("key_cpu_max_ms"), figure("repaint_median_ms"),
                            figure("repaint_max_ms"), figure("stall_max_ms"), figure("final_ms"));
                // The floor is made of the disc's seek and reading speed, so the local run has
                // nothing to be compared with here.
                if (where == Where::Disc) {
                    std::printf(" = %.2f x (seek + read %.0f kB + decode %.1f ms = %.0f ms; "
                                "target <= 1.5)",
                                figure("final_ms") / floor, bytes / 1e3, decode, floor);
                }
                std::printf("\n");
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
