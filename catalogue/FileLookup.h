#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace catalogue {

// Turns a path text of the collection (Windows-1251, backslashes, relative to `base`) into a
// path on this machine: decoded to UTF-8, backslashes as separators (two in a row act as one),
// "." components dropped. When the exact path does not exist, each component is matched
// case-insensitively (Cyrillic included) against the folder's entries, because collections are
// authored on case-insensitive file systems. The result is relative to `base` when the text is
// relative (joined onto `base` when base is not empty), and is the best guess when nothing matches.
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

} // namespace catalogue
