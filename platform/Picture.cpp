/*
 * Decodes a picture to just the part and size a control shows, then draws it. The placement
 * functions work out the drawn rectangle in the frame, its visible part and, for a resized
 * picture, the device pixels it covers. A load looks in the cache, then checks the header at once
 * and leaves the pixels to the worker, whose result passes through Decoded, Show and Shown.
 * Artwork set directly skips both worker and cache. Changed settings mark a file's picture stale
 * and post one redraw, and shownFor_ records which request the drawn picture was made for.
 */
#include "Picture.h"

#include "Application.h"
#include "Jpeg.h"
#include "PictureCache.h"
#include "Worker.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QRect PlacePicture(QSize picture, QSize frame, bool center, bool proportional, bool stretch) {
    int w = picture.width();
    int h = picture.height();
    const int frameW = frame.width();
    const int frameH = frame.height();
    // Without Stretch, Proportional only ever shrinks: a picture that fits both ways keeps its own
    // size. Stretch without Proportional fills the frame and ignores the aspect ratio.
    if (stretch || (proportional && (w > frameW || h > frameH))) {
        // The size test keeps a zero height out of the division below.
        if (proportional && w > 0 && h > 0) {
            const double ratio = static_cast<double>(w) / h;
            // The longer side is fitted first, and the other side takes over if the result still
            // overflows. 4000 × 3000 in 800 × 400 gives 800 × 600, which is too high, so it
            // becomes 533 × 400; centred, it starts at x = 133.
            if (w > h) {
                w = frameW;
                h = static_cast<int>(std::trunc(frameW / ratio));
                if (h > frameH) {
                    h = frameH;
                    w = static_cast<int>(std::trunc(frameH * ratio));
                }
            } else {
                h = frameH;
                w = static_cast<int>(std::trunc(frameH * ratio));
                if (w > frameW) {
                    w = frameW;
                    h = static_cast<int>(std::trunc(frameW / ratio));
                }
            }
        } else {
            w = frameW;
            h = frameH;
        }
    }
    if (!center) {
        return {0, 0, w, h};
    }
    return {(frameW - w) / 2, (frameH - h) / 2, w, h};
}

Placement PlaceInFrame(QSize picture, const PictureRequest& request) {
    if (request.wholePicture) {
        const QRect whole(QPoint(0, 0), picture);
        return {whole, whole};
    }
    const QRect drawn =
        PlacePicture(picture, request.frame, request.center, request.proportional, request.stretch);
    // The intersection is empty when nothing of the picture falls inside the frame, and callers
    // test for that before making an image.
    return {drawn, drawn & QRect(QPoint(0, 0), request.frame)};
}

DevicePlacement PlaceOnDevice(QSize picture, const PictureRequest& request) {
    const Placement logical = PlaceInFrame(picture, request);
    const qreal ratio = request.devicePixelRatio;
    // A picture at its own size needs no extra pixels, so its placement stays in logical pixels
    // with ratio 1.
    if (request.wholePicture || ratio == 1 || logical.drawn.size() == picture ||
        logical.visible.isEmpty()) {
        return {logical, 1, logical.visible.topLeft()};
    }
    // Position and size are rounded separately: at ratio 1.5, a rectangle at (10, 5) of 101 × 50
    // becomes (15, 8) of 152 × 75.
    const auto scaled = [ratio](const QRect& r) {
        return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                     qRound(r.height() * ratio));
    };
    const QRect drawn = scaled(logical.drawn);
    const QRect frame = scaled(QRect(QPoint(0, 0), request.frame));
    // The visible part is intersected anew from the rounded rectangles, so it cannot stick out of
    // the drawn one, as it could if it were rounded by itself. The position stays logical because
    // the painter works in widget coordinates.
    return {{drawn, drawn & frame}, ratio, logical.visible.topLeft()};
}

