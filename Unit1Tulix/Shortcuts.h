#pragma once

#include <QKeyCombination>
#include <array>

// The main window's keys beyond the list's own (Up, Down, the page keys, Ctrl with them, Enter),
// which keep the meaning the design gives them: none of these keys has one there.
namespace form1 {

enum class Command {
    ChooseSection, // as a press on the section's label
    NextTab,       // as a click on the next reachable tab of the section, round the end
    PreviousTab,   // the same backwards
    ViewPicture,   // as a click on the preview: the full-size picture, when there is one
    Close,         // as the close glyph: ends the program
};

struct Shortcut {
    QKeyCombination keys;
    Command command;
    int section; // ChooseSection only
};

inline constexpr std::array<Shortcut, 13> Shortcuts{{
    {Qt::CTRL | Qt::Key_1, Command::ChooseSection, 1},
    {Qt::CTRL | Qt::Key_2, Command::ChooseSection, 2},
    {Qt::CTRL | Qt::Key_3, Command::ChooseSection, 3},
    {Qt::CTRL | Qt::Key_4, Command::ChooseSection, 4},
    {Qt::CTRL | Qt::Key_5, Command::ChooseSection, 5},
    {Qt::CTRL | Qt::Key_6, Command::ChooseSection, 6},
    {Qt::CTRL | Qt::Key_7, Command::ChooseSection, 7},
    {Qt::CTRL | Qt::Key_Tab, Command::NextTab, 0},
    // Shift+Tab comes as Backtab from most keyboard maps and as Tab from some (a bare X server's).
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Command::PreviousTab, 0},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Command::PreviousTab, 0},
    {QKeyCombination(Qt::Key_Space), Command::ViewPicture, 0},
    {Qt::CTRL | Qt::Key_Q, Command::Close, 0},
    // A window manager takes Alt+F4 itself and asks the window to close; on a bare X server the
    // window takes it.
    {Qt::ALT | Qt::Key_F4, Command::Close, 0},
}};

} // namespace form1
