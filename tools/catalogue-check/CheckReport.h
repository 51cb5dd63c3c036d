#pragma once

#include "Catalogue.h"
#include "Medium.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// A path of an item that the browser would look for and not find.
struct MissingPath {
    int category = 0;
    int item = 0;
    std::string kind; // "folder", "preview" or "full"
    catalogue::Text path;
};

// A preview the browser finds but cannot show: its header is no JPEG header, is cut short or
// broken, or claims too many pixels.
struct UnreadablePreview {
    int category = 0;
    int item = 0;
    catalogue::Text path;
    std::string error; // as the error box says it, without its full stop
};

// A DB file saved in UTF-8. The browser reads Windows-1251, so every character beyond ASCII shows
// as two or three others ("Лунная" as "Р›СѓРЅРЅР°СЏ").
struct Utf8File {
    std::string file; // as the collection names it (".\DB\dbsoft.mob")
    int line = 0;     // its first line with a character beyond ASCII, from 1
    std::string text; // that line as written (UTF-8)
};

// A catalogue line of a category with fewer than four fields: its item has no folder, or no
// description.
struct ShortLine {
    catalogue::LineOrigin origin;
    int fields = 0;
};

// A file or folder whose name is not UTF-8 but Windows-1251 or CP866 bytes, as collections copied
// from old Windows discs or unpacked from archives without conversion have them. The browser finds
// it all the same; renamed to UTF-8 it shows right in every other program too.
struct LegacyPath {
    std::string onDisc;   // the path from the root, the bytes of names not in UTF-8 as \xHH
    std::string readsAs;  // the same path with those names read in their code page (UTF-8)
    std::string codePage; // of its own name: "cp1251" or "cp866", as convmv names them
    // The command, run in the collection's root, that renames it to UTF-8; empty in a disc image,
    // where nothing can be renamed.
    std::string convmv;
};

// What the collection lies on, as far as the report's advice goes: a folder is put right where
// it is; a disc image is read-only, and is put right in the folder it is made from.
enum class MediumKind { Folder, Image };

struct CheckResult {
    MediumKind medium = MediumKind::Folder;
    catalogue::Catalogue catalogue;
    catalogue::LoadReport report;
    std::optional<std::string> error; // the error box's message, with its full stop
    std::string errorFile;
    std::vector<MissingPath> missing;
    std::vector<UnreadablePreview> unreadablePreviews;
    std::vector<Utf8File> utf8Files;     // in load order
    std::vector<ShortLine> shortLines;   // in reading order
    std::optional<std::string> autorun; // the autostart file at the root, if any (Autorun.h)
    std::optional<std::filesystem::path> autorunTemplate;
    std::vector<LegacyPath> legacyNames; // deepest first, so the commands can run in this order
};

// Loads the collection on `medium` as the browser does (through the same lookup) and looks up
// every item's paths; every check reads the medium alone, so a folder and a disc image are
// checked alike.
[[nodiscard]] CheckResult RunCheck(medium::Medium& medium, MediumKind kind);

void WriteText(std::ostream& out, const CheckResult& result);
void WriteJson(std::ostream& out, const CheckResult& result);

// A UTF-8 text as a JSON string literal, quotes included.
[[nodiscard]] std::string JsonString(std::string_view utf8);
// ".\DB\dbsoft.mob" as "DB/dbsoft.mob".
[[nodiscard]] std::string RelativeDbFile(std::string_view file);

} // namespace check
