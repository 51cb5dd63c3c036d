// A disc image against the folder it was made from, in one run, on a tree shaped like a
// collection (400 item folders of a preview and a picture, and a 3 MB file):
//  - opening: the image's index read once, against listing every folder of the tree, which is
//    what the index knows;
//  - the status of an item's picture;
//  - a preview (16 KB) and the 3 MB file opened and read whole.
// The ratios image/folder are printed after the runs; reading is to cost the same.
#include "FolderMedium.h"
#include "ImageMaker.h"
#include "ImageMedium.h"
#include "Median.h"
#include "Reporter.h"
#include "TempDir.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int Items = 400;

// The order of the members matters: tree and image are initialised from dir, so dir has to come
// first. The paths in previews and pictures are relative to the tree, which lets the same string
// name a file in the folder and in the image.
struct Corpus {
    testsupport::TempDir dir;
    fs::path tree = dir.Path() / "tree";
    fs::path image = dir.Path() / "disc.iso";
    std::vector<std::string> previews;
    std::vector<std::string> pictures;
};

// Fills the file with noise computed from the seed, so each run gets the same bytes. The 32-bit
// state wraps on overflow, and its top byte is taken because the low bits of such a generator
// repeat after a few steps. Seed 1 becomes 1,015,568,748, whose top byte is 60.
void WriteFile(const fs::path& file, std::size_t size, std::uint32_t seed) {
    fs::create_directories(file.parent_path());
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1'664'525 + 1'013'904'223;
        byte = static_cast<char>(seed >> 24);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // image is made from the tree.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Writes about 33.4 MB: 400 items of 76,000 bytes, the big file and a small one. The image is made
// last, as it must hold all of them. Returns null after printing the reason if that fails.
std::unique_ptr<Corpus> MakeCorpus() {
    auto corpus = std::make_unique<Corpus>();
    WriteFile(corpus->tree / "DB" / "Menu.mob", 2'000, 1);
    WriteFile(corpus->tree / "Data" / "big.bin", 3'000'000, 2);
    for (int i = 0; i < Items; ++i) {
        const std::string folder = "Data/Soft/item" + std::to_string(i);
        corpus->previews.push_back(folder + "/pic1.jpg");
        corpus->pictures.push_back(folder + "/foto.jpg");
        WriteFile(corpus->tree / corpus->previews.back(), 16'000, 3 + i);
        WriteFile(corpus->tree / corpus->pictures.back(), 60'000, 5 + i);
    }
    const std::string failed = testsupport::MakeImage(corpus->tree, corpus->image);
    if (!failed.empty()) {
        std::fprintf(stderr, "%s\n", failed.c_str());
        return nullptr;
    }
    return corpus;
}

// Gives both kinds behind the same interface, so that the benchmarks run the same code on either.
// An error of OpenImage is printed here as an errno value.
std::unique_ptr<medium::Medium> OpenMedium(const Corpus& corpus, bool image) {
    if (!image) {
        return std::make_unique<medium::FolderMedium>(corpus.tree);
    }
    std::unique_ptr<medium::ImageMedium> disc;
    medium::ImageRefusal refusal;
    if (const int error = medium::OpenImage(corpus.image, disc, refusal); error != 0) {
        std::fprintf(stderr, "%s: %s\n", corpus.image.c_str(), std::strerror(error));
    }
    return disc;
}

// Counts the names below path, going down into each folder; one that cannot be listed adds 0. The
// corpus has 1,205 names: 2 at the root, 1 in DB, 2 in Data, 400 items and their 800 files. The
// root is the empty path, and joining without a slash there keeps paths relative.
int ListAll(medium::Medium& disc, const std::string& path) {
    std::vector<medium::Entry> entries;
    int names = disc.List(path, entries) == 0 ? static_cast<int>(entries.size()) : 0;
    for (const medium::Entry& entry : entries) {
        if (entry.kind == medium::Kind::Folder) {
            names += ListAll(disc, path.empty() ? entry.name : path + '/' + entry.name);
        }
    }
    return names;
}

// The medium is opened and destroyed inside the loop, so both are part of the time.
void BenchOpen(benchmark::State& state, const Corpus& corpus, bool image) {
    for (auto _ : state) {
        const std::unique_ptr<medium::Medium> disc = OpenMedium(corpus, image);
        if (disc == nullptr) {
            state.SkipWithError("the medium does not open");
            return;
        }
        // The folder's index is what the image's gives: every name, with what it is.
        if (!image) {
            // The count is handed over so that the compiler cannot drop the walk as unused.
            benchmark::DoNotOptimize(ListAll(*disc, ""));
        }
    }
}

// Opening happens before the loop and is not timed. The index goes round the 400 pictures, so
// consecutive iterations ask about different files.
void BenchStatus(benchmark::State& state, const Corpus& corpus, bool image) {
    const std::unique_ptr<medium::Medium> disc = OpenMedium(corpus, image);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(disc->Status(corpus.pictures[next++ % corpus.pictures.size()]));
    }
}

void BenchRead(benchmark::State& state, const Corpus& corpus, bool image, bool big) {
    const std::unique_ptr<medium::Medium> disc = OpenMedium(corpus, image);
    std::vector<char> buffer(64 * 1024);
    std::size_t next = 0;
    for (auto _ : state) {
        // Both branches yield a string by value, so the path is copied in every iteration, at the
        // same cost for folder and image.
        const std::string& path =
            big ? std::string("Data/big.bin") : corpus.previews[next++ % corpus.previews.size()];
        std::unique_ptr<medium::File> file;
        if (disc->Open(path, file) != 0) {
            state.SkipWithError("a file does not open");
            return;
        }
        std::int64_t at = 0;
        // The 1 only gets the loop started; a result of 0 or less ends it. When reads fill the 64
        // KB buffer, the big file takes 46 of them and one more that finds the end, a preview one
        // and one more.
        for (std::int64_t got = 1; got > 0; at += got) {
            got = file->ReadAt(at, buffer.data(), static_cast<std::int64_t>(buffer.size()));
        }
        benchmark::DoNotOptimize(at);
    }
}

// Looks results up by the names that main registers, so the two must change together. A pair is
// skipped if either run is absent, for example through a benchmark filter, or if the folder's time
// cannot serve as a divisor. Below 1 the image was the faster.
void PrintRatios(const bench::Reporter& report) {
    for (const char* what : {"Open", "Status", "ReadPreview", "ReadBig"}) {
        const std::string folder = std::string(what) + "/folder";
        const std::string image = std::string(what) + "/image";
        if (!report.Has(folder) || !report.Has(image) || report.Time(folder) <= 0) {
            continue;
        }
        std::printf("ratio image/folder %s: %.3f (%.4g us / %.4g us)\n", what,
                    report.Time(image) / report.Time(folder), report.Time(image),
                    report.Time(folder));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so what remains is unknown. Checking
    // before MakeCorpus lets a mistyped flag fail without writing the tree.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::unique_ptr<Corpus> corpus = MakeCorpus();
    if (corpus == nullptr) {
        return 1;
    }
    for (const bool image : {false, true}) {
        const std::string medium = image ? "/image" : "/folder";
        // The arguments are stored until the benchmarks run, and std::cref stores a reference
        // instead of a Corpus. The corpus must therefore outlive RunSpecifiedBenchmarks.
        benchmark::RegisterBenchmark(("Open" + medium).c_str(), BenchOpen, std::cref(*corpus),
                                     image)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Status" + medium).c_str(), BenchStatus, std::cref(*corpus),
                                     image)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        for (const bool big : {false, true}) {
            benchmark::RegisterBenchmark(((big ? "ReadBig" : "ReadPreview") + medium).c_str(),
                                         BenchRead, std::cref(*corpus), image, big)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    // The reporter is given to the run and then read by PrintRatios, which has results to print
    // only once the run is over.
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
