#include "FileLookup.h"

#include "Encoding.h"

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

std::u16string Utf16FromUtf8(const std::string& utf8) {
    std::u16string out(utf8.size(), u'\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(len) : 0);
    return out;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t order =
        u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &err);
    return U_SUCCESS(err) && order == 0;
}

// The entry of `folder` that `name` names: the exact name when it is of the wanted kind,
// otherwise an entry equal to it ignoring case, preferring the wanted kind; of several
// candidates the smallest name wins so that the choice does not depend on the listing order.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name, Kind want) {
    const fs::path probe = folder.empty() ? fs::path(".") : folder;
    if (IsKind(probe / name, want)) {
        return name;
    }
    const std::u16string wanted = Utf16FromUtf8(name);
    std::optional<std::string> ofKind;
    std::optional<std::string> ofAnyKind;
    std::error_code ec;
    fs::directory_iterator it(probe, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::path entryPath = it->path();
        const std::string entry = entryPath.filename().string();
        if (SameIgnoringCase(Utf16FromUtf8(entry), wanted)) {
            if (IsKind(entryPath, want)) {
                if (!ofKind || entry < *ofKind) {
                    ofKind = entry;
                }
            } else if (!ofAnyKind || entry < *ofAnyKind) {
                ofAnyKind = entry;
            }
        }
        it.increment(ec);
    }
    if (ofKind) {
        return ofKind;
    }
    if (IsKind(probe / name, Kind::Any)) {
        return name;
    }
    return ofAnyKind;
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

} // namespace

fs::path HostPath(std::string_view path1251, const fs::path& base) {
    try {
        return Resolve(path1251, base, Kind::Any);
    } catch (...) {
        return {};
    }
}

std::optional<fs::path> FindFile(std::string_view path1251, const fs::path& base) {
    try {
        fs::path found = Resolve(path1251, base, Kind::File);
        if (IsKind(found, Kind::File)) {
            return found;
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool FileExists(std::string_view path1251, const fs::path& base) {
    return FindFile(path1251, base).has_value();
}

std::optional<fs::path> FindFolder(std::string_view path1251, const fs::path& base) {
    try {
        fs::path found = Resolve(path1251, base, Kind::Folder);
        if (IsKind(found, Kind::Folder)) {
            return found;
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool FolderExists(std::string_view path1251, const fs::path& base) {
    return FindFolder(path1251, base).has_value();
}

} // namespace catalogue
