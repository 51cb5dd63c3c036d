#pragma once

#include <QAbstractSlider>
#include <QKeyCombination>
#include <array>

// The main window's keys beyond the list's own (Up, Down, the page keys, Ctrl with them, Enter),
// which keep the meaning the design gives them: none of these keys has one there. Each action of
// the window has a key, so that everything works without a mouse, and assistive technology is
// told each action's keys from here.
namespace form1 {

enum class Command {
    ChooseSection,     // as a press on the section's label
    NextTab,           // as a click on the next reachable tab of the section, round the end
    PreviousTab,       // the same backwards
    ViewPicture,       // as a click on the preview: the full-size picture, when there is one
    ScrollDescription, // the description box's scroll bar, by a line or a page
    OpenWebAddress,    // as a click on the web address
    Minimise,          // as the minimise glyph
    Close,             // as the close glyph: ends the program
};

struct Shortcut {
    QKeyCombination keys;
    Command command;
    int section = 0; // ChooseSection only
    // ScrollDescription only: how far, as the description's scroll bar's arrows and track move it.
    QAbstractSlider::SliderAction step = QAbstractSlider::SliderNoAction;
};

inline constexpr std::array<Shortcut, 19> Shortcuts{{
    {Qt::CTRL | Qt::Key_1, Command::ChooseSection, 1},
    {Qt::CTRL | Qt::Key_2, Command::ChooseSection, 2},
    {Qt::CTRL | Qt::Key_3, Command::ChooseSection, 3},
    {Qt::CTRL | Qt::Key_4, Command::ChooseSection, 4},
    {Qt::CTRL | Qt::Key_5, Command::ChooseSection, 5},
    {Qt::CTRL | Qt::Key_6, Command::ChooseSection, 6},
    {Qt::CTRL | Qt::Key_7, Command::ChooseSection, 7},
    {Qt::CTRL | Qt::Key_Tab, Command::NextTab},
    // Shift+Tab comes as Backtab from most keyboard maps and as Tab from some (a bare X server's).
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Command::PreviousTab},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Command::PreviousTab},
    {QKeyCombination(Qt::Key_Space), Command::ViewPicture},
    // Shift with the list's own keys moves the description instead of the selection.
    {Qt::SHIFT | Qt::Key_Up, Command::ScrollDescription, 0, QAbstractSlider::SliderSingleStepSub},
    {Qt::SHIFT | Qt::Key_Down, Command::ScrollDescription, 0, QAbstractSlider::SliderSingleStepAdd},
    {Qt::SHIFT | Qt::Key_PageUp, Command::ScrollDescription, 0, QAbstractSlider::SliderPageStepSub},
    {Qt::SHIFT | Qt::Key_PageDown, Command::ScrollDescription, 0,
     QAbstractSlider::SliderPageStepAdd},
    {Qt::CTRL | Qt::Key_L, Command::OpenWebAddress},
    {Qt::CTRL | Qt::Key_M, Command::Minimise},
    {Qt::CTRL | Qt::Key_Q, Command::Close},
    // A window manager takes Alt+F4 itself and asks the window to close; on a bare X server the
    // window takes it.
    {Qt::ALT | Qt::Key_F4, Command::Close},
}};

} // namespace form1
