/*
 * Presents the item list, its rows and its scroll bar to assistive technology by reading the grid
 * and the bar at the moment of each question. The list interface makes row objects on demand and
 * remembers them by id, while a row object holds just a guarded grid pointer and a row number.
 * Names, states and positions are therefore looked up afresh, and a row object can outlive its
 * grid or its row. Actions and new scroll values go back to the grid's item action and to the bar.
 */
#include "AccessibleInterfaces.h"
#include "Accessible.h"
#include "Application.h"
#include "Label.h"
#include "ScrollBar.h"
#include "StringGrid.h"

#include <QWindow>

namespace platform {

ListInterface::ListInterface(TStringGrid* grid) : ControlInterface(grid, QAccessible::List) {}

ListInterface::~ListInterface() {
    // The items have no QObject behind them, so the grid's destruction would not remove them from
    // Qt's registry.
    RenewItems();
}

void ListInterface::RenewItems() {
    for (const QAccessible::Id id : std::as_const(items_)) {
        // Qt's registry owns the registered items; deleting by id unregisters the object and frees
        // it. The ids are then dead, so the hash must be emptied before child() looks a row up
        // again.
        QAccessible::deleteAccessibleInterface(id);
    }
    items_.clear();
}

TStringGrid* ListInterface::Grid() const {
    return static_cast<TStringGrid*>(widget());
}

// The list model control has no area of its own: the list is where its frame is.
QRect ListInterface::rect() const {
    const QWidget* frame = Grid()->Frame();
    if (frame == nullptr) {
        return ControlInterface::rect();
    }
    return {frame->mapToGlobal(QPoint(0, 0)), frame->size()};
}

int ListInterface::childCount() const {
    return Grid()->ItemCount();
}

QAccessibleInterface* ListInterface::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // Items are made when first asked for and kept, so that each keeps its identity.
    if (const auto found = items_.constFind(index); found != items_.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* item = new ListItemInterface(Grid(), index);
    // Registering passes ownership to Qt, so the hash keeps the id and not the pointer.
    items_.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int ListInterface::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const ListItemInterface*>(child);
    // Gives -1 for a foreign object, an item of another grid, or a row the list no longer has:
    // item 7 after the list shrinks to 5 items.
    return item != nullptr && item->Grid() == Grid() && item->isValid() ? item->Row() : -1;
}

QAccessibleInterface* ListInterface::childAt(int x, int y) const {
    const ListModel& model = Grid()->Model();
    // Walks just the rows of the visible window; x and y are screen coordinates, as are the item
    // rectangles.
    for (int row = model.TopRow(); row <= model.LastWindowRow(); ++row) {
        QAccessibleInterface* item = child(row);
        if (item != nullptr && item->rect().contains(x, y)) {
            return item;
        }
    }
    return nullptr;
}

QAccessibleInterface* ListInterface::focusChild() const {
    // A current row outside the list, such as -1, gives null through the range check in child().
    return Grid()->hasFocus() ? child(Grid()->Model().Row()) : nullptr;
}

// ---------------------------------------------------------------------------------------------

bool ListItemInterface::isValid() const {
    // The guarded pointer turns null when the grid is destroyed.
    return grid_ != nullptr && row_ < grid_->ItemCount();
}

QWindow* ListItemInterface::window() const {
    return grid_ != nullptr ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ListItemInterface::parent() const {
    return grid_ != nullptr ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

void* ListItemInterface::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        // The cast matters: the action base lies at another address than the object's start, and
        // the caller gets a bare void pointer.
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

QStringList ListItemInterface::actionNames() const {
    if (grid_ == nullptr || !grid_->GetItemAction().run) {
        return {};
    }
    return {grid_->GetItemAction().name};
}

QString ListItemInterface::localizedActionName(const QString& actionName) const {
    if (grid_ != nullptr && actionName == grid_->GetItemAction().name) {
        return grid_->GetItemAction().localizedName;
    }
    // Other names get Qt's own wording for its standard actions.
    return QAccessibleActionInterface::localizedActionName(actionName);
}

QString ListItemInterface::localizedActionDescription(const QString& actionName) const {
    return localizedActionName(actionName);
}

QStringList ListItemInterface::keyBindingsForAction(const QString& actionName) const {
    if (grid_ != nullptr && actionName == grid_->GetItemAction().name) {
        return KeyBindings(grid_->GetItemAction().keys);
    }
    return {};
}

void ListItemInterface::doAction(const QString& actionName) {
    if (!isValid() || actionName != grid_->GetItemAction().name || !grid_->GetItemAction().run) {
        return;
    }
    // Runs a copy, so the function stays alive even if the call replaces the grid's action.
    // Guarded reports an exception here instead of letting it unwind into Qt.
    const std::function<void(int)> run = grid_->GetItemAction().run;
    Guarded([&] { run(row_); });
}

QString ListItemInterface::text(QAccessible::Text t) const {
    if (grid_ == nullptr) {
        return {};
    }
    switch (t) {
    case QAccessible::Name:
        return WithoutAccelerators(grid_->Model().Text(row_));
    case QAccessible::Description:
        return grid_->ItemDescription(row_);
    default:
        return {};
    }
}

QRect ListItemInterface::rect() const {
    const QWidget* view = grid_ != nullptr ? grid_->RowView(row_) : nullptr;
    if (view == nullptr) {
        // A row without a view has an empty rectangle, which childAt() can never hit.
        return {};
    }
    return {view->mapToGlobal(QPoint(0, 0)), view->size()};
}

QAccessible::State ListItemInterface::state() const {
    QAccessible::State state;
    if (grid_ == nullptr) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    const bool current = grid_->Model().Row() == row_;
    state.selected = current;
    // The current row stays selected when the focus leaves the list, but is no longer focused.
    state.focused = current && grid_->hasFocus();
    if (grid_->RowView(row_) == nullptr) {
        state.offscreen = true; // scrolled out of the 25-row window
    }
    if (!grid_->isVisible()) {
        state.invisible = true;
    }
    return state;
}

// ---------------------------------------------------------------------------------------------

ScrollBarInterface::ScrollBarInterface(TScrollBar* bar)
    : ControlInterface(bar, QAccessible::ScrollBar) {}

TScrollBar* ScrollBarInterface::Bar() const {
    return static_cast<TScrollBar*>(widget());
}

void* ScrollBarInterface::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    // Other interface types, such as actions, are still answered by the base class.
    return ControlInterface::interface_cast(type);
}

QString ScrollBarInterface::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return QString::number(Bar()->value());
    }
    return ControlInterface::text(t);
}

QVariant ScrollBarInterface::currentValue() const {
    return Bar()->value();
}

void ScrollBarInterface::setCurrentValue(const QVariant& value) {
    // A value that cannot be converted to a number arrives as 0.
    Bar()->DragTo(value.toInt());
}

QVariant ScrollBarInterface::maximumValue() const {
    return Bar()->maximum();
}

QVariant ScrollBarInterface::minimumValue() const {
    return Bar()->minimum();
}

QVariant ScrollBarInterface::minimumStepSize() const {
    return Bar()->singleStep();
}

} // namespace platform
