/*
 * Loads a collection's catalogue, gathers what the load and a walk of the disc turn up into one
 * CheckResult, and prints that as plain text or JSON. RunCheck fills the result and must come
 * first; the two writers only read it. Catalogue texts and item paths stay in Windows-1251 inside
 * the result and become UTF-8 as they are written, while the legacy name entries are built in
 * printable form from the start. Categories and items count from 1, and a MissingPath holds those
 * numbers, with which the writers look the item's name up again.
 */
#include "CheckReport.h"

#include "Autorun.h"
#include "CategoryTable.h"
#include "Encoding.h"
#include "FileLookup.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <system_error>

namespace check {
namespace {

using catalogue::Utf8From1251;

// The three lookups don't depend on each other: a missing folder does not stop the search for the
// pictures, so one item can add up to three entries. They come out in category and item order.
void FindMissing(CheckResult& result, const std::filesystem::path& root) {
    for (int c = 1; c <= catalogue::CategoryCount; ++c) {
        const catalogue::CategoryList& list = result.catalogue.Category(c);
        for (int i = 1; i <= list.ItemCount; ++i) {
            const catalogue::Text& folder = list.Folder(i);
            const catalogue::Text folderPath = catalogue::ItemFolderPath(c, folder);
            if (!catalogue::FolderExists(folderPath, root)) {
                result.missing.push_back({c, i, "folder", folderPath});
            }
            const catalogue::Text preview = catalogue::PreviewPath(c, folder);
            if (!catalogue::FileExists(preview, root)) {
                result.missing.push_back({c, i, "preview", preview});
            }
            const catalogue::Text full = catalogue::FullPicturePath(c, folder);
            if (!catalogue::FileExists(full, root)) {
                result.missing.push_back({c, i, "full", full});
            }
        }
    }
}

// A name's bytes for a shell's $'...' quoting and for display: the bytes of a name that is not
// UTF-8 as \xHH escapes.
std::string Escaped(std::string_view name, bool legacy) {
    // In a legacy name the byte 0xCC becomes the four characters \xCC, while in a UTF-8 name bytes
    // from 0x80 up pass unchanged. A quote or backslash gets a backslash before it in both, so a'b
    // becomes a\'b and cannot end the $'...' early.
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F || (legacy && b >= 0x80)) {
            // Four characters and the closing zero fit. Two digits are written even for small
            // values, so a tab is \x09 and a digit that follows in the name is not read as part of
            // the escape.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// Walks the whole tree and adds an entry for each file or folder whose own name ReadLegacyName can
// read. A UTF-8 name inside a legacy folder gets none, as it needs no renaming itself. The closing
// sort is by descending onDisc: a path is greater than its own beginning, so "A/B" comes before
// "A". An error ends the walk without an exception, and the entries found so far stay.
void FindLegacyNames(CheckResult& result, const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // An empty root stands for the working folder, but the iterator cannot open an empty path,
    // hence ".". The same start is taken off again below, so "./A/B" is shown as "A/B".
    const fs::path start = root.empty() ? fs::path(".") : root;
    std::error_code ec;
    // Folders that may not be read are passed over; without the option the first of them would end
    // the walk.
    fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::optional<catalogue::LegacyName> own =
            catalogue::ReadLegacyName(it->path().filename().native());
        if (!own) {
            continue;
        }
        LegacyPath found;
        found.codePage = own->codePage;
        // Each part is read by itself, since a folder and the file in it can be in different code
        // pages, or only one of them legacy. The parents keep their old bytes in onDisc because
        // the command runs before they are renamed.
        for (const fs::path& part : it->path().lexically_relative(start)) {
            const std::optional<catalogue::LegacyName> reading =
                catalogue::ReadLegacyName(part.native());
            const std::string separator = found.onDisc.empty() ? "" : "/";
            found.onDisc += separator + Escaped(part.native(), reading.has_value());
            found.readsAs += separator + (reading ? reading->text : part.native());
        }
        // The code page is that of the last name alone, the one this command is meant to rename.
        // Without --notest convmv would only show what it would do.
        found.convmv = "convmv -f " + found.codePage + " -t utf-8 --notest $'" + found.onDisc + "'";
        result.legacyNames.push_back(std::move(found));
    }
    // Deepest first: a name inside a folder is renamed before the folder's own name changes.
    std::sort(result.legacyNames.begin(), result.legacyNames.end(),
              [](const LegacyPath& a, const LegacyPath& b) { return a.onDisc > b.onDisc; });
}

// An empty list still prints its title with the count 0.
void WriteOrigins(std::ostream& out, const char* title,
                  const std::vector<catalogue::LineOrigin>& lines) {
    out << '\n' << title << ": " << lines.size() << '\n';
    for (const catalogue::LineOrigin& line : lines) {
        out << "  " << RelativeDbFile(line.file) << ':' << line.line << "  "
            << Utf8From1251(line.text) << '\n';
    }
}

// Writes the array alone; the caller has already written the key and adds the comma after it.
void WriteJsonOrigins(std::ostream& out, const std::vector<catalogue::LineOrigin>& lines) {
    out << '[';
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const catalogue::LineOrigin& line = lines[k];
        out << (k == 0 ? "" : ",") << "\n    {\"file\": " << JsonString(RelativeDbFile(line.file))
            << ", \"line\": " << line.line << ", \"text\": " << JsonString(Utf8From1251(line.text))
            << '}';
    }
    // An empty array closes on the same line as "[]"; otherwise the bracket goes on a line of its
    // own under the entries.
    out << (lines.empty() ? "]" : "\n  ]");
}

// A disc without an autostart file does not offer the browser when it is inserted.
void WriteAutorun(std::ostream& out, const CheckResult& result) {
    if (result.autorun) {
        out << "\nAutorun: " << *result.autorun << '\n';
        return;
    }
    // Names the installed template if RunCheck found one, else its place in the source tree.
    out << "\nAutorun: none. Desktops offer to start the browser when a disc is inserted if its\n"
           "root holds an autorun.sh: copy the browser's template there ("
        << (result.autorunTemplate ? result.autorunTemplate->string()
                                   : std::string("tools/autorun/autorun.sh in its source"))
        << ").\n";
}

} // namespace

