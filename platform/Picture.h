#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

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

// How a picture is going to be shown: the frame of the picture control and its display settings,
// in logical pixels, and the screen's device pixels per logical pixel.
struct PictureRequest {
    QSize frame;
    bool center = true;
    bool proportional = true;
    bool stretch = false;
    bool wholePicture = false; // auto-size: the whole picture at its own size; the rest is ignored
    qreal devicePixelRatio = 1;

    friend bool operator==(const PictureRequest&, const PictureRequest&) = default;
};

class CancelFlag;

// The whole picture as drawn (PlacePicture), and the part of it that lies inside the frame, both
// in frame coordinates. For the whole picture both are the picture's own rectangle.
struct Placement {
    QRect drawn;
    QRect visible;
};
[[nodiscard]] Placement PlaceInFrame(QSize picture, const PictureRequest& request);

// The placement in the pixels the picture is made for. A picture drawn at its own size keeps one
// picture pixel per logical pixel (the screen enlarges it); any other is made for the device
// pixels it covers, so that it is as sharp as the screen allows. `ratio` is the made picture's
// device pixel ratio, `at` where it goes in the frame, in logical pixels.
struct DevicePlacement {
    Placement placement;
    qreal ratio = 1;
    QPoint at;
};
[[nodiscard]] DevicePlacement PlaceOnDevice(QSize picture, const PictureRequest& request);

// A picture made ready for drawing: only the part the frame shows, at its drawn size.
struct DecodedPicture {
    QImage image;      // the visible part; null when nothing of the picture is visible
    QPoint at;         // where `image` goes in the frame, in logical pixels
    QSize natural;     // the picture's own size
    int jpegError = 0; // the JPEG decoder's message number when it rejected the picture
    QString error;     // the message for the error box; empty when the picture is ready
    bool cancelled = false;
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
                                               const PictureRequest& request,
                                               const CancelFlag* cancel = nullptr);
// Only the header, as ReadJpegHeader: the size, or the error that ends a load at once.
[[nodiscard]] DecodedPicture ReadPictureHeader(const std::filesystem::path& file);

class PictureCache;
struct PictureKey;
class Worker;
class Lane;

// A picture control. Without a picture it draws nothing but still receives the mouse.
//
// A picture file is decoded off the user-interface thread: LoadFromFile reads only the header
// and leaves the pixels to the control's worker; the picture shown before stays until they are
// ready. A newer load, a redraw for other settings, Clear or CancelLoad supersede a decode still
// under way: it is cancelled and its result never shown.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Starts loading the picture file, choosing the decoder by the extension. Throws
    // std::runtime_error with the message for the error box when the header already shows that
    // the file cannot be shown ("JPEG error #%d" for a JPEG the decoder rejects, "Picture too
    // large ..."), keeping the picture shown before. A failure that only the pixel data reveal is
    // reported when it is found, through the application's error box, unless the load has been
    // superseded by then. Only what the frame shows is decoded; the file is kept so that a later
    // change of display settings, size or screen draws it again.
    void LoadFromFile(const std::filesystem::path& file);
    void SetPicture(const QImage& image); // artwork, drawn at once
    void Clear();
    // Drops a load still under way; the picture shown stays.
    void CancelLoad();
    // A load or a redraw for new settings is still to be shown.
    [[nodiscard]] bool Loading() const;
    [[nodiscard]] bool HasPicture() const;
    [[nodiscard]] QSize PictureSize() const; // the picture's own size, empty without one
    [[nodiscard]] const QImage& ShownImage() const { return drawn_; } // with its pixel ratio

    // Keeps up to `bytes` of decoded pictures for a second showing, and lets Prefetch fill them.
    void SetCacheBytes(qint64 bytes);
    // Decodes the files that `files` lists for the present settings into the cache, in the
    // background, once the picture being loaded is shown; replaces the files asked for before.
    // They are listed only then, so that a selection moving on before it settles looks up no
    // files of neighbours. Failures stay silent: a file is reported when it is loaded.
    using FileList = std::function<std::vector<std::filesystem::path>()>;
    void Prefetch(FileList files);
    [[nodiscard]] const Worker* DecodeWorker() const { return worker_.get(); } // null before a file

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
    // A load or redraw ended: its picture is drawn now (`shown`), or it failed.
    void LoadFinished(bool shown);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    [[nodiscard]] PictureRequest Request() const;
    void Show(DecodedPicture picture, const PictureRequest& madeFor);
    void Shown(bool resized);
    void StartDecode(bool report);
    // Keeps a good picture in the cache; reports a failure. True when the picture is good.
    bool Decoded(const PictureKey* key, const DecodedPicture& picture, bool report);
    void StartPrefetch();
    void CancelPrefetch();
    void SettingsChanged();
    void RedrawLater();
    Worker& EnsureWorker();

    std::filesystem::path file_; // the file shown or being loaded; empty for artwork or none
    QImage full_;                // a picture set directly (artwork)
    QImage drawn_;               // what is drawn, already at its drawn size
    QPoint drawnAt_;             // where, in widget coordinates
    QSize natural_;              // the picture's own size
    PictureRequest shownFor_;    // the request drawn_ was made for
    bool stale_ = false;         // settings, size or screen changed since drawn_ was made
    bool redrawPosted_ = false;
    bool pressed_ = false; // the left button went down on the control
    bool center_ = false;
    bool proportional_ = false;
    bool stretch_ = false;
    bool autoSize_ = false;

    std::unique_ptr<Worker> worker_; // made with the first file
    std::unique_ptr<Lane> lane_;
    std::unique_ptr<PictureCache> cache_;
    FileList prefetch_;
    std::vector<std::shared_ptr<CancelFlag>> prefetching_;
};

} // namespace platform
