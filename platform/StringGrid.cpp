#include "StringGrid.h"

#include "Application.h"
#include "ScrollBar.h"

#include <QCoreApplication>
#include <QKeyEvent>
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
}

TStringGrid::~TStringGrid() {
    if (auto* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void TStringGrid::SetScrollBar(TScrollBar* bar) {
    bar_ = bar;
    model_.OnScrollChanged = [this] { SyncScrollBar(); };
    if (bar_ != nullptr) {
        connect(bar_, &TScrollBar::TopRowRequested, this,
                [this](int topRow) { model_.SetTopRow(topRow); });
        bar_->SetFocusTarget(this);
    }
    SyncScrollBar();
}

void TStringGrid::SyncScrollBar() {
    if (bar_ == nullptr) {
        return;
    }
    bar_->setRange(0, model_.MaxTopRow());
    bar_->setPageStep(ListModel::WindowRows);
    bar_->setSingleStep(1);
    bar_->setValue(model_.TopRow());
    bar_->setVisible(model_.RowCount() > ListModel::WindowRows);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Guarded([&] {
        emit KeyDown(event->key(), event->modifiers());
        model_.ApplyKey(ListKeyOf(event->key()), (event->modifiers() & Qt::ControlModifier) != 0);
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
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QCoreApplication::instance()->installEventFilter(this);
    QWidget::focusInEvent(event);
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QCoreApplication::instance()->removeEventFilter(this);
    wheelRemainder_ = 0;
    QWidget::focusOutEvent(event);
}

void TStringGrid::ApplyWheelDelta(int angleDeltaY) {
    // A positive delta turns the wheel away from the user.
    wheelRemainder_ -= angleDeltaY;
    const int notches = wheelRemainder_ / NotchDelta;
    wheelRemainder_ -= notches * NotchDelta;
    Guarded([&] { model_.ApplyWheel(notches); });
}

} // namespace platform
