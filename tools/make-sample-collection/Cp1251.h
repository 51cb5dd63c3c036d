#pragma once

#include <string>
#include <string_view>

namespace sample {

// The collection's data files are Windows-1251 text; the generator's texts are written as UTF-8.
// Throws std::runtime_error when a character has no place in the code page, so a typo in the
// texts cannot slip into the files as "?".
[[nodiscard]] std::string Cp1251FromUtf8(std::string_view utf8);

} // namespace sample
