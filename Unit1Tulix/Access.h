#pragma once

#include "FormLayout.h"
#include "Shortcuts.h"

#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace platform {
class TImage;
class TLabel;
class TScrollBar;
class TShape;
class TStringGrid;
} // namespace platform

namespace session {
class BrowsingSession;
}

// The main window for a user without a mouse or without sight, wired from the outside of its
// event handlers, which the keys and a screen reader's actions run as a click would.
namespace form1 {

// The controls a screen reader meets, in the order it meets them, and what the window does for
// its actions.
struct ScreenReaderView {
    QWidget* window = nullptr;
    std::array<platform::TLabel*, SectionCount> menus{};
    platform::TShape* tabBar = nullptr;
    std::array<platform::TLabel*, TabCount> tabs{};
    platform::TStringGrid* grid = nullptr;
    platform::TScrollBar* scrollBar = nullptr;
    QWidget* listFrame = nullptr;
    std::array<platform::TLabel*, SlotCount> rows{};
    platform::TImage* preview = nullptr;
    platform::TLabel* placeholder = nullptr;
    platform::TLabel* aboutText = nullptr;
    platform::TLabel* description = nullptr;
    platform::TImage* minimise = nullptr;
    platform::TImage* close = nullptr;
    platform::TImage* link = nullptr;

    std::function<QString()> linkAddress;           // what the link is named
    std::function<void(const Shortcut&)> run;        // carries out a key's command
    std::function<void(int row)> openItem;           // the folder of the item in `row`
};

// The keys of Shortcuts.h, active while `window` is; `run` carries each out.
void InstallShortcuts(QWidget& window, const std::function<void(const Shortcut&)>& run);

// The tree a screen reader walks: the window (named by the program's display name), the seven
// section buttons, the page tabs, the item list with its scroll bar, the preview, the two texts,
// minimise, close and the web link. Each action lists its keys; the list is named after the
// section and tab on show ("MIDI — Классика"), and its items open their folders.
void DescribeForScreenReaders(const ScreenReaderView& view,
                              const session::BrowsingSession& session);

// The list's name for a screen reader: the section's caption and the tab's, as drawn.
[[nodiscard]] QString ListName(const QString& sectionCaption, const QString& tabCaption);

} // namespace form1
