// The real browser, started as a user starts it, on a real slow disc (build/slowdisc: a FUSE
// mirror with one read head, 100 ms a seek or a folder, 2 MB/s) against the same on the local
// folder, on the X server in DISPLAY (run it under xvfb-run). It is driven with keys through XTEST
// and watched from outside: every drawing into its windows through DAMAGE, the pixels they show,
// the windows it maps (an error box is one), and, from the disc's server, the requests that the
// program's user-interface thread (its main thread) made of the disc and how long they took.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench_disc_window [--shots=DIR]
//
// Every iteration mounts a disc of its own, so that no run finds names its predecessor looked up.
// --shots=DIR keeps screenshots of what the user sees when the disc goes and comes back.
#include "BareDecode.h"
#include "Collection.h"
#include "Collections.h"
#include "Median.h"
#include "Picture.h"
#include "Process.h"
#include "Reporter.h"
#include "SlowDisc.h"
#include "TempDir.h"
#include "XDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bench::Median;
using bench::RunName;
using Clock = XDesk::Clock;
using testsupport::SlowDisc;

const testsupport::ReadHead::Timing DiscTiming{100ms, 2'000'000};
constexpr unsigned KeyDown = 0xff54;
constexpr unsigned KeyReturn = 0xff0d;

// Where the main window shows what is measured, in its own coordinates (a 1-pixel border, the
// panel at 112).
const QRect FirstSlot(193, 159, 200, 16);
const QRect PreviewFrame(495, 158, 292, 217);
// The rows, the preview and the description: what a key redraws. The tabs above them blink on a
// timer of their own, which says nothing about the keys.
const QRect ListAndDetail(185, 150, 615, 450);
const QSize MainSize(800, 600);
const QRgb Highlight = qRgb(251, 197, 6);

constexpr int MinKeys = 39; // in one burst, at least, as the issue measured it
constexpr int PhotoItems = 60;

enum class Where { Local, Disc };
using bench::What;

bench::Browsed browsed; // the collections, and the burst through each
QString shots;          // where screenshots go; none when empty

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
// From `from` to `at`; -1 when `at` never came (the end of time).
double MsOrNever(Clock::time_point at, Clock::time_point from) {
    return at == Clock::time_point::max() ? -1 : Ms(at - from);
}

testsupport::ReadHead::Counters CountersOf(SlowDisc& disc) {
    return disc.Counters().value_or(testsupport::ReadHead::Counters{});
}

// What a benchmark's runs measured, by counter; each counter is reported as the median of its
// runs'.
class Samples {
  public:
    void Add(const char* counter, double value) { samples_[counter].push_back(value); }
    void SetMedians(benchmark::State& state) const {
        for (const auto& [counter, values] : samples_) {
            state.counters[counter] = Median(values);
        }
    }

  private:
    std::map<std::string, std::vector<double>> samples_;
};

XDesk& Desk() {
    static XDesk desk;
    return desk;
}

// The browser as its autorun starts it: the collection given, the working folder its root (or,
// where the root cannot be entered, as a desktop entry starts it, from the root of the system).
class Browser {
  public:
    explicit Browser(const std::filesystem::path& root) {
        bench::ProcessSetup setup;
        setup.arguments = {root.string()};
        setup.environment = {"QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + dir_.Path().string()};
        setup.output = (dir_.Path() / "browser.log").string();
        const bench::StartedProcess started = bench::StartProcess(
            BROWSER, ::access(root.c_str(), X_OK) == 0 ? root.c_str() : "/", setup);
        pid_ = started.pid;
        started_ = started.at;
    }
    ~Browser() {
        if (pid_ <= 0) {
            return;
        }
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + 5s;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            Desk().PumpFor(10ms);
        }
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    [[nodiscard]] pid_t Pid() const { return pid_; }
    [[nodiscard]] Clock::time_point Started() const { return started_; }
    [[nodiscard]] bool Running() const {
        int status = 0;
        return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
    }

  private:
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    Clock::time_point started_;
};

// One run: the collection on its medium, the browser on it, and what the desk saw.
struct Run {
    Run(What collection, Where where) : what(collection) {
        if (where == Where::Disc) {
            disc.emplace(browsed.roots.at(what).toStdString(), DiscTiming);
            if (!disc->Mounted()) {
                error = "the disc did not mount: " + disc->Error();
            }
        }
    }
    [[nodiscard]] std::filesystem::path Root() const {
        return disc ? disc->MountPoint()
                    : std::filesystem::path(browsed.roots.at(what).toStdString());
    }
    void Launch() {
        Desk().ClearDamage();
        browser.emplace(Root());
        if (browser->Pid() <= 0) {
            error = "the browser did not start";
        }
    }

