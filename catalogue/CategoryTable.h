#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// The constant row of one category: where its content lies and how the detail pane treats it.
struct CategoryInfo {
    int number;
    char code;
    std::string_view PreviewPrefix;
    std::string_view PreviewFile;
    bool ShowsPlaceholder;
    bool CaptionIsMidiAbout;
    bool DescriptionWithPicture;
    std::string_view FolderPrefix;
    std::string_view FullPicturePrefix;
};

inline constexpr std::string_view FullPictureFile = "\\foto.jpg";

// Category number 1 to 19.
[[nodiscard]] const CategoryInfo& CategoryRow(int number);
// The category number of a field 1, or 0 when it is no code (byte for byte, case-sensitive).
[[nodiscard]] int CategoryNumberOfCode(std::string_view field1);

// Plain concatenations of 8-bit texts; nothing is inserted, normalised or validated.
[[nodiscard]] std::string PreviewPath(int category, std::string_view folder);
[[nodiscard]] std::string ItemFolderPath(int category, std::string_view folder);
[[nodiscard]] std::string FullPicturePath(int category, std::string_view folder);

} // namespace catalogue
