/*
 * Measures LoadCatalogue on generated collections against a plain collating sort of the same
 * lines, and prints the ratio of the two. For each size, main builds a corpus on disk and in
 * memory, then registers one benchmark for the load and one for the baseline. Both borrow the
 * corpus and the one collator, which therefore have to live until the run is over. PrintRatios
 * finds the results by benchmark name, so the names built there and in main must agree.
 */
#include "Catalogue.h"
#include "Collation.h"
#include "Encoding.h"
#include "Reporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <unicode/ucol.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A collection of generated catalogue lines written in Windows-1251 into a temp folder.
struct Corpus {
    // Owned by this object: the destructor deletes the folder with all it holds.
    fs::path root;
    std::vector<std::u16string> decoded; // the catalogue lines in reading order

    Corpus() = default;
    // A copy would delete the same folder a second time, and while the other object still needs
    // it.
    Corpus(const Corpus&) = delete;
    Corpus& operator=(const Corpus&) = delete;
    ~Corpus() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Syllables in UTF-8, converted to Windows-1251 only once a word is complete. They include "ё",
// which Upper1251 has to treat apart.
const char* const Russian[] = {"ан", "бо", "ви", "гу", "да", "ель", "жо", "зи", "ка", "ло",
                               "му", "на", "ом", "пе", "ры", "со",  "ту", "уф", "хи", "цо",
                               "че", "ша", "щу", "эй", "юл", "яр",  "ёж", "ий"};
const char* const Latin[] = {"al", "be", "ci", "do", "eu", "fa", "go", "hi",
                             "jo", "ka", "le", "mo", "nu", "or", "pa", "qu",
                             "ro", "si", "tu", "vo", "wa", "xe", "yo", "ze"};
// The array ends with a zero byte, so a random pick uses std::size(Codes) - 1 to leave it out.
const char Codes[] = "123456789ABCDEFGHIK";

// Joins two to four syllables of a single script, so a word never mixes Cyrillic and Latin.
std::string Word(std::mt19937& rng) {
    const bool russian = rng() % 2 == 0;
    std::string word;
    const int syllables = 2 + static_cast<int>(rng() % 3);
    for (int s = 0; s < syllables; ++s) {
        word += russian ? Russian[rng() % std::size(Russian)] : Latin[rng() % std::size(Latin)];
    }
    return word;
}

// Upper-cases ASCII and Cyrillic bytes of a Windows-1251 text.
std::string Upper1251(std::string text) {
    for (char& c : text) {
        // As a signed char, a Cyrillic byte would be negative and fail the comparison with 0xE0.
        // The letters from 0xE0 up lie 32 above their capitals (0xE6 becomes 0xC6); "ё" at 0xB8
        // lies outside that block and is only 16 above its own.
        auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z') {
            b = static_cast<unsigned char>(b - 32);
        } else if (b >= 0xE0) {
            b = static_cast<unsigned char>(b - 32);
        } else if (b == 0xB8) {
            b = 0xA8;
        }
        c = static_cast<char>(b);
    }
    return text;
}

// Takes the first byte for the first letter, which holds in Windows-1251 but not in UTF-8. The
// text must not be empty, or substr(1) throws; Word gives at least two syllables.
std::string Capitalised(const std::string& text) {
    return Upper1251(text.substr(0, 1)) + text.substr(1);
}

