#pragma once

#include <array>
#include <string>
#include <vector>

namespace sample {

struct PictureSize {
    int width = 0; // 0: the file is left out on purpose
    int height = 0;
    [[nodiscard]] bool Present() const { return width > 0 && height > 0; }
};

enum class FolderExtra { None, Readme, Melody };

// One item of the sample collection. Texts are UTF-8 here; the writer converts the catalogue
// files to Windows-1251.
struct SampleItem {
    int category = 0;        // 1 to 19
    std::string name;        // field 2
    std::string folder;      // field 3, with backslashes as the catalogue writes sub-paths
    std::string description; // field 4
    std::string moreFields;  // appended after field 4, "@" included
    std::string diskFolder;  // the folder's name on disk when it differs from `folder` in case
    int catalogueFile = 0;   // index into CatalogueFileNames
    PictureSize preview;
    PictureSize full;
    bool brokenPreview = false; // a preview file that holds no JPEG
    FolderExtra extra = FolderExtra::None;
};

inline constexpr std::array<const char*, 5> CatalogueFileNames = {
    "dbsoft.mob", "dbjava.mob", "dbinstruktion.mob", "dbMIDI.mob", "dbArticles.mob"};

// A file's lines before encoding, with the line end it uses and whether the last line has one.
struct TextFile {
    std::string name;
    std::vector<std::string> lines;
    std::string lineEnd = "\n";
    bool finalLineEnd = true;
};

[[nodiscard]] std::vector<SampleItem> SampleItems();

// The eight DB files, built from the items plus the menu, the about texts and the odd lines
// (empty, lower-case code, unknown code, repeated) that a real collection carries.
[[nodiscard]] std::vector<TextFile> DbFiles(const std::vector<SampleItem>& items);

// Where the category keeps previews, item folders and full-size pictures, relative to the
// collection root with "/" separators; and the preview's file name.
struct CategoryPaths {
    const char* previewPrefix;
    const char* previewFile;
    const char* fullPrefix;
};
[[nodiscard]] const CategoryPaths& PathsOf(int category);

} // namespace sample