    // The main window once it is mapped: the 800 x 600 window of the browser.
    [[nodiscard]] xcb_window_t Main() {
        if (main == 0 && browser) {
            for (const XDesk::Window& w : Desk().MappedOf(browser->Pid())) {
                if (w.geometry.size() == MainSize) {
                    main = w.id;
                }
            }
        }
        return main;
    }
    // The windows of the browser but its main window: its error boxes.
    [[nodiscard]] int Boxes() {
        int n = 0;
        for (const XDesk::Window& w : Desk().MappedOf(browser->Pid())) {
            n += w.id != Main();
        }
        return n;
    }
    [[nodiscard]] bool Highlighted() {
        const QImage slot = Desk().Grab(Main(), FirstSlot);
        int lit = 0;
        for (int y = 0; y < slot.height(); ++y) {
            for (int x = 0; x < slot.width(); ++x) {
                const QRgb c = slot.pixel(x, y);
                lit += qAbs(qRed(c) - qRed(Highlight)) < 8 &&
                       qAbs(qGreen(c) - qGreen(Highlight)) < 8 &&
                       qAbs(qBlue(c) - qBlue(Highlight)) < 8;
            }
        }
        return lit > 20;
    }
    // The first drawing into the main window at or after `since`; none: the end of time.
    [[nodiscard]] Clock::time_point DrawnAfter(Clock::time_point since,
                                               QRect within = ListAndDetail) const {
        for (const XDesk::Damage& d : Desk().Damages()) {
            if (d.window == main && d.at >= since && d.area.intersects(within)) {
                return d.at;
            }
        }
        return Clock::time_point::max();
    }
    // The first drawing of the main window since the browser started.
    [[nodiscard]] Clock::time_point FirstFrame() const {
        return DrawnAfter(browser->Started(), QRect(QPoint(0, 0), MainSize));
    }
    [[nodiscard]] Clock::time_point LastDrawn(QRect within = ListAndDetail) const {
        Clock::time_point last{};
        for (const XDesk::Damage& d : Desk().Damages()) {
            if (d.window == main && d.area.intersects(within)) {
                last = std::max(last, d.at);
            }
        }
        return last;
    }

    // Waits for the catalogue on the screen (the first row highlighted): when the main window was
    // first drawn, and when the catalogue was. False when it did not come within `patience`.
    bool WaitCatalogue(Clock::duration patience = 60s) {
        const auto deadline = Clock::now() + patience;
        std::size_t seen = 0;
        while (Clock::now() < deadline && browser->Running()) {
            Desk().PumpFor(5ms);
            if (Main() == 0 || Desk().Damages().size() == seen) {
                continue;
            }
            seen = Desk().Damages().size();
            if (Boxes() == 0 && Highlighted()) {
                firstFrame = FirstFrame();
                catalogue = LastDrawn();
                return true;
            }
        }
        error = "the catalogue did not come on the screen";
        return false;
    }

    // Waits until nothing has been drawn and the disc has served nothing for `quiet`.
    void WaitQuiet(Clock::duration quiet = 1500ms, Clock::duration patience = 60s) {
        const auto deadline = Clock::now() + patience;
        std::int64_t calls = -1;
        auto discChanged = Clock::now();
        while (Clock::now() < deadline) {
            Desk().PumpFor(100ms);
            const auto now = Clock::now();
            if (disc && disc->Mounted()) {
                const std::int64_t c = CountersOf(*disc).calls;
                if (c != calls) {
                    calls = c;
                    discChanged = now;
                }
            }
            if (now - std::max(LastDrawn(), discChanged) >= quiet) {
                return;
            }
        }
    }

