#include "FileLookup.h"

#include "Encoding.h"
#include "FolderMedium.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace catalogue {
namespace fs = std::filesystem;
using medium::Entry;

namespace {

// The names of a path text, decoded, with "." dropped and ".." applied: a path never leads above
// the collection's root, as on Windows a path never leads above the root of its drive.
std::vector<std::string> Parse(std::string_view path1251) {
    // A path reaches the system as a C string, here as on Windows: a text with a NUL byte names
    // what stands before it. Kept whole, the bytes after it would be dropped by every system
    // call but not by the lookup's own steps ("x\0\.."), and the file found would not be the
    // file opened.
    path1251 = path1251.substr(0, path1251.find('\0'));
    const std::string utf8 = Utf8From1251(path1251);
    std::vector<std::string> parts;
    std::string part;
    const auto flush = [&] {
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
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
    return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + '/' + name;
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

} // namespace

void Finder::Forget() {
    const std::lock_guard lock(mutex_);
    listings_.clear();
}

const Finder::Listing& Finder::ListingOf(const std::string& folder) {
    if (HasListing(folder)) {
        return listings_.find(folder)->second;
    }
    Listing listing;
    listing.at = std::chrono::steady_clock::now();
    listing.error = medium_.List(folder, listing.entries);
    if (!medium::IsAnswer(listing.error)) {
        // A medium that failed now may read again in a moment: not kept.
        lastError_ = listing.error;
        failed_ = std::move(listing);
        return failed_;
    }
    return listings_[folder] = std::move(listing);
}

// The entry of `folder` that `name` names: the exact name when it is of the wanted kind,
// otherwise an entry equal to it ignoring case, best Rank first; of several equally good
// candidates the smallest name wins so that the choice does not depend on the listing order.
// `kindMatches` tells whether the entry found is of the kind wanted.
std::optional<std::string> Finder::FindEntry(const std::string& folder, const std::string& name,
                                             Kind want, bool& kindMatches) {
    const auto isWanted = [want](medium::Kind kind) { return IsWanted(kind, want); };
    const Listing& listing = ListingOf(folder);
    if (listing.error == EACCES || listing.error == EPERM) {
        // A folder that may be entered but not listed still leads to the names in it.
        const medium::Kind kind = medium_.Status(Join(folder, name));
        kindMatches = isWanted(kind);
        return kind == medium::Kind::Missing ? std::nullopt : std::optional(name);
    }
    const std::vector<Entry>& entries = listing.entries;
    const auto exact =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    const bool exactThere = exact != entries.end() && exact->kind != medium::Kind::Missing;
    if (exactThere && isWanted(exact->kind)) {
        kindMatches = true;
        return name;
    }
    const std::optional<std::u16string> wanted = Utf16FromUtf8(name);
    if (!wanted) {
        return std::nullopt;
    }
    std::array<const std::string*, RankCount> best{};
    for (const Entry& entry : entries) {
        if (entry.kind == medium::Kind::Missing) {
            continue; // a dangling link leads nowhere
        }
        const Reading reading = MatchIgnoringCase(entry.name, *wanted);
        if (reading == Reading::None) {
            continue;
        }
        const bool utf8 = reading == Reading::Utf8;
        const Rank rank = isWanted(entry.kind) ? (utf8 ? KindUtf8 : KindLegacy)
                                               : (utf8 ? OtherKindUtf8 : OtherKindLegacy);
        if (best[rank] == nullptr || entry.name < *best[rank]) {
            best[rank] = &entry.name;
        }
    }
    for (const Rank rank : {KindUtf8, KindLegacy}) {
        if (best[rank] != nullptr) {
            kindMatches = true;
            return *best[rank];
        }
    }
    kindMatches = false;
    if (exactThere) {
        return name;
    }
    for (const Rank rank : {OtherKindUtf8, OtherKindLegacy}) {
        if (best[rank] != nullptr) {
            return *best[rank];
        }
    }
    return std::nullopt;
}

namespace {

// The folder of the path the names make: all of them but the last.
std::string FolderOf(const std::vector<std::string>& parts) {
    std::string folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        folder = Join(folder, parts[i]);
    }
    return folder;
}

} // namespace

std::string Finder::Resolve(std::string_view path1251, Kind want, bool& found, bool asWritten,
                            const Stop& stop) {
    const std::vector<std::string> parts = Parse(path1251);
    const std::lock_guard lock(mutex_);
    lastError_ = 0;
    std::string result;
    // The path as written is one question to the medium, where its folder has not been listed.
    const std::string folder = FolderOf(parts);
    if (asWritten && !parts.empty() && !HasListing(folder)) {
        const std::string exact = Join(folder, parts.back());
        int error = 0;
        const medium::Kind kind = medium_.Status(exact, &error);
        if (IsWanted(kind, want)) {
            found = true;
            return exact;
        }
        if (!medium::IsAnswer(error)) {
            lastError_ = error;
            found = false;
            return exact;
        }
    }
    found = want != Kind::File; // the root is a folder
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (stop && stop()) {
            lastError_ = ECANCELED;
            found = false;
            return result;
        }
        const bool last = i + 1 == parts.size();
        bool kindMatches = false;
        const std::optional<std::string> entry =
            FindEntry(result, parts[i], last ? want : Kind::Folder, kindMatches);
        if (!entry) {
            for (std::size_t j = i; j < parts.size(); ++j) {
                result = Join(result, parts[j]);
            }
            found = false;
            return result;
        }
        result = Join(result, *entry);
        found = kindMatches;
    }
    return result;
}