std::vector<std::string> GenerateLines(int count) {
    // The fixed seed gives the same lines on every run with the same count. An added or removed
    // rng() call changes all that follows it.
    std::mt19937 rng(20240611u + static_cast<unsigned>(count));
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(lines.size()) < count) {
        // One roll decides the kind of line: 0 to 9 a repeat, 10 an empty line, 11 and 12 the code
        // "x", which is not among Codes, and the rest a code from Codes. While there is nothing to
        // repeat, a roll below 10 falls through to the empty line.
        const unsigned roll = rng() % 100;
        if (roll < 10 && !lines.empty()) {
            // a repeat that differs only in letter case
            const std::string& earlier = lines[rng() % lines.size()];
            // Upper-casing covers the whole line, its folder field included; the other half of the
            // repeats are exact copies.
            lines.push_back(rng() % 2 == 0 ? Upper1251(earlier) : earlier);
            continue;
        }
        if (roll < 11) {
            lines.emplace_back();
            continue;
        }
        std::string name;
        const int words = 1 + static_cast<int>(rng() % 3);
        for (int w = 0; w < words; ++w) {
            // Converted before the case is changed, because Capitalised and Upper1251 work on
            // single bytes.
            std::string word = catalogue::To1251FromUtf8(Word(rng));
            switch (rng() % 3) {
            case 0:
                word = Capitalised(word);
                break;
            case 1:
                word = Upper1251(word);
                break;
            default:
                break;
            }
            if (w > 0) {
                // now and then a hyphen, which weighs at the collation's last level
                name += rng() % 8 == 0 ? '-' : ' ';
            }
            name += word;
        }
        std::string description;
        const int descriptionWords = 5 + static_cast<int>(rng() % 8);
        for (int w = 0; w < descriptionWords; ++w) {
            if (w > 0) {
                description += ' ';
            }
            description += catalogue::To1251FromUtf8(Word(rng));
        }
        const std::string code =
            roll < 13 ? std::string("x") : std::string(1, Codes[rng() % (std::size(Codes) - 1)]);
        // No generated part contains '@', so a line that is not empty has exactly four fields.
        lines.push_back(code + "@" + name + "@folder" + std::to_string(rng() % 5000) + "@" +
                        description);
    }
    return lines;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the "\r\n" line ends as they are given.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<Corpus> MakeCorpus(int count) {
    auto corpus = std::make_unique<Corpus>();
    std::string pattern = (fs::temp_directory_path() / "bench-catalogue-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place; the root is set only after it
    // succeeded, so the destructor deletes a folder made here.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    corpus->root = pattern;
    fs::create_directories(corpus->root / "DB");

    const std::vector<std::string> lines = GenerateLines(count);
    const std::size_t files = catalogue::CatalogueFiles.size();
    for (std::size_t f = 0; f < files; ++f) {
        std::string bytes;
        // Consecutive slices without gap or overlap, as each ends where the next begins. With
        // eight files, 1000 lines give 125 each; 1001 lines give the last file 875 to 1000, which
        // is 126.
        for (std::size_t i = lines.size() * f / files; i < lines.size() * (f + 1) / files; ++i) {
            bytes += lines[i];
            bytes += "\r\n";
        }
        // The first five characters of the entry are dropped and the rest names a file inside DB.
        // That rest must not begin with a slash, or the path operator would discard the root.
        WriteFile(corpus->root / "DB" / fs::path(catalogue::CatalogueFiles[f].substr(5)), bytes);
    }
    WriteFile(corpus->root / "DB/Menu.mob", catalogue::To1251FromUtf8("Программы\r\nИгры\r\n"));
    WriteFile(corpus->root / "DB/AboutManual.mob", "manual\r\n");
    WriteFile(corpus->root / "DB/AboutMIDI.mob", "midi\r\n");

    // The same lines in the same order as in the files, so the baseline sorts the texts that the
    // load reads.
    for (const std::string& line : lines) {
        corpus->decoded.push_back(catalogue::Utf16From1251(line));
    }
    return corpus;
}

void BenchLoad(benchmark::State& state, const Corpus& corpus,
               const catalogue::LineCollator& collator) {
    for (auto _ : state) {
        // A new catalogue each time, so no pass starts from what an earlier one loaded.
        catalogue::Catalogue cat;
        catalogue::LoadCatalogue(cat, corpus.root, collator);
        benchmark::DoNotOptimize(cat);
    }
    state.counters["lines"] = static_cast<double>(corpus.decoded.size());
}

// The straightforward way: sort the decoded lines collating two texts on every comparison.
void BenchBaseline(benchmark::State& state, const Corpus& corpus,
                   const catalogue::LineCollator& collator) {
    const UCollator* coll = collator.Get();
    const auto order = [coll](const std::u16string& a, const std::u16string& b) {
        return ucol_strcoll(coll, a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()));
    };
    for (auto _ : state) {
        // The sort changes its input, so each pass needs a fresh copy, made while the clock is
        // stopped.
        state.PauseTiming();
        std::vector<std::u16string> lines = corpus.decoded;
        state.ResumeTiming();
        std::stable_sort(lines.begin(), lines.end(),
                         [&](const auto& a, const auto& b) { return order(a, b) == UCOL_LESS; });
        // unique compares neighbours only and so relies on the sort before it. As that sort is
        // stable, the first of several equal lines in reading order is the one kept.
        lines.erase(
            std::unique(lines.begin(), lines.end(),
                        [&](const auto& a, const auto& b) { return order(a, b) == UCOL_EQUAL; }),
            lines.end());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(corpus.decoded.size());
}

// Per size, the load time over the baseline time. The target holds for a large catalogue, where
// the ordering is the work; on a small one the reading of the eight files outweighs the sort.
constexpr int TargetLines = 100000;

void PrintRatios(const bench::Reporter& report, const std::vector<int>& sizes) {
    for (const int n : sizes) {
        const std::string load = "LoadCatalogue/" + std::to_string(n);
        const std::string base = "BaselineStrcollSort/" + std::to_string(n);
        // A benchmark left out by a filter has no result to compare, and a baseline time of zero
        // cannot be divided by.
        if (!report.Has(load) || report.Time(base) <= 0 || report.CpuTime(base) <= 0) {
            continue;
        }
        std::printf("ratio load/baseline at %d lines: %.3f real time (%.2f ms / %.2f ms), "
                    "%.3f CPU time (%.2f ms / %.2f ms)%s\n",
                    n, report.Time(load) / report.Time(base), report.Time(load), report.Time(base),
                    report.CpuTime(load) / report.CpuTime(base), report.CpuTime(load),
                    report.CpuTime(base), n == TargetLines ? "; target <= 0.6" : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Initialize takes its own flags out of argv, so whatever remains is unknown and ends the
    // program before any corpus is written.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const catalogue::LineCollator collator("ru_RU.UTF-8");
    const std::vector<int> sizes = {1000, 100000};
    // Held by pointer so that a corpus keeps its address when the vector grows; the benchmarks
    // registered earlier refer to it.
    std::vector<std::unique_ptr<Corpus>> corpora;
    for (const int n : sizes) {
        corpora.push_back(MakeCorpus(n));
        const Corpus& corpus = *corpora.back();
        std::string arg = "/";
        arg += std::to_string(n);
        // Registration stores its arguments by value, and a Corpus cannot be copied, hence
        // std::cref. Both benchmarks use the same unit, minimum time and clock, which keeps their
        // times comparable.
        benchmark::RegisterBenchmark(("LoadCatalogue" + arg).c_str(), BenchLoad, std::cref(corpus),
                                     std::cref(collator))
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BaselineStrcollSort" + arg).c_str(), BenchBaseline,
                                     std::cref(corpus), std::cref(collator))
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
    }
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, sizes);
    benchmark::Shutdown();
    return 0;
}
