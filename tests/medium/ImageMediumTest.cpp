/*
 * Checks the medium that reads an ISO 9660 image, with images that xorriso makes from a tree in a
 * temporary folder. A test writes the tree, makes disc.iso of it, opens that and compares what the
 * medium answers with the tree, with a FolderMedium on the same tree or with expected errno
 * values. Other tests change bytes of a good image before opening it, or follow the copies that
 * LocalFolder leaves in the cache and their removal. The fixture points XDG_CACHE_HOME into the
 * temporary folder, so it must be set up before a medium extracts anything.
 */
#include "FileBytes.h"
#include "FolderMedium.h"
#include "ImageMaker.h"
#include "ImageMedium.h"
#include "LegacyNames.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using medium::Kind;
using Why = medium::ImageRefusal::Why;
using testsupport::ReadAll;

namespace {

// 2011-03-04 05:06:07 UTC: whole seconds, which is what an image keeps.
constexpr std::int64_t FileTime = 1'299'215'167;

// `count` bytes that differ from place to place, the same for the same seed.
std::string Bytes(std::size_t count, std::uint32_t seed) {
    // Tests make the expected bytes again from count and seed instead of keeping them. The
    // multiplication wraps modulo 2^32, and the top eight bits are taken because the low bits of
    // such a generator repeat in short cycles.
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        seed = seed * 1'664'525 + 1'013'904'223;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Returns void because ASSERT needs that; a failure ends only this function. The time is set after
// the stream has closed, since writing would replace it, and it is the same for each file, so that
// times read from an image can be compared with the tree's.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    const timespec times[2]{{FileTime, 0}, {FileTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// A file's bytes as a medium reads them; "error N" when a read fails.
std::string ReadWhole(medium::File& file) {
    // The next offset is the number of bytes gathered so far, so reads that give less than was
    // asked are continued. A file of 20,000 bytes takes one read that gives them and a second that
    // gives 0, the end.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::int64_t got =
            file.ReadAt(static_cast<std::int64_t>(bytes.size()), buffer, sizeof buffer);
        if (got < 0) {
            return "error " + std::to_string(-got);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Everything a medium says of one path on one line, so that two media compare path by path.
std::string Describe(medium::Medium& disc, const std::string& path) {
    std::ostringstream out;
    // Starts at -1 so that a Status which leaves it unset shows in the line.
    int error = -1;
    // Operands of << are evaluated from left to right since C++17, so Status has set `error`
    // before it is printed.
    out << "status " << static_cast<int>(disc.Status(path, &error)) << '/' << error;
    std::vector<medium::Entry> entries;
    out << " list " << disc.List(path, entries);
    // The two media may list in different orders; sorting by name makes the lines comparable.
    std::sort(entries.begin(), entries.end(),
              [](const medium::Entry& a, const medium::Entry& b) { return a.name < b.name; });
    for (const medium::Entry& entry : entries) {
        out << ' ' << entry.name << ':' << static_cast<int>(entry.kind);
    }
    std::unique_ptr<medium::File> file;
    out << " open " << disc.Open(path, file);
    if (file != nullptr) {
        // A hash stands for the content, so that a mismatch over a file of 3 MB does not fill the
        // log. Both sides are hashed in the same process, where equal strings give equal hashes. A
        // failed read is hashed as its "error N" text and so differs from good bytes.
        out << " size " << file->Size() << " modified " << file->Modified() << " bytes "
            << std::hash<std::string>{}(ReadWhole(*file));
    }
    return out.str();
}

// The names of a folder, sorted; a name listed twice is there twice.
std::vector<std::string> Names(medium::Medium& disc, const std::string& path) {
    // A failed List is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the caller then compares whatever names came.
    std::vector<medium::Entry> entries;
    EXPECT_EQ(disc.List(path, entries), 0) << path;
    std::vector<std::string> names;
    for (const medium::Entry& entry : entries) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every path under `top`, relative to it, with its kind and permissions; nothing below `skip`.
std::set<std::string> Listing(const fs::path& top, const fs::path& skip = {}) {
    std::set<std::string> listing;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        // The skipped folder is left out itself as well as what it holds. The default, an empty
        // path, equals no entry.
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        // lstat describes a link itself and not its target, so a dangling link is listed like any
        // other entry.
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        std::ostringstream line;
        // The mode holds the type as well as the permissions: a regular file with 0444 is listed
        // as 100444. A changed permission thus makes two listings differ just as a new file does.
        line << fs::relative(it->path(), top).string() << ' ' << std::oct << info.st_mode;
        listing.insert(line.str());
    }
    return listing;
}

// Counts the iterator's own descriptor too, so only the difference between two calls means
// something.
int OpenDescriptors() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// The place of the directory record of a plain ISO 9660 name, as recorded ("FILE.TXT;1").
std::size_t RecordOf(const std::string& image, const std::string& isoName) {
    // The name may occur elsewhere, as a folder's does in the path tables, where the byte before
    // it belongs to the parent's number. A hit counts only if the fields around it fit a directory
    // record: for "FILE.TXT;1" the byte before the name must be 10 and the record's length at
    // least 43.
    for (std::size_t at = image.find(isoName); at != std::string::npos;
         at = image.find(isoName, at + 1)) {
        // The record's length at 0, the name's length at 32, the name at 33.
        if (at >= 33 && static_cast<unsigned char>(image[at - 1]) == isoName.size() &&
            static_cast<unsigned char>(image[at - 33]) >= 33 + isoName.size()) {
            return at - 33;
        }
    }
    // The 0 returned after this is no record's place, but the failure is already noted in the
    // test.
    ADD_FAILURE() << "no record of " << isoName;
    return 0;
}

std::uint32_t Le32(const std::string& image, std::size_t at) {
    // Each byte goes through unsigned char first: where char is signed, a byte of 0xFF would
    // otherwise widen to 0xFFFFFFFF and spoil the higher bytes. The bytes 01 02 00 00 give 0x201,
    // which is 513.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(image[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(image[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(image[at + 3])) << 24;
}

// ISO 9660 keeps its numbers in both byte orders, little-endian first.
void PutBothEndian(std::string& image, std::size_t at, std::uint32_t value) {
    // Fills eight bytes from both ends at once: 0x01020304 is written as 04 03 02 01 01 02 03 04.
    // Both halves are changed together, so that the number stays consistent whichever half a
    // reader takes.
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(value >> (8 * i));
        image[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
}

// Also the unit in which the records count where a file or folder starts: a start of 30 is byte
// 61,440.
constexpr std::size_t Sector = 2048;
// The primary volume descriptor: the volume's size at 80, its root's record at 156.
constexpr std::size_t Primary = 16 * Sector;

// Joliet keeps names in UTF-16 with the high byte first, so "dupB" becomes 00 64 00 75 00 70 00
// 42. Putting a zero before each byte is right for ASCII only, which is all the tests pass.
std::string Utf16Be(const std::string& ascii) {
    std::string wide;
    for (const char c : ascii) {
        wide += '\0';
        wide += c;
    }
    return wide;
}

class ImageMediumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        // Extractions go to a cache of the test's own.
        cache_.emplace("XDG_CACHE_HOME", (Root() / "cache").string());
    }
    // The tests hold their media in local variables, so these are destroyed, and their copies with
    // them, while the variable still points to the test's cache. The variable is put back before
    // dir_ is destroyed.
    void TearDown() override { cache_.reset(); }

    [[nodiscard]] const fs::path& Root() const { return dir_.Path(); }
    [[nodiscard]] fs::path Tree() const { return Root() / "tree"; }
    // The name matters to the extraction tests: the copy of disc.iso is expected in a folder named
    // "disc".
    [[nodiscard]] fs::path Image() const { return Root() / "disc.iso"; }

    // A small collection: names in UTF-8, Windows-1251 and CP866, folders nine deep, an empty
    // file, a 3 MB one, links and a pipe.
    void MakeTree() {
        Write(Tree() / "DB" / "Menu.mob", "Soft\r\nJava\r\n");
        Write(Tree() / "Data" / "Soft" / "Программа" / "foto.jpg", Bytes(20'000, 1));
        Write(Tree() / "Data" / "Soft" / testsupport::GonkiCp1251 / "pic1.jpg", Bytes(3'000, 2));
        Write(Tree() / "Data" / "MIDI" / testsupport::ShakhmatyCp866 / "foto.jpg",
              Bytes(5'000, 3));
        // Deeper than the eight levels that plain ISO 9660 allows, so that a path beyond the
        // standard's limit is read too.
        Write(Tree() / "Data" / "Deep" / "a" / "b" / "c" / "d" / "e" / "f" / "g" / "h" /
                  "leaf.txt",
              "leaf");
        Write(Tree() / "Data" / "empty", "");
        Write(Tree() / "Data" / "big.bin", Bytes(3'000'000, 4));
        // Link targets are stored as text and may be bytes of a path that does not exist, as in
        // "dangling". They are relative to the folder of the link, so they mean the same in the
        // tree and in the image.
        fs::create_symlink("Soft", Tree() / "Data" / "link-to-folder");
        fs::create_symlink("Soft/Программа/foto.jpg", Tree() / "Data" / "link-to-file");
        fs::create_symlink("nowhere", Tree() / "Data" / "dangling");
        ASSERT_EQ(::mkfifo((Tree() / "Data" / "pipe").c_str(), 0600), 0);
    }

    void MakeImage(const std::vector<std::string>& options = {},
                   const std::vector<std::string>& after = {}) {
        // An empty string means success, so on failure the assertion prints what xorriso said. It
        // ends only this method: the test goes on to open the image and stops there when it gets
        // none.
        ASSERT_EQ(testsupport::MakeImage(Tree(), Image(), options, after), "");
    }

    // EXPECT is used because the method returns a value. On a failure the pointer may be null, so
    // callers check it before they use it.
    std::unique_ptr<medium::ImageMedium> OpenImage(const fs::path& image) {
        std::unique_ptr<medium::ImageMedium> disc;
        medium::ImageRefusal refusal;
        EXPECT_EQ(medium::OpenImage(image, disc, refusal), 0) << refusal.detail;
        EXPECT_EQ(refusal.why, Why::None);
        return disc;
    }

    testsupport::TempDir dir_;
    std::optional<testsupport::ScopedEnv> cache_; // XDG_CACHE_HOME: a cache of the test's own
};

TEST_F(ImageMediumTest, AnswersAsTheFolderItWasMadeFrom) {
    MakeTree();
    // The image carries both Rock Ridge and Joliet names. The comparison holds only if the Rock
    // Ridge ones are used, since these keep the names' bytes in Windows-1251 and CP866 as the tree
    // has them.
    MakeImage({"-joliet", "on"});
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    medium::FolderMedium folder(Tree());
    const std::string gonki = std::string("Data/Soft/") + testsupport::GonkiCp1251;
    const std::string shakhmaty = std::string("Data/MIDI/") + testsupport::ShakhmatyCp866;
    // The first paths exist, from the root down to the deepest file. Then come paths through
    // links, the pipe, and paths that must fail: below a dangling link, a missing name, "data" in
    // the wrong case, and a name below a file. Failures are compared too, by their errno values.
    for (const std::string& path :
         {std::string(), std::string("DB"), std::string("DB/Menu.mob"), std::string("Data"),
          std::string("Data/Soft"), std::string("Data/Soft/Программа"),
          std::string("Data/Soft/Программа/foto.jpg"), gonki, gonki + "/pic1.jpg", shakhmaty,
          shakhmaty + "/foto.jpg", std::string("Data/Deep/a/b/c/d"),
          std::string("Data/Deep/a/b/c/d/e/f/g/h/leaf.txt"), std::string("Data/empty"),
          std::string("Data/big.bin"), std::string("Data/link-to-folder"),
          std::string("Data/link-to-folder/Программа/foto.jpg"), std::string("Data/link-to-file"),
          std::string("Data/dangling"), std::string("Data/dangling/x"), std::string("Data/pipe"),
          std::string("Data/none"), std::string("data"), std::string("DB/Menu.mob/x")}) {
        EXPECT_EQ(Describe(*image, path), Describe(folder, path)) << path;
    }
    EXPECT_EQ(image->Location(), Image());
}

// The bytes this process has read so far.
std::int64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    // Each line is a key with its colon and a number. "rchar:" counts the bytes that read calls
    // gave, also those served from the page cache, so an image just written and still cached is
    // counted in full.
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

TEST_F(ImageMediumTest, OpeningReadsTheDirectoriesAndNoFile) {
    MakeTree();
    // Two hundred pictures of 9,000 bytes add 1.8 MB of content to the 3 MB of big.bin, far above
    // the bound below, so an opening that reads the files' bytes cannot pass.
    for (int i = 0; i < 200; ++i) {
        Write(Tree() / "Data" / "Items" / ("item" + std::to_string(i)) / "pic1.jpg",
              Bytes(9'000, 10 + i));
    }
    MakeImage();
    // A folder's directory takes a sector of 2 KiB; the volume descriptors, the path tables and
    // a block read ahead come to less than 256 KiB.
    std::int64_t folders = 1;
    // The count starts at 1 for the root, which the iterator does not give. is_directory follows
    // links, so link-to-folder is taken out again. This tree comes to 218 folders, and the bound
    // to 218 * 2048 + 262,144 = 708,608 bytes.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Tree())) {
        folders += entry.is_directory() && !entry.is_symlink();
    }
    const std::int64_t before = BytesRead();
    const auto image = OpenImage(Image());
    // Taken before the null check, so that nothing else the test does is counted.
    const std::int64_t read = BytesRead() - before;
    ASSERT_NE(image, nullptr);
    EXPECT_LE(read, folders * 2048 + 256 * 1024) << "of " << fs::file_size(Image());
}

TEST_F(ImageMediumTest, ReadsAtAnyPlaceAsAFileInAFolder) {
    MakeTree();
    MakeImage();
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    medium::FolderMedium folder(Tree());
    std::unique_ptr<medium::File> fromImage;
    std::unique_ptr<medium::File> fromFolder;
    ASSERT_EQ(image->Open("Data/big.bin", fromImage), 0);
    ASSERT_EQ(folder.Open("Data/big.bin", fromFolder), 0);
    const std::int64_t size = 3'000'000;
    struct Piece {
        std::int64_t offset;
        std::int64_t size;
    };
    // The pieces are chosen around the 2,048-byte sectors and the end of the file: {1, 2047} stops
    // at a sector's edge, {2047, 2} crosses it, and {size - 3, 10} can give only 3 bytes. The last
    // ones start at or past the end, ask for nothing, or start before the file.
    for (const Piece piece : {Piece{0, 1}, Piece{1, 2047}, Piece{2047, 2}, Piece{4095, 65'537},
                              Piece{1'000'003, 300'001}, Piece{size - 3, 10}, Piece{size - 1, 1},
                              Piece{size, 5}, Piece{size + 7, 5}, Piece{17, 0}, Piece{-1, 4}}) {
        // The buffers start with different letters, so bytes reported as read but never written
        // show as a difference. They hold at least one byte, also for the piece that asks for
        // none.
        std::string a(static_cast<std::size_t>(std::max<std::int64_t>(piece.size, 1)), 'a');
        std::string b(a.size(), 'b');
        const std::int64_t gotImage = fromImage->ReadAt(piece.offset, a.data(), piece.size);
        const std::int64_t gotFolder = fromFolder->ReadAt(piece.offset, b.data(), piece.size);
        // Errors are compared as well: the image must give the same number as the folder for an
        // offset of -1.
        EXPECT_EQ(gotImage, gotFolder) << piece.offset << '+' << piece.size;
        if (gotImage > 0 && gotImage == gotFolder) {
            EXPECT_EQ(a.substr(0, static_cast<std::size_t>(gotImage)),
                      b.substr(0, static_cast<std::size_t>(gotFolder)))
                << piece.offset << '+' << piece.size;
        }
    }
}

TEST_F(ImageMediumTest, NamesAsEachNamingSystemKeepsThem) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* onDisc;   // the folder's name in the tree
        const char* inImage;  // its name in the image
        const char* menu;     // the path of DB/Menu.mob in the image
    };
    const std::vector<Case> cases{
        {"Rock Ridge keeps Windows-1251 bytes", {}, testsupport::GonkiCp1251,
         testsupport::GonkiCp1251, "DB/Menu.mob"},
        {"Joliet from Windows-1251 names",
         {"-rockridge", "off", "-joliet", "on", "-local_charset", "cp1251"},
         testsupport::GonkiCp1251, "Гонки", "DB/Menu.mob"},
        {"Joliet from CP866 names",
         {"-rockridge", "off", "-joliet", "on", "-local_charset", "cp866"},
         testsupport::ShakhmatyCp866, "Шахматы", "DB/Menu.mob"},
        {"Joliet from UTF-8 names", {"-rockridge", "off", "-joliet", "on"}, "Программа",
         "Программа", "DB/Menu.mob"},
        {"plain ISO 9660 names", {"-rockridge", "off"}, "Soft", "SOFT", "DB/MENU.MOB"},
    };
    for (const Case& c : cases) {
        // Removes the folder of the case before, which would otherwise appear in this image as a
        // third name.
        fs::remove_all(Tree());
        Write(Tree() / "DB" / "Menu.mob", "menu");
        Write(Tree() / c.onDisc / "pic1.jpg", "picture");
        MakeImage(c.options);
        const auto image = OpenImage(Image());
        ASSERT_NE(image, nullptr) << c.what;
        // "DB" comes first in each case: std::string compares bytes as unsigned, so names that
        // start above 0x7F sort after it, as "SOFT" does.
        EXPECT_EQ(Names(*image, ""), (std::vector<std::string>{"DB", c.inImage})) << c.what;
        std::unique_ptr<medium::File> menu;
        ASSERT_EQ(image->Open(c.menu, menu), 0) << c.what;
        EXPECT_EQ(ReadWhole(*menu), "menu") << c.what;
    }
}

TEST_F(ImageMediumTest, CompressedFilesAreListedButNotOpened) {
    Write(Tree() / "text.txt", std::string(200'000, 'x'));
    fs::create_hard_link(Tree() / "text.txt", Tree() / "text-again.txt");
    Write(Tree() / "tiny.txt", "tiny");
    // The filter goes into the last arguments because it works on files already added to the
    // image. Hard links are recorded so that both names of text.txt lead to the same compressed
    // content.
    MakeImage({"-hardlinks", "on"}, {"-set_filter_r", "--zisofs", "/", "--"});
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    std::unique_ptr<medium::File> file;
    for (const char* name : {"text.txt", "text-again.txt"}) {
        EXPECT_EQ(image->Status(name), Kind::File) << name;
        // Opening refuses the file instead of giving its compressed bytes as if they were the
        // content. The second name must be refused as the first is, although both share one
        // content.
        EXPECT_EQ(image->Open(name, file), ENOTSUP) << name;
        EXPECT_EQ(file, nullptr);
    }
    // xorriso stores what does not shrink as it is: that reads.
    ASSERT_EQ(image->Open("tiny.txt", file), 0);
    EXPECT_EQ(ReadWhole(*file), "tiny");

    fs::path copy;
    ASSERT_EQ(image->LocalFolder("", copy), 0);
    EXPECT_TRUE(fs::exists(copy / "tiny.txt"));
    // LocalFolder still succeeds: a compressed file is left out of the copy and does not fail it.
    EXPECT_FALSE(fs::exists(copy / "text.txt"));
}

TEST_F(ImageMediumTest, HardLinksShareTheirBytes) {
    Write(Tree() / "first.txt", "shared bytes");
    fs::create_hard_link(Tree() / "first.txt", Tree() / "second.txt");
    // With this option names of one content are recorded as links to each other. Both must open
    // with the full content, whichever of them the image's records give first.
    MakeImage({"-hardlinks", "on"});
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    for (const char* name : {"first.txt", "second.txt"}) {
        std::unique_ptr<medium::File> file;
        ASSERT_EQ(image->Open(name, file), 0) << name;
        EXPECT_EQ(ReadWhole(*file), "shared bytes") << name;
    }
}

TEST_F(ImageMediumTest, LinksLeadOnlyWithinTheImage) {
    Write(Tree() / "Data" / "file", "inside");
    // An absolute target starts at the image's root and not at the system's. The image has no
    // /etc/passwd, so this link leads nowhere, while /Data/file below is found inside.
    fs::create_symlink("/etc/passwd", Tree() / "absolute");
    fs::create_symlink("/Data/file", Tree() / "absolute-inside");
    // Climbs further than the image is deep. From Data one step reaches the root, and the steps
    // left over stay there, so "Data/up" is the root itself.
    fs::create_symlink("../../..", Tree() / "Data" / "up");
    // A link to itself must end with ELOOP instead of being followed for ever, also when a name
    // comes after it.
    fs::create_symlink("loop", Tree() / "loop");
    MakeImage();
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    struct Case {
        const char* path;
        Kind kind;
        int error;
    };
    for (const Case& c : {Case{"absolute", Kind::Missing, ENOENT},
                          Case{"absolute-inside", Kind::File, 0},
                          Case{"Data/up", Kind::Folder, 0},
                          Case{"Data/up/Data/file", Kind::File, 0},
                          Case{"loop", Kind::Missing, ELOOP},
                          Case{"loop/x", Kind::Missing, ELOOP}}) {
        int error = -1;
        EXPECT_EQ(image->Status(c.path, &error), c.kind) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(Names(*image, "Data/up"), Names(*image, ""));
    // A walk of the tree is told which names are links, so that "up" does not lead it round.
    std::vector<medium::Entry> entries;
    ASSERT_EQ(image->List("", entries), 0);
    std::map<std::string, bool> links;
    for (const medium::Entry& entry : entries) {
        links[entry.name] = entry.link;
    }
    EXPECT_EQ(links, (std::map<std::string, bool>{{"Data", false},
                                                   {"absolute", true},
                                                   {"absolute-inside", true},
                                                   {"loop", true}}));
    // List reports a link by what it leads to, so "up" is a folder for its kind and only the link
    // flag tells it from a real one.
    ASSERT_EQ(image->List("Data", entries), 0);
    ASSERT_EQ(entries.size(), 2U);
    for (const medium::Entry& entry : entries) {
        EXPECT_EQ(entry.link, entry.name == "up") << entry.name;
    }
    std::unique_ptr<medium::File> file;
    ASSERT_EQ(image->Open("absolute-inside", file), 0);
    EXPECT_EQ(ReadWhole(*file), "inside");
}

TEST_F(ImageMediumTest, HoldsNothingOpenBetweenCalls) {
    MakeTree();
    MakeImage();
    const int before = OpenDescriptors();
    {
        const auto image = OpenImage(Image());
        ASSERT_NE(image, nullptr);
        std::vector<medium::Entry> entries;
        std::unique_ptr<medium::File> file;
        (void)image->Status("DB/Menu.mob");
        (void)image->List("Data", entries);
        (void)image->Open("Data/pipe", file);
        // Neither the open image nor a refused Open keeps a descriptor, so the medium does not
        // hold the image file open between calls.
        EXPECT_EQ(OpenDescriptors(), before);
        ASSERT_EQ(image->Open("DB/Menu.mob", file), 0);
        // The file has a descriptor of its own, which is closed with it and does not wait for the
        // medium to go.
        EXPECT_EQ(OpenDescriptors(), before + 1);
        file.reset();
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

TEST_F(ImageMediumTest, AnImageGoneOrReplacedIsNoLongerRead) {
    MakeTree();
    MakeImage();
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    std::unique_ptr<medium::File> file;
    const fs::path away = Root() / "away.iso";
    // Moves the image away while the medium is in use, as when the drive that holds it is
    // unplugged.
    fs::rename(Image(), away);
    EXPECT_EQ(image->Open("DB/Menu.mob", file), ENOTCONN);
    // What the index holds is still known.
    EXPECT_EQ(image->Status("DB/Menu.mob"), Kind::File);
    // The same file comes back under its old name, and the medium reads it again without being
    // opened anew.
    fs::rename(away, Image());
    ASSERT_EQ(image->Open("DB/Menu.mob", file), 0);
    EXPECT_EQ(ReadWhole(*file), "Soft\r\nJava\r\n");

    // The new text has 12 bytes like the old one, and Write gives it the same time, so size and
    // time of this entry do not tell the two images apart.
    Write(Tree() / "DB" / "Menu.mob", "another menu");
    ASSERT_EQ(testsupport::MakeImage(Tree(), away), "");
    fs::rename(away, Image());
    // An image stands at the path again, but it is another one. The index made from the first must
    // not be used to read the second, so the answer is ESTALE and not bytes.
    EXPECT_EQ(image->Open("DB/Menu.mob", file), ESTALE);
}

TEST_F(ImageMediumTest, RefusesWhatIsNoImageSayingWhy) {
    Write(Tree() / "file.txt", "text");
    struct Case {
        fs::path path;
        int error;
        Why why;
    };
    // Each case stops at a different stage: the path cannot be opened, it is no regular file, or
    // it is one without an ISO 9660 volume.
    for (const Case& c : {Case{Root() / "none.iso", ENOENT, Why::CannotOpen},
                          Case{Tree(), EISDIR, Why::NotAFile},
                          Case{Tree() / "file.txt", EMEDIUMTYPE, Why::NotIso9660}}) {
        std::unique_ptr<medium::ImageMedium> image;
        medium::ImageRefusal refusal;
        EXPECT_EQ(medium::OpenImage(c.path, image, refusal), c.error) << c.path;
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(refusal.why, c.why) << c.path;
    }
    // The system's own words for why the file could not be opened.
    std::unique_ptr<medium::ImageMedium> image;
    medium::ImageRefusal refusal;
    ASSERT_EQ(medium::OpenImage(Root() / "none.iso", image, refusal), ENOENT);
    EXPECT_EQ(refusal.detail, std::strerror(ENOENT));
}

// The image the hostile ones are made from: a folder within a folder, files to spoil, and a
// 1.5 MB file at the end, whose bytes are what a cut image loses first.
class HostileImageTest : public ImageMediumTest {
  protected:
    void SetUp() override {
        ImageMediumTest::SetUp();
        Write(Tree() / "A" / "loopdir" / "x.txt", "x");
        Write(Tree() / "file.txt", "file");
        // Two names of the same length that differ in the last letter: a later test turns dupB
        // into dupA within the image without moving any byte.
        Write(Tree() / "dupA", "first");
        Write(Tree() / "dupB", "second");
        Write(Tree() / "zbig.bin", Bytes(1'500'000, 5));
    }
};

TEST_F(HostileImageTest, DamagedImagesAreRefusedSayingWhy) {
    MakeImage();
    const std::string good = ReadAll(Image());
    // The cuts below take up to 1.2 MB from the end. With no padding and zbig.bin last, these
    // bytes are the content of that file and leave the directories whole.
    ASSERT_GT(good.size(), 1'500'000U);
    const std::size_t file = RecordOf(good, "FILE.TXT;1");
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        int error;
        Why why;
    };
    // The images are made by functions, called one at a time in the loop, so that only one spoilt
    // copy is in memory. They refer to `good`, which must outlive them.
    const std::vector<Case> cases{
        {"an empty file", [] { return std::string(); }, EMEDIUMTYPE, Why::NotIso9660},
        {"a text", [] { return std::string("Soft\r\nJava\r\n"); }, EMEDIUMTYPE,
         Why::NotIso9660},
        {"noise as long as the image", [&good] { return Bytes(good.size(), 6); }, EMEDIUMTYPE,
         Why::NotIso9660},
        {"a UDF image without ISO 9660",
         [] {
             // Sixteen empty sectors of system area, then three descriptors, each in a sector of
             // its own. The identifier stands at 1 to 5 and the version at 6; none is "CD001", the
             // mark of ISO 9660.
             std::string udf(16 * Sector, '\0');
             for (const char* id : {"BEA01", "NSR02", "TEA01"}) {
                 std::string descriptor(Sector, '\0');
                 descriptor.replace(1, 5, id);
                 descriptor[6] = 1;
                 udf += descriptor;
             }
             return udf;
         },
         EMEDIUMTYPE, Why::UdfOnly},
        {"cut within its last file", [&good] { return good.substr(0, good.size() - 100'000); },
         EIO, Why::CutShort},
        {"cut by more than a megabyte",
         [&good] { return good.substr(0, good.size() - 1'200'000); }, EIO, Why::CutShort},
        {"cut within its directories", [&good] { return good.substr(0, Primary + 3 * Sector); },
         EIO, Why::CutShort},
        {"a folder that holds its own root (a loop)",
         [&good] {
             std::string bad = good;
             // The root's record lies at 156 of the primary descriptor and its first sector at 2
             // within the record. Written into the record of A/loopdir, it makes that folder start
             // where the root does, so a walk that only goes down would never end.
             const std::size_t root = Le32(good, Primary + 156 + 2);
             PutBothEndian(bad, RecordOf(good, "LOOPDIR") + 2, static_cast<std::uint32_t>(root));
             return bad;
         },
         EIO, Why::Damaged},
        {"a root folder claiming 4 GB",
         [&good] {
             std::string bad = good;
             // The size stands at 10 within a record. The folder claims far more than the image
             // holds, which must be refused from the numbers, without reading or reserving that
             // much.
             PutBothEndian(bad, Primary + 156 + 10, 0xFFFF'FFFF);
             return bad;
         },
         EIO, Why::CutShort},
        {"a file claiming 4 GB",
         [&good, file] {
             std::string bad = good;
             // The same claim as above but for a file, while the volume's own size is left as it
             // was; here the image is expected to count as damaged and not as cut.
             PutBothEndian(bad, file + 10, 0xFFFF'FFFF);
             return bad;
         },
         EIO, Why::Damaged},
        {"a file reaching past the image's end",
         [&good, file] {
             std::string bad = good;
             // The volume is made to claim 100 sectors more than before, 204,800 bytes, so that
             // the file still fits into the volume it claims. Only the bytes of the image run out.
             const std::uint32_t blocks = Le32(good, Primary + 80);
             PutBothEndian(bad, Primary + 80, blocks + 100);
             const std::uint64_t start = std::uint64_t{Le32(good, file + 2)} * Sector;
             // The size reaches from the file's start to one byte past the end of the image, the
             // smallest excess there is.
             PutBothEndian(bad, file + 10, static_cast<std::uint32_t>(good.size() - start + 1));
             return bad;
         },
         EIO, Why::CutShort},
    };
    // Taken before the first case and compared after the last: a refused image must leave nothing
    // behind, not even an empty cache folder.
    const std::set<std::string> before = Listing(Root());
    for (const Case& c : cases) {
        const fs::path bad = Root() / "bad.iso";
        {
            // The inner block closes the stream, so the bytes have left its buffer before the
            // image is opened.
            std::ofstream out(bad, std::ios::binary);
            out << c.bytes();
        }
        std::unique_ptr<medium::ImageMedium> image;
        medium::ImageRefusal refusal;
        EXPECT_EQ(medium::OpenImage(bad, image, refusal), c.error) << c.what << ": " << refusal.detail;
        EXPECT_EQ(image, nullptr) << c.what;
        EXPECT_EQ(refusal.why, c.why) << c.what << ": " << refusal.detail;
        // Damage comes with libarchive's words for it.
        EXPECT_EQ(refusal.detail.empty(), c.why != Why::Damaged) << c.what << ": " << refusal.detail;
        // Removed in each round, as bad.iso would otherwise show up in the listing at the end.
        fs::remove(bad);
    }
    EXPECT_EQ(Listing(Root()), before) << "something was written";
}

TEST_F(HostileImageTest, NamesNeverLeadOutOfTheImage) {
    // Names that would reach the test's folder from the extraction, as `../` and as an absolute
    // path, put in place of names of the same length.
    const fs::path outside = Root() / "outside";
    // The length stays the same when a name is replaced, so the lengths in the records and the
    // places of all that follows remain right. This one has 25 characters and takes the place of
    // 25 times "u".
    const std::string upward = "../../../../../../outside";
    const std::string absolute = outside.string();
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::function<std::string(const std::string&)> encode;
    };
    const std::vector<Case> cases{
        {"Rock Ridge", {}, [](const std::string& name) { return name; }},
        {"Joliet", {"-rockridge", "off", "-joliet", "on"}, Utf16Be},
    };
    for (const Case& c : cases) {
        fs::remove_all(Tree() / "names");
        Write(Tree() / "names" / std::string(upward.size(), 'u'), "up");
        Write(Tree() / "names" / std::string(absolute.size(), 'a'), "absolute");
        MakeImage(c.options);
        std::string bytes = ReadAll(Image());
        // The third pair makes two equal names in one folder, the other two make names that lead
        // out of it.
        for (const auto& [from, to] :
             {std::pair{std::string(upward.size(), 'u'), upward},
              std::pair{std::string(absolute.size(), 'a'), absolute},
              std::pair{std::string("dupB"), std::string("dupA")}}) {
            const std::string name = c.encode(from);
            ASSERT_NE(bytes.find(name), std::string::npos) << c.what << ' ' << from;
            // A name can stand in the image more than once, for example in the Joliet and in the
            // plain directories, so each occurrence is replaced.
            for (std::size_t at = bytes.find(name); at != std::string::npos;
                 at = bytes.find(name, at + 1)) {
                bytes.replace(at, name.size(), c.encode(to));
            }
        }
        // The temporary stream closes at the end of the statement, before the image is opened.
        std::ofstream(Image(), std::ios::binary | std::ios::trunc) << bytes;

        const auto image = OpenImage(Image());
        ASSERT_NE(image, nullptr) << c.what;
        // The two names are left out, and the second of two same names.
        EXPECT_EQ(Names(*image, "names"), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(Names(*image, ""),
                  (std::vector<std::string>{"A", "dupA", "file.txt", "names", "zbig.bin"}))
            << c.what;
        std::unique_ptr<medium::File> file;
        ASSERT_EQ(image->Open("dupA", file), 0) << c.what;
        // Of two entries named dupA the first is kept, so the content is that of the real dupA and
        // not "second".
        EXPECT_EQ(ReadWhole(*file), "first") << c.what;

        // The cache is left out because the copy is expected there; anything new elsewhere under
        // the test's folder would show.
        const std::set<std::string> before = Listing(Root(), Root() / "cache");
        fs::path copy;
        ASSERT_EQ(image->LocalFolder("", copy), 0) << c.what;
        EXPECT_EQ(Listing(Root(), Root() / "cache"), before) << c.what;
        EXPECT_FALSE(fs::exists(outside)) << c.what;
        // Listing throws when its folder does not exist, so this also shows that "names" was
        // copied, as an empty folder.
        EXPECT_EQ(Listing(copy / "names"), std::set<std::string>{}) << c.what;
    }
}

TEST_F(ImageMediumTest, LocalFolderCopiesTheFolderReadOnlyIntoTheCache) {
    MakeTree();
    MakeImage();
    auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    fs::path soft;
    ASSERT_EQ(image->LocalFolder("Data/Soft", soft), 0);
    // Four steps up from Soft are Data, disc, the extraction's own folder and the folder of all
    // extractions.
    EXPECT_EQ(soft.parent_path().parent_path().parent_path().parent_path(),
              medium::ExtractionsFolder());
    EXPECT_EQ(medium::ExtractionsFolder(), Root() / "cache" / "catalogue-browser" / "extracted");
    EXPECT_EQ(soft.parent_path().parent_path().filename(), "disc");
    EXPECT_EQ(ReadAll(soft / "Программа" / "foto.jpg"), Bytes(20'000, 1));
    EXPECT_EQ(ReadAll(soft / testsupport::GonkiCp1251 / "pic1.jpg"), Bytes(3'000, 2));
    // The copy keeps the time the image records, which Write had set to FileTime in the tree.
    EXPECT_EQ(fs::last_write_time(soft / "Программа" / "foto.jpg"),
              fs::last_write_time(Tree() / "Data" / "Soft" / "Программа" / "foto.jpg"));

    // Asked again, the copy made before; a folder around it fills in what it lacks.
    struct stat first {};
    // The inode number is kept to tell later whether the file was left in place or written again.
    ASSERT_EQ(::stat((soft / "Программа" / "foto.jpg").c_str(), &first), 0);
    fs::path again;
    // The link leads to Data/Soft, so the answer is the copy made for that folder and not a second
    // one under the link's name.
    ASSERT_EQ(image->LocalFolder("Data/link-to-folder", again), 0);
    EXPECT_EQ(again, soft);
    fs::path data;
    ASSERT_EQ(image->LocalFolder("Data", data), 0);
    EXPECT_EQ(data, soft.parent_path());
    struct stat second {};
    ASSERT_EQ(::stat((soft / "Программа" / "foto.jpg").c_str(), &second), 0);
    // The same inode: extracting Data around the copied Soft did not replace what was already
    // there.
    EXPECT_EQ(second.st_ino, first.st_ino);
    EXPECT_EQ(ReadAll(data / "big.bin"), Bytes(3'000'000, 4));
    // A link to a file is copied as a file with the bytes of its target.
    EXPECT_EQ(ReadAll(data / "link-to-file"), Bytes(20'000, 1));
    // Links to folders, pipes and links that lead nowhere are left out.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Deep", "MIDI", "Soft", "big.bin", "empty",
                                            "link-to-file"}));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
        const auto mode = static_cast<unsigned>(fs::status(entry).permissions());
        // The permissions are the same whatever the tree had, so that the file manager can read
        // the copy but not change it.
        EXPECT_EQ(mode, entry.is_directory() ? 0555U : 0444U) << entry.path();
    }
    // The iterator gives what is below Data and not Data itself, so that folder is checked on its
    // own.
    EXPECT_EQ(static_cast<unsigned>(fs::status(data).permissions()), 0555U);

    fs::path notFolder;
    EXPECT_EQ(image->LocalFolder("DB/Menu.mob", notFolder), ENOTDIR);
    EXPECT_EQ(image->LocalFolder("Data/none", notFolder), ENOENT);

    // Gone with the medium.
    const fs::path extraction = soft.parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(extraction));
    image.reset();
    EXPECT_FALSE(fs::exists(extraction));
    EXPECT_TRUE(fs::is_empty(medium::ExtractionsFolder()));
}

TEST_F(ImageMediumTest, LocalFolderKeepsToItsBound) {
    MakeTree();
    MakeImage();
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    // Room for the Soft folder's two pictures and not a byte more.
    image->SetExtractionLimit(20'000 + 3'000);
    fs::path copy;
    // Data holds more than 3 MB against a bound of 23,000 bytes. The request fails as a whole, and
    // of the files only the lock may remain.
    EXPECT_EQ(image->LocalFolder("Data", copy), EFBIG);
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(medium::ExtractionsFolder())) {
        EXPECT_FALSE(entry.is_regular_file() && entry.path().filename() != ".lock")
            << entry.path();
    }
    // Exactly 23,000 bytes are still allowed, so the refused request before used up nothing of the
    // bound.
    ASSERT_EQ(image->LocalFolder("Data/Soft", copy), 0);
    EXPECT_EQ(ReadAll(copy / "Программа" / "foto.jpg"), Bytes(20'000, 1));
    // Menu.mob has 12 bytes and would fit the bound by itself. It is refused because the bound
    // holds for all copies of a medium together, and Soft has filled it.
    EXPECT_EQ(image->LocalFolder("DB", copy), EFBIG);
}

TEST_F(ImageMediumTest, LeftoversOfEndedProgramsAreRemoved) {
    const fs::path all = medium::ExtractionsFolder();
    // Builds a folder as an extraction leaves it, read-only parts included, since the removal has
    // to cope with these. The age is set last: creating .lock inside changes the folder's time.
    const auto make = [&all](const std::string& name, bool old) {
        const fs::path folder = all / name;
        Write(folder / "disc" / "Data" / "file", "copied");
        fs::permissions(folder / "disc" / "Data" / "file", fs::perms::owner_read);
        fs::permissions(folder / "disc" / "Data",
                        fs::perms::owner_read | fs::perms::owner_exec);
        Write(folder / ".lock", "");
        if (old) {
            const timespec times[2]{{FileTime, 0}, {FileTime, 0}};
            ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
        }
        return folder;
    };
    // Four leftovers that differ in what decides on removal: old and unlocked, old and locked,
    // young and unlocked, and old with a name of another form. Only the first may go.
    const fs::path ended = make("999999999-ended1", true);
    const fs::path running = make("1-runs12", true);
    const fs::path starting = make("999999998-young1", false);
    const fs::path foreign = make("notours", true);
    // A running program holds its lock.
    const int lock = ::open((running / ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    // A flock belongs to this one opening of the file and not to the process, so another opening
    // finds it locked even within the test itself.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    MakeTree();
    MakeImage();
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    fs::path copy;
    // Makes the medium an extraction of its own, which the later cleaning must leave alone.
    ASSERT_EQ(image->LocalFolder("DB", copy), 0);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running / "disc" / "Data" / "file"));
    EXPECT_TRUE(fs::exists(starting));
    EXPECT_TRUE(fs::exists(foreign));

    ::close(lock);
    medium::RemoveStaleExtractions();
    // Closing the descriptor released the lock, which was all that kept this old folder.
    EXPECT_FALSE(fs::exists(running));
    // Its own extraction is locked by the medium that made it.
    EXPECT_TRUE(fs::exists(copy / "Menu.mob"));
}

// Where the leak checker sees the medium that a program ending by exit() never destroys, as it
// sees main()'s. Volatile: nothing reads it, and the compiler would otherwise drop the store, which
// leaves the medium reachable only by chance (a stale copy on the stack).
medium::ImageMedium* volatile neverDestroyed = nullptr;

// What a program that shows `image` has done before it ends: opened it and copied its `folder`
// out for the file manager, to `copy`. None when either failed; a death test's child, it has no
// test to fail.
std::unique_ptr<medium::ImageMedium> OpenedWithACopy(const fs::path& image,
                                                     const std::string& folder, fs::path& copy) {
    std::unique_ptr<medium::ImageMedium> disc;
    medium::ImageRefusal refusal;
    // The second call is reached only when the first gave 0, so `disc` is not used while it is
    // null.
    if (medium::OpenImage(image, disc, refusal) != 0 || disc->LocalFolder(folder, copy) != 0) {
        return nullptr;
    }
    return disc;
}

// The copies are left neither by a program that ends by exit() with its medium never destroyed
// (Qt ends the program so when its display goes away), nor for long by one that is killed.
TEST_F(ImageMediumTest, AProgramEndedByExitLeavesNoCopy) {
    MakeTree();
    MakeImage();
    // The block runs in a child process, and its end is what is checked. std::exit runs the exit
    // handlers but destroys no local variables, so the copy has to be removed by something other
    // than the medium's destructor.
    EXPECT_EXIT(
        {
            fs::path copy;
            std::unique_ptr<medium::ImageMedium> image =
                OpenedWithACopy(Image(), "Data/Soft", copy);
            if (image == nullptr || ReadAll(copy / "Программа" / "foto.jpg") != Bytes(20'000, 1)) {
                // A status of its own, so that a failed preparation is not taken for the expected
                // 1. _Exit skips the exit handlers.
                std::_Exit(3);
            }
            neverDestroyed = image.release();
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    // The folder is there because the child extracted into the same cache; without this check, a
    // child that copied nothing could pass for one that cleaned up.
    ASSERT_TRUE(fs::is_directory(medium::ExtractionsFolder()));
    EXPECT_TRUE(fs::is_empty(medium::ExtractionsFolder()));
}

TEST_F(ImageMediumTest, AKilledProgramsCopyGoesWithTheNextImageOpened) {
    MakeTree();
    MakeImage();
    EXPECT_EXIT(
        {
            fs::path copy;
            // Held while the program is killed: its copy is left as a killed program leaves it.
            const std::unique_ptr<medium::ImageMedium> image =
                OpenedWithACopy(Image(), "Data/Soft", copy);
            if (image != nullptr) {
                // This signal cannot be caught, so neither destructors nor exit handlers run, and
                // the system releases the lock as it closes the descriptors.
                std::raise(SIGKILL);
            }
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::vector<fs::directory_entry> left(
        fs::directory_iterator(medium::ExtractionsFolder()), fs::directory_iterator{});
    ASSERT_EQ(left.size(), 1U);
    // Just made, it may be another program's that has not taken its lock yet.
    ASSERT_NE(OpenImage(Image()), nullptr);
    // The medium opened above is destroyed at the end of its statement. Its opening met an
    // unlocked leftover but let it stay because of its age.
    EXPECT_TRUE(fs::exists(left[0].path() / "disc" / "Data" / "Soft"));
    const timespec times[2]{{FileTime, 0}, {FileTime, 0}};
    // Setting the time back stands for waiting: the folder now counts as old, and the next opening
    // removes it.
    ASSERT_EQ(::utimensat(AT_FDCWD, left[0].path().c_str(), times, 0), 0);
    ASSERT_NE(OpenImage(Image()), nullptr);
    EXPECT_FALSE(fs::exists(left[0].path()));
}

TEST_F(ImageMediumTest, TwoThreadsGetTheAnswersOneGets) {
    MakeTree();
    MakeImage();
    const auto image = OpenImage(Image());
    ASSERT_NE(image, nullptr);
    const std::string big = Bytes(3'000'000, 4);
    // Failures are counted in a number that belongs to one thread and are checked after the join,
    // so no assertion runs outside the main thread. Each condition adds 0 or 1.
    const auto work = [&image, &big](const char* folder, fs::path& copy, int& failures) {
        for (int round = 0; round < 20; ++round) {
            std::unique_ptr<medium::File> file;
            failures += image->Open("Data/big.bin", file) != 0 || ReadWhole(*file) != big;
            failures += image->Status("Data/Soft/Программа/foto.jpg") != Kind::File;
        }
        // One thread copies Data while the other may copy Data/Soft inside it, so both can want
        // the same files in the cache at the same time.
        failures += image->LocalFolder(folder, copy) != 0;
    };
    fs::path first;
    fs::path second;
    int firstFailures = 0;
    int secondFailures = 0;
    // std::thread copies its arguments; std::ref lets the results reach the variables here, which
    // must live until the join.
    std::thread other(work, "Data", std::ref(first), std::ref(firstFailures));
    work("Data/Soft", second, secondFailures);
    other.join();
    EXPECT_EQ(firstFailures, 0);
    EXPECT_EQ(secondFailures, 0);
    EXPECT_EQ(ReadAll(first / "Soft" / "Программа" / "foto.jpg"), Bytes(20'000, 1));
    EXPECT_EQ(ReadAll(second / "Программа" / "foto.jpg"), Bytes(20'000, 1));
}

} // namespace
