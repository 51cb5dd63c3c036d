/*
 * Reads the database files through a Finder into one list of lines, sorts and de-duplicates that
 * list with the collator, and deals the surviving lines out to per-category lists. A row is
 * handled as an index into the unsorted lines, so category numbers, origins and the sort result
 * all speak of the same row. The overloads taking a root folder only build a collator or Finder
 * and pass on to the last one. A file that can't be read ends the load with a LoadError.
 */
#include "Catalogue.h"
#include "CategoryTable.h"
#include "Collation.h"
#include "FileLookup.h"
#include "TextReader.h"

#include "FolderMedium.h"

#include <algorithm>
#include <cerrno>

namespace catalogue {
namespace fs = std::filesystem;

namespace {

// On ENOENT the parent of the path actually tried is checked, so the message can tell a missing
// folder from a missing file: for "a/b.txt" it asks about "a". A path without a slash counts as a
// missing file.
std::vector<Text> ReadDbFile(std::string_view file, Finder& finder) {
    std::string path;
    std::string bytes;
    if (const int error = ReadDbBytes(finder, file, bytes, &path); error != 0) {
        bool folderMissing = false;
        if (error == ENOENT) {
            const std::size_t slash = path.rfind('/');
            folderMissing = slash != std::string::npos &&
                            finder.Medium().Status(path.substr(0, slash)) != medium::Kind::Folder;
        }
        throw LoadError(FileErrorMessage(error, folderMissing), std::string(file));
    }
    return SplitLines(bytes);
}

Text LastLine(std::vector<Text> lines) {
    return lines.empty() ? Text{} : std::move(lines.back());
}

// The category number of a line's field 1 without splitting the whole line.
int CategoryNumberOfLine(std::string_view line) {
    // Without an '@', find() gives npos and the whole line is tested as the code.
    return CategoryNumberOfCode(line.substr(0, line.find('@')));
}

struct Origin {
    std::size_t file;
    int line;
};

LineOrigin Describe(const Origin& origin, const Text& text) {
    return LineOrigin{std::string(CatalogueFiles[origin.file]), origin.line, text};
}

} // namespace

// Returns 0 or an error number. `path` is filled in before opening, so it is valid on failure too,
// which ReadDbFile relies on.
int ReadDbBytes(Finder& finder, std::string_view file, std::string& bytes, std::string* path) {
    bytes.clear();
    const std::string found = finder.Guess(file);
    if (path != nullptr) {
        *path = found;
    }
    std::unique_ptr<medium::File> opened;
    int error = finder.Medium().Open(found, opened);
    if (error == 0) {
        error = medium::ReadInto(*opened, 0, opened->Size(), bytes);
    }
    // A read that fails midway may leave some bytes behind; callers get all or nothing.
    if (error != 0) {
        bytes.clear();
    }
    return error;
}

void LoadCatalogue(Catalogue& out, const fs::path& root, LoadReport* report) {
    LoadCatalogue(out, root, LineCollator::FromEnvironment(), report);
}

void LoadCatalogue(Catalogue& out, const fs::path& root, const LineCollator& collator,
                   LoadReport* report) {
    medium::FolderMedium folder(root.empty() ? fs::path(".") : root);
    Finder finder(folder);
    LoadCatalogue(out, finder, collator, report);
}

void LoadCatalogue(Catalogue& out, Finder& finder, const LineCollator& collator,
                   LoadReport* report) {
    // Cleared before any reading, so a load that throws has already discarded the previous
    // contents.
    out = Catalogue{};
    if (report != nullptr) {
        *report = LoadReport{};
    }

    // Files are appended in CatalogueFiles order, and SortKeepFirst keeps the first read of equal
    // lines, so an earlier file wins over a later one.
    std::vector<Text> rawLines;
    std::vector<Origin> origins;
    for (std::size_t f = 0; f < CatalogueFiles.size(); ++f) {
        std::vector<Text> lines = ReadDbFile(CatalogueFiles[f], finder);
        rawLines.reserve(rawLines.size() + lines.size());
        origins.reserve(origins.size() + lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            rawLines.push_back(std::move(lines[i]));
            origins.push_back(Origin{f, static_cast<int>(i + 1)});
        }
    }
    out.MenuLines = ReadDbFile(MenuFile, finder);
    out.AboutManualText = LastLine(ReadDbFile(AboutManualFile, finder));
    out.AboutMidiText = LastLine(ReadDbFile(AboutMidiFile, finder));

    // The code is looked up while the lines are still in reading order, which keeps the walk
    // over the texts sequential; the sorted walk below needs the texts of item lines only.
    std::vector<unsigned char> numbers(rawLines.size());
    for (std::size_t r = 0; r < rawLines.size(); ++r) {
        numbers[r] = static_cast<unsigned char>(CategoryNumberOfLine(rawLines[r]));
    }

    std::vector<std::size_t> folded;
    const std::vector<std::size_t> sorted =
        SortKeepFirst(rawLines, collator, report != nullptr ? &folded : nullptr);

    // Counted over the sorted rows, so folded duplicates reserve no room. Number 1 lands in slot
    // 0.
    std::array<std::size_t, CategoryCount> counts{};
    for (const std::size_t r : sorted) {
        if (numbers[r] != 0) {
            ++counts[numbers[r] - 1U];
        }
    }
    for (std::size_t c = 0; c < counts.size(); ++c) {
        out.Categories[c].ItemNames.reserve(counts[c]);
        out.Categories[c].ItemFolders.reserve(counts[c]);
        out.Categories[c].ItemDescriptions.reserve(counts[c]);
    }

    std::vector<std::size_t> dropped;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        // The sorted order jumps about in memory; asking early for the string objects and then
        // for their texts hides most of the cache misses.
        constexpr std::size_t Ahead = 8;
        if (k + 2 * Ahead < sorted.size()) {
            __builtin_prefetch(&rawLines[sorted[k + 2 * Ahead]]);
        }
        if (k + Ahead < sorted.size()) {
            __builtin_prefetch(rawLines[sorted[k + Ahead]].data());
        }
        const std::size_t r = sorted[k];
        if (numbers[r] == 0) {
            if (!rawLines[r].empty()) {
                dropped.push_back(r);
            }
            continue;
        }
        // Field 0 is the code, already turned into a number. The three lists must grow together,
        // as one index describes one item.
        const std::array<std::string_view, 4> fields = LeadingFields(rawLines[r]);
        CategoryList& list = out.Categories[numbers[r] - 1U];
        list.ItemNames.emplace_back(fields[1]);
        list.ItemFolders.emplace_back(fields[2]);
        list.ItemDescriptions.emplace_back(fields[3]);
        ++list.ItemCount;
    }

    if (report != nullptr) {
        // Rows were dropped in collation order; sorting the indices restores reading order.
        // `folded` already comes back ascending.
        std::sort(dropped.begin(), dropped.end());
        for (const std::size_t r : dropped) {
            report->dropped.push_back(Describe(origins[r], rawLines[r]));
        }
        for (const std::size_t r : folded) {
            report->folded.push_back(Describe(origins[r], rawLines[r]));
        }
    }
}

} // namespace catalogue
