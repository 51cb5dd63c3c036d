#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace catalogue {

// Texts are the 8-bit bytes of the files (Windows-1251), never decoded here:
// they are the keys of every comparison and path. Decoding for display is Decode1251().
using Text = std::string;

inline constexpr int CategoryCount = 19;

// The items of one category. Indexes count from 1; reading past ItemCount gives the empty text.
struct CategoryList {
    std::vector<Text> ItemNames;
    std::vector<Text> ItemDescriptions;
    std::vector<Text> ItemFolders;
    int ItemCount = 0;

    [[nodiscard]] const Text& Name(int i) const;
    [[nodiscard]] const Text& Description(int i) const;
    [[nodiscard]] const Text& Folder(int i) const;
};

struct Catalogue {
    std::vector<Text> MenuLines; // line k of the menu file at index k-1
    Text AboutManualText;
    Text AboutMidiText;
    std::array<CategoryList, CategoryCount> Categories;

    // Menu line k (from 1); a line the file does not reach is the empty text.
    [[nodiscard]] const Text& MenuLine(int k) const;
    // Category number 1 to 19.
    [[nodiscard]] const CategoryList& Category(int number) const;
};

// A file of the catalogue could not be opened or read. what() is the message the
// error box shows, without its full stop ("File not found", "I/O error 40").
class LoadError : public std::runtime_error {
public:
    LoadError(const std::string& message, std::string file);
    [[nodiscard]] const std::string& File() const { return file_; }

private:
    std::string file_;
};

// Where a catalogue line came from: the DB file as written (".\DB\dbsoft.mob") and its line from 1.
struct LineOrigin {
    std::string file;
    int line = 0;
    Text text;
};

// What an author of a collection wants to know beyond the catalogue itself.
struct LoadReport {
    std::vector<LineOrigin> dropped; // lines whose field 1 is no category code (empty lines excluded)
    std::vector<LineOrigin> folded;  // lines equal to a line read before them
};

// Fills `out` from the eight DB files under `root` (the collection's root folder), starting
// from empty tables. Throws LoadError at the first file that cannot be opened or read; `out`
// then holds what was read up to there and every category stays empty.
void LoadCatalogue(Catalogue& out, const std::filesystem::path& root, LoadReport* report = nullptr);

} // namespace catalogue
