#pragma once

#include "Medium.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace check {

// The files that desktops following the freedesktop autostart standard offer to run from the root
// of a newly mounted medium, in the order they look for them.
inline constexpr std::array<std::string_view, 3> AutorunNames = {".autorun", "autorun",
                                                                 "autorun.sh"};

// The name of the first of them that is a file at the root of the collection's `medium`, or
// nothing.
[[nodiscard]] std::optional<std::string> FindAutorun(medium::Medium& medium);

// The browser's autorun.sh template, where it is installed beside this program, or nothing.
[[nodiscard]] std::optional<std::filesystem::path> InstalledAutorunTemplate();

} // namespace check
