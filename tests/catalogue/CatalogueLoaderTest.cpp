/*
 * Exercises the catalogue loader end to end: a test writes a collection of files into its own
 * temporary folder, loads it, then checks the categories, the menu, the about texts and the report
 * of folded and dropped lines. A shared fixture holds the folder and the helpers, and the
 * parameterised suites derive from it. Failure tests write a complete collection first, spoil one
 * thing and expect a LoadError, so the order of writing, spoiling and loading matters. Two table
 * tests at the end call the error message and field splitting functions directly, without files.
 */
#include "Catalogue.h"
#include "Collation.h"
#include "TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using catalogue::Catalogue;
using catalogue::LoadError;
using catalogue::LoadReport;
using testsupport::Cp;

// The index is also the place in the reading order, which decides which of two equal lines
// survives: a line in Soft wins over its double in Java, and Java's over Midi's.
constexpr std::string_view Soft = catalogue::CatalogueFiles[0];
constexpr std::string_view Java = catalogue::CatalogueFiles[1];
constexpr std::string_view Instruktion = catalogue::CatalogueFiles[2];
constexpr std::string_view Midi = catalogue::CatalogueFiles[3];
constexpr std::string_view Articles = catalogue::CatalogueFiles[4];

// Items count from 1, hence the loop bounds. Names are stored as Windows-1251 bytes and converted
// here, so that expectations can be written as plain UTF-8 literals.
std::vector<std::string> Names(const catalogue::CategoryList& list) {
    std::vector<std::string> names;
    for (int i = 1; i <= list.ItemCount; ++i) {
        names.push_back(catalogue::Utf8From1251(list.Name(i)));
    }
    return names;
}

// GoogleTest builds a new fixture for each test and each parameter, so no test sees files left by
// another.
class LoaderTest : public testing::Test {
  protected:
    // Loads with the root collation unless a locale is named.
    Catalogue Load(const char* locale = "C", LoadReport* report = nullptr) {
        Catalogue cat;
        // The collator is passed explicitly, which keeps the result independent of the locale
        // settings of the machine. A LoadError passes through to the caller; tests that need the
        // half-loaded catalogue therefore call LoadCatalogue themselves.
        catalogue::LoadCatalogue(cat, dir_.Path(), catalogue::LineCollator(locale), report);
        return cat;
    }
    // Files not named in the map are still created, for a load stops at the first absent one; a
    // test names only those whose content matters to it.
    void Write(const std::map<std::string_view, std::string>& files) {
        testsupport::WriteCollection(dir_.Path(), files);
    }
    fs::path Db(std::string_view file) const { return testsupport::DbPath(dir_.Path(), file); }

    testsupport::TempDir dir_;
};

TEST_F(LoaderTest, LinesOfAllFilesComeOutInSortedOrder) {
    // The names are out of order within Soft and across the files, so neither file order nor
    // sorting each file by itself would give the expected list.
    Write({{Soft, "6@Delta@d@dd\n6@Bravo@b@bb\n"},
           {Java, "6@Alpha@a@aa\n"},
           {Articles, "6@Charlie@c@cc\n"},
           {catalogue::MenuFile, "Section\nTab"},
           {catalogue::AboutManualFile, "manual"},
           {catalogue::AboutMidiFile, "midi"}});
    const Catalogue cat = Load();
    const catalogue::CategoryList& list = cat.Category(6);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta"}));
    EXPECT_EQ(list.Folder(3), "c");
    EXPECT_EQ(list.Description(3), "cc");
    // With four items, 5 is just past the end and 0 just before the start; both give an empty text
    // instead of an error.
    EXPECT_EQ(list.Name(5), "");
    EXPECT_EQ(list.Name(0), "");
    EXPECT_EQ(cat.MenuLine(1), "Section");
    EXPECT_EQ(cat.MenuLine(2), "Tab");
    EXPECT_EQ(cat.MenuLine(3), "");
    EXPECT_EQ(cat.AboutManualText, "manual");
    EXPECT_EQ(cat.AboutMidiText, "midi");
}