// A LoadError does not leave this function: it is stored in the result, and the lookups below
// still run on whatever the catalogue holds by then. Other exceptions pass to the caller.
CheckResult RunCheck(const std::filesystem::path& root) {
    CheckResult result;
    try {
        catalogue::LoadCatalogue(result.catalogue, root, &result.report);
    } catch (const catalogue::LoadError& error) {
        result.error = std::string(error.what()) + ".";
        result.errorFile = error.File();
        // What was noted before the failure is dropped, so the writers don't show a partial list
        // of lines.
        result.report = {};
    }
    FindMissing(result, root);
    FindLegacyNames(result, root);
    result.autorun = FindAutorun(root);
    // The template is needed only for the advice that WriteAutorun gives when there is no
    // autostart file.
    if (!result.autorun) {
        result.autorunTemplate = InstalledAutorunTemplate();
    }
    return result;
}

// Sections come in a fixed order and keep their heading when empty, except the load error, which
// is written last and only if there is one.
void WriteText(std::ostream& out, const CheckResult& result) {
    const catalogue::Catalogue& cat = result.catalogue;
    out << "Menu: " << cat.MenuLines.size() << " lines\n";
    for (std::size_t k = 0; k < cat.MenuLines.size(); ++k) {
        out << "  " << k + 1 << "  " << Utf8From1251(cat.MenuLines[k]) << '\n';
    }
    out << "\nAbout (manual): " << Utf8From1251(cat.AboutManualText) << '\n';
    out << "About (MIDI): " << Utf8From1251(cat.AboutMidiText) << '\n';

    for (int c = 1; c <= catalogue::CategoryCount; ++c) {
        const catalogue::CategoryList& list = cat.Category(c);
        out << "\nCategory " << c << " (code " << catalogue::CategoryRow(c).code
            << "): " << list.ItemCount << " items\n";
        for (int i = 1; i <= list.ItemCount; ++i) {
            out << "  " << i << "  " << Utf8From1251(list.Name(i)) << " | "
                << Utf8From1251(list.Folder(i)) << " | " << Utf8From1251(list.Description(i))
                << '\n';
        }
    }

    WriteOrigins(out, "Lines in no category", result.report.dropped);
    WriteOrigins(out, "Folded equal lines", result.report.folded);

    out << "\nMissing: " << result.missing.size() << '\n';
    // The item's number and category lead back to its name, so the catalogue must still be the one
    // FindMissing went through.
    for (const MissingPath& m : result.missing) {
        out << "  category " << m.category << " item " << m.item << " ("
            << Utf8From1251(cat.Category(m.category).Name(m.item)) << "): " << m.kind << ' '
            << Utf8From1251(m.path) << '\n';
    }

    out << "\nNames not in UTF-8: " << result.legacyNames.size() << '\n';
    for (const LegacyPath& name : result.legacyNames) {
        out << "  " << name.onDisc << "  reads as " << name.readsAs << " (" << name.codePage
            << ")\n";
    }
    // The commands form a second list, apart from the readings above, so that they can be copied
    // as one block in the order of the sort.
    if (!result.legacyNames.empty()) {
        out << "  The browser finds them; to rename them to UTF-8, run in the collection's root, "
               "in this order:\n";
        for (const LegacyPath& name : result.legacyNames) {
            out << "    " << name.convmv << '\n';
        }
    }

    WriteAutorun(out, result);

    if (result.error) {
        out << "\nLoad error: " << *result.error << " (" << Utf8From1251(result.errorFile) << ")\n";
    }
}

