#include "Label.h"

#include "Accessible.h"
#include "Application.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <utility>

namespace platform {

namespace {

// Laying a text out costs time and memory in proportion to its length, so a caption from a
// broken file (one line of 50 MB) would freeze the window. No label can show more than these
// lengths, so only that much is measured and drawn; the caption itself is kept whole.
constexpr qsizetype OneLineLimit = 4096;
constexpr qsizetype WrappedLimit = MaxShownCaption;
constexpr qsizetype HintLimit = 2048;

QString Visible(const QString& text, qsizetype limit) {
    if (text.size() <= limit) {
        return text;
    }
    qsizetype end = limit;
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.left(end);
}

// The text that is measured and drawn: an empty caption takes the room of one space.
QString MeasuredText(const QString& caption) {
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

} // namespace

QSize CaptionSize(const QString& caption, const QFont& font) {
    return QFontMetrics(font).size(Qt::TextSingleLine | Qt::TextShowMnemonic,
                                   MeasuredText(Visible(caption, OneLineLimit)));
}

QString WithoutAccelerators(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i; // the mark goes; the character after it stays, "&&" giving one "&"
        } else if (caption[i] == QLatin1Char('&')) {
            continue; // a mark at the end marks nothing
        }
        plain.append(caption[i]);
    }
    return plain;
}

QFont UiFont(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

TLabel::TLabel(QWidget* parent, const QString& caption) : QWidget(parent), caption_(caption) {
    setMouseTracking(true);
    AdjustSize();
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    explicitWidth_ = false;
    AdjustSize();
    update();
    AccessibleLabelChanged(this, true);
}

void TLabel::setVisible(bool visible) {
    const bool wasHidden = isHidden();
    QWidget::setVisible(visible);
    if (wasHidden != isHidden()) {
        AccessibleLabelChanged(this, false);
    }
}

void TLabel::SetMaxWidth(int width) {
    maxWidth_ = std::max(0, width);
    AdjustSize();
}

void TLabel::SetWordWrap(int fixedWidth) {
    wordWrap_ = true;
    fixedBox_ = false;
    wrapWidth_ = std::max(0, fixedWidth);
    AdjustSize();
    update();
}

void TLabel::SetFixedBox(int width, int height, bool wordWrap, Qt::Alignment alignment) {
    fixedBox_ = true;
    wordWrap_ = wordWrap;
    alignment_ = alignment;
    AdjustSize();
    resize(width, height);
    update();
}

void TLabel::SetWidth(int width) {
    explicitWidth_ = true;
    resize(std::max(0, width), height());
}

void TLabel::SetLeft(int left) {
    move(left, y());
}

void TLabel::SetFontColor(const QColor& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    update();
}

void TLabel::SetFontStyle(unsigned style) {
    const bool bold = (style & fsBold) != 0;
    const bool underline = (style & fsUnderline) != 0;
    // Row styles are set on all 25 slots at every selection: an unchanged style must not cost a
    // font change and a new measurement.
    if (style == style_ && font().bold() == bold && font().underline() == underline) {
        return;
    }
    style_ = style;
    QFont f = font();
    f.setBold((style & fsBold) != 0);
    f.setUnderline((style & fsUnderline) != 0);
    setFont(f);
}

void TLabel::SetFontPixelHeight(int pixels) {
    QFont f = UiFont(pixels, (style_ & fsBold) != 0);
    f.setUnderline((style_ & fsUnderline) != 0);
    setFont(f);
}

void TLabel::SetHint(const QString& hint) {
    hint_ = hint;
    setToolTip(Visible(hint, HintLimit));
}

int TLabel::TextFlags() const {
    const int wrap = wordWrap_ ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
    return int(alignment_) | wrap | Qt::TextShowMnemonic;
}

void TLabel::AdjustSize() {
    shown_ = Visible(caption_, wordWrap_ ? WrappedLimit : OneLineLimit);
    if (fixedBox_) {
        return;
    }
    if (wordWrap_) {
        const QRect wrapped = QFontMetrics(font()).boundingRect(QRect(0, 0, wrapWidth_, INT_MAX),
                                                                TextFlags(), MeasuredText(shown_));
        resize(wrapWidth_, wrapped.height());
        return;
    }
    QSize size = CaptionSize(shown_, font());
    if (explicitWidth_) {
        size.setWidth(width());
    } else if (maxWidth_ > 0) {
        size.setWidth(std::min(size.width(), maxWidth_));
    }
    resize(size);
}

void TLabel::SetCaptionWithheld(bool withheld) {
    if (std::exchange(withheld_, withheld) != withheld) {
        update();
    }
}

void TLabel::paintEvent(QPaintEvent* /*event*/) {
    if (withheld_) {
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    painter.drawText(rect(), TextFlags(), shown_);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        leftPressed_ = true;
    }
    Guarded([&] { emit MouseDown(event->button()); });
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool wasPressed = std::exchange(leftPressed_, false);
    if (wasPressed && rect().contains(event->position().toPoint())) {
        Guarded([this] { emit Click(); });
    }
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The release that follows a double click is not a second click.
    leftPressed_ = false;
    Guarded([&] {
        if (event->button() == Qt::LeftButton) {
            emit DblClick();
        }
        emit MouseDown(event->button());
    });
}

void TLabel::mouseMoveEvent(QMouseEvent* /*event*/) {
    Guarded([this] { emit MouseMove(); });
}

void TLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        AdjustSize();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace platform
