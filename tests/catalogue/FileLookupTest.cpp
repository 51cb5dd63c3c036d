#include "FileLookup.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::Cp;

class FileLookupTest : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path& root = dir_.Path();
        testsupport::WriteFile(root / "Data/Soft/Prog One/Resize of foto.jpg", "jpg");
        testsupport::WriteFile(root / "Data/Soft/Prog One/foto.jpg", "jpg");
        testsupport::WriteFile(root / "Данные/Книги/Файл.txt", "txt");
        testsupport::WriteFile(root / "Data/plain", "not a folder");
        fs::create_directories(root / "Data/Thing");
        testsupport::WriteFile(root / "Data/THING.jpg", "file beside a folder");
        fs::create_directories(root / "Data/thing.jpg");
        fs::create_symlink("loop", root / "Data/loop");
        fs::create_symlink("nowhere", root / "Data/dangling");
        fs::create_symlink("Soft/Prog One/foto.jpg", root / "Data/link.jpg");
    }
    testsupport::TempDir dir_;
};

struct LookupCase {
    const char* text; // UTF-8 in the source, looked up as Windows-1251
    bool file;
    bool folder;
    const char* host; // the path found, relative to the root; nullptr: not checked
};

TEST_F(FileLookupTest, MatchesEachComponentIgnoringCase) {
    const LookupCase cases[] = {
        {".\\Data\\Soft\\Prog One\\Resize of foto.jpg", true, false,
         "Data/Soft/Prog One/Resize of foto.jpg"},
        {".\\data\\SOFT\\prog one\\RESIZE OF FOTO.JPG", true, false,
         "Data/Soft/Prog One/Resize of foto.jpg"},
        {".\\ДАННЫЕ\\книги\\фАЙЛ.TXT", true, false, "Данные/Книги/Файл.txt"},
        {"данные\\КНИГИ", false, true, "Данные/Книги"},
        {".\\Data\\\\Soft\\\\Prog One\\\\foto.jpg", true, false, "Data/Soft/Prog One/foto.jpg"},
        {".\\.\\Data\\.\\Soft\\", false, true, "Data/Soft"},
        {"Data/Soft/prog one/foto.jpg", true, false, "Data/Soft/Prog One/foto.jpg"},
        {".\\Data\\Soft\\Prog One", false, true, "Data/Soft/Prog One"},
        {".\\Data\\Nope\\foto.jpg", false, false, "Data/Nope/foto.jpg"},
        {".\\Data\\soft\\Nope\\foto.jpg", false, false, "Data/Soft/Nope/foto.jpg"},
        {".\\Data\\plain", true, false, "Data/plain"},
        {".\\Data\\plain\\x", false, false, nullptr},
        {".\\Data\\Soft\\..\\Soft\\Prog One\\foto.jpg", true, false,
         "Data/Soft/../Soft/Prog One/foto.jpg"},
        {".\\Data\\loop", false, false, "Data/loop"},
        {".\\Data\\dangling", false, false, "Data/dangling"},
        {".\\Data\\LINK.JPG", true, false, "Data/link.jpg"},
        // a folder and a file whose names differ only in case: each lookup finds its kind
        {".\\Data\\thing.jpg", true, true, nullptr},
        {".\\Data\\thing", false, true, "Data/Thing"},
        {"", false, true, nullptr},
    };
    const fs::path& root = dir_.Path();
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = Cp(c.text);
        EXPECT_EQ(catalogue::FileExists(text, root), c.file);
        EXPECT_EQ(catalogue::FolderExists(text, root), c.folder);
        // What is found is of the kind asked for, also beside a name of the other kind.
        const auto file = catalogue::FindFile(text, root);
        ASSERT_EQ(file.has_value(), c.file);
        if (file) {
            EXPECT_TRUE(fs::is_regular_file(*file));
        }
        const auto folder = catalogue::FindFolder(text, root);
        ASSERT_EQ(folder.has_value(), c.folder);
        if (folder) {
            EXPECT_TRUE(fs::is_directory(*folder));
        }
        if (c.host != nullptr) {
            EXPECT_EQ(catalogue::HostPath(text, root), root / c.host);
        }
    }
}

TEST_F(FileLookupTest, AbsoluteTextStaysAbsolute) {
    std::string text = Cp(dir_.Path().string() + "/data/soft");
    EXPECT_TRUE(catalogue::FolderExists(text, "/nonexistent"));
    EXPECT_EQ(catalogue::HostPath(text, "/nonexistent"), dir_.Path() / "Data/Soft");
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    EXPECT_TRUE(catalogue::FolderExists(text, "/nonexistent"));
}

TEST_F(FileLookupTest, ParentComponentNamesTheParentFolder) {
    const fs::path base = dir_.Path() / "Data";
    EXPECT_TRUE(catalogue::FileExists("..\\DATA\\Soft\\Prog One\\foto.jpg", base));
    EXPECT_EQ(catalogue::HostPath("..\\Data\\Soft", base), base / "../Data/Soft");
}

} // namespace
