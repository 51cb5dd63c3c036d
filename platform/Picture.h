#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <filesystem>

namespace platform {

// Where a picture of `picture` pixels is drawn in a frame of `frame` pixels. Proportional on,
// Stretch off: shrink-to-fit; both on: fit; both off: natural size. Scaling keeps the aspect
// ratio with truncation; centring divides truncating toward zero (negative for a larger picture).
[[nodiscard]] QRect PlacePicture(QSize picture, QSize frame, bool center, bool proportional,
                                 bool stretch);

// A picture control. Without a picture it draws nothing but still receives the mouse.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // Loads the picture file, choosing the decoder by the extension. Throws std::runtime_error
    // with the message for the error box ("JPEG error #%d" for a JPEG the decoder rejects).
    // Only what the frame shows is decoded; the file is kept so a later change of display mode
    // draws it right.
    void LoadFromFile(const std::filesystem::path& file);
    void SetPicture(const QImage& image); // artwork
    void Clear();
    [[nodiscard]] bool HasPicture() const;
    [[nodiscard]] QSize PictureSize() const; // the picture's own size, empty without one

    void SetCenter(bool on);
    void SetProportional(bool on);
    void SetStretch(bool on);
    void SetAutoSize(bool on); // the control takes the picture's size
    [[nodiscard]] bool Center() const { return center_; }
    [[nodiscard]] bool Proportional() const { return proportional_; }
    [[nodiscard]] bool Stretch() const { return stretch_; }

signals:
    void Click();
    void MouseMove();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Redecode();

    std::filesystem::path file_;
    QImage full_;    // a picture set directly (artwork)
    QImage drawn_;   // what is drawn, already at its drawn size
    QRect drawnAt_;  // where, in widget coordinates
    QSize natural_;  // the picture's own size
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
    bool autoSize_ = false;
};

} // namespace platform