QImage ScaleAndCut(const QImage& whole, const Placement& placement) {
    const QSize size = placement.drawn.size();
    QImage drawn = whole.size() == size
                       ? whole
                       : whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Moves the visible part from frame coordinates into the drawn image's own. A picture drawn at
    // (-100, -50) and visible from (0, 0) is cut from its pixel (100, 50).
    const QRect part = placement.visible.translated(-placement.drawn.topLeft());
    return part == drawn.rect() ? drawn : drawn.copy(part);
}

namespace {

[[nodiscard]] bool IsJpegSuffix(const QString& suffix) {
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif";
}

[[nodiscard]] DecodedPicture PlaceImage(const QImage& whole, const PictureRequest& request) {
    DecodedPicture result;
    result.natural = whole.deviceIndependentSize().toSize();
    const qreal own = whole.devicePixelRatio();
    if (own != 1) {
        // Artwork drawn for HiDPI screens is placed by its size in the window's pixels and cut
        // from its own pixels, which it keeps.
        const Placement placement = PlaceInFrame(result.natural, request);
        if (!placement.visible.isEmpty()) {
            // With a ratio of 2, a 200 × 200 image counts as 100 × 100 for placement; at that size
            // the drawn rectangle comes back as 200 × 200 here, so ScaleAndCut finds nothing to
            // scale.
            const auto ownPixels = [own](const QRect& r) {
                return QRect((QPointF(r.topLeft()) * own).toPoint(),
                             (QSizeF(r.size()) * own).toSize());
            };
            result.image =
                ScaleAndCut(whole, {ownPixels(placement.drawn), ownPixels(placement.visible)});
            result.image.setDevicePixelRatio(own);
            result.at = placement.visible.topLeft();
        }
        return result;
    }
    const DevicePlacement device = PlaceOnDevice(result.natural, request);
    if (!device.placement.visible.isEmpty()) {
        result.image = ScaleAndCut(whole, device.placement);
        // The ratio makes the painter shrink the image back to its logical size: 300 pixels at
        // ratio 1.5 cover 200 units of the widget.
        result.image.setDevicePixelRatio(device.ratio);
        result.at = device.at;
    }
    return result;
}

// Opens the file with Qt's reader for its extension; `error` says why not.
struct QtReader {
    // The reader keeps a pointer to this file, so the file is declared first and is destroyed
    // after the reader.
    QFile input;
    std::unique_ptr<QImageReader> reader;
    QString error;
    QSize size;
};

// Reports failure only through `open.error`, which must be checked before the reader is used: it
// is null when the extension is unknown or the file did not open.
void OpenWithQt(const std::filesystem::path& file, const QString& suffix, QtReader& open) {
    const QByteArray format = suffix.toLatin1();
    if (suffix.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) {
        open.error = suffix.isEmpty()
                         ? QStringLiteral("Unknown picture file extension ()")
                         : QStringLiteral("Unknown picture file extension (.%1)").arg(suffix);
        return;
    }
    if (!OpenPictureFile(open.input, file, open.error)) {
        return;
    }
    open.reader = std::make_unique<QImageReader>(&open.input, format);
    // The extension alone decides the format; content of another kind is an error, not a reason to
    // try another decoder.
    open.reader->setAutoDetectImageFormat(false);
    open.size = open.reader->size();
    if (!open.reader->canRead()) {
        open.error = QStringLiteral("Cannot read picture \"%1\": %2")
                         .arg(PathForMessage(file), open.reader->errorString());
    } else if (open.size.isValid() &&
               qint64{open.size.width()} * open.size.height() > MaxPicturePixels) {
        // The size stays set beside the error, so callers can still tell how large the refused
        // picture is. The product is taken in 64 bits because 50000 × 50000 already exceeds an
        // int.
        open.error = QStringLiteral("Picture too large (%1 × %2 pixels)")
                         .arg(open.size.width())
                         .arg(open.size.height());
    }
}

[[nodiscard]] DecodedPicture ReadWithQt(const std::filesystem::path& file, const QString& suffix,
                                        const PictureRequest& request) {
    DecodedPicture result;
    QtReader open;
    OpenWithQt(file, suffix, open);
    if (!open.error.isEmpty()) {
        result.natural = open.size;
        result.error = open.error;
        return result;
    }
    QImage whole;
    if (!open.reader->read(&whole)) {
        result.error = QStringLiteral("Cannot read picture \"%1\": %2")
                           .arg(PathForMessage(file), open.reader->errorString());
        return result;
    }
    return PlaceImage(whole, request);
}

// What a worker hands back: the decode, and the cache key of the file as it was decoded.
struct KeyedPicture {
    std::optional<PictureKey> key;
    DecodedPicture picture;
};

[[nodiscard]] KeyedPicture DecodeKeyed(const std::filesystem::path& file,
                                       const PictureRequest& request, bool keyed,
                                       const CancelFlag& cancel) {
    KeyedPicture done;
    if (keyed) {
        // The key is taken before the pixels are read. If the file is changed during the decode,
        // the result is filed under the old modification time and a later lookup misses it.
        done.key = KeyOf(file, request);
    }
    done.picture = DecodePictureFile(file, request, &cancel);
    return done;
}

// A running foreground decode goes before any prefetch waiting.
constexpr int LoadPriority = 1;
constexpr int PrefetchPriority = 0;

} // namespace

