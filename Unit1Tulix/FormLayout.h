#pragma once

#include "ListModel.h"
#include "Sections.h"

#include <array>

// The main window's geometry and the small pieces of arithmetic behind it, kept apart from the
// widgets so they can be read against the design and tested as tables.
namespace form1 {

using session::SectionCount;
using session::TabCount;
inline constexpr int SlotCount = platform::ListModel::WindowRows;

// Tab caption 1 stays at 192; each next caption starts 20 pixels after the previous one ends,
// whatever its width (a width-0 caption still takes its 20-pixel gap).
inline constexpr int FirstTabLeft = 192;
inline constexpr int TabGap = 20;
[[nodiscard]] std::array<int, TabCount> TabLefts(const std::array<int, TabCount>& widths);

// Tops of the 25 row slots in the list panel: a pitch of 17 with one extra pixel after slots 6
// and 18, as the design has them.
[[nodiscard]] int SlotTop(int slot);

// Row styles of the row slots.
inline constexpr unsigned PlainRowColor = 26;        // RGB 26, 0, 0
inline constexpr unsigned SelectedRowColor = 443899; // RGB 251, 197, 6

} // namespace form1
