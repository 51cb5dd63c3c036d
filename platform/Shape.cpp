/*
 * Paints one widget in two colours by filling it twice, and sets up a second that paints nothing
 * of its own.
 */
#include "Shape.h"

#include <QPainter>

namespace platform {

namespace {

constexpr int OutlineWidth = 2;

} // namespace

TShape::TShape(QWidget* parent, const QColor& fill, const QColor& outline)
    : QWidget(parent), fill_(fill), outline_(outline) {}

void TShape::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The outline is what the smaller second fill leaves uncovered.
    painter.fillRect(rect(), outline_);
    painter.fillRect(rect().adjusted(OutlineWidth, OutlineWidth, -OutlineWidth, -OutlineWidth),
                     fill_);
}

TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

} // namespace platform
