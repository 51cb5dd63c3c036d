// The eight DB files from arbitrary bytes, loaded as the browser loads them, then every item's
// paths built and looked up in a small collection tree by the finder that loaded them, as the
// browsing session does, against a fresh look-up of each; and its folder handed to the shell.
//
// Input: the files in the order of catalogue::DbFiles, separated by PartSeparator; a file whose
// part is missing (fewer separators) is not there at all. An optional ninth part is the locale
// name the lines are sorted for (as in LC_ALL); without it the root collation sorts them.
#include "Catalogue.h"
#include "CategoryTable.h"
#include "Collation.h"
#include "FileLookup.h"
#include "FolderMedium.h"
#include "ScratchFolder.h"
#include "Shell.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::string_view PartSeparator = "\n~~DB~~\n";

std::vector<std::string_view> SplitParts(std::string_view input) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = input.find(PartSeparator);
        parts.push_back(input.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        input.remove_prefix(at + PartSeparator.size());
    }
}

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    fuzz::WriteBytes(file, "", 0);
}

// A collection root with a few content folders and pictures (names differing in letter case
// from the usual ones, a Cyrillic one, files and folders whose names differ only in letter case)
// and links that lead nowhere, so that the case-insensitive lookup has folders to search.
fs::path MakeCollection() {
    const fs::path root = fuzz::ScratchFolder() / "collection";
    const fs::path data = root / "Data";
    fs::create_directories(root / "DB");
    Touch(data / "Java" / "Data" / "Game" / "pic1.jpg");
    Touch(data / "Java" / "Data" / "Game" / "FOTO.JPG");
    Touch(data / "Java" / "Data" / "GAME");
    Touch(data / "Soft" / "Программа" / "Resize of foto.jpg");
    Touch(data / "Soft" / "Программа" / "foto.jpg");
    Touch(data / "Soft" / "Twins" / "foto.JPG");
    Touch(data / "Soft" / "Twins" / "Foto.jpg");
    fs::create_directories(data / "Soft" / "Twins" / "FOTO.jpg");
    Touch(data / "MIDI" / "classical midis" / "Bach" / "foto.jpg");
    Touch(data / "MIDI" / "Folk MIDI" / "Song" / "Foto.jpg");
    Touch(data / "Manual" / "Book" / "Resize of foto.jpg");
    Touch(data / "Pictures" / "Sea" / "foto.jpg");
    fs::create_directories(data / "Soft" / "Folder" / "foto.jpg");
    std::error_code ec;
    fs::create_directory_symlink("loop", data / "loop", ec);
    fs::create_symlink("nowhere", data / "Soft" / "dangling", ec);
    return root;
}

// What the shell would be asked to open.
class ShellOpening : public platform::Shell {
  public:
    fs::path opened;

  protected:
    void OpenLocal(const fs::path& absolute) override { opened = absolute; }
    void OpenUrl(const QUrl& /*url*/) override {}
};

// The folder the shell would be asked to open for a folder text, as the session asks: the folder
// found, else the best guess, as a folder of this machine. Empty when the medium has none.
fs::path OpenedFolder(catalogue::Finder& finder, std::string_view text) {
    const std::optional<std::string> found = finder.FindFolder(text);
    fs::path local;
    if (finder.Medium().LocalFolder(found ? *found : finder.Guess(text), local) != 0) {
        return {};
    }
    ShellOpening shell;
    shell.OpenFolder(local);
    return shell.opened;
}

// A path on the medium as the medium takes it: relative, without empty, "." or ".." names, so
// that it never leads out of the collection.
bool IsMediumPath(std::string_view path) {
    if (path.empty()) {
        return true;
    }
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        path.remove_prefix(slash + 1);
    }
}

