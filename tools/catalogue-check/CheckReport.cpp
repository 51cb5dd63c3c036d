/*
 * Checks a collection's medium and reports the findings as plain text or JSON. RunCheck loads the
 * catalogue, then runs a series of passes that add to one CheckResult: some read the DB files
 * again as raw bytes, one looks up the paths of the loaded items, one walks the whole folder tree.
 * WriteText and WriteJson work from that result alone and never go back to the medium. Catalogue
 * text, item paths and the lines quoted from DB files stay in the bytes they were read in, and are
 * converted from Windows-1251 only when written. Strings made for display, such as errors and
 * legacy names, are UTF-8 already and must not be converted again.
 */
#include "CheckReport.h"

#include "Autorun.h"
#include "CategoryTable.h"
#include "Collation.h"
#include "Encoding.h"
#include "FileLookup.h"
#include "Picture.h"
#include "TextReader.h"

#include <algorithm>
#include <QString>
#include <cstdio>
#include <iterator>
#include <optional>
#include <ostream>

namespace check {
namespace {

using catalogue::Utf8From1251;

// Relies on the load having filled `result.catalogue`; after a failed load the item counts are
// zero and nothing is looked up. Categories and items are numbered from 1, and those numbers are
// stored so that the writers can find the item's name again. Folder, preview and full picture are
// looked up separately, so one item can add up to three entries.
void FindMissing(CheckResult& result, catalogue::Finder& finder) {
    medium::Medium& medium = finder.Medium();
    for (int c = 1; c <= catalogue::CategoryCount; ++c) {
        const catalogue::CategoryList& list = result.catalogue.Category(c);
        for (int i = 1; i <= list.ItemCount; ++i) {
            const catalogue::Text& folder = list.Folder(i);
            const catalogue::Text folderPath = catalogue::ItemFolderPath(c, folder);
            if (!finder.FindFolder(folderPath)) {
                result.missing.push_back({c, i, "folder", folderPath});
            }
            const catalogue::Text preview = catalogue::PreviewPath(c, folder);
            // The file is opened by the path the finder gives back, while the report keeps the
            // path built from the catalogue.
            if (const std::optional<std::string> file = finder.FindFile(preview)) {
                // What the browser reads at once when the item is selected.
                const platform::DecodedPicture header = platform::ReadPictureHeader(
                    medium, *file, QString::fromStdString((medium.Location() / *file).string()));
                // A preview that exists but has no readable header goes into its own list, so it
                // is never counted as missing too.
                if (!header.Ok()) {
                    result.unreadablePreviews.push_back(
                        {c, i, preview, header.error.toStdString() + "."});
                }
            } else {
                result.missing.push_back({c, i, "preview", preview});
            }
            const catalogue::Text full = catalogue::FullPicturePath(c, folder);
            if (!finder.FindFile(full)) {
                result.missing.push_back({c, i, "full", full});
            }
        }
    }
}

// The bytes of a DB file where the browser finds it; nothing when it cannot be read, which the
// load reports.
std::optional<std::string> DbFileBytes(std::string_view file, catalogue::Finder& finder) {
    // The bytes are returned unconverted, as both callers judge the file by its raw content. Any
    // result but 0 from the read counts as a failure.
    std::string bytes;
    if (catalogue::ReadDbBytes(finder, file, bytes) != 0) {
        return std::nullopt;
    }
    return bytes;
}

// True for empty text as well. The cast matters where char is signed: a byte such as 0xCF would be
// negative there and pass as less than 0x80.
bool Ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text beyond ASCII that is well-formed UTF-8 throughout is almost never Windows-1251: there its
// letters (0xC0 to 0xFF) would each have to be followed by a byte of punctuation or a rare letter
// (0x80 to 0xBF).
void FindUtf8Files(CheckResult& result, catalogue::Finder& finder) {
    for (const std::string_view file : catalogue::DbFiles) {
        const std::optional<std::string> bytes = DbFileBytes(file, finder);
        // A file of ASCII alone is the same in both encodings, so it is skipped before the UTF-8
        // test, which it would pass. A single byte sequence that is not UTF-8 is enough to clear
        // the whole file.
        if (!bytes || Ascii(*bytes) || !catalogue::Utf16FromUtf8(*bytes)) {
            continue;
        }
        const std::vector<std::string> lines = catalogue::SplitLines(*bytes);
        const auto first = std::find_if_not(lines.begin(), lines.end(), Ascii);
        result.utf8Files.push_back({std::string(file),
                                    static_cast<int>(std::distance(lines.begin(), first)) + 1,
                                    first == lines.end() ? std::string() : *first});
    }
}

// Reads the lines from the files rather than from the loaded catalogue, so the pass also gives
// results after a failed load, and the line numbers are those of the file.
void FindShortLines(CheckResult& result, catalogue::Finder& finder) {
    for (const std::string_view file : catalogue::CatalogueFiles) {
        const std::optional<std::string> bytes = DbFileBytes(file, finder);
        if (!bytes) {
            continue;
        }
        const std::vector<std::string> lines = catalogue::SplitLines(*bytes);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string& line = lines[k];
            // Fields are what the '@' signs separate, so two signs make three fields and a line
            // without any counts as one. A line of four or more is complete, even if some of its
            // fields are empty.
            const int fields = static_cast<int>(std::count(line.begin(), line.end(), '@')) + 1;
            if (fields < 4 &&
                catalogue::CategoryNumberOfCode(catalogue::LeadingFields(line)[0]) != 0) {
                // Only lines whose first field is the code of a category get here; the others
                // would not become items. The count is stored beside the line, as the text report
                // chooses its wording by it.
                result.shortLines.push_back(
                    {{std::string(file), static_cast<int>(k) + 1, line}, fields});
            }
        }
    }
}

// What an item of a short line goes without, by its count of fields.
const char* MissingFields(int fields) {
    // Called with 1 to 3 only, as FindShortLines keeps no longer lines. With 3 fields just the
    // description is absent; with fewer the folder is too.
    return fields < 3 ? "no folder, no description" : "no description";
}

// A name's bytes for a shell's $'...' quoting and for display: the bytes of a name that is not
// UTF-8 as \xHH escapes.
std::string Escaped(std::string_view name, bool legacy) {
    // `legacy` decides about bytes from 0x80 up: in a UTF-8 name they are letters and stay
    // readable, in a legacy name 0xCF becomes \xCF. Backslash, quote and control bytes are escaped
    // in both cases, as they would otherwise end the quoting or change its meaning.
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F || (legacy && b >= 0x80)) {
            // Four characters and the closing null fit in the 8 bytes. There are always two
            // digits, so a name's next character is not taken for part of the number.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// Every name under the folder `path` of the medium; `onDisc` and `readsAs` are that folder's own
// path as shown. A folder that cannot be listed is passed over, and a link is not gone through.
void WalkLegacyNames(CheckResult& result, medium::Medium& medium, const std::string& path,
                     const std::string& onDisc, const std::string& readsAs) {
    // Three forms of the same path go down the tree together: `path` has the real bytes and is the
    // only one usable for listing, `onDisc` is escaped and `readsAs` is decoded. They must be
    // extended in step.
    std::vector<medium::Entry> entries;
    if (medium.List(path, entries) != 0) {
        return;
    }
    // The root is the empty path, so its entries get no leading slash and all paths stay relative
    // to the collection's root.
    const std::string separator = path.empty() ? "" : "/";
    for (const medium::Entry& entry : entries) {
        // Each name is judged by itself. A UTF-8 name inside a legacy folder is not reported, but
        // its path still shows the folder's bytes escaped.
        const std::optional<catalogue::LegacyName> reading = catalogue::ReadLegacyName(entry.name);
        const std::string shown = onDisc + separator + Escaped(entry.name, reading.has_value());
        const std::string read = readsAs + separator + (reading ? reading->text : entry.name);
        if (reading) {
            LegacyPath found{shown, read, std::string(reading->codePage), {}};
            // A command is made only for a folder, since an image cannot be written to; for an
            // image `convmv` stays empty, which the JSON shows as null. `onDisc` can go between
            // the quotes unchanged because Escaped has prepared it. Without --notest convmv only
            // prints what it would rename.
            if (result.medium == MediumKind::Folder) {
                found.convmv =
                    "convmv -f " + found.codePage + " -t utf-8 --notest $'" + found.onDisc + "'";
            }
            result.legacyNames.push_back(std::move(found));
        }
        // Passing over links keeps the recursion from going round in a loop or leaving the
        // collection.
        if (entry.kind == medium::Kind::Folder && !entry.link) {
            WalkLegacyNames(result, medium, path + separator + entry.name, shown, read);
        }
    }
}

// The sort works because a folder's path is the beginning of every path inside it and so compares
// as smaller: in descending order `\xCF/\xC0` comes before `\xCF`. Unrelated folders may come in
// any depth order, which does no harm. The commands are printed in this order, so it must not be
// changed later.
void FindLegacyNames(CheckResult& result, medium::Medium& medium) {
    WalkLegacyNames(result, medium, {}, {}, {});
    // Deepest first: a name inside a folder is renamed before the folder's own name changes.
    std::sort(result.legacyNames.begin(), result.legacyNames.end(),
              [](const LegacyPath& a, const LegacyPath& b) { return a.onDisc > b.onDisc; });
}

// The count is always printed, so an empty list still shows its title with 0.
void WriteOrigins(std::ostream& out, const char* title,
                  const std::vector<catalogue::LineOrigin>& lines) {
    out << '\n' << title << ": " << lines.size() << '\n';
    for (const catalogue::LineOrigin& line : lines) {
        out << "  " << RelativeDbFile(line.file) << ':' << line.line << "  "
            << Utf8From1251(line.text) << '\n';
    }
}

// Writes the array alone; the caller writes the key before it and the comma after it. The comma is
// put before each element but the first, so none is left at the end, and an empty list becomes [].
void WriteJsonOrigins(std::ostream& out, const std::vector<catalogue::LineOrigin>& lines) {
    out << '[';
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const catalogue::LineOrigin& line = lines[k];
        out << (k == 0 ? "" : ",") << "\n    {\"file\": " << JsonString(RelativeDbFile(line.file))
            << ", \"line\": " << line.line << ", \"text\": " << JsonString(Utf8From1251(line.text))
            << '}';
    }
    out << (lines.empty() ? "]" : "\n  ]");
}

// Where a fix is made: a disc image cannot be changed, the folder it is made from can.
constexpr const char* InImageSource =
    "in the folder the image is made from, and make the image again";

// A disc without an autostart file does not offer the browser when it is inserted.
void WriteAutorun(std::ostream& out, const CheckResult& result) {
    if (result.autorun) {
        out << "\nAutorun: " << *result.autorun << '\n';
        return;
    }
    // If no installed template was found, the text names the place of the template in the source
    // tree instead.
    const std::string place = result.autorunTemplate
                                  ? result.autorunTemplate->string()
                                  : std::string("tools/autorun/autorun.sh in its source");
    out << "\nAutorun: none. Desktops offer to start the browser when a disc is inserted if its\n"
           "root holds an autorun.sh: ";
    if (result.medium == MediumKind::Image) {
        out << "copy the browser's template (" << place << ") beside DB " << InImageSource
            << ".\n";
    } else {
        out << "copy the browser's template there (" << place << ").\n";
    }
}

} // namespace

