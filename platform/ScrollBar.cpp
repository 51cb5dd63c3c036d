#include "ScrollBar.h"

#include "Application.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace platform {

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The value then moves with the thumb only for arrows and track presses, not while dragging.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::OnAction);
}

void TScrollBar::SetFocusTarget(QWidget* target) {
    focusTarget_ = target;
}

void TScrollBar::OnAction(int action) {
    // Arrow steps, the first and every repeat, move TopRow at once; the slider position already
    // holds the new place when the action is announced.
    if (action == SliderSingleStepAdd || action == SliderSingleStepSub) {
        Guarded([this] { emit TopRowRequested(sliderPosition()); });
    }
}

void TScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QScrollBar::mousePressEvent(event);
}

void TScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QScrollBar::mouseReleaseEvent(event);
    Released();
}

void TScrollBar::DragTo(int value) {
    setValue(value);
    Released();
}

void TScrollBar::Released() {
    Guarded([this] { emit TopRowRequested(value()); });
    if (focusTarget_ != nullptr) {
        focusTarget_->setFocus(Qt::MouseFocusReason);
    }
}

void TScrollBar::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace platform
