// Down keys posted to the real main window from a timer, at 30 and at 100 a second, through a
// category of 12-megapixel photographs, against one bare 1/8-scale decode of such a photograph.
#include "Application.h"
#include "Assets.h"
#include "BareDecode.h"
#include "Browser.h"
#include "Collection.h"
#include "Collections.h"
#include "Median.h"
#include "Picture.h"
#include "Reporter.h"
#include "Worker.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using bench::Median;

constexpr int Photos = 4;  // distinct files; the items' folders are links to them
constexpr int ItemCount = 200; // in category 1
constexpr int Keys = 60;   // in one burst

QString firstPhoto; // one of the photographs, for the bare decode

void MakeCollection(Collection& collection) {
    const bench::Photographs made = bench::MakePhotographs(collection, ItemCount, Photos);
    firstPhoto = made.first;
    std::printf("%d photographs of 4000 x 3000, %.2f MB each on average\n", Photos,
                double(made.bytes) / Photos / 1e6);
}

// Notes when the preview frame is painted after its picture changed.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(platform::TImage* image) : image_(image) {
        image->installEventFilter(this);
        QObject::connect(image, &platform::TImage::LoadFinished, this, [this] { shown_ = true; });
    }
    void Reset() {
        shown_ = false;
        painted_ = false;
    }
    // The picture last asked for is shown and painted; the clock when it was.
    [[nodiscard]] bool Painted() const { return painted_ && !image_->Loading(); }
    [[nodiscard]] qint64 PaintedAt() const { return paintedAt_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && shown_) {
            painted_ = true;
            paintedAt_ = clock.nsecsElapsed();
        }
        return false;
    }

  public:
    QElapsedTimer clock;

  private:
    platform::TImage* image_;
    bool shown_ = false;
    bool painted_ = false;
    qint64 paintedAt_ = 0;
};

// The processor time this thread has used: what a key costs the user-interface thread, whatever
// else the machine is doing.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// The key as the window system hands it to the list, without the test library's simulation.
void SendDown(QWidget* list) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &release);
}

// The window shown as the program shows it, with its viewer, settled on its first item.
struct Window {
    TestBrowser browser;
    PaintWatch watch{browser.Preview()};
    Window() {
        browser.form.show();
        RunUntil([this] { return browser.Session().Started() && !browser.Preview()->Loading(); });
        Settle();
    }
    // Until every job of the medium's worker, prefetches included, has come back.
    void Settle() const {
        RunUntil([this] { return browser.Session().Head().Idle(); });
    }
    [[nodiscard]] platform::WorkerCounts Counts() { return browser.Session().Head().Counts(); }
    void Down() { SendDown(browser.Grid()); }
};

void BM_BareEighthDecode(benchmark::State& state) {
    platform::PictureRequest request;
    request.frame = QSize(292, 217); // shrink-to-fit: the 1/8 scale covers 289 × 217
    BareDecodeEach(state, firstPhoto.toStdString(), request);
}

void BM_HoldDown(benchmark::State& state) {
    const int perSecond = int(state.range(0));
    std::vector<double> keyMs;
    std::vector<double> keyCpuMs;
    std::vector<double> settleMs;
    platform::WorkerCounts total;
    for (auto _ : state) {
        Window window;
        const platform::WorkerCounts before = window.Counts();
        window.watch.clock.start();
        int sent = 0;
        qint64 lastKeyAt = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (sent == Keys) {
                return;
            }
            if (sent == Keys - 1) {
                window.watch.Reset();
            }
            const qint64 start = window.watch.clock.nsecsElapsed();
            const double cpuStart = ThreadCpuMs();
            window.Down();
            keyCpuMs.push_back(ThreadCpuMs() - cpuStart);
            const qint64 end = window.watch.clock.nsecsElapsed();
            keyMs.push_back(double(end - start) / 1e6);
            lastKeyAt = start;
            ++sent;
        });
        timer.start(1000 / perSecond);
        RunUntil([&] { return sent == Keys && window.watch.Painted(); });
        timer.stop();
        settleMs.push_back(double(window.watch.PaintedAt() - lastKeyAt) / 1e6);
        window.Settle();
        const platform::WorkerCounts after = window.Counts();
        total.submitted += after.submitted - before.submitted;
        total.started += after.started - before.started;
        total.delivered += after.delivered - before.delivered;
        total.cancelled += after.cancelled - before.cancelled;
        if (window.browser.Model().Row() != Keys) {
            state.SkipWithError("the selection did not follow the keys");
        }
        if (!window.browser.errors.isEmpty()) {
            state.SkipWithError("a picture could not be shown");
        }
    }
    const auto runs = double(state.iterations());
    state.counters["key_median_ms"] = Median(keyMs);
    state.counters["key_max_ms"] = *std::max_element(keyMs.begin(), keyMs.end());
    state.counters["key_cpu_median_ms"] = Median(keyCpuMs);
    state.counters["key_cpu_max_ms"] = *std::max_element(keyCpuMs.begin(), keyCpuMs.end());
    state.counters["settle_ms"] = Median(settleMs);
    state.counters["decodes_started"] = total.started / runs;
    state.counters["decodes_finished"] = total.delivered / runs;
    state.counters["decodes_cancelled"] = total.cancelled / runs;
}

// One Down to a neighbour whose preview was decoded while the selection rested: from the key to
// its picture painted.
void BM_DownToPrefetchedNeighbour(benchmark::State& state) {
    Window window;
    std::vector<double> ms;
    for (auto _ : state) {
        window.Settle();
        window.watch.Reset();
        window.watch.clock.start();
        window.Down();
        RunUntil([&] { return window.watch.Painted(); });
        ms.push_back(double(window.watch.PaintedAt()) / 1e6);
    }
    state.counters["median_ms"] = Median(ms);
}

// The bare decode last, when the files and the machine are warm: the first decodes after the
// photographs are written are the slowest of the run.
BENCHMARK(BM_HoldDown)->Arg(30)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownToPrefetchedNeighbour)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEighthDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    cb_init_assets();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Collection collection; // the working folder while the benchmarks run
    MakeCollection(collection);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double bare = reporter.Time("BM_BareEighthDecode");
    std::printf("\nBare 1/8-scale decode of one photograph: %.1f ms\n", bare);
    for (const int rate : {30, 100}) {
        const std::string run = "BM_HoldDown/" + std::to_string(rate);
        if (!reporter.Has(run)) {
            continue;
        }
        const auto figure = [&](const char* counter) { return reporter.Counter(run, counter); };
        const double settle = figure("settle_ms");
        std::printf("%3d keys/s: one key %.2f ms median, %.2f ms max (target <= 2; processor "
                    "time of the window's thread %.2f ms median, %.2f ms max); last key to final "
                    "preview painted %.1f ms = %.2f x bare decode (target <= 1.5)\n",
                    rate, figure("key_median_ms"), figure("key_max_ms"),
                    figure("key_cpu_median_ms"), figure("key_cpu_max_ms"), settle,
                    bare > 0 ? settle / bare : 0.0);
    }
    const std::string neighbour = "BM_DownToPrefetchedNeighbour";
    if (reporter.Has(neighbour) && bare > 0) {
        const double ms = reporter.Counter(neighbour, "median_ms");
        std::printf("Down to a prefetched neighbour: %.2f ms = %.3f x bare decode (target <= "
                    "0.1)\n",
                    ms, ms / bare);
    }
    benchmark::Shutdown();
    return 0;
}
