#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <filesystem>

class QFile;

namespace platform {

// The largest picture decoded, in pixels: 120 million (for example 12000 × 10000, about 480 MB
// as 32-bit pixels). A file whose header claims more is refused before anything of that size is
// allocated, and no decode buffer is ever larger.
inline constexpr qint64 MaxPicturePixels = 120'000'000;

// Where a picture of `picture` pixels is drawn in a frame of `frame` pixels. Proportional on,
// Stretch off: shrink-to-fit; both on: fit; both off: natural size. Scaling keeps the aspect
// ratio with truncation; centring divides truncating toward zero (negative for a larger picture).
[[nodiscard]] QRect PlacePicture(QSize picture, QSize frame, bool center, bool proportional,
                                 bool stretch);

// How a picture is going to be shown: the frame of the picture control and its display settings.
struct PictureRequest {
    QSize frame;
    bool center = true;
    bool proportional = true;
    bool stretch = false;
    bool wholePicture = false; // auto-size: the whole picture at its own size; the rest is ignored
};

// The whole picture as drawn (PlacePicture), and the part of it that lies inside the frame, both
// in frame coordinates. For the whole picture both are the picture's own rectangle.
struct Placement {
    QRect drawn;
    QRect visible;
};
[[nodiscard]] Placement PlaceInFrame(QSize picture, const PictureRequest& request);

// A picture made ready for drawing: only the part the frame shows, at its drawn size.
struct DecodedPicture {
    QImage image;      // the visible part; null when nothing of the picture is visible
    QPoint at;         // where `image` goes in the frame
    QSize natural;     // the picture's own size
    int jpegError = 0; // the JPEG decoder's message number when it rejected the picture
    QString error;     // the message for the error box; empty when the picture is ready
    [[nodiscard]] bool Ok() const { return error.isEmpty(); }
};

// `whole` is the entire picture at any resolution: it is scaled smoothly to the drawn size when
// that differs, then the visible part is cut out.
[[nodiscard]] QImage ScaleAndCut(const QImage& whole, const Placement& placement);

// Opens a picture file for reading by the bytes of its path, which need not be UTF-8 (a name
// copied from an old Windows disc cannot pass through a QString). On failure `error` gets
// "Cannot open file "PATH": REASON".
[[nodiscard]] bool OpenPictureFile(QFile& input, const std::filesystem::path& file, QString& error);
// A path for messages.
[[nodiscard]] QString PathForMessage(const std::filesystem::path& file);

// Any picture file, the decoder chosen by the extension: .jpg, .jpeg, .jpe and .jfif (any letter
// case) go to the JPEG decoder, other extensions to Qt's image readers.
[[nodiscard]] DecodedPicture DecodePictureFile(const std::filesystem::path& file,
                                               const PictureRequest& request);

// A picture control. Without a picture it draws nothing but still receives the mouse.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent = nullptr);

    // Loads the picture file, choosing the decoder by the extension. Throws std::runtime_error
    // with the message for the error box ("JPEG error #%d" for a JPEG the decoder rejects),
    // keeping the picture shown before. Only what the frame shows is decoded; the file is kept
    // so that a later change of display settings or size draws it right.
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
    [[nodiscard]] bool AutoSize() const { return autoSize_; }

    [[nodiscard]] QSize sizeHint() const override;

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
    [[nodiscard]] PictureRequest Request() const;
    void Show(DecodedPicture picture);
    void SettingsChanged();
    void Redecode();

    std::filesystem::path file_; // the file shown; empty for artwork or no picture
    QImage full_;                // a picture set directly (artwork)
    QImage drawn_;               // what is drawn, already at its drawn size
    QPoint drawnAt_;             // where, in widget coordinates
    QSize natural_;              // the picture's own size
    QSize frame_;                // the widget size drawn_ was made for
    bool stale_ = false;         // settings or size changed since drawn_ was made
    bool pressed_ = false;       // the left button went down on the control
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
    bool autoSize_ = false;
};

} // namespace platform
