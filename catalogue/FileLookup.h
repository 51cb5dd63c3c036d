#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

// Turns a path text of the collection (Windows-1251, backslashes, relative to `base`) into a
// path on this machine: decoded to UTF-8, backslashes as separators (two in a row act as one),
// "." components dropped. When the exact path does not exist, each component is matched
// case-insensitively (Cyrillic included) against the folder's entries, because collections are
// authored on case-insensitive file systems. An entry whose name is not UTF-8 (copied from an old
// Windows disc or share, or unpacked from an archive without conversion) matches by its text in
// Windows-1251 or in CP866; a UTF-8 name of the same text wins over it. The result is relative to
// `base` when the text is relative (joined onto `base` when base is not empty), and is the best
// guess when nothing matches; it names the entries by their bytes on disc.
//
// The lookup reports no error: a folder that cannot be listed matches nothing. Only running out of
// memory throws (std::bad_alloc), here and in the functions below.
[[nodiscard]] std::filesystem::path HostPath(std::string_view path1251,
                                             const std::filesystem::path& base = {});

// The regular file (not a folder) found for the path text, if there is one.
[[nodiscard]] std::optional<std::filesystem::path> FindFile(std::string_view path1251,
                                                            const std::filesystem::path& base = {});
// True when a regular file (not a folder) is found for the path text.
[[nodiscard]] bool FileExists(std::string_view path1251, const std::filesystem::path& base = {});
// The folder found for the path text, if there is one.
[[nodiscard]] std::optional<std::filesystem::path>
FindFolder(std::string_view path1251, const std::filesystem::path& base = {});
// True when a folder is found for the path text.
[[nodiscard]] bool FolderExists(std::string_view path1251, const std::filesystem::path& base = {});

// The folder the file manager is asked to show for the path text: the folder found (even where a
// file beside it differs from its name only in case), else the best guess; absolute, lexically
// normal and without a trailing separator.
[[nodiscard]] std::filesystem::path FolderToShow(std::string_view path1251,
                                                 const std::filesystem::path& root);

// A name on disc that is not UTF-8, as its author most likely wrote it.
struct LegacyName {
    std::string_view codePage; // "cp1251" or "cp866", as convmv names them
    std::string text;          // UTF-8
};
// How a file or folder name that is not UTF-8 reads: in the code page in which more of its
// characters are letters, Windows-1251 on a tie. Nothing for a UTF-8 name.
[[nodiscard]] std::optional<LegacyName> ReadLegacyName(std::string_view name);

} // namespace catalogue
