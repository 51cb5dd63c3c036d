/*
 * Checks the medium that reads a plain folder against a small tree built anew for each test: a
 * ten-byte file, a link to a folder, a dangling link and a pipe. Each test makes its own
 * FolderMedium on that tree, asks it about paths relative to its root and compares the answers,
 * errno values included. The pipe matters because opening one for reading can block, and the
 * descriptor counts show whether a call leaves something open.
 */
#include "FolderMedium.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <tuple>

namespace fs = std::filesystem;
using medium::Kind;

namespace {

// The descriptors this process holds open.
int OpenDescriptors() {
    // The iterator's own descriptor is counted too, in each call alike, so the number serves only
    // to compare two calls.
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

class FolderMediumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        fs::create_directories(Root() / "Data" / "Soft");
        std::ofstream(Root() / "Data" / "Soft" / "foto.jpg") << "0123456789";
        // A link's target is read from the link's own folder: "Soft" means Data/Soft, and
        // "nowhere" need not exist.
        fs::create_symlink("Soft", Root() / "Data" / "link-to-folder");
        fs::create_symlink("nowhere", Root() / "Data" / "dangling");
        ASSERT_EQ(::mkfifo((Root() / "Data" / "pipe").c_str(), 0600), 0);
    }
    [[nodiscard]] const fs::path& Root() const { return dir_.Path(); }

    testsupport::TempDir dir_;
};

TEST_F(FolderMediumTest, StatusTellsTheKindAndWhyNot) {
    medium::FolderMedium disc(Root());
    struct Case {
        const char* path;
        Kind kind;
        int error;
    };
    for (const Case& c : {Case{"", Kind::Folder, 0}, Case{"Data/Soft", Kind::Folder, 0},
                          Case{"Data/Soft/foto.jpg", Kind::File, 0},
                          Case{"Data/link-to-folder", Kind::Folder, 0},
                          Case{"Data/pipe", Kind::Other, 0},
                          Case{"Data/dangling", Kind::Missing, ENOENT},
                          Case{"Data/none", Kind::Missing, ENOENT},
                          Case{"Data/Soft/foto.jpg/x", Kind::Missing, ENOTDIR}}) {
        // No errno value is -1, so a Status that leaves `error` alone fails even where 0 is
        // expected.
        int error = -1;
        EXPECT_EQ(disc.Status(c.path, &error), c.kind) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST_F(FolderMediumTest, ListGivesEveryEntryWithWhatItLeadsTo) {
    medium::FolderMedium disc(Root());
    std::vector<medium::Entry> entries;
    ASSERT_EQ(disc.List("Data", entries), 0);
    std::vector<std::tuple<std::string, Kind, bool>> got;
    for (const medium::Entry& e : entries) {
        got.emplace_back(e.name, e.kind, e.link);
    }
    // The file system decides the order of a folder's entries, so they are sorted before
    // comparing.
    std::sort(got.begin(), got.end());
    const std::vector<std::tuple<std::string, Kind, bool>> want{
        {"Soft", Kind::Folder, false},
        {"dangling", Kind::Missing, true},
        {"link-to-folder", Kind::Folder, true},
        {"pipe", Kind::Other, false}};
    EXPECT_EQ(got, want);

    EXPECT_EQ(disc.List("Data/none", entries), ENOENT);
    // The vector still held the four entries of Data: a List that fails must empty it.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(disc.List("Data/Soft/foto.jpg", entries), ENOTDIR);
}

TEST_F(FolderMediumTest, OpenReadsARegularFileAtAnyPlaceAndNothingElse) {
    medium::FolderMedium disc(Root());
    std::unique_ptr<medium::File> file;
    ASSERT_EQ(disc.Open("Data/Soft/foto.jpg", file), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10);
    EXPECT_GT(file->Modified(), 0);
    char buffer[8]{};
    // From offset 6 only four of the ten bytes are left, so a request for 8 gives 4; at offset 10,
    // the end, the answer is 0 and no error.
    EXPECT_EQ(file->ReadAt(6, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file->ReadAt(10, buffer, sizeof buffer), 0);

    EXPECT_EQ(disc.Open("Data/Soft", file), EISDIR);
    // The pointer held foto.jpg until now: an Open that fails must clear it.
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(disc.Open("Data/pipe", file), EACCES); // and it did not block
    EXPECT_EQ(disc.Open("Data/none", file), ENOENT);
}

TEST_F(FolderMediumTest, HoldsNothingOpenBetweenCalls) {
    const int before = OpenDescriptors();
    {
        medium::FolderMedium disc(Root());
        std::vector<medium::Entry> entries;
        std::unique_ptr<medium::File> file;
        (void)disc.Status("Data/Soft/foto.jpg");
        (void)disc.List("Data/Soft", entries);
        (void)disc.Open("Data/pipe", file);
        EXPECT_EQ(OpenDescriptors(), before);
        ASSERT_EQ(disc.Open("Data/Soft/foto.jpg", file), 0);
        // An open File costs one descriptor, given back when it is destroyed.
        EXPECT_EQ(OpenDescriptors(), before + 1);
        file.reset();
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

TEST_F(FolderMediumTest, RootIsAbsoluteAndWithoutTrailingSeparator) {
    const fs::path saved = fs::current_path();
    fs::current_path(Root());
    // The relative path is resolved while the working folder is Root(), and its trailing slash
    // must not show in Location().
    medium::FolderMedium here("Data/Soft/");
    fs::current_path(saved);
    EXPECT_EQ(here.Location(), Root() / "Data" / "Soft");
    // The working folder moved on: the medium still reads where it was opened.
    EXPECT_EQ(here.Status("foto.jpg"), Kind::File);
    fs::path folder;
    EXPECT_EQ(here.LocalFolder("", folder), 0);
    EXPECT_EQ(folder, Root() / "Data" / "Soft");
}

} // namespace