// The JSON is put together by hand: a comma goes before each element but the first, and texts pass
// through JsonString after their conversion to UTF-8. A value that is absent is written as null,
// so the keys are the same for every result.
void WriteJson(std::ostream& out, const CheckResult& result) {
    const catalogue::Catalogue& cat = result.catalogue;
    out << "{\n  \"error\": " << (result.error ? JsonString(*result.error) : "null") << ",\n";

    out << "  \"menu\": [";
    for (std::size_t k = 0; k < cat.MenuLines.size(); ++k) {
        out << (k == 0 ? "" : ", ") << JsonString(Utf8From1251(cat.MenuLines[k]));
    }
    out << "],\n";
    out << "  \"about_manual\": " << JsonString(Utf8From1251(cat.AboutManualText)) << ",\n";
    out << "  \"about_midi\": " << JsonString(Utf8From1251(cat.AboutMidiText)) << ",\n";

    out << "  \"categories\": [";
    for (int c = 1; c <= catalogue::CategoryCount; ++c) {
        const catalogue::CategoryList& list = cat.Category(c);
        // The loop starts at 1, so the first element is known by 1 here and not by 0 as in the
        // loops over vectors.
        out << (c == 1 ? "" : ",") << "\n    {\"number\": " << c
            << ", \"code\": " << JsonString(std::string(1, catalogue::CategoryRow(c).code))
            << ", \"items\": [";
        for (int i = 1; i <= list.ItemCount; ++i) {
            out << (i == 1 ? "" : ",")
                << "\n      {\"name\": " << JsonString(Utf8From1251(list.Name(i)))
                << ", \"folder\": " << JsonString(Utf8From1251(list.Folder(i)))
                << ", \"description\": " << JsonString(Utf8From1251(list.Description(i))) << '}';
        }
        out << (list.ItemCount == 0 ? "]}" : "\n    ]}");
    }
    out << "\n  ],\n";

    out << "  \"dropped\": ";
    WriteJsonOrigins(out, result.report.dropped);
    out << ",\n  \"folded\": ";
    WriteJsonOrigins(out, result.report.folded);

    out << ",\n  \"missing\": [";
    for (std::size_t k = 0; k < result.missing.size(); ++k) {
        const MissingPath& m = result.missing[k];
        out << (k == 0 ? "" : ",") << "\n    {\"category\": " << m.category
            << ", \"item\": " << m.item
            << ", \"name\": " << JsonString(Utf8From1251(cat.Category(m.category).Name(m.item)))
            << ", \"kind\": " << JsonString(m.kind)
            << ", \"path\": " << JsonString(Utf8From1251(m.path)) << '}';
    }
    out << (result.missing.empty() ? "]" : "\n  ]");

    // JsonString doubles the backslashes of the \xHH escapes, so \xCC stands in the output as
    // \\xCC. A JSON parser undoes that, and the convmv text is then the same command that
    // WriteText prints.
    out << ",\n  \"legacy_names\": [";
    for (std::size_t k = 0; k < result.legacyNames.size(); ++k) {
        const LegacyPath& name = result.legacyNames[k];
        out << (k == 0 ? "" : ",") << "\n    {\"on_disc\": " << JsonString(name.onDisc)
            << ", \"reads_as\": " << JsonString(name.readsAs)
            << ", \"code_page\": " << JsonString(name.codePage)
            << ", \"convmv\": " << JsonString(name.convmv) << '}';
    }
    out << (result.legacyNames.empty() ? "]" : "\n  ]");
    out << ",\n  \"autorun\": " << (result.autorun ? JsonString(*result.autorun) : "null")
        << "\n}\n";
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Only one leading ".\" is taken off, and a name without it keeps its start. A name shorter than
// two characters is no problem, as substr then gives what there is.
std::string RelativeDbFile(std::string_view file) {
    if (file.substr(0, 2) == ".\\") {
        file.remove_prefix(2);
    }
    std::string out(file);
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

} // namespace check
