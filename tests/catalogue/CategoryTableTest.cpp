#include "CategoryTable.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Row {
    int number;
    const char* code;
    const char* preview; // preview path of the folder "X"
    const char* folder;  // item folder path of "X"
    const char* full;    // full-size picture path of "X"
    bool placeholder;
    bool midiAbout;
    bool withPicture;
};

// clang-format off
const Row Expected[] = {
    { 1, "1", ".\\Data\\Java\\Data\\X\\pic1.jpg", ".\\Data\\Java\\Data\\X", ".\\Data\\Java\\Data\\X\\foto.jpg", true, false, false},
    { 2, "2", ".\\Data\\Java\\Data\\X\\pic1.jpg", ".\\Data\\Java\\Data\\X", ".\\Data\\Java\\Data\\X\\foto.jpg", true, false, false},
    { 3, "3", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", true, false, false},
    { 4, "4", ".\\Data\\MIDI\\classical midis\\X\\foto.jpg", ".\\Data\\MIDI\\classical midis\\X", ".\\Data\\X\\foto.jpg", true, true, true},
    { 5, "5", ".\\Data\\MIDI\\Folk MIDI\\X\\foto.jpg", ".\\Data\\MIDI\\Folk MIDI\\X", ".\\Data\\X\\foto.jpg", true, true, false},
    { 6, "6", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
    { 7, "7", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", true, false, false},
    { 8, "8", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
    { 9, "9", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", true, false, false},
    {10, "A", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
    {11, "B", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", true, false, false},
    {12, "C", ".\\Data\\Manual\\X\\Resize of foto.jpg", ".\\Data\\Manual\\X", ".\\Data\\X\\foto.jpg", false, false, false},
    {13, "D", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", false, false, false},
    {14, "E", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
    {15, "F", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", true, false, false},
    {16, "G", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
    {17, "H", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
    {18, "I", ".\\Data\\X\\Resize of foto.jpg", ".\\Data\\X", ".\\Data\\X\\foto.jpg", true, false, false},
    {19, "K", ".\\Data\\Soft\\X\\Resize of foto.jpg", ".\\Data\\Soft\\X", ".\\Data\\Soft\\X\\foto.jpg", true, false, false},
};
// clang-format on

TEST(CategoryTable, EveryRowGivesItsPathsAndDisplayRules) {
    for (const Row& row : Expected) {
        SCOPED_TRACE(row.number);
        const catalogue::CategoryInfo& info = catalogue::CategoryRow(row.number);
        EXPECT_EQ(info.number, row.number);
        EXPECT_EQ(std::string(1, info.code), row.code);
        EXPECT_EQ(catalogue::CategoryNumberOfCode(row.code), row.number);
        EXPECT_EQ(catalogue::PreviewPath(row.number, "X"), row.preview);
        EXPECT_EQ(catalogue::ItemFolderPath(row.number, "X"), row.folder);
        EXPECT_EQ(catalogue::FullPicturePath(row.number, "X"), row.full);
        EXPECT_EQ(info.ShowsPlaceholder, row.placeholder);
        EXPECT_EQ(info.CaptionIsMidiAbout, row.midiAbout);
        EXPECT_EQ(info.DescriptionWithPicture, row.withPicture);
    }
}

TEST(CategoryTable, OnlyTheNineteenCodesNameACategory) {
    for (const char* text : {"", "0", "J", "k", "a", "1 ", " 1", "10", "AB", "\xC0"}) {
        EXPECT_EQ(catalogue::CategoryNumberOfCode(text), 0) << '"' << text << '"';
    }
    EXPECT_THROW((void)catalogue::CategoryRow(0), std::out_of_range);
    EXPECT_THROW((void)catalogue::CategoryRow(20), std::out_of_range);
}

struct PathCase {
    int category;
    const char* folder;
    const char* preview;
    const char* itemFolder;
    const char* full;
};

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
        EXPECT_EQ(catalogue::PreviewPath(c.category, c.folder), c.preview);
        EXPECT_EQ(catalogue::ItemFolderPath(c.category, c.folder), c.itemFolder);
        EXPECT_EQ(catalogue::FullPicturePath(c.category, c.folder), c.full);
    }
}

} // namespace
