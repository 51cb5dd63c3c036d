#pragma once

#include <optional>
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

// CP866, the DOS Cyrillic code page (names in archives unpacked without conversion), to UTF-16.
[[nodiscard]] std::u16string Utf16From866(std::string_view bytes);
// UTF-8 to UTF-16; nullopt when the bytes are not well-formed UTF-8.
[[nodiscard]] std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes);
// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
[[nodiscard]] std::string Utf8FromUtf16(std::u16string_view units);

} // namespace catalogue
