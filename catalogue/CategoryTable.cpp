/*
 * Turns a category's number or one-character code into a row of constant data, and joins that
 * row's path parts with an item's folder to give the paths of its preview, folder and full
 * picture. The catalogue loader uses the code lookup to sort lines into categories; the path
 * builders go by number. The paths keep the collection's backslash form and are not checked
 * against the disk.
 */
#include "CategoryTable.h"

#include <array>
#include <stdexcept>

namespace catalogue {
namespace {

// Prefixes end with a backslash and the file names below begin with one, so the item's folder goes
// between them bare: category 1 with folder "a" gives ".\Data\Java\Data\a\pic1.jpg".
constexpr std::string_view JavaData = ".\\Data\\Java\\Data\\";
constexpr std::string_view Data = ".\\Data\\";
constexpr std::string_view ClassicalMidis = ".\\Data\\MIDI\\classical midis\\";
constexpr std::string_view FolkMidi = ".\\Data\\MIDI\\Folk MIDI\\";
constexpr std::string_view Soft = ".\\Data\\Soft\\";
constexpr std::string_view Manual = ".\\Data\\Manual\\";

constexpr std::string_view Pic1 = "\\pic1.jpg";
constexpr std::string_view Foto = "\\foto.jpg";
constexpr std::string_view ResizeOfFoto = "\\Resize of foto.jpg";

// clang-format off
constexpr std::array<CategoryInfo, 19> Rows{{
    // number, code, preview prefix and file, ShowsPlaceholder, CaptionIsMidiAbout,
    // DescriptionWithPicture, folder prefix, full picture prefix
    { 1, '1', JavaData,       Pic1,         true,  false, false, JavaData,       JavaData},
    { 2, '2', JavaData,       Pic1,         true,  false, false, JavaData,       JavaData},
    { 3, '3', Data,           ResizeOfFoto, true,  false, false, Data,           Data},
    { 4, '4', ClassicalMidis, Foto,         true,  true,  true,  ClassicalMidis, Data},
    { 5, '5', FolkMidi,       Foto,         true,  true,  false, FolkMidi,       Data},
    { 6, '6', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
    { 7, '7', Data,           ResizeOfFoto, true,  false, false, Data,           Data},
    { 8, '8', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
    { 9, '9', Data,           ResizeOfFoto, true,  false, false, Data,           Data},
    {10, 'A', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
    {11, 'B', Data,           ResizeOfFoto, true,  false, false, Data,           Data},
    {12, 'C', Manual,         ResizeOfFoto, false, false, false, Manual,         Data},
    {13, 'D', Data,           ResizeOfFoto, false, false, false, Data,           Data},
    {14, 'E', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
    {15, 'F', Data,           ResizeOfFoto, true,  false, false, Data,           Data},
    {16, 'G', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
    {17, 'H', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
    {18, 'I', Data,           ResizeOfFoto, true,  false, false, Data,           Data},
    {19, 'K', Soft,           ResizeOfFoto, true,  false, false, Soft,           Soft},
}};
// clang-format on

std::string Concat(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

} // namespace

// Finds the row by position, so row n of the table must stay at index n - 1. The reference is to
// constant static data and stays valid.
const CategoryInfo& CategoryRow(int number) {
    if (number < 1 || number > static_cast<int>(Rows.size())) {
        throw std::out_of_range("category number out of range");
    }
    return Rows[static_cast<std::size_t>(number - 1)];
}

// Returns 0 for a field that is no code, which the loader takes as "no category", where
// CategoryRow would throw. The match is exact and for one character: "A" gives 10 and "K" gives
// 19, but "J", "a", "10" and an empty field give 0.
int CategoryNumberOfCode(std::string_view field1) {
    if (field1.size() != 1) {
        return 0;
    }
    for (const CategoryInfo& row : Rows) {
        if (row.code == field1.front()) {
            return row.number;
        }
    }
    return 0;
}

// An unknown category throws from CategoryRow before any text is joined.
std::string PreviewPath(int category, std::string_view folder) {
    const CategoryInfo& row = CategoryRow(category);
    return Concat(row.PreviewPrefix, folder, row.PreviewFile);
}

std::string ItemFolderPath(int category, std::string_view folder) {
    return Concat(CategoryRow(category).FolderPrefix, folder);
}

// The prefix can differ from that of the preview: for category 4 the preview lies under
// ".\Data\MIDI\classical midis\", the full picture under ".\Data\".
std::string FullPicturePath(int category, std::string_view folder) {
    return Concat(CategoryRow(category).FullPicturePrefix, folder, FullPictureFile);
}

} // namespace catalogue