TEST_F(LoaderTest, LinesEqualIgnoringCaseKeepTheFirstRead) {
    // Soft is read first and keeps its three lines, the empty one included. Java's three lines and
    // Midi's one then equal lines already read, which makes the four folded entries, reported in
    // reading order.
    Write({{Soft, Cp("1@Тетрис@t@x\n1@Same@s@d\n\n")},
           {Java, Cp("1@ТЕТРИС@T@X\n1@Same@s@d\n\n")},
           {Midi, Cp("1@тетрис@t@x\n")}});
    LoadReport report;
    const Catalogue cat = Load("ru_RU.UTF-8", &report);
    const catalogue::CategoryList& list = cat.Category(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Same", "Тетрис"}));
    // Folder "t" comes from Soft's line; "T" here would mean that Java's later spelling had
    // replaced it.
    EXPECT_EQ(list.Folder(2), "t");
    ASSERT_EQ(report.folded.size(), 4u);
    EXPECT_EQ(report.folded[0].file, Java);
    EXPECT_EQ(report.folded[0].line, 1);
    // The report holds the line as raw Windows-1251 bytes, so the expected text goes through Cp.
    EXPECT_EQ(report.folded[0].text, Cp("1@ТЕТРИС@T@X"));
    EXPECT_EQ(report.folded[2].line, 3); // the second empty line
    EXPECT_EQ(report.folded[3].file, Midi);
    EXPECT_TRUE(report.dropped.empty());
}

TEST_F(LoaderTest, OrderFollowsTheLocaleOfTheEnvironment) {
    Write({{Soft, Cp("3@Zebra\n3@Альфа\n3@apple\n3@Яблоко\n3@Ірпінь\n3@Їжак\n3@hrad\n3@chata\n")}});
    // Latin before Cyrillic in every locale; the locale decides its own letters, and a language
    // without a Windows order of code page 1251 gets Russian's (no Czech letter "ch").
    const std::vector<std::string> root = {"apple", "chata", "hrad",   "Zebra",
                                           "Альфа", "Їжак",  "Ірпінь", "Яблоко"};
    const std::vector<std::string> ukrainian = {"apple", "chata",  "hrad", "Zebra",
                                                "Альфа", "Ірпінь", "Їжак", "Яблоко"};
    EXPECT_EQ(Names(Load("C").Category(3)), root);
    EXPECT_EQ(Names(Load("uk_UA.UTF-8").Category(3)), ukrainian);

    // The same file again, but with the locale taken from the environment. The order member is a
    // reference, so root and ukrainian must outlive this array.
    const struct {
        const char* lcAll;
        const std::vector<std::string>& order;
    } cases[] = {{"ru_RU.UTF-8", root},
                 {"uk_UA.UTF-8", ukrainian},
                 {"cs_CZ.UTF-8", root},
                 {"C", root},
                 {"POSIX", root}};
    for (const auto& c : cases) {
        // LC_ALL outranks LC_COLLATE and LANG, so setting it alone settles the locale whatever
        // else the environment holds.
        const testsupport::ScopedEnv env("LC_ALL", c.lcAll);
        Catalogue cat;
        catalogue::LoadCatalogue(cat, dir_.Path());
        EXPECT_EQ(Names(cat.Category(3)), c.order) << c.lcAll;
    }
}

// One line of input and the single item it should yield. The text fields are compared only when
// category is not 0.
struct CodeCase {
    const char* name;
    std::string line;
    int category; // 0: no item
    std::string itemName;
    std::string folder;
    std::string description;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.name;
}

// LoaderTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CodeTest : public LoaderTest, public testing::WithParamInterface<CodeCase> {};

TEST_P(CodeTest, FieldOneChoosesTheCategory) {
    const CodeCase& c = GetParam();
    Write({{Instruktion, c.line + "\n"}});
    LoadReport report;
    const Catalogue cat = Load("C", &report);
    // Summing over all categories also catches an item that lands in a wrong category or in two.
    int total = 0;
    for (int n = 1; n <= catalogue::CategoryCount; ++n) {
        total += cat.Category(n).ItemCount;
    }
    if (c.category == 0) {
        EXPECT_EQ(total, 0);
        // An empty line gives no item but is not reported as dropped either, so the report is
        // checked only for lines with text.
        if (!c.line.empty()) {
            ASSERT_EQ(report.dropped.size(), 1u);
            EXPECT_EQ(report.dropped[0].file, Instruktion);
            EXPECT_EQ(report.dropped[0].line, 1);
        }
        return;
    }
    ASSERT_EQ(total, 1);
    const catalogue::CategoryList& list = cat.Category(c.category);
    ASSERT_EQ(list.ItemCount, 1);
    EXPECT_EQ(list.Name(1), c.itemName);
    EXPECT_EQ(list.Folder(1), c.folder);
    EXPECT_EQ(list.Description(1), c.description);
}

// Letters run on from the digits: "A" is 10 and "I" is 18, then "J" is skipped and "K" is 19. A
// valid code alone is enough for an item, with empty texts for the absent fields.
// "TwentyFieldsLoad" has four fields, then sixteen "@" that open sixteen more. The byte order mark
// is a separate literal because a hex escape would otherwise swallow the "1" after it.
INSTANTIATE_TEST_SUITE_P(
    Loader, CodeTest,
    testing::Values(CodeCase{"DigitCode", "1@Name@Folder@Text", 1, "Name", "Folder", "Text"},
                    CodeCase{"LetterA", "A@n@f@d", 10, "n", "f", "d"},
                    CodeCase{"LetterI", "I@n@f@d", 18, "n", "f", "d"},
                    CodeCase{"KAloneIsAnEmptyItem", "K", 19, "", "", ""},
                    CodeCase{"NameOnly", "9@Only name", 9, "Only name", "", ""},
                    CodeCase{"NothingTrimmed", "5@ a @ b @ c ", 5, " a ", " b ", " c "},
                    CodeCase{"TenFieldsCountFour", "7@n@f@d@5@6@7@8@9@10", 7, "n", "f", "d"},
                    CodeCase{"TwentyFieldsLoad", "8@n@f@d" + std::string(16, '@') + "x", 8, "n",
                             "f", "d"},
                    CodeCase{"EmptyFields", "2@@@", 2, "", "", ""},
                    CodeCase{"LowerCaseIsNoCode", "a@n@f@d", 0, "", "", ""},
                    CodeCase{"LowerKIsNoCode", "k@n@f@d", 0, "", "", ""},
                    CodeCase{"JIsNoCode", "J@n@f@d", 0, "", "", ""},
                    CodeCase{"CodeAndSpaceIsNoCode", "1 @n@f@d", 0, "", "", ""},
                    CodeCase{"TwoCharactersAreNoCode", "10@n@f@d", 0, "", "", ""},
                    CodeCase{"ByteOrderMarkHidesTheCode",
                             "\xEF\xBB\xBF"
                             "1@n@f@d",
                             0, "", "", ""},
                    CodeCase{"EmptyLineIsNoItem", "", 0, "", "", ""}),
    [](const testing::TestParamInfo<CodeCase>& param) { return std::string(param.param.name); });

TEST_F(LoaderTest, InputBeyondTheCapacitiesLoadsWhole) {
    std::string soft;
    std::string java;
    for (int i = 0; i < 600; ++i) {
        // Starting at 1000 gives every number four digits, so text order equals numeric order and
        // item 600 is "item 1599".
        soft += "1@item " + std::to_string(1000 + i) + "@f@d\n";
        // "x" is no category code, so these lines are dropped; the running number keeps them
        // distinct, or they would fold into one and be reported as folded instead.
        java += "x@not an item " + std::to_string(i) + "\n";
    }
    std::string menu;
    for (int k = 1; k <= 150; ++k) {
        menu += "menu " + std::to_string(k) + "\n";
    }
    Write({{Soft, soft}, {Java, java}, {catalogue::MenuFile, menu}});
    LoadReport report;
    const Catalogue cat = Load("C", &report);
    const catalogue::CategoryList& list = cat.Category(1);
    ASSERT_EQ(list.ItemCount, 600);
    EXPECT_EQ(list.Name(1), "item 1000");
    EXPECT_EQ(list.Name(600), "item 1599");
    EXPECT_EQ(list.Name(601), "");
    EXPECT_EQ(report.dropped.size(), 600u);
    EXPECT_EQ(cat.MenuLines.size(), 150u);
    EXPECT_EQ(cat.MenuLine(150), "menu 150");
    EXPECT_EQ(cat.MenuLine(151), "");
}

TEST_F(LoaderTest, EmptyLinesFoldIntoOneAndYieldNothing) {
    // Three empty lines in all, two in Soft and one in Java: the first is kept and the other two
    // are folded.
    Write({{Soft, "\n\n1@b\n"}, {Java, "\n"}});
    LoadReport report;
    const Catalogue cat = Load("C", &report);
    EXPECT_EQ(cat.Category(1).ItemCount, 1);
    EXPECT_TRUE(report.dropped.empty());
    EXPECT_EQ(report.folded.size(), 2u);
}

TEST_F(LoaderTest, AboutTextIsTheLastLineAndMenuKeepsItsLines) {
    // A final line break ends the last line and does not start another, so "three" is the last
    // line here. In the MIDI text the second break in a row does make an empty last line, which
    // wins over "two".
    Write({{catalogue::AboutManualFile, "one\ntwo\nthree\n"},
           {catalogue::AboutMidiFile, "one\ntwo\n\n"},
           {catalogue::MenuFile, Cp("Программы\r\n\r\nИгры\r\n")}});
    const Catalogue cat = Load();
    EXPECT_EQ(cat.AboutManualText, "three");
    EXPECT_EQ(cat.AboutMidiText, "");
    // Menu lines lose their carriage returns, keep their order and empty lines, and stay in
    // Windows-1251.
    EXPECT_EQ(cat.MenuLines, (std::vector<std::string>{Cp("Программы"), "", Cp("Игры")}));
}

TEST_F(LoaderTest, FileAndFolderNamesAreMatchedIgnoringCase) {
    testsupport::WriteFile(dir_.Path() / "db/DBSOFT.MOB", "1@found\n");
    for (const std::string_view file : catalogue::DbFiles) {
        // Soft already exists in capitals; writing it again would leave two files that differ only
        // in case on a case-sensitive file system. The others may be empty but must exist.
        if (file != Soft) {
            // Cuts off the five leading characters, the folder part, since the file goes into the
            // lower-case "db".
            testsupport::WriteFile(dir_.Path() / "db" / fs::path(file.substr(5)), "");
        }
    }
    EXPECT_EQ(Load().Category(1).Name(1), "found");
}

// The parameter is an index into DbFiles, which is also the order of reading.
class MissingFileTest : public LoaderTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(MissingFileTest, LoadEndsAtTheMissingFile) {
    const std::size_t missing = GetParam();
    Write({{Soft, "1@soft\n"},
           {Articles, "2@articles\n"},
           {catalogue::MenuFile, "menu\n"},
           {catalogue::AboutManualFile, "manual\n"},
           {catalogue::AboutMidiFile, "midi\n"}});
    fs::remove(Db(catalogue::DbFiles[missing]));
    // Declared outside the try block so that what was filled in before the error can be checked
    // afterwards.
    Catalogue cat;
    try {
        catalogue::LoadCatalogue(cat, dir_.Path(), catalogue::LineCollator("C"));
        // Without this a load that throws nothing would skip the catch block, and its checks would
        // go unnoticed.
        FAIL() << "no error";
    } catch (const LoadError& error) {
        EXPECT_STREQ(error.what(), "File not found");
        EXPECT_EQ(error.File(), catalogue::DbFiles[missing]);
    }
    // Indexes 0 to 4 are the catalogue files, 5 the menu, 6 the manual text and 7 the MIDI text.
    // With 7 absent, menu and manual text are already set; with 5 absent, neither is.
    EXPECT_EQ(cat.MenuLine(1), missing > 5 ? "menu" : "");
    EXPECT_EQ(cat.AboutManualText, missing > 6 ? "manual" : "");
    EXPECT_EQ(cat.AboutMidiText, "");
    for (int n = 1; n <= catalogue::CategoryCount; ++n) {
        // Holds even for index 7, when Soft and Articles have been read: categories get no items
        // unless every file could be read.
        EXPECT_EQ(cat.Category(n).ItemCount, 0) << "category " << n;
    }
}

// The end of Range is exclusive, so this runs indexes 0 to 7.
INSTANTIATE_TEST_SUITE_P(EachFile, MissingFileTest, testing::Range<std::size_t>(0, 8));

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the folder
    // comes in as the argument.
    void (*spoil)(const fs::path& root);
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureTest : public LoaderTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, ReportsTheFileError) {
    Write({{Soft, "1@soft\n"}});
    GetParam().spoil(dir_.Path());
    Catalogue cat;
    try {
        catalogue::LoadCatalogue(cat, dir_.Path(), catalogue::LineCollator("C"));
        FAIL() << "no error";
    } catch (const LoadError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(cat.Category(1).ItemCount, 0);
}

// An absent or unusable folder gives "Invalid filename", while a wrong kind of file in a good
// folder gives "File access denied". The link in "SymlinkLoop" points to itself, as a relative
// target is resolved in the link's own folder, and 40 is Linux's number for ELOOP. The pipe has no
// writer, so a plain blocking open for reading would hang the test.
INSTANTIATE_TEST_SUITE_P(
    Loader, FailureTest,
    testing::Values(FailureCase{"NoDbFolder",
                                [](const fs::path& root) { fs::remove_all(root / "DB"); },
                                "Invalid filename"},
                    FailureCase{"NoRootFolder", [](const fs::path& root) { fs::remove_all(root); },
                                "Invalid filename"},
                    FailureCase{"DbIsAFile",
                                [](const fs::path& root) {
                                    fs::remove_all(root / "DB");
                                    testsupport::WriteFile(root / "DB", "");
                                },
                                "Invalid filename"},
                    FailureCase{"FolderInPlaceOfFile",
                                [](const fs::path& root) {
                                    fs::remove(root / "DB/dbMIDI.mob");
                                    fs::create_directory(root / "DB/dbMIDI.mob");
                                },
                                "File access denied"},
                    FailureCase{"SymlinkLoop",
                                [](const fs::path& root) {
                                    fs::remove(root / "DB/Menu.mob");
                                    fs::create_symlink("Menu.mob", root / "DB/Menu.mob");
                                },
                                "I/O error 40"},
                    FailureCase{"PipeInPlaceOfFile",
                                [](const fs::path& root) {
                                    fs::remove(root / "DB/dbjava.mob");
                                    // Mode 0600 lets the owner read, so the refusal is due to the
                                    // kind of file and not its permissions. A failed ASSERT leaves
                                    // only this lambda, not the test.
                                    ASSERT_EQ(::mkfifo((root / "DB/dbjava.mob").c_str(), 0600), 0);
                                },
                                "File access denied"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST_F(LoaderTest, UnreadableFileIsAccessDenied) {
    // Root can read a file with no permission bits, so the load would succeed and the test would
    // fail for no fault of the loader.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    Write({});
    fs::permissions(Db(catalogue::AboutManualFile), fs::perms::none);
    Catalogue cat;
    try {
        catalogue::LoadCatalogue(cat, dir_.Path(), catalogue::LineCollator("C"));
        FAIL() << "no error";
    } catch (const LoadError& error) {
        EXPECT_STREQ(error.what(), "File access denied");
        EXPECT_EQ(error.File(), catalogue::AboutManualFile);
    }
}

struct MessageCase {
    int error;
    bool folderMissing;
    const char* message;
};

TEST(FileErrorMessage, MapsErrnoToTheErrorBoxText) {
    // ENOENT alone is tried with both flags, as it needs folderMissing to tell an absent file from
    // an absent folder. Codes without a text of their own show their errno number; 5, 16 and 40
    // are Linux's values.
    const MessageCase cases[] = {
        {ENOENT, false, "File not found"},      {ENOENT, true, "Invalid filename"},
        {ENOTDIR, false, "Invalid filename"},   {EMFILE, false, "Too many open files"},
        {ENFILE, false, "Too many open files"}, {EACCES, false, "File access denied"},
        {EPERM, false, "File access denied"},   {EISDIR, false, "File access denied"},
        {ELOOP, false, "I/O error 40"},         {EIO, false, "I/O error 5"},
        {EBUSY, false, "I/O error 16"},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(catalogue::FileErrorMessage(c.error, c.folderMissing), c.message) << c.error;
    }
}

struct FieldsCase {
    const char* line;
    std::array<const char*, 4> fields;
};

TEST(LeadingFields, SplitAtEachAt) {
    // An absent field and an empty one come out alike, as "K" and "@@@" show. Text after the
    // fourth field is cut off: "1@n@f@d@e@f" ends with "d", not "d@e@f".
    const FieldsCase cases[] = {
        {"", {"", "", "", ""}},      {"K", {"K", "", "", ""}},
        {"1@n", {"1", "n", "", ""}}, {"1@n@f@d@e@f", {"1", "n", "f", "d"}},
        {"@@@", {"", "", "", ""}},   {"1@@f@", {"1", "", "f", ""}},
    };
    for (const FieldsCase& c : cases) {
        const auto fields = catalogue::LeadingFields(c.line);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(fields[k], c.fields[k]) << c.line << " field " << k + 1;
        }
    }
}

} // namespace
