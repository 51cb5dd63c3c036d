#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace medium {
class File;
class Medium;
} // namespace medium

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
    int readError = 0; // the errno of a read that failed: the medium, not the picture
    QString error;     // the message for the error box; empty when the picture is ready
    bool cancelled = false;
    [[nodiscard]] bool Ok() const { return error.isEmpty(); }
};

// `whole` is the entire picture at any resolution: it is scaled smoothly to the drawn size when
// that differs, then the visible part is cut out.
[[nodiscard]] QImage ScaleAndCut(const QImage& whole, const Placement& placement);

// Reads a picture from a file of a medium and decodes it for the request, the decoder chosen by
// the extension of its `name`: .jpg, .jpeg, .jpe and .jfif (any letter case) go to the JPEG
// decoder, other extensions to Qt's image readers. The file is read a block at a time and a set
// `cancel` flag stops the read within one block, as it stops the decode between scanlines. A JPEG
// file's header is read and checked before the rest of it: `headerOnly` stops there, with the
// picture's size or the error a decode would give. `shownAs` names the file in messages.
[[nodiscard]] DecodedPicture ReadPicture(medium::File& file, const std::string& name,
                                         const QString& shownAs, const PictureRequest& request,
                                         const CancelFlag* cancel = nullptr,
                                         bool headerOnly = false);
// The same for a file of this machine.
[[nodiscard]] DecodedPicture DecodePictureFile(const std::filesystem::path& file,
                                               const PictureRequest& request,
                                               const CancelFlag* cancel = nullptr);
[[nodiscard]] DecodedPicture ReadPictureHeader(const std::filesystem::path& file);
// The header of the file `path` on `medium` as a selection reads it first: the picture's size, or
// the error that a decode, or the open, would give.
[[nodiscard]] DecodedPicture ReadPictureHeader(medium::Medium& medium, const std::string& path,
                                               const QString& shownAs);

// How long the picture asked for last must stay the one wanted before the pictures that may be
// wanted next are read: a key held down asks for a new one sooner, and on a disc a read begun is
// a seek the next selection would have to wait for.
inline constexpr int SettleMs = 300;

// A picture file opened for a load.
struct PictureFile {
    std::unique_ptr<medium::File> file; // null when there is no such file or it cannot be opened
    std::string name;                    // its name, whose extension chooses the decoder
    QString shownAs;                     // how messages name it: where it lies
    int error = 0; // why it could not be opened: a medium that could not be read, a folder...
};

// Where a picture comes from: `key` names it for the cache (the collection's path text of the
// file, say) and `open` finds and opens its file. `open` runs on the worker, where the medium may
// be read and may take its time; it gives up between its questions to the medium once `cancel`
// is set.
struct PictureSource {
    std::string key;
    std::function<PictureFile(const CancelFlag& cancel)> open;
    [[nodiscard]] bool Empty() const { return !open; }
};

// A picture file of this machine as a source.
[[nodiscard]] PictureSource LocalPictureSource(const std::filesystem::path& file);

// How a load ended. Failed: the file is there but is no picture that can be shown (the message
// says why); Unreadable: the medium could not be read to find or read it.
enum class LoadOutcome { Shown, Missing, Failed, Unreadable };

class PictureCache;
struct PictureKey;
class Worker;
class Lane;

// A picture control. Without a picture it draws nothing but still receives the mouse.
//
// A picture file is found, read and decoded off the user-interface thread, on the control's
// worker; the picture shown before stays until the new one is ready. A newer load, a redraw for
// other settings, Clear or CancelLoad supersede a load still under way: it is cancelled and its
// result never shown.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Where the control's work goes, at `priority` (a prefetch goes at priority 0 and yields to
    // everything else): the worker of the medium its pictures lie on, which serves one thing at a
    // time. Without one, the control makes a worker of its own.
    void SetWorker(Worker* worker, int priority);

    // Starts loading the picture of `source`; LoadFinished tells how it ended, unless a newer
    // load, Clear or CancelLoad comes first. Only what the frame shows is decoded; the source is
    // kept so that a later change of display settings, size or screen draws it again.
    void LoadFrom(PictureSource source);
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
    // Decodes the pictures of `sources` for the present settings into the cache, in the
    // background, once the picture being loaded has been shown for SettleMs; replaces the ones
    // asked for before.
    // Their files are looked for only then, so that a selection moving on before it settles looks
    // up no files of neighbours. Failures stay silent: a file is reported when it is loaded.
    void Prefetch(std::vector<PictureSource> sources);
    // The worker the control's work goes to; null before the first load.
    [[nodiscard]] const Worker* DecodeWorker() const { return worker_; }
    // Pictures asked for by Prefetch wait for the shown one to settle.
    [[nodiscard]] bool PrefetchPending() const;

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
    // A load ended; `message` says why it failed or what could not be read. A redraw for new
    // settings that fails keeps the picture drawn before and says nothing.
    void LoadFinished(platform::LoadOutcome outcome, const QString& message);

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
    void StartPrefetch();
    void CancelPrefetch();
    void SettingsChanged();
    void RedrawLater();
    Worker& EnsureWorker();

    PictureSource source_;       // the picture shown or being loaded; empty for artwork or none
    PictureSource shownSource_;  // the picture drawn; empty for artwork or none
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

    std::unique_ptr<Worker> ownWorker_; // made with the first load when none is given
    Worker* worker_ = nullptr;
    int priority_ = 1;
    std::unique_ptr<Lane> lane_;
    std::shared_ptr<PictureCache> cache_; // shared with the jobs on their way
    std::vector<PictureSource> prefetch_;
    QTimer* prefetchTimer_ = nullptr;
    std::vector<std::shared_ptr<CancelFlag>> prefetching_;
};

} // namespace platform
