#include "FileLookup.h"

#include "Encoding.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>

namespace catalogue {
namespace fs = std::filesystem;

namespace {

enum class Kind { Any, File, Folder };

struct PathText {
    bool absolute = false;
    std::vector<std::string> parts; // UTF-8, without empty and "." components
};

PathText Parse(std::string_view path1251) {
    // A path reaches the system as a C string, here as on Windows: a text with a NUL byte names
    // what stands before it. Kept whole, the bytes after it would be dropped by every system
    // call but not by the lookup's own steps ("x\0\.."), and the file found would not be the
    // file opened.
    path1251 = path1251.substr(0, path1251.find('\0'));
    const std::string utf8 = Utf8From1251(path1251);
    PathText text;
    text.absolute = !utf8.empty() && (utf8.front() == '\\' || utf8.front() == '/');
    std::string part;
    const auto flush = [&] {
        if (!part.empty() && part != ".") {
            text.parts.push_back(part);
        }
        part.clear();
    };
    for (const char c : utf8) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    return text;
}

// Follows symlinks; a dangling link or a loop is not there. The empty path is the working folder.
bool IsKind(const fs::path& path, Kind kind) {
    std::error_code ec;
    const fs::file_status status = fs::status(path.empty() ? fs::path(".") : path, ec);
    if (ec) {
        return false;
    }
    switch (kind) {
    case Kind::File:
        return fs::is_regular_file(status);
    case Kind::Folder:
        return fs::is_directory(status);
    case Kind::Any:
        return fs::exists(status);
    }
    return false;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t order =
        u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &err);
    return U_SUCCESS(err) && order == 0;
}

// How an entry's name matched the wanted name.
enum class Reading { None, Utf8, Legacy };

// Whether `entry` (a name as the folder lists it) stands for `wanted`, ignoring case: a UTF-8 name
// by its text; a name that is not UTF-8 by its text in either legacy code page (Windows-1251 from
// old copies and network shares, CP866 from archives unpacked without conversion).
Reading MatchIgnoringCase(const std::string& entry, const std::u16string& wanted) {
    if (const std::optional<std::u16string> text = Utf16FromUtf8(entry)) {
        return SameIgnoringCase(*text, wanted) ? Reading::Utf8 : Reading::None;
    }
    return SameIgnoringCase(Utf16From1251(entry), wanted) ||
                   SameIgnoringCase(Utf16From866(entry), wanted)
               ? Reading::Legacy
               : Reading::None;
}

// The candidates for a name, best first: the kind asked for counts before the encoding, and a
// UTF-8 name before a legacy one of the same text.
enum Rank : std::size_t { KindUtf8, KindLegacy, OtherKindUtf8, OtherKindLegacy, RankCount };

// The entry of `folder` that `name` names: the exact name when it is of the wanted kind,
// otherwise an entry equal to it ignoring case, best Rank first; of several equally good
// candidates the smallest name wins so that the choice does not depend on the listing order.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name, Kind want) {
    const fs::path probe = folder.empty() ? fs::path(".") : folder;
    if (IsKind(probe / name, want)) {
        return name;
    }
    const std::optional<std::u16string> wanted = Utf16FromUtf8(name);
    if (!wanted) {
        return std::nullopt;
    }
    std::array<std::optional<std::string>, RankCount> best;
    std::error_code ec;
    fs::directory_iterator it(probe, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::path entryPath = it->path();
        const std::string entry = entryPath.filename().string();
        const Reading reading = MatchIgnoringCase(entry, *wanted);
        if (reading != Reading::None) {
            const bool utf8 = reading == Reading::Utf8;
            const Rank rank = IsKind(entryPath, want) ? (utf8 ? KindUtf8 : KindLegacy)
                                                      : (utf8 ? OtherKindUtf8 : OtherKindLegacy);
            if (!best[rank] || entry < *best[rank]) {
                best[rank] = entry;
            }
        }
        it.increment(ec);
    }
    for (const Rank rank : {KindUtf8, KindLegacy}) {
        if (best[rank]) {
            return best[rank];
        }
    }
    if (IsKind(probe / name, Kind::Any)) {
        return name;
    }
    for (const Rank rank : {OtherKindUtf8, OtherKindLegacy}) {
        if (best[rank]) {
            return best[rank];
        }
    }
    return std::nullopt;
}

fs::path Resolve(std::string_view path1251, const fs::path& base, Kind want) {
    const PathText text = Parse(path1251);
    const fs::path start = text.absolute ? fs::path("/") : base;

    fs::path exact = start;
    for (const std::string& part : text.parts) {
        exact /= part;
    }
    if (IsKind(exact, want)) {
        return exact.empty() ? fs::path(".") : exact;
    }

    fs::path result = start;
    for (std::size_t i = 0; i < text.parts.size(); ++i) {
        const std::string& part = text.parts[i];
        if (part == "..") {
            result /= part;
            continue;
        }
        const bool last = i + 1 == text.parts.size();
        const std::optional<std::string> entry =
            FindEntry(result, part, last ? want : Kind::Folder);
        if (!entry) {
            for (std::size_t j = i; j < text.parts.size(); ++j) {
                result /= text.parts[j];
            }
            break;
        }
        result /= *entry;
    }
    return result.empty() ? fs::path(".") : result;
}

// The path found for the text when it is of the wanted kind.
std::optional<fs::path> Find(std::string_view path1251, const fs::path& base, Kind want) {
    fs::path found = Resolve(path1251, base, want);
    if (IsKind(found, want)) {
        return found;
    }
    return std::nullopt;
}

} // namespace

fs::path HostPath(std::string_view path1251, const fs::path& base) {
    return Resolve(path1251, base, Kind::Any);
}

std::optional<fs::path> FindFile(std::string_view path1251, const fs::path& base) {
    return Find(path1251, base, Kind::File);
}

bool FileExists(std::string_view path1251, const fs::path& base) {
    return FindFile(path1251, base).has_value();
}

std::optional<fs::path> FindFolder(std::string_view path1251, const fs::path& base) {
    return Find(path1251, base, Kind::Folder);
}

bool FolderExists(std::string_view path1251, const fs::path& base) {
    return FindFolder(path1251, base).has_value();
}

fs::path FolderToShow(std::string_view path1251, const fs::path& root) {
    const std::optional<fs::path> folder = FindFolder(path1251, root);
    fs::path absolute = fs::absolute(folder ? *folder : HostPath(path1251, root)).lexically_normal();
    // "Data/Soft/" names the same folder as "Data/Soft".
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    return absolute;
}

std::optional<LegacyName> ReadLegacyName(std::string_view name) {
    if (Utf16FromUtf8(name)) {
        return std::nullopt;
    }
    const std::u16string windows = Utf16From1251(name);
    const std::u16string dos = Utf16From866(name);
    const auto letters = [](const std::u16string& text) {
        return std::count_if(text.begin(), text.end(), [](char16_t c) { return u_isalpha(c); });
    };
    if (letters(dos) > letters(windows)) {
        return LegacyName{"cp866", Utf8FromUtf16(dos)};
    }
    return LegacyName{"cp1251", Utf8FromUtf16(windows)};
}

} // namespace catalogue
