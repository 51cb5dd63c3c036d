#pragma once

// The accessible interfaces of the platform's controls, made by the factory that
// InstallAccessibility installs. Only the platform itself includes this header.

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace platform {

class TLabel;
class TScrollBar;
class TStringGrid;

// Any declared control: the role, name and children the window declared (Accessible.h), the
// press action of buttons, tabs and links, and the marks of the current one.
class ControlInterface : public QAccessibleWidget {
  public:
    ControlInterface(QWidget* widget, QAccessible::Role ownRole);

    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;
    [[nodiscard]] QStringList actionNames() const override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;
    void doAction(const QString& actionName) override;

  private:
    [[nodiscard]] QList<QWidget*> ExposedChildren() const;

    QAccessible::Role ownRole_;
};

// A label: static text whose Text interface holds the whole caption as drawn.
class LabelInterface : public ControlInterface, public QAccessibleTextInterface {
  public:
    explicit LabelInterface(TLabel* label);

    void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

  private:
    [[nodiscard]] QString Plain() const;
};

// The item list: one child per item of the list model, named by its text and described by the
// item's description, the current one selected and, with the focus, focused.
class ListInterface : public ControlInterface {
  public:
    explicit ListInterface(TStringGrid* grid);
    ~ListInterface() override;

    // The list holds other items now (another category): each is a new object for assistive
    // technology, which would otherwise take the first item of the new list, in the same row,
    // for the one it has already announced.
    void RenewItems();

    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

    [[nodiscard]] TStringGrid* Grid() const;

  private:
    mutable QHash<int, QAccessible::Id> items_; // row -> the registered item interface
};

// An item of the list, with the list's item action (opening the item's folder) when it has one.
class ListItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    ListItemInterface(TStringGrid* grid, int row) : grid_(grid), row_(row) {}

    void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QStringList actionNames() const override;
    [[nodiscard]] QString localizedActionName(const QString& actionName) const override;
    [[nodiscard]] QString localizedActionDescription(const QString& actionName) const override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;
    void doAction(const QString& actionName) override;

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override {
        return -1;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override;

    [[nodiscard]] int Row() const { return row_; }
    [[nodiscard]] const TStringGrid* Grid() const { return grid_; }

  private:
    QPointer<TStringGrid> grid_;
    int row_;
};

// The list's scroll bar: a value set through the Value interface scrolls the list as a drag of
// the thumb would.
class ScrollBarInterface : public ControlInterface, public QAccessibleValueInterface {
  public:
    explicit ScrollBarInterface(TScrollBar* bar);

    void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;

    [[nodiscard]] QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    [[nodiscard]] QVariant maximumValue() const override;
    [[nodiscard]] QVariant minimumValue() const override;
    [[nodiscard]] QVariant minimumStepSize() const override;

  private:
    [[nodiscard]] TScrollBar* Bar() const;
};

} // namespace platform
