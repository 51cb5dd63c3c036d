#pragma once

#include <QAccessible>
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

// `parent` holds `children`, in this order, and each of them names `parent` as its own. A label
// whose caption is empty is left out while it stays empty.
void SetAccessibleChildren(QWidget* parent, const QList<QWidget*>& children);

// Marks the current one of a group: a push button is checked, a page tab selected.
void SetAccessibleCurrent(QWidget* control, bool current);

// Where a control's name comes from when it changes with the program's state (the item whose
// picture is shown, a setting). Asked each time a screen reader asks.
void SetAccessibleNameSource(QWidget* control, std::function<QString()> name);

// The label that stands in for a picture while it shows none (the placeholder of the preview):
// the picture is then named by the label's caption and counts as shown while the label is.
void SetAccessibleStandIn(TImage* picture, TLabel* standIn);

// A label's caption changed: a screen reader hears the new name, and the label's parent the
// change of its children when the label comes or goes with an empty caption.
void AccessibleCaptionChanged(TLabel* label, bool wasEmpty);

} // namespace platform