bool OpenPictureFile(QFile& input, const std::filesystem::path& file, QString& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Opening a directory for reading succeeds on POSIX systems, so it is turned away here with
    // the error that names the reason.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
    } else if (fd >= 0 && input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return true;
    }
    // Copied at once, since closing the descriptor may overwrite errno.
    const int reason = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    error = QStringLiteral("Cannot open file \"%1\": %2")
                .arg(PathForMessage(file), QString::fromLocal8Bit(std::strerror(reason)));
    return false;
}

QString PathForMessage(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

DecodedPicture DecodePictureFile(const std::filesystem::path& file, const PictureRequest& request,
                                 const CancelFlag* cancel) {
    // The name is converted to a QString only to get the suffix; the file itself is opened by the
    // bytes of its path.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (IsJpegSuffix(suffix)) {
        return DecodeJpeg(file, request, cancel);
    }
    return ReadWithQt(file, suffix, request);
}

// Picks the decoder by the same rule as DecodePictureFile, so the header is judged by the decoder
// that will read the pixels. The result carries a size or an error, never an image.
DecodedPicture ReadPictureHeader(const std::filesystem::path& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (IsJpegSuffix(suffix)) {
        return ReadJpegHeader(file);
    }
    DecodedPicture result;
    QtReader open;
    OpenWithQt(file, suffix, open);
    result.natural = open.size;
    result.error = open.error;
    return result;
}

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and MouseMove would stay
    // silent otherwise.
    setMouseTracking(true);
}

TImage::~TImage() {
    // The worker is ended here explicitly, while cache_ still exists: left to member destruction,
    // the cache would go first, though prefetch results are inserted into it.
    CancelPrefetch();
    lane_.reset();   // before the worker it runs on
    worker_.reset(); // waits for a decode still running; its result goes with it
}

// Makes worker and lane together, so lane_ may be used without a test after this call.
Worker& TImage::EnsureWorker() {
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
        lane_ = std::make_unique<Lane>(*worker_);
    }
    return *worker_;
}

void TImage::LoadFromFile(const std::filesystem::path& file) {
    CancelPrefetch();
    const PictureRequest request = Request();
    // A picture decoded before for the same settings, from the same file, is shown at once.
    if (cache_) {
        if (const std::optional<PictureKey> key = KeyOf(file, request)) {
            if (const DecodedPicture* hit = cache_->Find(*key)) {
                // An older decode still running would otherwise replace this picture when it
                // finished.
                CancelLoad();
                file_ = file;
                full_ = QImage();
                stale_ = false;
                // Show takes its own copy, so the entry may be dropped from the cache afterwards.
                // On this path LoadFinished is emitted before LoadFromFile returns.
                Show(*hit, request);
                Shown(true);
                return;
            }
        }
    }
    const DecodedPicture header = ReadPictureHeader(file);
    if (!header.Ok()) {
        // Thrown before file_ or full_ is touched, so the control still belongs to the picture it
        // shows.
        throw std::runtime_error(header.error.toStdString());
    }
    file_ = file;
    full_ = QImage();
    StartDecode(true);
}

