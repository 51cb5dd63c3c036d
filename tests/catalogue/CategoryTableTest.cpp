#include "CategoryTable.h"

#include "Catalogue.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

namespace {

// An item's folder text and the three paths made from it: the preview, the item's folder and the
// full picture.
struct PathCase {
    int category;
    const char* folder;
    const char* preview;
    const char* itemFolder;
    const char* full;
};

void ExpectPaths(const PathCase& c) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(catalogue::PreviewPath(c.category, c.folder), c.preview);
    EXPECT_EQ(catalogue::ItemFolderPath(c.category, c.folder), c.itemFolder);
    EXPECT_EQ(catalogue::FullPicturePath(c.category, c.folder), c.full);
}

// One item of each kind of category, with the paths the detail pane and the item actions use.
TEST(CategoryTable, SampleItemsGetTheirPaths) {
    const PathCase cases[] = {
        // Java games: preview "pic1.jpg" beside the full "foto.jpg" in the same folder
        {1, "Tetris", ".\\Data\\Java\\Data\\Tetris\\pic1.jpg", ".\\Data\\Java\\Data\\Tetris",
         ".\\Data\\Java\\Data\\Tetris\\foto.jpg"},
        {2, "Chess 3D", ".\\Data\\Java\\Data\\Chess 3D\\pic1.jpg", ".\\Data\\Java\\Data\\Chess 3D",
         ".\\Data\\Java\\Data\\Chess 3D\\foto.jpg"},
        // melodies: preview and folder under the MIDI folders, the full picture under Data
        {4, "Beethoven", ".\\Data\\MIDI\\classical midis\\Beethoven\\foto.jpg",
         ".\\Data\\MIDI\\classical midis\\Beethoven", ".\\Data\\Beethoven\\foto.jpg"},
        {5, "Kalinka", ".\\Data\\MIDI\\Folk MIDI\\Kalinka\\foto.jpg",
         ".\\Data\\MIDI\\Folk MIDI\\Kalinka", ".\\Data\\Kalinka\\foto.jpg"},
        // manuals: preview and folder under Manual, the full picture under Data
        {12, "Nokia 6300", ".\\Data\\Manual\\Nokia 6300\\Resize of foto.jpg",
         ".\\Data\\Manual\\Nokia 6300", ".\\Data\\Nokia 6300\\foto.jpg"},
        // the rest: one prefix for all three, the reduced preview beside the full picture
        {6, "Opera Mini", ".\\Data\\Soft\\Opera Mini\\Resize of foto.jpg",
         ".\\Data\\Soft\\Opera Mini", ".\\Data\\Soft\\Opera Mini\\foto.jpg"},
        {19, "ICQ", ".\\Data\\Soft\\ICQ\\Resize of foto.jpg", ".\\Data\\Soft\\ICQ",
         ".\\Data\\Soft\\ICQ\\foto.jpg"},
        {3, "Themes\\Winter", ".\\Data\\Themes\\Winter\\Resize of foto.jpg",
         ".\\Data\\Themes\\Winter", ".\\Data\\Themes\\Winter\\foto.jpg"},
        {13, "Articles", ".\\Data\\Articles\\Resize of foto.jpg", ".\\Data\\Articles",
         ".\\Data\\Articles\\foto.jpg"},
    };
    for (const PathCase& c : cases) {
        ExpectPaths(c);
    }
}

// The table holds six folder prefixes and three preview file names; a slip of the pen in any row
// would add one.
TEST(CategoryTable, SixPrefixesAndThreePreviewFiles) {
    std::set<std::string_view> prefixes;
    std::set<std::string_view> previews;
    for (int n = 1; n <= catalogue::CategoryCount; ++n) {
        const catalogue::CategoryInfo& row = catalogue::CategoryRow(n);
        prefixes.insert({row.PreviewPrefix, row.FolderPrefix, row.FullPicturePrefix});
        previews.insert(row.PreviewFile);
    }
    EXPECT_EQ(prefixes, (std::set<std::string_view>{".\\Data\\", ".\\Data\\Java\\Data\\",
                                                    ".\\Data\\MIDI\\classical midis\\",
                                                    ".\\Data\\MIDI\\Folk MIDI\\", ".\\Data\\Soft\\",
                                                    ".\\Data\\Manual\\"}));
    EXPECT_EQ(previews,
              (std::set<std::string_view>{"\\pic1.jpg", "\\foto.jpg", "\\Resize of foto.jpg"}));
}

