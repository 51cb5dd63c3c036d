// The sample collection burnt to a disc image reads as the folder it was made from: the same
// catalogue in the same order, the same previews and full-size pictures found, and each item's
// folder handed to the file manager holding the same files.
#include "Catalogue.h"
#include "CategoryTable.h"
#include "Collation.h"
#include "Encoding.h"
#include "Extraction.h"
#include "FileLookup.h"
#include "FolderMedium.h"
#include "ImageMaker.h"
#include "ImageMedium.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iconv.h>
#include <iterator>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// `utf8` in the code page `to` ("CP1251", "CP866"); empty when it has no such spelling.
std::string Encode(const std::string& utf8, const char* to) {
    iconv_t convert = ::iconv_open(to, "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    std::string in = utf8;
    std::string out(in.size() * 2, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const bool done = ::iconv(convert, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1);
    ::iconv_close(convert);
    return done ? out.substr(0, out.size() - outLeft) : std::string();
}

std::string ReadHostFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this machine as the file manager shows it: every path under it with its kind, and
// a file's size and bytes.
std::string HostTree(const fs::path& top) {
    std::error_code error;
    if (!fs::is_directory(top, error)) {
        return "no folder";
    }
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        std::string line = fs::relative(it->path(), top).string();
        if (it->is_directory()) {
            line += "/";
        } else {
            const std::string bytes = ReadHostFile(it->path());
            line += ' ' + std::to_string(bytes.size()) + ' ' +
                    std::to_string(std::hash<std::string>{}(bytes));
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::ostringstream out;
    for (const std::string& line : lines) {
        out << line << '\n';
    }
    return out.str();
}

// What the browser meets of a collection on `disc`, item by item, one line each: the catalogue
// (menu, about texts, every category's items in their order), each item's preview and full-size
// picture as found and read, and what its folder opens to.
struct Reading {
    std::vector<std::string> lines;
    int previews = 0;      // found and read
    int folders = 0;       // handed to the file manager, with files in them
    int legacyFolders = 0; // the same, where a name on the way is no UTF-8
};

std::string FoundAndRead(catalogue::Finder& finder, const std::string& path1251) {
    std::unique_ptr<medium::File> file;
    std::string onMedium;
    if (const int error = finder.Open(path1251, file, onMedium); error != 0) {
        return "error " + std::to_string(error);
    }
    std::string bytes;
    if (const int error = medium::ReadInto(*file, 0, file->Size(), bytes); error != 0) {
        return onMedium + " read error " + std::to_string(error);
    }
    return onMedium + ' ' + std::to_string(bytes.size()) + ' ' +
           std::to_string(std::hash<std::string>{}(bytes));
}

Reading Read(medium::Medium& disc) {
    Reading reading;
    catalogue::Finder finder(disc);
    catalogue::Catalogue cat;
    catalogue::LoadReport report;
    try {
        catalogue::LoadCatalogue(cat, finder, catalogue::LineCollator("ru"), &report);
    } catch (const catalogue::LoadError& error) {
        reading.lines.push_back(std::string("load error ") + error.what());
        return reading;
    }
    for (const catalogue::Text& line : cat.MenuLines) {
        reading.lines.push_back("menu " + line);
    }
    reading.lines.push_back("about " + cat.AboutManualText + " / " + cat.AboutMidiText);
    reading.lines.push_back("dropped " + std::to_string(report.dropped.size()) + " folded " +
                            std::to_string(report.folded.size()));
    for (int c = 1; c <= catalogue::CategoryCount; ++c) {
        const catalogue::CategoryList& items = cat.Category(c);
        for (int i = 1; i <= items.ItemCount; ++i) {
            const std::string item = std::to_string(c) + '.' + std::to_string(i) + ' ';
            reading.lines.push_back(item + items.Name(i) + " | " + items.Folder(i) + " | " +
                                    items.Description(i));
            const std::string preview =
                FoundAndRead(finder, catalogue::PreviewPath(c, items.Folder(i)));
            reading.previews += !preview.starts_with("error");
            reading.lines.push_back(item + "preview " + preview);
            reading.lines.push_back(
                item + "full " +
                FoundAndRead(finder, catalogue::FullPicturePath(c, items.Folder(i))));
            // The folder is shown with the path it has on the medium: the copy of an image's
            // folder lies elsewhere, and its files are what counts.
            fs::path folder;
            const int error = catalogue::FolderToShow(
                finder, catalogue::ItemFolderPath(c, items.Folder(i)), folder);
            const std::string tree =
                error == 0 ? HostTree(folder) : "error " + std::to_string(error);
            reading.lines.push_back(item + "folder " + tree);
            if (error == 0 && tree != "no folder" && !tree.empty()) {
                ++reading.folders;
                const std::optional<std::string> found =
                    finder.FindFolder(catalogue::ItemFolderPath(c, items.Folder(i)));
                reading.legacyFolders += found && !catalogue::Utf16FromUtf8(*found);
            }
        }
    }
    return reading;
}

class SampleImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        ASSERT_TRUE(fs::is_directory(fs::path(SAMPLE_COLLECTION) / "DB")) << SAMPLE_COLLECTION;
        cache_.emplace("XDG_CACHE_HOME", (dir_.Path() / "cache").string());
    }
    void TearDown() override { cache_.reset(); }

    // The image of `tree` with the naming systems `options` asks for, and what it reads as
    // against the folder; the copies it made for the file manager are gone with it.
    void ExpectReadsAsTheFolder(const fs::path& tree, const std::vector<std::string>& options,
                                bool legacyNames) {
        const fs::path file = dir_.Path() / "sample.iso";
        ASSERT_EQ(testsupport::MakeImage(tree, file, options), "");
        medium::FolderMedium folder(tree);
        const Reading fromFolder = Read(folder);
        std::unique_ptr<medium::ImageMedium> image;
        medium::ImageRefusal refusal;
        ASSERT_EQ(medium::OpenImage(file, image, refusal), 0) << refusal.detail;
        const Reading fromImage = Read(*image);

        ASSERT_EQ(fromImage.lines.size(), fromFolder.lines.size());
        for (std::size_t k = 0; k < fromFolder.lines.size(); ++k) {
            EXPECT_EQ(fromImage.lines[k], fromFolder.lines[k]);
        }
        // Not a comparison of two empty readings.
        EXPECT_GT(fromFolder.lines.size(), 300U);
        EXPECT_GT(fromFolder.previews, 50);
        EXPECT_GT(fromFolder.folders, 50);
        EXPECT_EQ(fromImage.legacyFolders, fromFolder.legacyFolders);
        EXPECT_EQ(fromFolder.legacyFolders > 0, legacyNames);
        EXPECT_FALSE(fs::is_empty(medium::ExtractionsFolder()));
        image.reset();
        EXPECT_TRUE(fs::is_empty(medium::ExtractionsFolder()));
    }

    testsupport::TempDir dir_;
    std::optional<testsupport::ScopedEnv> cache_; // XDG_CACHE_HOME: a cache of the test's own
};

TEST_F(SampleImageTest, RockRidgeAndJolietReadAsTheFolder) {
    ExpectReadsAsTheFolder(SAMPLE_COLLECTION, {"-joliet", "on"}, false);
}

TEST_F(SampleImageTest, JolietAloneReadsAsTheFolder) {
    ExpectReadsAsTheFolder(SAMPLE_COLLECTION, {"-rockridge", "off", "-joliet", "on"}, false);
}

// Names copied from an old Windows disc: every name beyond ASCII of a copy of the sample
// collection in Windows-1251 or CP866 bytes by turns, which Rock Ridge keeps as they are.
TEST_F(SampleImageTest, LegacyNamesAreFoundInTheImageAsInTheFolder) {
    const fs::path tree = dir_.Path() / "legacy";
    fs::copy(SAMPLE_COLLECTION, tree, fs::copy_options::recursive);
    std::vector<fs::path> renamed;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        const std::string name = entry.path().filename().string();
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            renamed.push_back(entry.path());
        }
    }
    ASSERT_GE(renamed.size(), 4U) << "the sample collection has fewer names beyond ASCII";
    // Deepest first, so that a path is renamed before the folder that holds it.
    std::sort(renamed.begin(), renamed.end(), std::greater<>());
    for (std::size_t k = 0; k < renamed.size(); ++k) {
        const std::string legacy =
            Encode(renamed[k].filename().string(), k % 2 == 0 ? "CP1251" : "CP866");
        ASSERT_FALSE(legacy.empty()) << renamed[k];
        fs::rename(renamed[k], renamed[k].parent_path() / legacy);
    }
    ExpectReadsAsTheFolder(tree, {}, true);
}

} // namespace