void TImage::StartDecode(bool report) {
    stale_ = false;
    EnsureWorker();
    const PictureRequest request = Request();
    // The decode gets copies of everything it needs and does not touch the control. The request
    // travels on to Show, so shownFor_ names the settings used for the decode, not those in force
    // when it ends.
    lane_->Start(
        [file = file_, request, keyed = cache_ != nullptr](const CancelFlag& cancel) {
            return DecodeKeyed(file, request, keyed, cancel);
        },
        [this, request, report](KeyedPicture&& done) {
            if (Decoded(done.key ? &*done.key : nullptr, done.picture, report)) {
                Show(std::move(done.picture), request);
                Shown(true);
            }
        },
        LoadPriority);
}

bool TImage::Decoded(const PictureKey* key, const DecodedPicture& picture, bool report) {
    if (picture.Ok()) {
        if (cache_ && key != nullptr) {
            cache_->Insert(*key, picture);
        }
        return true;
    }
    // A redraw for new settings has no one to report to: the picture drawn before stays.
    emit LoadFinished(false);
    StartPrefetch();
    if (report) {
        ReportFailure(picture.error);
    }
    return false;
}

void TImage::Shown(bool resized) {
    if (resized && autoSize_) {
        resize(natural_);
    }
    // Picture and size are in place before LoadFinished goes out, so its receivers see the new
    // state.
    updateGeometry();
    update();
    emit LoadFinished(true);
    StartPrefetch();
}

void TImage::SetPicture(const QImage& image) {
    CancelLoad();
    // An empty file_ also disarms a redraw already posted for the former file, as both Loading and
    // that redraw test it.
    file_.clear();
    full_ = image;
    const PictureRequest request = Request();
    Show(PlaceImage(full_, request), request);
    if (autoSize_) {
        resize(natural_);
    }
    updateGeometry();
    update();
}

void TImage::Clear() {
    CancelLoad();
    file_.clear();
    full_ = QImage();
    stale_ = false;
    // An empty result leaves natural_ invalid, which is how HasPicture knows there is none.
    Show(DecodedPicture{}, Request());
    updateGeometry();
    update();
}

void TImage::CancelLoad() {
    if (lane_) {
        lane_->Cancel();
    }
}

bool TImage::Loading() const {
    // The second part covers the gap between a changed setting and the posted redraw, when the
    // lane has nothing to do yet.
    return (lane_ && lane_->Busy()) || (stale_ && !file_.empty());
}

bool TImage::HasPicture() const {
    // Judged by the natural size, not by drawn_, which is null when the picture lies wholly
    // outside the frame.
    return natural_.isValid() && !natural_.isEmpty();
}

QSize TImage::PictureSize() const {
    return HasPicture() ? natural_ : QSize();
}

void TImage::SetCacheBytes(qint64 bytes) {
    if (!cache_) {
        cache_ = std::make_unique<PictureCache>();
    }
    cache_->SetBudget(bytes);
}

void TImage::Prefetch(FileList files) {
    CancelPrefetch();
    prefetch_ = std::move(files);
    // While a load is pending the list just waits; Shown or Decoded starts it when that load ends.
    if (!Loading()) {
        StartPrefetch();
    }
}

