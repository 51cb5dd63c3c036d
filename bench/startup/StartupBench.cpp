#include "FirstFrameRun.h"
#include "Median.h"
#include "Reporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Start-up to the first painted frame, as whole processes on the X server in DISPLAY (run it
// under xvfb-run), beside a bare Qt window that quits at its first paint. A program's start-up
// runs from its start until the painting of that frame is done, as the program notes it: what it
// does after the frame, and its exit, are left out (the time to exit is printed beside).
//
// The programs start in turn (bare window, browser, browser until its first preview), and the
// ratios are the medians of each turn's own ratios: the machine is shared, and its load swings
// over seconds, so two programs timed one after the other in separate batches compare the load
// as much as the programs.

namespace {

using bench::MedianOf;
using bench::RunToFirstFrame;

// The resident memory each program notes at its first frame, in kB.
const std::string BareRss = "/tmp/cb-startup-bare-rss." + std::to_string(getpid());
const std::string BrowserRss = "/tmp/cb-startup-browser-rss." + std::to_string(getpid());
struct Turn {
    // From each program's start to its first frame drawn, in ms.
    double bare = 0;
    double browser = 0;
    double preview = 0; // the browser until its first preview (a 4000 x 3000 photograph) is drawn
    // From start to exit.
    double bareExit = 0;
    double browserExit = 0;
};

// Every turn of every repetition, for the ratios printed at the end.
std::vector<Turn>& Turns() {
    static std::vector<Turn> turns;
    return turns;
}

bool RunTurn(Turn& turn) {
    setenv("CB_STARTUP_RSS", BareRss.c_str(), 1);
    unsetenv("CB_STARTUP_UNTIL");
    turn.bare = RunToFirstFrame(BARE_WINDOW, SAMPLE_COLLECTION, {}, &turn.bareExit);
    setenv("CB_STARTUP_RSS", BrowserRss.c_str(), 1);
    turn.browser =
        RunToFirstFrame(BROWSER_FIRST_FRAME, SAMPLE_COLLECTION, {}, &turn.browserExit);
    unsetenv("CB_STARTUP_RSS");
    setenv("CB_STARTUP_UNTIL", "preview", 1);
    turn.preview = RunToFirstFrame(BROWSER_FIRST_FRAME, SAMPLE_COLLECTION);
    return turn.bare > 0 && turn.browser > 0 && turn.preview > 0;
}

// The time of one iteration is the browser's start-up to its first frame; the counters give the
// medians of this run's turns.
void BM_StartupInTurn(benchmark::State& state) {
    std::vector<Turn> turns;
    for (auto _ : state) {
        Turn turn;
        if (!RunTurn(turn)) {
            state.SkipWithError("a program could not start or failed");
            break;
        }
        state.SetIterationTime(turn.browser / 1000.0);
        turns.push_back(turn);
    }
    state.counters["bare_ms"] = MedianOf(turns, &Turn::bare);
    state.counters["preview_ms"] = MedianOf(turns, &Turn::preview);
    Turns().insert(Turns().end(), turns.begin(), turns.end());
}

double MedianKb(const std::string& file) {
    std::vector<double> values;
    if (std::FILE* in = std::fopen(file.c_str(), "r")) {
        long kb = 0;
        while (std::fscanf(in, "%ld", &kb) == 1) {
            values.push_back(double(kb));
        }
        std::fclose(in);
    }
    std::remove(file.c_str());
    return bench::Median(values);
}

BENCHMARK(BM_StartupInTurn)->Unit(benchmark::kMillisecond)->Iterations(12)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "needs an X server: run it as  xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const std::vector<Turn>& turns = Turns();
    if (!turns.empty()) {
        std::printf("%zu turns; medians to the first frame: bare window %.1f ms, browser %.1f ms"
                    " (to exit: %.1f ms, %.1f ms)\n",
                    turns.size(), MedianOf(turns, &Turn::bare), MedianOf(turns, &Turn::browser),
                    MedianOf(turns, &Turn::bareExit), MedianOf(turns, &Turn::browserExit));
        std::printf("start-up ratio browser / bare window: %.2f (target at most 1.15)\n",
                    MedianOf(turns, [](const Turn& t) { return t.browser / t.bare; }));
        std::printf("first preview drawn, ratio to the bare window: %.2f\n",
                    MedianOf(turns, [](const Turn& t) { return t.preview / t.bare; }));
        std::printf("start to exit, ratio browser / bare window: %.2f\n",
                    MedianOf(turns, [](const Turn& t) { return t.browserExit / t.bareExit; }));
    }
    const double bareKb = MedianKb(BareRss);
    const double browserKb = MedianKb(BrowserRss);
    if (bareKb > 0 && browserKb > 0) {
        std::printf("resident memory at the first frame: browser %.0f kB, bare window %.0f kB,"
                    " ratio %.2f (target at most 1.5)\n",
                    browserKb, bareKb, browserKb / bareKb);
    }
    benchmark::Shutdown();
    return 0;
}