// All but the Java, MIDI and manual categories keep an item's three paths in one folder, under
// Soft for programs and under Data for the rest, with the reduced preview beside the full picture.
TEST(CategoryTable, OtherCategoriesKeepAllThreePathsInOneFolder) {
    const std::set<int> ownLayout = {1, 2, 4, 5, 12};
    const std::set<int> programs = {6, 8, 10, 14, 16, 17, 19};
    for (int n = 1; n <= catalogue::CategoryCount; ++n) {
        if (ownLayout.count(n) != 0) {
            continue;
        }
        SCOPED_TRACE(n);
        const std::string folder = programs.count(n) != 0 ? ".\\Data\\Soft\\X" : ".\\Data\\X";
        EXPECT_EQ(catalogue::ItemFolderPath(n, "X"), folder);
        EXPECT_EQ(catalogue::PreviewPath(n, "X"), folder + "\\Resize of foto.jpg");
        EXPECT_EQ(catalogue::FullPicturePath(n, "X"), folder + "\\foto.jpg");
    }
}

// Codes "1" to "9", "A" to "I" and "K" are categories 1 to 19 in that order.
TEST(CategoryTable, EachCodeNamesItsCategory) {
    const std::string_view codes = "123456789ABCDEFGHIK";
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        EXPECT_EQ(catalogue::CategoryNumberOfCode(codes.substr(k, 1)), number) << codes[k];
        EXPECT_EQ(catalogue::CategoryRow(number).code, codes[k]);
        EXPECT_EQ(catalogue::CategoryRow(number).number, number);
    }
}

// The display rules set a few categories apart: no placeholder for the two of the manuals'
// section, the MIDI about text for the two MIDI categories, the description only with a new
// picture for classical MIDI.
TEST(CategoryTable, DisplayRulesSetApartTheirCategories) {
    for (int n = 1; n <= catalogue::CategoryCount; ++n) {
        SCOPED_TRACE(n);
        const catalogue::CategoryInfo& row = catalogue::CategoryRow(n);
        EXPECT_EQ(row.ShowsPlaceholder, n != 12 && n != 13);
        EXPECT_EQ(row.CaptionIsMidiAbout, n == 4 || n == 5);
        EXPECT_EQ(row.DescriptionWithPicture, n == 4);
    }
}

TEST(CategoryTable, OnlyTheNineteenCodesNameACategory) {
    for (const char* text : {"", "0", "J", "k", "a", "1 ", " 1", "10", "AB", "\xC0"}) {
        EXPECT_EQ(catalogue::CategoryNumberOfCode(text), 0) << '"' << text << '"';
    }
    EXPECT_THROW((void)catalogue::CategoryRow(0), std::out_of_range);
    EXPECT_THROW((void)catalogue::CategoryRow(20), std::out_of_range);
}

TEST(CategoryTable, PathsAreConcatenatedUnchanged) {
    const PathCase cases[] = {
        {6, "", ".\\Data\\Soft\\\\Resize of foto.jpg", ".\\Data\\Soft\\",
         ".\\Data\\Soft\\\\foto.jpg"},
        {3, "\\x\\", ".\\Data\\\\x\\\\Resize of foto.jpg", ".\\Data\\\\x\\",
         ".\\Data\\\\x\\\\foto.jpg"},
        {1, "a b/c", ".\\Data\\Java\\Data\\a b/c\\pic1.jpg", ".\\Data\\Java\\Data\\a b/c",
         ".\\Data\\Java\\Data\\a b/c\\foto.jpg"},
        {12, "\xCF\xF0\xEE\xE3", ".\\Data\\Manual\\\xCF\xF0\xEE\xE3\\Resize of foto.jpg",
         ".\\Data\\Manual\\\xCF\xF0\xEE\xE3", ".\\Data\\\xCF\xF0\xEE\xE3\\foto.jpg"},
    };
    for (const PathCase& c : cases) {
        ExpectPaths(c);
    }
}

} // namespace