void TImage::StartPrefetch() {
    // Taking the list out makes sure it is used once. Without a cache it is dropped unread.
    const FileList files = std::exchange(prefetch_, nullptr);
    if (!cache_ || !files) {
        return;
    }
    const PictureRequest request = Request();
    for (const std::filesystem::path& file : files()) {
        const std::optional<PictureKey> key = KeyOf(file, request);
        // Skips files that cannot be looked up or are already cached. Finding one also moves it to
        // the front, so the pictures added next push it out last.
        if (!key || cache_->Find(*key) != nullptr) {
            continue;
        }
        prefetching_.push_back(EnsureWorker().Start(
            [file, request](const CancelFlag& cancel) {
                return DecodeKeyed(file, request, true, cancel);
            },
            [this](KeyedPicture&& done) {
                if (done.key) {
                    // The cache refuses failed decodes, which keeps prefetch errors silent.
                    cache_->Insert(*done.key, done.picture);
                }
            },
            PrefetchPriority));
    }
}

void TImage::CancelPrefetch() {
    for (const std::shared_ptr<CancelFlag>& flag : prefetching_) {
        flag->Set();
    }
    prefetching_.clear();
    prefetch_ = nullptr;
}

void TImage::SetCenter(bool on) {
    // Setting the same value again must not cost another decode.
    if (center_ != on) {
        center_ = on;
        SettingsChanged();
    }
}

void TImage::SetProportional(bool on) {
    if (proportional_ != on) {
        proportional_ = on;
        SettingsChanged();
    }
}

void TImage::SetStretch(bool on) {
    if (stretch_ != on) {
        stretch_ = on;
        SettingsChanged();
    }
}

void TImage::SetAutoSize(bool on) {
    if (autoSize_ == on) {
        return;
    }
    // Set before the resize, so that resizeEvent already sees auto-size on and does not ask for a
    // redraw of its own.
    autoSize_ = on;
    if (autoSize_ && HasPicture()) {
        resize(natural_);
    }
    updateGeometry();
    SettingsChanged();
}

QSize TImage::sizeHint() const {
    return autoSize_ && HasPicture() ? natural_ : QWidget::sizeHint();
}

PictureRequest TImage::Request() const {
    // The values follow the field order of PictureRequest; two flags swapped here would still
    // compile.
    return {size(), center_, proportional_, stretch_, autoSize_, devicePixelRatioF()};
}

// Picture, position and request change together, because resizeEvent and paintEvent compare
// against shownFor_ to decide on a redraw. Repainting is left to the caller.
void TImage::Show(DecodedPicture picture, const PictureRequest& madeFor) {
    natural_ = picture.natural;
    drawn_ = std::move(picture.image);
    drawnAt_ = picture.at;
    shownFor_ = madeFor;
}

// Artwork is placed again at once. A file is decoded again in the background, once for several
// settings changed in a row (a tab switches Stretch and Proportional one after the other).
void TImage::SettingsChanged() {
    // At most one of full_ and file_ is set; with neither there is nothing to redraw.
    if (!full_.isNull()) {
        const PictureRequest request = Request();
        Show(PlaceImage(full_, request), request);
        update();
    } else if (!file_.empty()) {
        stale_ = true;
        RedrawLater();
    }
}

void TImage::RedrawLater() {
    if (redrawPosted_) {
        return;
    }
    redrawPosted_ = true;
    // Queued, so the call runs only after the present event is handled: switching Center, Stretch
    // and Proportional in a row posts it once. Qt drops the call if the control is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawPosted_ = false;
            // A load since then has already asked for the present settings.
            if (stale_ && !file_.empty()) {
                StartDecode(false);
            }
        },
        Qt::QueuedConnection);
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    // Moved to a screen of another pixel density: decoded again, never here.
    if (!file_.empty() && !stale_ && devicePixelRatioF() != shownFor_.devicePixelRatio) {
        stale_ = true;
        RedrawLater();
    }
    if (drawn_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(drawnAt_, drawn_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A click needs both press and release on the control. The flag is cleared before the signal,
    // so a slot finds the press already finished.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && rect().contains(event->position().toPoint())) {
        Guarded([this] { emit Click(); });
    }
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    Guarded([this] { emit MouseMove(); });
}

void TImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With auto-size on, the picture does not depend on the frame. Otherwise, returning to the
    // size it was made for needs no new decode.
    if (!autoSize_ && size() != shownFor_.frame) {
        SettingsChanged();
    }
}

} // namespace platform
