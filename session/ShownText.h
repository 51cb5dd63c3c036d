#pragma once

#include <QString>
#include <string_view>

namespace session {

// A catalogue text (Windows-1251) as the windows show it. A label never shows more than its
// longest caption, and a text from a broken file can be megabytes long: only what can be shown is
// decoded (one byte is one character in Windows-1251).
[[nodiscard]] QString ShownText(std::string_view text1251);

} // namespace session