bool IsUnder(const fs::path& path, const fs::path& root) {
    const fs::path relative = path.lexically_normal().lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

struct Collection {
    fs::path root = MakeCollection();
    std::vector<fs::path> dbFiles = [this] {
        std::vector<fs::path> files;
        for (const std::string_view name : catalogue::DbFiles) {
            files.push_back(root / "DB" / std::string(name.substr(name.rfind('\\') + 1)));
        }
        return files;
    }();
    catalogue::LineCollator rootCollation{""};
};

const Collection& TheCollection() {
    static const Collection collection;
    return collection;
}

// A file the session's finder finds for a text is a file of the collection, and the one that a
// look-up of its own finds: the listings it keeps change nothing.
void CheckFile(catalogue::Finder& finder, std::string_view text, const fs::path& root) {
    const std::optional<std::string> found = finder.FindFile(text);
    const std::optional<fs::path> fresh = catalogue::FindFile(text, root);
    if (found.has_value() != fresh.has_value() ||
        (found && catalogue::UnderRoot(root, *found) != *fresh)) {
        fuzz::Fail("the session's finder and a fresh look-up disagree");
    }
    if (found && !IsMediumPath(*found)) {
        fuzz::Fail("a file found is no path of the collection");
    }
    if (found && !fs::is_regular_file(catalogue::UnderRoot(root, *found))) {
        fuzz::Fail("the finder found something that is no file");
    }
}

void CheckItems(const catalogue::Catalogue& cat, catalogue::Finder& finder, const fs::path& root) {
    for (int c = 1; c <= catalogue::CategoryCount; ++c) {
        const catalogue::CategoryList& list = cat.Category(c);
        const auto count = static_cast<std::size_t>(list.ItemCount);
        if (list.ItemNames.size() != count || list.ItemFolders.size() != count ||
            list.ItemDescriptions.size() != count) {
            fuzz::Fail("item tables and ItemCount disagree");
        }
        if (!list.Name(list.ItemCount + 1).empty() || !list.Folder(0).empty()) {
            fuzz::Fail("an item outside 1..ItemCount is not empty");
        }
        for (int i = 1; i <= list.ItemCount; ++i) {
            const std::string& folder = list.Folder(i);
            const std::string itemFolder = catalogue::ItemFolderPath(c, folder);
            // The preview, and the full picture the viewer is shown with when it is found.
            CheckFile(finder, catalogue::PreviewPath(c, folder), root);
            CheckFile(finder, catalogue::FullPicturePath(c, folder), root);
            if (!IsMediumPath(finder.Guess(itemFolder))) {
                fuzz::Fail("a folder guessed is no path of the collection");
            }
            const fs::path opened = OpenedFolder(finder, itemFolder);
            if (!IsUnder(opened, root)) {
                fuzz::Fail("the shell is asked to open a folder outside the collection");
            }
            if (catalogue::FolderExists(itemFolder, root) && !fs::is_directory(opened)) {
                fuzz::Fail("FolderExists found a folder that the shell is not asked to open");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Collection& collection = TheCollection();
    const std::vector<std::string_view> parts =
        SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t f = 0; f < collection.dbFiles.size(); ++f) {
        if (f < parts.size()) {
            if (!fuzz::WriteBytes(collection.dbFiles[f], parts[f].data(), parts[f].size())) {
                fuzz::Fail("cannot write a DB file");
            }
        } else {
            std::error_code ec;
            fs::remove(collection.dbFiles[f], ec);
        }
    }
    std::optional<catalogue::LineCollator> named;
    if (parts.size() > collection.dbFiles.size()) {
        named.emplace(parts[collection.dbFiles.size()]);
    }

    // One medium and one finder for the load and every look-up after it, as the session keeps.
    medium::FolderMedium medium(collection.root);
    catalogue::Finder finder(medium);
    catalogue::Catalogue cat;
    catalogue::LoadReport report;
    try {
        catalogue::LoadCatalogue(cat, finder, named ? *named : collection.rootCollation, &report);
    } catch (const catalogue::LoadError& error) {
        if (parts.size() >= collection.dbFiles.size()) {
            fuzz::Fail("a load with all eight files failed");
        }
        for (const catalogue::CategoryList& list : cat.Categories) {
            if (list.ItemCount != 0 || !list.ItemNames.empty()) {
                fuzz::Fail("a failed load left items");
            }
        }
        return 0;
    }
    if (parts.size() < collection.dbFiles.size()) {
        fuzz::Fail("a load without all eight files succeeded");
    }
    CheckItems(cat, finder, collection.root);
    for (std::size_t k = 0; k <= cat.MenuLines.size() + 1; ++k) {
        static_cast<void>(cat.MenuLine(static_cast<int>(k)));
    }
    return 0;
}
