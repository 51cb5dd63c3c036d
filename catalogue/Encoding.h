#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// Windows-1251 bytes to UTF-8 and back (undefined bytes decode to U+FFFD; characters the code
// page lacks encode as "?").
[[nodiscard]] std::string Utf8From1251(std::string_view bytes);
[[nodiscard]] std::u16string Utf16From1251(std::string_view bytes);
[[nodiscard]] std::string To1251FromUtf8(std::string_view utf8);

// Appends the UTF-16 of Windows-1251 bytes to `out`: one code unit per byte, no allocation
// beyond the growth of `out`, for hot loops that reuse one buffer.
void AppendUtf16From1251(std::string_view bytes, std::u16string& out);

} // namespace catalogue
