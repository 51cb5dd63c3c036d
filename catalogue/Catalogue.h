#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

class Finder;
class LineCollator;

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

// What an author of a collection wants to know beyond the catalogue itself; both lists are in
// reading order (file order, then line).
struct LoadReport {
    // Lines whose field 1 is no category code (empty lines excluded).
    std::vector<LineOrigin> dropped;
    // Lines equal to a line read before them, which stands for them.
    std::vector<LineOrigin> folded;
};

// The folder of the eight DB files, at the collection's root, is named so in any letter case, as
// collections are made on Windows: whether a name on the medium is it.
[[nodiscard]] bool IsDbFolderName(std::string_view name);

// The eight DB files as the collection names them, in the order they are loaded.
inline constexpr std::array<std::string_view, 5> CatalogueFiles{
    ".\\DB\\dbsoft.mob", ".\\DB\\dbjava.mob", ".\\DB\\dbinstruktion.mob", ".\\DB\\dbMIDI.mob",
    ".\\DB\\dbArticles.mob"};
inline constexpr std::string_view MenuFile = ".\\DB\\Menu.mob";
inline constexpr std::string_view AboutManualFile = ".\\DB\\AboutManual.mob";
inline constexpr std::string_view AboutMidiFile = ".\\DB\\AboutMIDI.mob";
inline constexpr std::array<std::string_view, 8> DbFiles{
    CatalogueFiles[0], CatalogueFiles[1], CatalogueFiles[2], CatalogueFiles[3],
    CatalogueFiles[4], MenuFile,          AboutManualFile,   AboutMidiFile};

// Fills `out` from the eight DB files under `root` (the collection's root folder), starting
// from empty tables. Throws LoadError at the first file that cannot be opened or read; `out`
// then holds what was read up to there and every category stays empty.
// Lines are ordered by the locale of the environment (LineCollator::FromEnvironment()).
void LoadCatalogue(Catalogue& out, const std::filesystem::path& root, LoadReport* report = nullptr);
// The same with the order of lines given.
void LoadCatalogue(Catalogue& out, const std::filesystem::path& root, const LineCollator& collator,
                   LoadReport* report = nullptr);
// The same from the collection's medium, whose files `finder` finds.
void LoadCatalogue(Catalogue& out, Finder& finder, const LineCollator& collator,
                   LoadReport* report = nullptr);

// The bytes of the DB file `file` (one of DbFiles), read where the loader reads it; `path` (when
// given) is where that is on the medium. Returns 0 or the errno that stopped the open or the read
// (`bytes` is then empty).
[[nodiscard]] int ReadDbBytes(Finder& finder, std::string_view file, std::string& bytes,
                              std::string* path = nullptr);

// The message of the error box (without its full stop) for the errno of a failed open or read.
// `folderMissing`: the file's folder does not exist, which names the path, not the file.
[[nodiscard]] std::string FileErrorMessage(int errnoValue, bool folderMissing = false);

// Fields 1 to 4 of a catalogue line (split at "@", nothing trimmed); missing fields are empty
// and fields after the fourth are ignored.
[[nodiscard]] std::array<std::string_view, 4> LeadingFields(std::string_view line);

} // namespace catalogue
