#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace platform {

enum FontStyle : unsigned { fsNone = 0, fsBold = 1, fsUnderline = 2 };

// The most of a caption that a label measures and draws: more than any label can show.
inline constexpr qsizetype MaxShownCaption = 32768;

// A transparent caption. By default it sizes itself to its caption drawn on one line (an empty
// caption measures as one space). "&" is an accelerator mark for drawing and measuring alike.
// The font is inherited from the parent until SetFontPixelHeight gives the label its own.
class TLabel : public QWidget {
    Q_OBJECT
  public:
    explicit TLabel(QWidget* parent = nullptr, const QString& caption = {});

    void SetCaption(const QString& caption); // the same caption again changes nothing
    [[nodiscard]] QString Caption() const { return caption_; }

    // Auto-sizing with an upper limit: a longer caption is cut at this width (0: no limit).
    void SetMaxWidth(int width);
    // Word wrap at a fixed width; the height follows the wrapped text.
    void SetWordWrap(int fixedWidth);
    // Fixed size, no auto-sizing (text drawn inside it, wrapped when word wrap is on).
    void SetFixedBox(int width, int height, bool wordWrap, Qt::Alignment alignment);
    // An explicit width holds until the caption next changes (a font change keeps it too).
    void SetWidth(int width);
    void SetLeft(int left);
    [[nodiscard]] int Left() const { return x(); }
    [[nodiscard]] int Width() const { return width(); }

    void SetFontColor(const QColor& color);
    [[nodiscard]] QColor FontColor() const { return color_; }
    void SetFontStyle(unsigned style); // FontStyle flags
    [[nodiscard]] unsigned Style() const { return style_; }
    // Font family chosen by the layer's substitute for the designed face, height in pixels.
    void SetFontPixelHeight(int pixels);
    void SetHint(const QString& hint);                   // empty: no hint
    [[nodiscard]] QString Hint() const { return hint_; } // whole, as assistive technology reads it

    // Showing and hiding a label tell assistive technology that it comes or goes.
    void setVisible(bool visible) override;

    // A withheld caption keeps the label's size and caption but draws nothing: for a caption
    // that is only a placeholder until the real one is known.
    void SetCaptionWithheld(bool withheld);
    [[nodiscard]] bool CaptionWithheld() const { return withheld_; }

  signals:
    // A left press released over the label; a double click comes after the click of its first
    // press and is not followed by a second click.
    void Click();
    void DblClick();
    void MouseDown(Qt::MouseButton button);
    void MouseMove();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void AdjustSize();
    [[nodiscard]] int TextFlags() const;

    QString caption_;
    QString hint_;
    QString shown_; // the part of the caption that is measured and drawn
    QColor color_ = Qt::black;
    unsigned style_ = fsNone;
    int maxWidth_ = 0;
    int wrapWidth_ = 0;
    bool fixedBox_ = false;
    bool wordWrap_ = false;
    bool explicitWidth_ = false;
    bool leftPressed_ = false;
    bool withheld_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};

// The size a caption takes in `font` on one line, "&" read as an accelerator mark and an empty
// caption measured as one space.
[[nodiscard]] QSize CaptionSize(const QString& caption, const QFont& font);

// A caption as it is drawn: "&" before a character is an accelerator mark and "&&" one "&".
[[nodiscard]] QString WithoutAccelerators(const QString& caption);

// The designed "MS Sans Serif" is not on Linux: a free face with Cyrillic, asked for by pixel
// height.
[[nodiscard]] QFont UiFont(int pixelHeight, bool bold = false);

} // namespace platform
