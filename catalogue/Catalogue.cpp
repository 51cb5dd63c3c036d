#include "Catalogue.h"

#include <cerrno>
#include <utility>

namespace catalogue {
namespace {

const Text& At(const std::vector<Text>& table, int index) {
    static const Text empty;
    if (index < 1 || static_cast<std::size_t>(index) > table.size()) {
        return empty;
    }
    return table[static_cast<std::size_t>(index - 1)];
}

} // namespace

const Text& CategoryList::Name(int i) const {
    return At(ItemNames, i);
}

const Text& CategoryList::Description(int i) const {
    return At(ItemDescriptions, i);
}

const Text& CategoryList::Folder(int i) const {
    return At(ItemFolders, i);
}

const Text& Catalogue::MenuLine(int k) const {
    return At(MenuLines, k);
}

const CategoryList& Catalogue::Category(int number) const {
    if (number < 1 || number > CategoryCount) {
        throw std::out_of_range("category number out of range");
    }
    return Categories[static_cast<std::size_t>(number - 1)];
}

LoadError::LoadError(const std::string& message, std::string file)
    : std::runtime_error(message), file_(std::move(file)) {}

// How the errno of a failed open or read becomes the message of the error box:
//   ENOENT, the file's folder present   "File not found"
//   ENOENT, the file's folder missing   "Invalid filename"
//   ENOTDIR (a file where a folder is)  "Invalid filename"
//   EMFILE, ENFILE                      "Too many open files"
//   EACCES, EPERM                       "File access denied"
//   EISDIR (a folder where a file is)   "File access denied"
//   any other errno                     "I/O error %d" with the errno (ELOOP: "I/O error 40")
std::string FileErrorMessage(int errnoValue, bool folderMissing) {
    switch (errnoValue) {
    case ENOENT:
        return folderMissing ? "Invalid filename" : "File not found";
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errnoValue);
    }
}

std::array<std::string_view, 4> LeadingFields(std::string_view line) {
    std::array<std::string_view, 4> fields{};
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        const std::size_t at = line.find('@', start);
        if (at == std::string_view::npos) {
            field = line.substr(start);
            break;
        }
        field = line.substr(start, at - start);
        start = at + 1;
    }
    return fields;
}

bool IsDbFolderName(std::string_view name) {
    return name.size() == 2 && (name[0] == 'D' || name[0] == 'd') &&
           (name[1] == 'B' || name[1] == 'b');
}

} // namespace catalogue