    // The error boxes until `until`: when the first came (the end of time: none did), and the
    // most at once. `shotAtFirst`, when given, names the screenshot taken as the first comes.
    struct BoxWatch {
        Clock::time_point first = Clock::time_point::max();
        int most = 0;
    };
    BoxWatch WatchBoxes(Clock::time_point until, const QString& shotAtFirst = {}) {
        BoxWatch seen;
        while (Clock::now() < until) {
            Desk().PumpFor(20ms);
            const int now = Boxes();
            if (now > 0 && seen.first == Clock::time_point::max()) {
                seen.first = Clock::now();
                if (!shotAtFirst.isEmpty()) {
                    Shot(shotAtFirst);
                }
            }
            seen.most = std::max(seen.most, now);
        }
        return seen;
    }

    // The calls the browser's user-interface thread (its main thread) has made of the disc.
    [[nodiscard]] SlowDisc::ThreadCalls UiCalls() {
        return disc && browser ? disc->CallsBy(browser->Pid()).value_or(SlowDisc::ThreadCalls{})
                               : SlowDisc::ThreadCalls{};
    }

    void Shot(const QString& name) const {
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            Desk().GrabScreen().save(QDir(shots).filePath(name + QStringLiteral(".png")));
        }
    }

    What what = What::Sample;
    std::optional<SlowDisc> disc;
    std::optional<Browser> browser;
    xcb_window_t main = 0;
    Clock::time_point firstFrame;
    Clock::time_point catalogue;
    std::string error;
};

// Started and ready for keys: the catalogue on the screen, everything read, the focus on it.
bool Ready(Run& run, benchmark::State& state) {
    run.Launch();
    if (!run.error.empty() || !run.WaitCatalogue()) {
        state.SkipWithError(run.error.c_str());
        return false;
    }
    Desk().PointerAway();
    Desk().Focus(run.Main());
    run.WaitQuiet();
    return true;
}

