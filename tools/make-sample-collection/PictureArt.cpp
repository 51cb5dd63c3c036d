/*
 * Paints a scene in layers, back to front: sky gradient, sun glow, translucent blobs, hills, a
 * numbered plate and a frame. Colours and positions come from one Dice seeded by the caller, so
 * the picture depends on the order of the draws: adding or moving one changes everything drawn
 * after it. The number does not touch the dice; it only selects the digits that DrawNumber shows.
 */
#include "PictureArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <string>

namespace sample {
namespace {

// A small linear congruential generator: std:: distributions differ between library versions,
// and the pictures must not.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    [[nodiscard]] std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so the lowest eight are dropped.
        return state_ >> 8;
    }
    // Gives 0 to bound - 1; bound must be positive.
    [[nodiscard]] int Below(int bound) {
        return static_cast<int>(Next() % static_cast<std::uint32_t>(bound));
    }
    // Runs from 0 to 0.9999 in steps of 0.0001, so 1 is not reached.
    [[nodiscard]] qreal Unit() { return static_cast<qreal>(Next() % 10000u) / 10000.0; }

  private:
    std::uint32_t state_;
};

QColor Hue(int hue, int saturation, int value, int alpha = 255) {
    // Wraps any hue into 0 to 359, as callers add and subtract freely: -60 becomes 300 and 400
    // becomes 40.
    return QColor::fromHsv(((hue % 360) + 360) % 360, saturation, value, alpha);
}

// Segments a to g of each digit, in the usual order (top, top right, bottom right, bottom,
// bottom left, top left, middle).
constexpr std::array<std::uint8_t, 10> SegmentMasks = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                       0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Paints with the brush and pen the caller has set. The digit must be 0 to 9, as it indexes the
// mask table directly.
void DrawDigit(QPainter& painter, QRectF cell, int digit) {
    const qreal t = cell.width() * 0.18;
    const qreal w = cell.width();
    const qreal h = cell.height();
    const qreal x = cell.left();
    const qreal y = cell.top();
    const std::array<QRectF, 7> segments = {
        QRectF(x + t, y, w - 2 * t, t),                           // a
        QRectF(x + w - t, y + t, t, h / 2 - 1.5 * t),             // b
        QRectF(x + w - t, y + h / 2 + t / 2, t, h / 2 - 1.5 * t), // c
        QRectF(x + t, y + h - t, w - 2 * t, t),                   // d
        QRectF(x, y + h / 2 + t / 2, t, h / 2 - 1.5 * t),         // e
        QRectF(x, y + t, t, h / 2 - 1.5 * t),                     // f
        QRectF(x + t, y + h / 2 - t / 2, w - 2 * t, t),           // g
    };
    const std::uint8_t mask = SegmentMasks[static_cast<std::size_t>(digit)];
    for (std::size_t s = 0; s < segments.size(); ++s) {
        // Bit s stands for segments[s], so both orders must agree: 0x06 for the digit 1 lights b
        // and c.
        if ((mask >> s) & 1u) {
            painter.drawRoundedRect(segments[s], t / 3, t / 3);
        }
    }
}

// The number must not be negative, since a minus sign would be taken for a digit.
void DrawNumber(QPainter& painter, const QRectF& area, int number, const QColor& ink) {
    const std::string digits = std::to_string(number);
    const auto count = static_cast<qreal>(digits.size());
    // Digits and gaps together take 0.75 * count - 0.2 cell heights, so this height fits the
    // width. Three digits in a 400 by 240 area get a height of about 178 and a total width of
    // about 364.
    const qreal cellHeight = std::min(area.height(), area.width() / (count * 0.75));
    const qreal cellWidth = cellHeight * 0.55;
    const qreal gap = cellHeight * 0.2;
    const qreal total = count * cellWidth + (count - 1) * gap;
    qreal left = area.center().x() - total / 2;
    const qreal top = area.center().y() - cellHeight / 2;

    const qreal pad = cellHeight * 0.22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(QRectF(left - pad, top - pad, total + 2 * pad, cellHeight + 2 * pad),
                            pad, pad);
    painter.setBrush(ink);
    for (const char c : digits) {
        DrawDigit(painter, QRectF(left, top, cellWidth, cellHeight), c - '0');
        left += cellWidth + gap;
    }
}

} // namespace

QImage DrawPicture(int width, int height, std::uint32_t seed, int number) {
    // A new QImage has undefined pixels; the sky below fills the whole rectangle before anything
    // else is blended in.
    QImage picture(width, height, QImage::Format_RGB32);
    Dice dice(seed);
    const int hue = dice.Below(360);
    const qreal w = width;
    const qreal h = height;
    const qreal unit = std::min(w, h);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, w * dice.Unit(), h);
    sky.setColorAt(0, Hue(hue, 120, 250));
    sky.setColorAt(1, Hue(hue + 40 + dice.Below(80), 200, 150));
    painter.fillRect(picture.rect(), sky);

    // Keeps the sun, blobs and hills free of outlines.
    painter.setPen(Qt::NoPen);
    const qreal sunX = w * (0.15 + 0.7 * dice.Unit());
    const qreal sunY = h * (0.1 + 0.3 * dice.Unit());
    QRadialGradient sun(sunX, sunY, unit * 0.25);
    sun.setColorAt(0, Hue(hue + 180, 90, 255));
    // The glow fades to full transparency at its radius, so painting the whole rectangle leaves
    // the rest of the sky as it was.
    sun.setColorAt(1, Hue(hue + 180, 90, 255, 0));
    painter.setBrush(sun);
    painter.drawRect(picture.rect());

    const int blobs = 3 + dice.Below(4);
    for (int i = 0; i < blobs; ++i) {
        // One draw per statement: argument evaluation order is unspecified.
        const qreal r = unit * (0.08 + 0.2 * dice.Unit());
        const int blobHue = hue + dice.Below(120) - 60;
        const int saturation = 150 + dice.Below(100);
        const qreal x = w * dice.Unit();
        const qreal y = h * dice.Unit();
        const qreal squash = 0.6 + 0.8 * dice.Unit();
        painter.setBrush(Hue(blobHue, saturation, 200, 110));
        painter.drawEllipse(QPointF(x, y), r, r * squash);
    }

    QPainterPath hills;
    hills.moveTo(0, h);
    const int peaks = 3 + dice.Below(4);
    for (int i = 0; i <= peaks; ++i) {
        // Gives peaks + 1 ridge points from the left edge to the right, each 60 to 85 percent of
        // the way down.
        hills.lineTo(w * i / peaks, h * (0.6 + 0.25 * dice.Unit()));
    }
    hills.lineTo(w, h);
    hills.closeSubpath();
    painter.setBrush(Hue(hue + 150, 170, 90, 220));
    painter.drawPath(hills);

    const QRectF numberArea(w * 0.25, h * 0.3, w * 0.5, h * 0.4);
    DrawNumber(painter, numberArea, number, Hue(hue + 200, 220, 110));

    // DrawNumber leaves its ink brush set, which would otherwise fill the frame and cover the
    // picture.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Hue(hue + 200, 220, 80), std::max(1.0, unit / 100)));
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // Ends painting before the image is returned, so that no painter is still active on it.
    painter.end();
    return picture;
}

} // namespace sample
