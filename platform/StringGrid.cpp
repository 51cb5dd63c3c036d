/*
 * Turns keys and wheel movement into calls on a list model, and the model's signals into scroll
 * bar updates and accessibility events. Gaining the focus installs the grid as an application-wide
 * event filter and losing it removes the filter, which is how the wheel is caught over other
 * widgets. Changes of the current item only schedule an announcement; Announce runs later from the
 * event loop and reads the state as it then is.
 */
#include "StringGrid.h"

#include "Accessible.h"
#include "AccessibleInterfaces.h"
#include "Application.h"
#include "ScrollBar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

namespace platform {

namespace {

constexpr int NotchDelta = 120; // angleDelta of one wheel notch

ListKey ListKeyOf(int key) {
    switch (key) {
    case Qt::Key_Up:
        return ListKey::Up;
    case Qt::Key_Down:
        return ListKey::Down;
    case Qt::Key_PageUp:
        return ListKey::PageUp;
    case Qt::Key_PageDown:
        return ListKey::PageDown;
    case Qt::Key_Home:
        return ListKey::Home;
    case Qt::Key_End:
        return ListKey::End;
    default:
        return ListKey::Other;
    }
}

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The member initializer only sets the pointer; this call makes the signal connections.
    SetModel(ownModel_);
}

void TStringGrid::SetModel(ListModel& model) {
    if (model_ != nullptr) {
        // Without this the former model would go on driving the grid, and setting the same model
        // twice would connect it twice. The grid keeps just a pointer, so a model passed in must
        // outlive its use here.
        disconnect(model_, nullptr, this, nullptr);
    }
    model_ = &model;
    connect(model_, &ListModel::CurrentChanged, this, &TStringGrid::ScheduleAnnouncement);
    connect(model_, &ListModel::Cleared, this, [this] {
        // The flag stays set until an announcement runs, even if none can be scheduled now.
        renewalDue_ = true;
        ScheduleAnnouncement();
    });
    connect(model_, &ListModel::ScrollChanged, this, &TStringGrid::SyncScrollBar);
    SyncScrollBar();
}

TStringGrid::~TStringGrid() {
    if (auto* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void TStringGrid::SetScrollBar(TScrollBar* bar) {
    bar_ = bar;
    if (bar_ != nullptr) {
        // The lambda reads model_ when the signal arrives, so the bar also moves a model set
        // later.
        connect(bar_, &TScrollBar::TopRowRequested, this,
                [this](int topRow) { model_->SetTopRow(topRow); });
        bar_->SetFocusTarget(this);
    }
    SyncScrollBar();
}

void TStringGrid::SetViews(QWidget* frame, std::vector<QWidget*> rowViews) {
    frame_ = frame;
    rowViews_.assign(rowViews.begin(), rowViews.end());
}

void TStringGrid::SetItemDetails(std::function<int()> count,
                                 std::function<QString(int row)> description) {
    itemCount_ = std::move(count);
    itemDescription_ = std::move(description);
}

int TStringGrid::ItemCount() const {
    // The callback can lower the count but not raise it above the model's rows: 0 from the
    // callback with one model row gives 0.
    return itemCount_ ? std::min(itemCount_(), model_->RowCount()) : model_->RowCount();
}

QString TStringGrid::ItemDescription(int row) const {
    return itemDescription_ ? itemDescription_(row) : QString();
}

QWidget* TStringGrid::RowView(int row) const {
    // With TopRow 10, row 12 is shown by view 2, while row 9 gives -1 and has no view.
    const int index = row - model_->TopRow();
    if (index < 0 || static_cast<size_t>(index) >= rowViews_.size() || row >= ItemCount()) {
        return nullptr;
    }
    return rowViews_[static_cast<size_t>(index)];
}

void TStringGrid::ScheduleAnnouncement() {
    if (announcementDue_ || !QAccessible::isActive()) {
        return;
    }
    announcementDue_ = true;
    // The zero timer fires once control is back in the event loop, and having the grid as its
    // context cancels it if the grid is destroyed first.
    QTimer::singleShot(0, this, [this] { Announce(); });
}

void TStringGrid::Announce() {
    // Cleared first, so that a change made while announcing can schedule another round.
    announcementDue_ = false;
    auto* list = static_cast<ListInterface*>(QAccessible::queryAccessibleInterface(this));
    if (list == nullptr) {
        return;
    }
    const int count = ItemCount();
    const bool renewed = std::exchange(renewalDue_, false);
    if (renewed) {
        // Another section or tab: the list's name says which.
        list->RenewItems();
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
        // A screen reader speaks the focused item, not the renaming of the list around it (Orca
        // hears only the focus): the new place is also said as a notification, except for the
        // first list, which the window's activation presents with its name.
        const QString name = list->text(QAccessible::Name);
        if (!announcedName_.isEmpty() && !name.isEmpty()) {
            platform::Announce(window(), name);
        }
        announcedName_ = name;
    }
    // A refill with the same number of rows still counts as new children, hence the test of
    // renewed as well.
    if (renewed || count != announcedCount_) {
        announcedCount_ = count;
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
    QAccessibleInterface* item = list->child(model_->Row());
    if (item == nullptr) {
        // An empty list: the list itself is where the user is.
        if (renewed && hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
        return;
    }
    // Focus is reported only while the grid has it; the selection below is reported either way.
    if (hasFocus()) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleEvent selection(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

void TStringGrid::SyncScrollBar() {
    if (bar_ == nullptr) {
        return;
    }
    // The range goes before the value because Qt clamps a value to the current range: with an old
    // maximum of 10, a TopRow of 40 set first would end at 10. Setting the value does not raise
    // TopRowRequested, so nothing loops back to the model.
    bar_->setRange(0, model_->MaxTopRow());
    bar_->setPageStep(ListModel::WindowRows);
    bar_->setSingleStep(1);
    bar_->setValue(model_->TopRow());
    bar_->setVisible(model_->RowCount() > ListModel::WindowRows);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Guarded([&] {
        emit KeyDown(event->key(), event->modifiers());
        // model_ is read after the KeyDown handlers have run, so if one of them sets another
        // model, the key goes to that one.
        model_->ApplyKey(ListKeyOf(event->key()), (event->modifiers() & Qt::ControlModifier) != 0);
    });
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    event->accept();
    ApplyWheelDelta(event->angleDelta().y());
}

// Tab and Backtab then reach keyPressEvent instead of moving the focus away.
bool TStringGrid::focusNextPrevChild(bool /*next*/) {
    return false;
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && hasFocus()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheel->accept();
        ApplyWheelDelta(wheel->angleDelta().y());
        // Returning true keeps the event from its receiver, so a wheel turn over the grid itself
        // is not counted again in wheelEvent.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QCoreApplication::instance()->installEventFilter(this);
    QWidget::focusInEvent(event);
    // The list took the focus: its current item is what has it for a screen reader.
    ScheduleAnnouncement();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QCoreApplication::instance()->removeEventFilter(this);
    // A partial notch is dropped here, so it cannot add to the first turn after the focus returns.
    wheelRemainder_ = 0;
    QWidget::focusOutEvent(event);
}

void TStringGrid::ApplyWheelDelta(int angleDeltaY) {
    // A positive delta turns the wheel away from the user.
    wheelRemainder_ -= angleDeltaY;
    // Three deltas of 50 bring the remainder to -150, which gives -1 notch and leaves -30.
    // Division truncates toward zero, so both directions need a full 120 before the list moves.
    const int notches = wheelRemainder_ / NotchDelta;
    wheelRemainder_ -= notches * NotchDelta;
    Guarded([&] { model_->ApplyWheel(notches); });
}

} // namespace platform
