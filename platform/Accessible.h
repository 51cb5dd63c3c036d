#pragma once

#include <QAccessible>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// What assistive technology (a screen reader through AT-SPI) finds in the program's windows.
//
// The windows are painted artwork with labels and pictures laid over it, so the tree of widgets
// says little: a screen reader would meet dozens of unnamed panels and pictures. The tree it
// walks is instead the one a window declares here: the window, then its controls in the order
// given, each with its role. Everything not declared (backgrounds, frames, markers) stays out.
// The platform's controls bring their own interfaces: the list with one child per item, the
// scroll bar with its value, labels with their whole text, buttons with a press action.
namespace platform {

class TImage;
class TLabel;

// Installs the interfaces of the platform's controls; the application object does it once.
void InstallAccessibility();

// The role a control has for assistive technology. A label is static text and the list, the
// scroll bar and the windows have their own roles unless given one here. Push buttons, page tabs
// and links get the press action, which does what a click does.
void SetAccessibleRole(QWidget* control, QAccessible::Role role);

// An action a control offers, listed with the keys that do the same as its key bindings, so that
// a screen reader can tell the user the key. `name` is one of QAccessibleActionInterface's
// (pressAction(), scrollUpAction(), ...); the press action without `run` does what a click does
// and makes any control pressable.
struct AccessibleAction {
    QString name;
    QList<QKeySequence> keys;
    std::function<void()> run;
};
void AddAccessibleAction(QWidget* control, AccessibleAction action);
// The keys as assistive technology is told them ("Ctrl+1").
[[nodiscard]] QStringList KeyBindings(const QList<QKeySequence>& keys);

// `parent` holds `children`, in this order, and each of them names `parent` as its own. A label
// is left out while it is hidden, while its caption is empty and while its caption is still the
// control's design name (a placeholder such as "Menu1" before the catalogue is read, which names
// nothing a user knows); a notification while it is not shown.
void SetAccessibleChildren(QWidget* parent, const QList<QWidget*>& children);

// Marks the current one of a group: a push button is checked, a page tab selected; assistive
// technology hears the change of that state.
void SetAccessibleCurrent(QWidget* control, bool current);

// Where a control's name comes from when it changes with the program's state (the item whose
// picture is shown, a setting). Asked each time a screen reader asks.
void SetAccessibleNameSource(QWidget* control, std::function<QString()> name);

// The label that stands in for a picture while it shows none (the placeholder of the preview):
// the picture is then named by the label's caption, lies where the label is and counts as shown
// while the label is.
void SetAccessibleStandIn(TImage* picture, TLabel* standIn);

// A label's caption or visibility changed: a screen reader hears the new name, and the label's
// parent the change of its children when the label comes or goes (see SetAccessibleChildren).
void AccessibleLabelChanged(TLabel* label, bool captionChanged);

// Says `text` to the user of a screen reader, as a notification of `window` that shows for a few
// seconds: for what the program does not do when asked (no picture to view), which no focus
// change or state would tell. Nothing happens while no assistive technology listens.
void Announce(QWidget* window, const QString& text);

} // namespace platform