void BM_Startup(benchmark::State& state) {
    const auto where = Where(state.range(0));
    Samples samples;
    bool first = true;
    for (auto _ : state) {
        Run run(What::Sample, where);
        run.Launch();
        if (where == Where::Disc && first && !shots.isEmpty()) {
            // What the user sees while the catalogue is read from the disc.
            const auto deadline = Clock::now() + 30s;
            while (Clock::now() < deadline &&
                   (run.Main() == 0 || run.FirstFrame() == Clock::time_point::max())) {
                Desk().PumpFor(5ms);
            }
            Desk().PumpFor(500ms);
            run.Shot(QStringLiteral("startup-disc-loading"));
        }
        if (!run.error.empty() || !run.WaitCatalogue()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        samples.Add("first_frame_ms", Ms(run.firstFrame - run.browser->Started()));
        samples.Add("catalogue_ms", Ms(run.catalogue - run.browser->Started()));
        samples.Add("ui_calls", double(run.UiCalls().calls));
        first = false;
    }
    samples.SetMedians(state);
}

// Down held: `keys` keys at `perSecond`, from the first item.
void BM_HoldDown(benchmark::State& state) {
    const auto what = What(state.range(0));
    const auto where = Where(state.range(1));
    const int perSecond = int(state.range(2));
    const int keys = browsed.bursts.at(what).keys;
    Samples samples;
    bool first = true;
    for (auto _ : state) {
        Run run(what, where);
        if (!Ready(run, state)) {
            return;
        }
        const SlowDisc::ThreadCalls before = run.UiCalls();
        Desk().ClearDamage();
        std::vector<Clock::time_point> keyAt;
        const auto start = Clock::now();
        for (int k = 0; k < keys; ++k) {
            Desk().Pump(start + k * std::chrono::microseconds(1'000'000 / perSecond));
            keyAt.push_back(Clock::now());
            Desk().Key(KeyDown);
        }
        run.WaitQuiet(2s);
        const SlowDisc::ThreadCalls after = run.UiCalls();

        // Drawings a millisecond apart or less are one repaint.
        std::vector<Clock::time_point> repaints;
        for (const XDesk::Damage& d : Desk().Damages()) {
            if (d.window == run.main && d.area.intersects(ListAndDetail) &&
                (repaints.empty() || d.at - repaints.back() > 1ms)) {
                repaints.push_back(d.at);
            }
        }
        std::vector<double> latencies;
        for (const Clock::time_point at : keyAt) {
            const Clock::time_point drawn = run.DrawnAfter(at);
            latencies.push_back(drawn == Clock::time_point::max() ? 1e9 : Ms(drawn - at));
        }
        // Between the first key and the repaint of the last: how long the window went unpainted.
        const Clock::time_point end = run.DrawnAfter(keyAt.back());
        std::vector<double> gaps;
        Clock::time_point previous = keyAt.front();
        for (const Clock::time_point at : repaints) {
            if (at > previous && at <= end) {
                gaps.push_back(Ms(at - previous));
                previous = at;
            }
        }
        const Clock::time_point final = run.LastDrawn(PreviewFrame);
        if (final < keyAt.back() || gaps.empty()) {
            state.SkipWithError("no final preview after the last key");
            return;
        }
        samples.Add("gap_median_ms", Median(gaps));
        samples.Add("gap_max_ms", *std::max_element(gaps.begin(), gaps.end()));
        samples.Add("key_repaint_median_ms", Median(latencies));
        samples.Add("key_repaint_max_ms", *std::max_element(latencies.begin(), latencies.end()));
        samples.Add("final_ms", Ms(final - keyAt.back()));
        samples.Add("ui_calls", double(after.calls - before.calls));
        samples.Add("ui_wait_ms", Ms(after.answering - before.answering));
        if (!shots.isEmpty() && first) {
            run.Shot(QStringLiteral("burst-%1-%2-%3")
                         .arg(what == What::Sample ? "sample" : "photos",
                              where == Where::Disc ? "disc" : "local")
                         .arg(perSecond));
        }
        first = false;
    }
    state.counters["keys"] = keys;
    samples.SetMedians(state);
}

// A disc that takes 2 s to fail each request: one key.
void BM_FailingDisc(benchmark::State& state) {
    Samples samples;
    for (auto _ : state) {
        Run run(What::Sample, Where::Disc);
        if (!Ready(run, state)) {
            return;
        }
        run.disc->Fail(EIO, 2s);
        const SlowDisc::ThreadCalls before = run.UiCalls();
        Desk().ClearDamage();
        const auto key = Clock::now();
        Desk().Key(KeyDown);
        const Run::BoxWatch boxes = run.WatchBoxes(key + 20s, QStringLiteral("failing-disc-box"));
        const SlowDisc::ThreadCalls after = run.UiCalls();
        samples.Add("key_repaint_ms", Ms(run.DrawnAfter(key) - key));
        samples.Add("boxes", boxes.most);
        samples.Add("box_after_ms", MsOrNever(boxes.first, key));
        samples.Add("ui_calls", double(after.calls - before.calls));
        run.disc->Recover();
    }
    samples.SetMedians(state);
}

// The disc goes while the browser runs, `how`: ejected (refused while anything holds it), or
// lazily unmounted; then three keys, then it comes back at the same place.
enum class Going { Eject, Lazily };
void BM_GoneAndBack(benchmark::State& state) {
    const auto how = Going(state.range(0));
    const QString name = how == Going::Eject ? QStringLiteral("eject") : QStringLiteral("lazy");
    Samples samples;
    for (auto _ : state) {
        Run run(What::Sample, Where::Disc);
        if (!Ready(run, state)) {
            return;
        }
        const auto asked = Clock::now();
        bool gone = false;
        while (!gone && Clock::now() - asked < 10s) {
            gone = how == Going::Eject ? run.disc->Eject() : run.disc->Vanish();
            if (!gone) {
                Desk().PumpFor(50ms);
            }
        }
        if (!gone) {
            state.SkipWithError(("the disc could not be taken out: " + run.disc->Error()).c_str());
            return;
        }
        samples.Add("out_ms", Ms(Clock::now() - asked));
        const auto out = Clock::now();
        for (int k = 0; k < 3; ++k) {
            Desk().Key(KeyDown);
            Desk().PumpFor(300ms);
        }
        const Run::BoxWatch boxes = run.WatchBoxes(Clock::now() + 5s);
        run.Shot(name + QStringLiteral("-1-gone"));
        samples.Add("boxes_while_gone", boxes.most);
        samples.Add("box_after_ms", MsOrNever(boxes.first, out));

        // Back at the same place: the preview of the current item is drawn again without a key.
        Desk().ClearDamage();
        const auto back = Clock::now();
        if (!run.disc->Back()) {
            state.SkipWithError(("the disc did not come back: " + run.disc->Error()).c_str());
            return;
        }
        const auto redrawn = back + 15s;
        while (Clock::now() < redrawn && run.LastDrawn(PreviewFrame) < back) {
            Desk().PumpFor(20ms);
        }
        const Clock::time_point previewAt = run.LastDrawn(PreviewFrame);
        samples.Add("preview_again_ms", previewAt < back ? -1 : Ms(previewAt - back));
        run.Shot(name + QStringLiteral("-2-back"));
        // The box closed, and on: a key draws its item, and no box comes.
        if (run.Boxes() > 0) {
            Desk().Key(KeyReturn);
            Desk().PumpFor(500ms);
        }
        Desk().Focus(run.Main());
        Desk().PumpFor(200ms);
        const auto bytes = CountersOf(*run.disc).bytes;
        const auto key = Clock::now();
        Desk().Key(KeyDown);
        run.WaitQuiet(2s, 20s);
        samples.Add("key_after_back_ms", Ms(run.DrawnAfter(key) - key));
        samples.Add("boxes_after_back", run.Boxes());
        samples.Add("bytes_after_back", double(CountersOf(*run.disc).bytes - bytes));
        run.Shot(name + QStringLiteral("-3-on"));
    }
    samples.SetMedians(state);
}

// Started while the disc cannot be read (its server gone, the mount left: ENOTCONN); then it
// comes back.
void BM_StartUnreadable(benchmark::State& state) {
    Samples samples;
    for (auto _ : state) {
        Run run(What::Sample, Where::Disc);
        if (!run.disc->Vanish(SlowDisc::Gone::Dead)) {
            state.SkipWithError(run.disc->Error().c_str());
            return;
        }
        run.Launch();
        Clock::time_point boxAt = Clock::time_point::max();
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline && run.browser->Running()) {
            Desk().PumpFor(20ms);
            if (boxAt == Clock::time_point::max() && run.Main() != 0 && run.Boxes() > 0) {
                boxAt = Clock::now();
            }
        }
        if (run.Main() == 0) {
            state.SkipWithError("no window came up");
            return;
        }
        samples.Add("first_frame_ms", Ms(run.FirstFrame() - run.browser->Started()));
        samples.Add("box_ms", MsOrNever(boxAt, run.browser->Started()));
        run.Shot(QStringLiteral("unreadable-1-start"));
        const auto back = Clock::now();
        if (!run.disc->Back()) {
            state.SkipWithError(run.disc->Error().c_str());
            return;
        }
        // The box lies below the first row: the catalogue is seen coming behind it.
        const auto waited = back + 20s;
        bool shown = false;
        while (!shown && Clock::now() < waited) {
            Desk().PumpFor(20ms);
            shown = run.Highlighted();
        }
        const auto loaded = Clock::now();
        run.Shot(QStringLiteral("unreadable-2-back"));
        if (run.Boxes() > 0) {
            Desk().Key(KeyReturn);
            Desk().PumpFor(300ms);
        }
        samples.Add("catalogue_after_back_ms", shown ? Ms(loaded - back) : -1);
        run.WaitQuiet(1s, 10s);
        run.Shot(QStringLiteral("unreadable-3-loaded"));
    }
    samples.SetMedians(state);
}