// Only a LoadError is caught; other exceptions reach the caller. `medium` has to be set before the
// passes run, because FindLegacyNames reads it to decide about the convmv commands.
CheckResult RunCheck(medium::Medium& medium, MediumKind kind) {
    CheckResult result;
    result.medium = kind;
    // One finder for the load and the checks: each folder of the medium is listed once.
    catalogue::Finder finder(medium);
    try {
        catalogue::LoadCatalogue(result.catalogue, finder,
                                 catalogue::LineCollator::FromEnvironment(), &result.report);
    } catch (const catalogue::LoadError& error) {
        // The load's report is cleared, so lines noted before the failure are not shown as if the
        // load had finished. The passes below still run: the DB files and names can be examined
        // without a catalogue.
        result.error = std::string(error.what()) + ".";
        result.errorFile = error.File();
        result.report = {};
    }
    FindUtf8Files(result, finder);
    FindShortLines(result, finder);
    FindMissing(result, finder);
    FindLegacyNames(result, medium);
    result.autorun = FindAutorun(medium);
    // The template is only of use as advice, so it is looked for only when the medium has no
    // autorun file.
    if (!result.autorun) {
        result.autorunTemplate = InstalledAutorunTemplate();
    }
    return result;
}

void WriteText(std::ostream& out, const CheckResult& result) {
    const catalogue::Catalogue& cat = result.catalogue;
    // What stopped the load comes first: the categories are all empty then.
    if (result.error) {
        out << "Load error: " << *result.error << " (" << Utf8From1251(result.errorFile)
            << ")\n\n";
    }
    out << "DB files in UTF-8: " << result.utf8Files.size() << '\n';
    // The same bytes are written twice: converted from Windows-1251, as the browser shows them,
    // and unchanged. The UTF-8 letter П is the bytes 0xD0 0x9F, which show as Рџ.
    for (const Utf8File& file : result.utf8Files) {
        out << "  " << RelativeDbFile(file.file) << ':' << file.line << "  shows as "
            << Utf8From1251(file.text) << ", written as " << file.text << '\n';
    }
    if (!result.utf8Files.empty()) {
        out << "  The browser reads the DB files in Windows-1251: save them so (iconv -f utf-8 -t "
               "cp1251)"
            << (result.medium == MediumKind::Image ? std::string(" ") + InImageSource : "")
            << ".\n";
    }

    out << "\nMenu: " << cat.MenuLines.size() << " lines\n";
    for (std::size_t k = 0; k < cat.MenuLines.size(); ++k) {
        out << "  " << k + 1 << "  " << Utf8From1251(cat.MenuLines[k]) << '\n';
    }
    out << "\nAbout (manual): " << Utf8From1251(cat.AboutManualText) << '\n';
    out << "About (MIDI): " << Utf8From1251(cat.AboutMidiText) << '\n';

    // After a failed load the categories are left out here, as a row of zero counts would look
    // like an empty collection. WriteJson keeps them, with empty item lists, so that its structure
    // stays the same.
    for (int c = 1; c <= catalogue::CategoryCount && !result.error; ++c) {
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

    out << "\nLines with missing fields: " << result.shortLines.size() << '\n';
    for (const ShortLine& line : result.shortLines) {
        out << "  " << RelativeDbFile(line.origin.file) << ':' << line.origin.line << "  "
            << Utf8From1251(line.origin.text) << "  (" << MissingFields(line.fields) << ")\n";
    }

    out << "\nMissing: " << result.missing.size() << '\n';
    // The item's name is looked up by the stored numbers, so the result has to keep the catalogue
    // it was made with.
    for (const MissingPath& m : result.missing) {
        out << "  category " << m.category << " item " << m.item << " ("
            << Utf8From1251(cat.Category(m.category).Name(m.item)) << "): " << m.kind << ' '
            << Utf8From1251(m.path) << '\n';
    }

    out << "\nPreviews that cannot be shown: " << result.unreadablePreviews.size() << '\n';
    // `path` is catalogue text and is converted; `error` came from a QString as UTF-8 and is
    // written as it is.
    for (const UnreadablePreview& p : result.unreadablePreviews) {
        out << "  category " << p.category << " item " << p.item << " ("
            << Utf8From1251(cat.Category(p.category).Name(p.item)) << "): " << Utf8From1251(p.path)
            << ": " << p.error << '\n';
    }

    out << "\nNames not in UTF-8: " << result.legacyNames.size() << '\n';
    for (const LegacyPath& name : result.legacyNames) {
        out << "  " << name.onDisc << "  reads as " << name.readsAs << " (" << name.codePage
            << ")\n";
    }
    if (!result.legacyNames.empty() && result.medium == MediumKind::Image) {
        // The commands would be the folder's, whose names the image may not keep as they are.
        out << "  The browser finds them. Nothing can be renamed inside a disc image: rename them "
               "to UTF-8 "
            << InImageSource << " (catalogue-check on that folder gives the convmv commands).\n";
    } else if (!result.legacyNames.empty()) {
        out << "  The browser finds them; to rename them to UTF-8, run in the collection's root, "
               "in this order:\n";
        for (const LegacyPath& name : result.legacyNames) {
            out << "    " << name.convmv << '\n';
        }
    }

    WriteAutorun(out, result);
}

// The JSON is put together by hand, so every string value that is not a fixed word has to go
// through JsonString. All keys are written in every case, with null or an empty list where there
// is nothing to report.
void WriteJson(std::ostream& out, const CheckResult& result) {
    const catalogue::Catalogue& cat = result.catalogue;
    out << "{\n  \"error\": " << (result.error ? JsonString(*result.error) : "null") << ",\n";
    out << "  \"medium\": \"" << (result.medium == MediumKind::Image ? "image" : "folder")
        << "\",\n";

    out << "  \"utf8_files\": [";
    for (std::size_t k = 0; k < result.utf8Files.size(); ++k) {
        const Utf8File& file = result.utf8Files[k];
        out << (k == 0 ? "" : ",") << "\n    {\"file\": " << JsonString(RelativeDbFile(file.file))
            << ", \"line\": " << file.line << ", \"text\": " << JsonString(file.text)
            << ", \"shows_as\": " << JsonString(Utf8From1251(file.text)) << '}';
    }
    out << (result.utf8Files.empty() ? "],\n" : "\n  ],\n");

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
        // The code is a single character and is made into a string, as JSON has no character type.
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

    out << ",\n  \"missing_fields\": [";
    for (std::size_t k = 0; k < result.shortLines.size(); ++k) {
        const ShortLine& line = result.shortLines[k];
        out << (k == 0 ? "" : ",") << "\n    {\"file\": " << JsonString(RelativeDbFile(line.origin.file))
            << ", \"line\": " << line.origin.line
            << ", \"text\": " << JsonString(Utf8From1251(line.origin.text))
            << ", \"fields\": " << line.fields << '}';
    }
    out << (result.shortLines.empty() ? "]" : "\n  ]");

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

    out << ",\n  \"unreadable_previews\": [";
    for (std::size_t k = 0; k < result.unreadablePreviews.size(); ++k) {
        const UnreadablePreview& p = result.unreadablePreviews[k];
        out << (k == 0 ? "" : ",") << "\n    {\"category\": " << p.category
            << ", \"item\": " << p.item
            << ", \"name\": " << JsonString(Utf8From1251(cat.Category(p.category).Name(p.item)))
            << ", \"path\": " << JsonString(Utf8From1251(p.path))
            << ", \"error\": " << JsonString(p.error) << '}';
    }
    out << (result.unreadablePreviews.empty() ? "]" : "\n  ]");

    out << ",\n  \"legacy_names\": [";
    for (std::size_t k = 0; k < result.legacyNames.size(); ++k) {
        const LegacyPath& name = result.legacyNames[k];
        // The backslashes of the escapes are doubled by JsonString: `\xCF` is written as `\\xCF`,
        // and a parser gives back `\xCF`, ready for the shell's quoting.
        out << (k == 0 ? "" : ",") << "\n    {\"on_disc\": " << JsonString(name.onDisc)
            << ", \"reads_as\": " << JsonString(name.readsAs)
            << ", \"code_page\": " << JsonString(name.codePage)
            << ", \"convmv\": " << (name.convmv.empty() ? "null" : JsonString(name.convmv))
            << '}';
    }
    out << (result.legacyNames.empty() ? "]" : "\n  ]");
    out << ",\n  \"autorun\": " << (result.autorun ? JsonString(*result.autorun) : "null")
        << "\n}\n";
}

// Expects UTF-8 and does not check it: bytes from 0x80 up are copied as they are, so Windows-1251
// text must be converted first. The quotes around the string are part of the result.
std::string JsonString(std::string_view utf8) {
    // The byte order mark of a file saved in UTF-8, which shows nowhere, is written out, so that
    // it is seen in the text and kept by parsers that drop it.
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    std::string out = "\"";
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        // Near the end substr gives fewer than three bytes, which simply compare as unequal.
        if (utf8.substr(k, Bom.size()) == Bom) {
            out += "\\ufeff";
            // Moves on by two, and the loop's own step takes the third byte of the mark.
            k += Bom.size() - 1;
            continue;
        }
        const char c = utf8[k];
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

// Turns a DB path in the Windows manner into one relative to the collection's root: `.\DB\a.txt`
// becomes `DB/a.txt`. Only one leading `.\` is dropped, and a path without it just has its
// backslashes turned.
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
