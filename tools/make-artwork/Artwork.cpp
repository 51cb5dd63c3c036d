/*
 * Paints the window's pictures and the icon with QPainter and returns them as images, or as SVG
 * bytes for the scalable icon. Canvas gives an image its device pixel ratio, so the drawing code
 * keeps to the window's pixels at any scale. The panel and the corner are cut from a newly drawn
 * window picture and the marker from a newly drawn button, so a change to either source shows in
 * its pieces too. Opaque reduces the results to 24 bits, except for the scroll arrows and the
 * icon, which keep their transparency.
 */
#include "Artwork.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>

namespace artwork {
namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int HeaderHeight = 112;
constexpr int PanelHeight = Height - HeaderHeight;

const QColor Yellow(251, 197, 6);
const QColor Outline(0, 73, 142);
const QColor Blue(43, 113, 196);
const QColor DeepBlue(17, 108, 193);
const QColor LightBlue(169, 196, 224);
const QColor FrameGreen(0, 146, 71);
const QColor PanelGreen(0, 116, 57);

// The section buttons and their markers lie on the flat part of the panel, so their corners are
// painted in exactly this colour.
const QColor ButtonGround = PanelGreen;

// Sized in pixels, not points, so the text does not depend on the dots per inch. The style hint
// steers Qt to another sans serif where the family is not installed.
QFont UiFont(qreal pixelSize, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The folder is laid out in tenths of the box's width, measured from its top left corner, so `box`
// should be square. The parts are painted from back to front: the flap begins at 5.3 units and
// hides the lower ends of the cards, which reach 6.3 and 6.5. Opacity, pen and brush are restored
// for the caller.
void DrawLogo(QPainter& p, const QRectF& box, qreal opacity) {
    p.save();
    p.setOpacity(opacity);
    p.setPen(QPen(Outline, 2));
    p.setBrush(Yellow);
    p.drawRoundedRect(box, box.width() * 0.22, box.width() * 0.22);
    // An open folder with cards in it: a catalogue of things kept in folders.
    const qreal u = box.width() / 10;
    const QPointF o = box.topLeft();
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    QPainterPath back;
    back.moveTo(o + QPointF(1.8 * u, 2.4 * u));
    back.lineTo(o + QPointF(4.0 * u, 2.4 * u));
    back.lineTo(o + QPointF(4.7 * u, 3.2 * u));
    back.lineTo(o + QPointF(8.2 * u, 3.2 * u));
    back.lineTo(o + QPointF(8.2 * u, 7.8 * u));
    back.lineTo(o + QPointF(1.8 * u, 7.8 * u));
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(LightBlue);
    p.drawRect(QRectF(o + QPointF(2.9 * u, 3.7 * u), QSizeF(4.6 * u, 2.6 * u)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(o + QPointF(3.4 * u, 4.1 * u), QSizeF(4.4 * u, 2.4 * u)));
    p.setBrush(Blue);
    QPainterPath front;
    front.moveTo(o + QPointF(1.3 * u, 5.3 * u));
    front.lineTo(o + QPointF(8.7 * u, 5.3 * u));
    front.lineTo(o + QPointF(8.2 * u, 7.8 * u));
    front.lineTo(o + QPointF(1.8 * u, 7.8 * u));
    front.closeSubpath();
    p.drawPath(front);
    p.setBrush(Yellow);
    p.drawRoundedRect(QRectF(o + QPointF(4.2 * u, 5.9 * u), QSizeF(1.6 * u, 0.5 * u)), 0.2 * u,
                      0.2 * u);
    p.restore();
}

// Has to be painted before the panel: the first arc spans y from 50 to 450, far below the header's
// 112 rows, and the panel then covers the rest of it.
void DrawHeader(QPainter& p) {
    QLinearGradient sky(0, 0, 0, HeaderHeight);
    sky.setColorAt(0, QColor(52, 132, 214));
    sky.setColorAt(0.55, DeepBlue);
    sky.setColorAt(1, Outline);
    p.fillRect(QRect(0, 0, Width, HeaderHeight), sky);

    // Two wide soft arcs give the band some depth without drawing the eye.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(560, 250), 420, 200);
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawEllipse(QPointF(700, -120), 300, 170);

    // The glow fades out 90 pixels from its centre, at x = 148 on the right, so the rectangle's
    // edge at 200 does not show.
    QRadialGradient glow(58, 56, 90);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawRect(QRect(0, 0, 200, HeaderHeight));

    DrawLogo(p, QRectF(24, 24, 64, 64), 1.0);

    p.setFont(UiFont(38, true));
    // The text's shadow, painted first and two pixels further right and down than the white text.
    p.setPen(QColor(0, 50, 100, 120));
    p.drawText(QPointF(108, 67), QStringLiteral("Каталог"));
    p.setPen(Qt::white);
    p.drawText(QPointF(106, 65), QStringLiteral("Каталог"));

    p.setFont(UiFont(14, false));
    p.setPen(LightBlue);
    p.drawText(QPointF(108, 89),
               QStringLiteral("программы  \u00b7  мелодии  \u00b7  картинки  \u00b7  видео  "
                              "\u00b7  статьи"));
}

// The header's lower edge: a yellow rule with a dark line under it and a soft shadow on the green.
void DrawHeaderEdge(QPainter& p, int top) {
    p.fillRect(QRect(0, top, Width, 3), Yellow);
    p.fillRect(QRect(0, top + 3, Width, 1), Outline);
    QLinearGradient shade(0, top + 4, 0, top + 11);
    shade.setColorAt(0, QColor(0, 40, 20, 90));
    shade.setColorAt(1, QColor(0, 40, 20, 0));
    p.fillRect(QRect(0, top + 4, Width, 7), shade);
}

// Shrinks the font from 12 pixels one at a time until the text leaves two pixels free, but stops
// at 8 even if it is still too wide.
void DrawPublisherMark(QPainter& p, const QRectF& area) {
    const QString text = QStringLiteral("www.example.org");
    QFont font = UiFont(12, true);
    while (QFontMetricsF(font).horizontalAdvance(text) > area.width() - 2 && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    p.setFont(font);
    p.setPen(Yellow);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The panel in its own coordinates; `top` is where it starts in the picture being drawn.
void DrawPanel(QPainter& p, int top) {
    // The shift applies to the panel's own drawing only. It is undone before DrawHeaderEdge, which
    // takes `top` in the picture's coordinates and must come after the green fill to stay visible.
    p.save();
    p.translate(0, top);
    p.fillRect(QRect(0, 0, Width, PanelHeight), PanelGreen);

    // A faint mark in the empty space under the section buttons.
    DrawLogo(p, QRectF(42, 300, 100, 100), 0.045);

    DrawPublisherMark(p, QRectF(17, 456, 105, 15));
    p.restore();
    DrawHeaderEdge(p, top);
}

// A picture of width x height in the window's pixels, `scale` device pixels to each of them: the
// drawing code works in the window's pixels whatever the scale.
QImage Canvas(int width, int height, int scale, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width * scale, height * scale, format);
    // Set before a painter opens the image, since the painter takes its scale from it. At scale 2
    // the 174 x 31 button has 348 x 62 device pixels but is still drawn in 174 x 31.
    image.setDevicePixelRatio(scale);
    image.fill(format == QImage::Format_ARGB32 ? QColor(Qt::transparent) : ButtonGround);
    return image;
}

// A part of a scaled picture, given in the window's pixels.
QImage Part(const QImage& image, int left, int top, int width, int height) {
    // QImage::copy counts device pixels, hence the multiplication: at scale 2 the corner's left
    // edge, 748, is 1496 in the image.
    const int scale = qRound(image.devicePixelRatio());
    QImage part = image.copy(left * scale, top * scale, width * scale, height * scale);
    part.setDevicePixelRatio(scale);
    return part;
}

// 24-bit pictures, as the window's design asks for.
QImage Opaque(const QImage& image) {
    QImage opaque = image.convertToFormat(QImage::Format_RGB888);
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    return opaque;
}

// The inset of half a pixel puts the one-pixel outline on whole pixels at scale 1 instead of
// across two.
void DrawGlyphBox(QPainter& p, const QRectF& box) {
    p.setPen(QPen(LightBlue, 1));
    p.setBrush(QColor(255, 255, 255, 36));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

} // namespace

// The header comes first because its arcs hang over into the panel's area. The painter is ended
// before Opaque reads the image.
QImage WindowPictureAt(int scale) {
    QImage image = Canvas(Width, Height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawHeader(p);
    DrawPanel(p, HeaderHeight);
    p.end();
    return Opaque(image);
}

// Keeps the rows from 112 down, with the header's yellow edge and its shadow, so the result
// matches that part of the window picture pixel for pixel.
QImage PanelPictureAt(int scale) {
    return Opaque(Part(WindowPictureAt(scale), 0, HeaderHeight, Width, PanelHeight));
}

QImage SectionButtonPictureAt(int scale) {
    QImage image = Canvas(174, 31, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel of margin holds the outer half of the outline, 0.75 wide. What shows outside the
    // rounded corners is Canvas's fill, ButtonGround.
    const QRectF body(1, 1, 172, 29);
    QLinearGradient face(0, body.top(), 0, body.bottom());
    face.setColorAt(0, QColor(250, 252, 255));
    face.setColorAt(1, QColor(204, 221, 241));
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(face);
    p.drawRoundedRect(body, 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    // Runs along the straight part of the top edge only: the corners have radius 7, so it lies
    // between 1 + 7 = 8 and 173 − 7 = 166.
    p.drawLine(QPointF(8, 3.5), QPointF(166, 3.5));

    p.setPen(QPen(Outline, 1));
    p.setBrush(LightBlue);
    p.drawEllipse(QPointF(15, 15.5), 4, 4);
    p.end();
    return Opaque(image);
}

// Starts from the button's own first 27 columns, so the pixels around the disc equal the button's
// at the same scale. The disc has the centre of the button's dot and twice its radius, so it
// covers the dot.
QImage SectionMarkerPictureAt(int scale) {
    QImage image = Part(SectionButtonPictureAt(scale), 0, 0, 27, 31);
    image.convertTo(QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Outline, 1.2));
    p.setBrush(Yellow);
    p.drawEllipse(QPointF(15, 15.5), 8, 8);
    QPainterPath arrow;
    arrow.moveTo(12.5, 11);
    arrow.lineTo(19, 15.5);
    arrow.lineTo(12.5, 20);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.drawPath(arrow);
    p.end();
    return Opaque(image);
}

// Cut from the window picture's top right, so the header's gradient and arcs continue behind the
// glyphs. The coordinates below count from the cut: the boxes at 8 and 27 are at 756 and 775 in
// the window.
QImage CornerPictureAt(int scale) {
    QImage image = Part(WindowPictureAt(scale), Width - 52, 0, 52, 41);
    image.convertTo(QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF minimise(8, 11, 14, 13);
    const QRectF close(27, 11, 14, 13);
    DrawGlyphBox(p, minimise);
    DrawGlyphBox(p, close);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(minimise.left() + 3.5, minimise.top() + 9),
               QPointF(minimise.right() - 3.5, minimise.top() + 9));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(close.left() + 4, close.top() + 3.5),
               QPointF(close.right() - 4, close.bottom() - 3.5));
    p.drawLine(QPointF(close.right() - 4, close.top() + 3.5),
               QPointF(close.left() + 4, close.bottom() - 3.5));
    p.end();
    return Opaque(image);
}

// Returned without Opaque, whose 24-bit format has no alpha. The two arrows mirror each other in
// the height of 6: the tip is at 0.5 or at 5.5.
QImage ScrollArrowPictureAt(bool up, int scale) {
    QImage image = Canvas(9, 6, scale, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Yellow);
    QPainterPath arrow;
    if (up) {
        arrow.moveTo(0, 6);
        arrow.lineTo(4.5, 0.5);
        arrow.lineTo(9, 6);
    } else {
        arrow.moveTo(0, 0);
        arrow.lineTo(4.5, 5.5);
        arrow.lineTo(9, 0);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.end();
    return image;
}

namespace {

// The icon is drawn in a square of 64 units whatever its size, so that its outline and details
// keep their proportions from 48 pixels up.
constexpr int IconUnits = 64;

// Shared by the PNG and SVG icons; the caller sets up the 64-unit square. The margin of 2 units
// leaves room for the outline, which reaches 1 unit beyond the box.
void PaintIcon(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    DrawLogo(p, QRectF(2, 2, IconUnits - 4, IconUnits - 4), 1.0);
}

} // namespace

QImage IconPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Pen widths scale along with the shapes: at size 48 a unit is 0.75 pixels and the 2-unit
    // outline 1.5.
    p.scale(qreal(size) / IconUnits, qreal(size) / IconUnits);
    PaintIcon(p);
    p.end();
    return image;
}

QByteArray IconSvg() {
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(IconUnits, IconUnits));
    svg.setViewBox(QRect(0, 0, IconUnits, IconUnits));
    svg.setResolution(96); // 64 units are 64 pixels at the desktop's usual 96 dots per inch
    svg.setTitle(QStringLiteral("Catalogue Browser"));
    QPainter p(&svg);
    PaintIcon(p);
    // Ending the painter completes the SVG document, so the buffer is read only after this.
    p.end();
    return buffer.data();
}

} // namespace artwork
