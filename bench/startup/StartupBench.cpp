#include "Median.h"
#include "Reporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Start-up to the first painted frame, as whole processes on the X server in DISPLAY (run it
// under xvfb-run), beside a bare Qt window that quits at its first paint.
extern char** environ;

namespace {

void RunProcess(benchmark::State& state, const char* program, const char* workingDirectory) {
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory);
        char* argv[] = {const_cast<char*>(program), nullptr};
        if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
}

// The resident memory each program notes at its first frame, in kB.
const std::string BareRss = "/tmp/cb-startup-bare-rss." + std::to_string(getpid());
const std::string BrowserRss = "/tmp/cb-startup-browser-rss." + std::to_string(getpid());

void BM_BareQtWindow(benchmark::State& state) {
    setenv("CB_STARTUP_RSS", BareRss.c_str(), 1);
    RunProcess(state, BARE_WINDOW, SAMPLE_COLLECTION);
}
void BM_BrowserFirstFrame(benchmark::State& state) {
    setenv("CB_STARTUP_RSS", BrowserRss.c_str(), 1);
    unsetenv("CB_STARTUP_UNTIL");
    RunProcess(state, BROWSER_FIRST_FRAME, SAMPLE_COLLECTION);
}
// The same until the first preview (a 4000 x 3000 photograph in the sample collection) is drawn.
void BM_BrowserFirstPreview(benchmark::State& state) {
    unsetenv("CB_STARTUP_RSS");
    setenv("CB_STARTUP_UNTIL", "preview", 1);
    RunProcess(state, BROWSER_FIRST_FRAME, SAMPLE_COLLECTION);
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

BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BrowserFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BrowserFirstPreview)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "needs an X server: run it as  xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double bare = reporter.Time("BM_BareQtWindow");
    const double browser = reporter.Time("BM_BrowserFirstFrame");
    const double preview = reporter.Time("BM_BrowserFirstPreview");
    if (bare > 0 && browser > 0) {
        std::printf("start-up ratio browser / bare window: %.2f (target at most 1.15)\n",
                    browser / bare);
    }
    if (bare > 0 && preview > 0) {
        std::printf("first preview drawn, ratio to the bare window: %.2f\n", preview / bare);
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