// What the disc charges for the preview a burst ends on, read alone: its folder's folder looked up
// beforehand (the burst has looked it up), then the names of its folder and file, its opening
// and its bytes, on a disc mounted afresh. With the decode, what no browser can be faster than.
void BM_DiscFloor(benchmark::State& state) {
    const auto what = What(state.range(0));
    const std::filesystem::path local = browsed.bursts.at(what).finalPreview.toStdString();
    const std::filesystem::path relative =
        local.lexically_relative(browsed.roots.at(what).toStdString());
    Samples samples;
    for (auto _ : state) {
        state.PauseTiming();
        SlowDisc disc(browsed.roots.at(what).toStdString(), DiscTiming);
        const std::filesystem::path file = disc.MountPoint() / relative;
        std::error_code ignored;
        (void)std::filesystem::status(file.parent_path().parent_path(), ignored);
        // A folder that is a link leads elsewhere on the disc: the folder it leads to too.
        const std::filesystem::path folder = local.parent_path();
        if (std::filesystem::is_symlink(folder)) {
            (void)std::filesystem::status(
                disc.MountPoint() /
                    std::filesystem::weakly_canonical(folder.parent_path() /
                                                      std::filesystem::read_symlink(folder))
                        .lexically_relative(
                            std::filesystem::canonical(browsed.roots.at(what).toStdString())),
                ignored);
        }
        const auto before = CountersOf(disc);
        state.ResumeTiming();
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> buffer(256 * 1024);
        std::int64_t bytes = 0;
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
            bytes += n;
        }
        state.PauseTiming();
        if (fd >= 0) {
            ::close(fd);
        }
        const auto after = CountersOf(disc);
        samples.Add("seeks", double(after.seeks - before.seeks));
        if (bytes != QFileInfo(browsed.bursts.at(what).finalPreview).size()) {
            state.SkipWithError("the preview could not be read from the disc");
        }
        state.ResumeTiming();
    }
    samples.SetMedians(state);
}

