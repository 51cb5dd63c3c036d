#pragma once

namespace testsupport {

// Names on disc in the legacy code pages, as copies of old Windows discs and archives unpacked
// without conversion have them: their bytes are not UTF-8.
inline constexpr const char* GonkiCp1251 = "\xC3\xEE\xED\xEA\xE8";            // "Гонки"
inline constexpr const char* ShakhmatyCp866 = "\x98\xA0\xE5\xAC\xA0\xE2\xEB"; // "Шахматы"
inline constexpr const char* SnimokCp866 = "\x91\xAD\xA8\xAC\xAE\xAA";        // "Снимок"

} // namespace testsupport
