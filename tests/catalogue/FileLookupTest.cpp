#include "FileLookup.h"
#include "FolderMedium.h"

#include "LegacyNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::Cp;
using testsupport::GonkiCp1251;
using testsupport::ShakhmatyCp866;
using testsupport::SnimokCp866;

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
         "Data/Soft/Prog One/foto.jpg"},
        // ".." is taken by its text, as on Windows: a folder on the way need not be there
        {".\\Data\\Nope\\..\\Soft", false, true, "Data/Soft"},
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

// A path never leads out of the collection: a leading backslash starts at its root, as on Windows
// it starts at the root of the drive, and ".." stops at the root, as it does at a drive's root.
TEST_F(FileLookupTest, PathsStayInsideTheCollection) {
    const fs::path base = dir_.Path() / "Data";
    testsupport::WriteFile(dir_.Path() / "outside.txt", "not in the collection");
    const std::string hostRoot = Cp(dir_.Path().string());
    struct Case {
        std::string text;
        std::string host; // relative to base
    };
    for (const Case& c : {Case{"\\Soft", "Soft"}, Case{"/soft/PROG ONE", "Soft/Prog One"},
                          Case{"..\\Soft", "Soft"}, Case{"..\\..\\..\\Soft", "Soft"},
                          Case{".\\Soft\\..\\..\\outside.txt", "outside.txt"},
                          Case{hostRoot + "/Data/Soft", hostRoot.substr(1) + "/Data/Soft"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(catalogue::HostPath(c.text, base), base / c.host);
    }
    EXPECT_TRUE(catalogue::FolderExists("\\SOFT", base));
    EXPECT_FALSE(catalogue::FileExists("..\\outside.txt", base));
    EXPECT_FALSE(catalogue::FolderExists(hostRoot, base));
}

// Opening asks for the path as written at once, and looks it up only when it is not there.
TEST_F(FileLookupTest, OpenOpensTheFileFoundAndOnlyAFile) {
    medium::FolderMedium folder(dir_.Path());
    catalogue::Finder finder(folder);
    struct Case {
        const char* text;
        int error;
        const char* path;
    };
    for (const Case& c : {Case{".\\Data\\Soft\\Prog One\\foto.jpg", 0, "Data/Soft/Prog One/foto.jpg"},
                          Case{".\\DATA\\soft\\prog one\\FOTO.JPG", 0, "Data/Soft/Prog One/foto.jpg"},
                          Case{".\\Data\\thing.jpg", 0, "Data/THING.jpg"},
                          Case{".\\Data\\Soft", ENOENT, nullptr},
                          Case{".\\Data\\Nope\\foto.jpg", ENOENT, nullptr}}) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<medium::File> file;
        std::string path;
        EXPECT_EQ(finder.Open(Cp(c.text), file, path), c.error);
        EXPECT_EQ(file != nullptr, c.error == 0);
        if (c.path != nullptr) {
            EXPECT_EQ(path, c.path);
        }
    }
}

// As on Windows, which takes a path as a C string, a folder text with a NUL byte names what
// stands before the NUL; every lookup and the path the shell is given agree on it.
TEST_F(FileLookupTest, TextEndsAtItsFirstNulByte) {
    const fs::path& root = dir_.Path();
    using namespace std::string_literals;
    const std::string folder = ".\\Data\\Soft\\\0zz..\\..\\Soft\\Prog One"s;
    EXPECT_EQ(catalogue::FindFolder(folder, root), root / "Data/Soft");
    EXPECT_EQ(catalogue::HostPath(folder, root), root / "Data/Soft");
    const std::string file = ".\\Data\\plain\0\\..\\Soft"s;
    EXPECT_TRUE(catalogue::FileExists(file, root));
    EXPECT_FALSE(catalogue::FolderExists(file, root));
}

struct LegacyCase {
    const char* text; // UTF-8 in the source, looked up as Windows-1251
    bool file;
    bool folder;
    std::string host; // the path found, relative to the root, as bytes on disc
};

// Names on disc in the legacy code pages, as copies of Windows discs and unpacked archives have
// them: "Гонки" in Windows-1251 bytes, "Шахматы" and "Снимок.jpg" in CP866 bytes.
TEST_F(FileLookupTest, NamesNotInUtf8MatchByTheirTextInEitherCodePage) {
    const fs::path& root = dir_.Path();
    const std::string soft = "Data/Soft/";
    const std::string snimokJpg = std::string(SnimokCp866) + ".jpg";
    testsupport::WriteFile(root / (soft + GonkiCp1251) / "Resize of foto.jpg", "jpg");
    testsupport::WriteFile(root / (soft + ShakhmatyCp866) / "foto.jpg", "jpg");
    testsupport::WriteFile(root / (soft + "Prog One/" + snimokJpg), "jpg");
    // one text three times: UTF-8, Windows-1251 ("Игры") and CP866 ("ИГРЫ") bytes
    fs::create_directories(root / (soft + "\xC8\xE3\xF0\xFB"));
    fs::create_directories(root / (soft + "\x88\x83\x90\x9B"));
    fs::create_directories(root / (soft + "Игры"));
    // a legacy file where a folder is wanted; a UTF-8 name whose bytes read otherwise in
    // Windows-1251
    testsupport::WriteFile(root / (soft + SnimokCp866), "a file");
    fs::create_directories(root / (soft + "и"));

    const LegacyCase cases[] = {
        {".\\Data\\Soft\\Гонки\\Resize of foto.jpg", true, false,
         soft + GonkiCp1251 + "/Resize of foto.jpg"},
        {".\\DATA\\soft\\ГОНКИ", false, true, soft + GonkiCp1251},
        {".\\Data\\Soft\\Шахматы\\foto.jpg", true, false, soft + ShakhmatyCp866 + "/foto.jpg"},
        {".\\Data\\Soft\\шахматы", false, true, soft + ShakhmatyCp866},
        {".\\Data\\Soft\\Prog One\\снимок.JPG", true, false, soft + "Prog One/" + snimokJpg},
        {".\\Data\\Soft\\игры", false, true, soft + "Игры"},
        {".\\Data\\Soft\\Снимок", true, false, soft + SnimokCp866},
        {".\\Data\\Soft\\Рё", false, false, soft + "Рё"},
        {".\\Data\\Soft\\Гонки\\pic1.jpg", false, false, soft + GonkiCp1251 + "/pic1.jpg"},
    };
    for (const LegacyCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = Cp(c.text);
        EXPECT_EQ(catalogue::FileExists(text, root), c.file);
        EXPECT_EQ(catalogue::FolderExists(text, root), c.folder);
        EXPECT_EQ(catalogue::HostPath(text, root), root / c.host);
    }
}

struct ReadingCase {
    std::string name;     // bytes on disc
    const char* codePage; // nullptr: a UTF-8 name
    const char* text;
};

TEST(LegacyName, ReadsInTheCodePageWithMoreLetters) {
    const ReadingCase cases[] = {
        {GonkiCp1251, "cp1251", "Гонки"},
        {ShakhmatyCp866, "cp866", "Шахматы"},
        {std::string(SnimokCp866) + ".jpg", "cp866", "Снимок.jpg"},
        {"\xC8\xE3\xF0\xFB 2", "cp1251", "Игры 2"},
        {"\xE0", "cp1251", "а"}, // a letter in both ("р" in CP866): Windows-1251
        {"\xFF\xFE", "cp1251", "яю"},
        {"Гонки", nullptr, nullptr},
        {"plain.jpg", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<catalogue::LegacyName> reading = catalogue::ReadLegacyName(c.name);
        ASSERT_EQ(reading.has_value(), c.codePage != nullptr);
        if (reading) {
            EXPECT_EQ(reading->codePage, c.codePage);
            EXPECT_EQ(reading->text, c.text);
        }
    }
}

} // namespace