// The decode of the preview a burst ends on, as bare as libjpeg allows, warm.
void BM_BareDecode(benchmark::State& state) {
    const auto what = What(state.range(0));
    platform::PictureRequest request;
    request.frame = PreviewFrame.size();
    BareDecodeEach(state, browsed.bursts.at(what).finalPreview.toStdString(), request);
}

constexpr int64_t Sample = int64_t(What::Sample);
constexpr int64_t Photos = int64_t(What::Photos);
constexpr int64_t Local = int64_t(Where::Local);
constexpr int64_t OnDisc = int64_t(Where::Disc);
constexpr int Runs = 5;

BENCHMARK(BM_Startup)->Arg(Local)->Arg(OnDisc)->Iterations(Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldDown)
    ->ArgsProduct({{Sample, Photos}, {Local, OnDisc}, {10, 30}})
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FailingDisc)->Iterations(Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoneAndBack)
    ->Arg(int64_t(Going::Eject))
    ->Arg(int64_t(Going::Lazily))
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUnreadable)->Iterations(Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscFloor)->Arg(Sample)->Arg(Photos)->Iterations(Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDecode)->Arg(Sample)->Arg(Photos)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void PrintSummary(const bench::Reporter& r) {
    const auto figure = [&r](const std::string& run, const char* counter) {
        return r.Has(run) ? r.Counter(run, counter) : -1;
    };
    std::printf("\nThe disc: %lld ms a seek or a folder, %.1f MB/s, one request at a time (FUSE); "
                "medians of %d runs.\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(DiscTiming.seek).count()),
                double(DiscTiming.bytesPerSecond) / 1e6, Runs);
    const std::string local = RunName("BM_Startup", {Local});
    const std::string disc = RunName("BM_Startup", {OnDisc});
    std::printf("start-up, first frame: local %.0f ms, disc %.0f ms = %.2f x (target <= 1.2)\n",
                figure(local, "first_frame_ms"), figure(disc, "first_frame_ms"),
                figure(disc, "first_frame_ms") / figure(local, "first_frame_ms"));
    std::printf("start-up to the catalogue on screen: local %.0f ms, disc %.0f ms; requests of the "
                "user-interface thread to the disc: %.0f\n",
                figure(local, "catalogue_ms"), figure(disc, "catalogue_ms"),
                figure(disc, "ui_calls"));
    for (const What what : {What::Sample, What::Photos}) {
        const double decode = r.Time(RunName("BM_BareDecode", {int64_t(what)}));
        const double bytes = double(QFileInfo(browsed.bursts.at(what).finalPreview).size());
        const double floor =
            Ms(DiscTiming.seek) + bytes / double(DiscTiming.bytesPerSecond) * 1e3 + decode;
        const std::string alone = RunName("BM_DiscFloor", {int64_t(what)});
        const double discFloor = r.Time(alone) + decode;
        for (const int64_t rate : {10, 30}) {
            for (const Where where : {Where::Local, Where::Disc}) {
                const std::string run =
                    RunName("BM_HoldDown", {int64_t(what), int64_t(where), rate});
                if (!r.Has(run)) {
                    continue;
                }
                std::printf("%s, %s, %lld keys of Down at %lld/s: between repaints %.1f ms median, "
                            "%.1f ms at most; a key to its repaint %.1f ms median, %.1f ms at most "
                            "(target <= 50); last key to final preview %.0f ms",
                            what == What::Sample ? "sample collection" : "12-megapixel photographs",
                            where == Where::Local ? "local" : "disc",
                            static_cast<long long>(figure(run, "keys")),
                            static_cast<long long>(rate), figure(run, "gap_median_ms"),
                            figure(run, "gap_max_ms"), figure(run, "key_repaint_median_ms"),
                            figure(run, "key_repaint_max_ms"), figure(run, "final_ms"));
                if (where == Where::Disc) {
                    std::printf(" = %.2f x (seek + read %.0f kB + decode %.1f ms = %.0f ms; target "
                                "<= 1.5) = %.2f x that file alone on this disc (%.0f seeks, "
                                "%.0f ms with the decode); the user-interface thread: %.0f "
                                "requests, %.0f ms",
                                figure(run, "final_ms") / floor, bytes / 1e3, decode, floor,
                                figure(run, "final_ms") / discFloor, figure(alone, "seeks"),
                                discFloor, figure(run, "ui_calls"), figure(run, "ui_wait_ms"));
                }
                std::printf("\n");
            }
        }
    }
    const std::string failing = "BM_FailingDisc";
    std::printf("a disc that takes 2 s to fail each request, one key: its repaint after %.0f ms; "
                "%.0f error box(es), the first after %.0f ms; %.0f requests of the "
                "user-interface thread\n",
                figure(failing, "key_repaint_ms"), figure(failing, "boxes"),
                figure(failing, "box_after_ms"), figure(failing, "ui_calls"));
    for (const Going how : {Going::Eject, Going::Lazily}) {
        const std::string run = RunName("BM_GoneAndBack", {int64_t(how)});
        std::printf("the disc %s while the browser runs: out after %.0f ms; %.0f box(es) while it "
                    "is out, %.0f ms after it went; back at the same place: the preview drawn "
                    "again after %.0f ms, the next key drawn after %.0f ms, %.0f bytes read for "
                    "it, %.0f box(es) left\n",
                    how == Going::Eject ? "ejected" : "lazily unmounted", figure(run, "out_ms"),
                    figure(run, "boxes_while_gone"), figure(run, "box_after_ms"),
                    figure(run, "preview_again_ms"), figure(run, "key_after_back_ms"),
                    figure(run, "bytes_after_back"), figure(run, "boxes_after_back"));
    }
    std::printf("started while the disc cannot be read: first frame after %.0f ms, a box after "
                "%.0f ms; the disc back: the catalogue on screen %.0f ms later\n",
                figure("BM_StartUnreadable", "first_frame_ms"),
                figure("BM_StartUnreadable", "box_ms"),
                figure("BM_StartUnreadable", "catalogue_after_back_ms"));
}

} // namespace

int main(int argc, char** argv) {
    // Our own option first: the library refuses what it does not know.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--shots=")) {
            shots = QString::fromStdString(arg.substr(8));
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = int(args.size());
    QCoreApplication application(count, args.data());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    if (!Desk().Error().empty()) {
        std::fprintf(stderr, "bench_disc_window: %s (run it under xvfb-run)\n",
                     Desk().Error().c_str());
        return 1;
    }
    if (const std::string why = SlowDisc::Unavailable(); !why.empty()) {
        std::fprintf(stderr, "bench_disc_window: %s\n", why.c_str());
        return 1;
    }
    Collection photos;
    browsed = bench::MakeBrowsed(QStringLiteral(SAMPLE_COLLECTION), photos, PhotoItems, MinKeys);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