bool Finder::HasListing(const std::string& folder) const {
    const auto cached = listings_.find(folder);
    return cached != listings_.end() &&
           std::chrono::steady_clock::now() - cached->second.at < listingLife_;
}

bool Finder::IsWanted(medium::Kind kind, Kind want) {
    switch (want) {
    case Kind::File:
        return kind == medium::Kind::File;
    case Kind::Folder:
        return kind == medium::Kind::Folder;
    case Kind::Any:
        return kind != medium::Kind::Missing;
    }
    return false;
}

std::optional<std::string> Finder::Find(std::string_view path1251, Kind want, const Stop& stop) {
    bool found = false;
    std::string path = Resolve(path1251, want, found, true, stop);
    return found ? std::optional(std::move(path)) : std::nullopt;
}

std::optional<std::string> Finder::FindFile(std::string_view path1251, const Stop& stop) {
    return Find(path1251, Kind::File, stop);
}

std::optional<std::string> Finder::FindFolder(std::string_view path1251) {
    return Find(path1251, Kind::Folder);
}

int Finder::Open(std::string_view path1251, std::unique_ptr<medium::File>& file,
                 std::string& path, const Stop& stop) {
    file.reset();
    {
        const std::vector<std::string> parts = Parse(path1251);
        const std::lock_guard lock(mutex_);
        lastError_ = 0;
        const std::string folder = FolderOf(parts);
        if (!parts.empty() && !HasListing(folder)) {
            path = Join(folder, parts.back());
            const int error = medium_.Open(path, file);
            if (error == 0 || !medium::IsAnswer(error)) {
                lastError_ = error;
                return error;
            }
        }
    }
    bool found = false;
    path = Resolve(path1251, Kind::File, found, false, stop);
    if (!found) {
        return lastError_ != 0 ? lastError_ : ENOENT;
    }
    return medium_.Open(path, file);
}

std::string Finder::Guess(std::string_view path1251) {
    bool found = false;
    return Resolve(path1251, Kind::Any, found);
}

fs::path UnderRoot(const fs::path& root, const std::string& onMedium) {
    if (onMedium.empty()) {
        return root.empty() ? fs::path(".") : root;
    }
    return root / onMedium;
}

namespace {

// A lookup of its own in the folder `base`, where nothing is kept from one call to the next.
template <typename Lookup> auto InFolder(const fs::path& base, Lookup lookup) {
    medium::FolderMedium folder(base.empty() ? fs::path(".") : base);
    Finder finder(folder);
    return lookup(finder);
}

std::optional<fs::path> UnderBase(const fs::path& base, const std::optional<std::string>& found) {
    return found ? std::optional(UnderRoot(base, *found)) : std::nullopt;
}

} // namespace

fs::path HostPath(std::string_view path1251, const fs::path& base) {
    return UnderRoot(base, InFolder(base, [&](Finder& f) { return f.Guess(path1251); }));
}

std::optional<fs::path> FindFile(std::string_view path1251, const fs::path& base) {
    return UnderBase(base, InFolder(base, [&](Finder& f) { return f.FindFile(path1251); }));
}

bool FileExists(std::string_view path1251, const fs::path& base) {
    return FindFile(path1251, base).has_value();
}

std::optional<fs::path> FindFolder(std::string_view path1251, const fs::path& base) {
    return UnderBase(base, InFolder(base, [&](Finder& f) { return f.FindFolder(path1251); }));
}

bool FolderExists(std::string_view path1251, const fs::path& base) {
    return FindFolder(path1251, base).has_value();
}

int FolderToShow(Finder& finder, std::string_view path1251, fs::path& folder) {
    const std::optional<std::string> found = finder.FindFolder(path1251);
    if (const int error = finder.LastError(); error != 0) {
        return error;
    }
    return finder.Medium().LocalFolder(found ? *found : finder.Guess(path1251), folder);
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
