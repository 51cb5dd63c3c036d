/*
 * Turns a picture file or artwork into the pixels a control has to show, and keeps that control up
 * to date. Placement functions compute rectangles from a PictureRequest; ReadPicture picks a
 * reader by extension, and LoadSource wraps it with opening, cache lookup and the sorting of
 * errors. TImage captures its present settings as a request, sends LoadSource to a worker through
 * its lane, and takes the result back in a callback that stores it with Show. Between these steps
 * source_ is the picture wanted and shownSource_ the one drawn, while stale_ marks a drawing that
 * no longer fits the settings until StartDecode clears it.
 */
#include "Picture.h"

#include "Application.h"
#include "Jpeg.h"
#include "PictureCache.h"
#include "Worker.h"

#include "FolderMedium.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform {

// Fits the longer side to the frame first, then goes by the other side if that one still sticks
// out. A 400 × 200 picture in a 300 × 100 frame first becomes 300 × 150; 150 is more than 100, so
// it ends as 200 × 100.
QRect PlacePicture(QSize picture, QSize frame, bool center, bool proportional, bool stretch) {
    int w = picture.width();
    int h = picture.height();
    const int frameW = frame.width();
    const int frameH = frame.height();
    // With Stretch off, a picture that already fits skips this block and is never enlarged.
    if (stretch || (proportional && (w > frameW || h > frameH))) {
        // The zero checks keep both the division here and the one by `ratio` below defined; a
        // picture with an empty side takes the frame's size instead.
        if (proportional && w > 0 && h > 0) {
            const double ratio = static_cast<double>(w) / h;
            if (w > h) {
                w = frameW;
                // Truncation can reach 0: a 10000 × 10 picture in a 100 × 100 frame has ratio 1000
                // and gets height 0. Its visible part is then empty, and PlaceImage makes no image
                // for it.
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
    // An odd overhang loses its half: a width of 305 in a frame of 300 gives -5 / 2, which is -2.
    return {(frameW - w) / 2, (frameH - h) / 2, w, h};
}

// Clips the drawn rectangle to the frame. A 500 × 500 picture at its own size, centred in a 300 ×
// 300 frame, is drawn at (-100, -100) and visible at (0, 0) with 300 × 300.
Placement PlaceInFrame(QSize picture, const PictureRequest& request) {
    if (request.wholePicture) {
        const QRect whole(QPoint(0, 0), picture);
        return {whole, whole};
    }
    const QRect drawn =
        PlacePicture(picture, request.frame, request.center, request.proportional, request.stretch);
    return {drawn, drawn & QRect(QPoint(0, 0), request.frame)};
}

// Returns rectangles in device pixels but `at` in logical ones, because the painter places the
// image in logical coordinates. With ratio 1.5, a rectangle at (0, 25) of 100 × 50 becomes (0, 38)
// of 150 × 75, while `at` stays (0, 25).
DevicePlacement PlaceOnDevice(QSize picture, const PictureRequest& request) {
    const Placement logical = PlaceInFrame(picture, request);
    const qreal ratio = request.devicePixelRatio;
    // Comparing the drawn size with the picture's own is what detects an unscaled picture; it then
    // keeps ratio 1 and its logical rectangles.
    if (request.wholePicture || ratio == 1 || logical.drawn.size() == picture ||
        logical.visible.isEmpty()) {
        return {logical, 1, logical.visible.topLeft()};
    }
    const auto scaled = [ratio](const QRect& r) {
        return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                     qRound(r.height() * ratio));
    };
    const QRect drawn = scaled(logical.drawn);
    const QRect frame = scaled(QRect(QPoint(0, 0), request.frame));
    return {{drawn, drawn & frame}, ratio, logical.visible.topLeft()};
}

QImage ScaleAndCut(const QImage& whole, const Placement& placement) {
    const QSize size = placement.drawn.size();
    QImage drawn = whole.size() == size
                       ? whole
                       : whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Moves the visible part from frame coordinates into the drawn picture's: drawn at (-100,
    // -100) and visible from (0, 0), the cut starts at (100, 100). The visible part must not be
    // empty, as QImage::copy takes a null rectangle to mean the whole image; PlaceImage checks
    // this before calling.
    const QRect part = placement.visible.translated(-placement.drawn.topLeft());
    return part == drawn.rect() ? drawn : drawn.copy(part);
}

namespace {

// Compares exactly, so the suffix must already be in lower case, as ReadPicture makes it.
[[nodiscard]] bool IsJpegSuffix(const QString& suffix) {
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif";
}

[[nodiscard]] DecodedPicture PlaceImage(const QImage& whole, const PictureRequest& request) {
    DecodedPicture result;
    // The size in logical pixels: an image of 200 × 100 pixels with a pixel ratio of 2 counts as
    // 100 × 50.
    result.natural = whole.deviceIndependentSize().toSize();
    const qreal own = whole.devicePixelRatio();
    if (own != 1) {
        // Artwork drawn for HiDPI screens is placed by its size in the window's pixels and cut
        // from its own pixels, which it keeps.
        const Placement placement = PlaceInFrame(result.natural, request);
        if (!placement.visible.isEmpty()) {
            const auto ownPixels = [own](const QRect& r) {
                return QRect((QPointF(r.topLeft()) * own).toPoint(),
                             (QSizeF(r.size()) * own).toSize());
            };
            // At its natural size such artwork needs no scaling: 100 × 50 times 2 is again the 200
            // × 100 pixels it has, so ScaleAndCut leaves them untouched.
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
        // The ratio tells the painter how many image pixels go into a logical one; without it, an
        // image made for a dense screen would be drawn too large.
        result.image.setDevicePixelRatio(device.ratio);
        result.at = device.at;
    }
    return result;
}

QString FileError(const QString& what, const QString& shownAs, int error) {
    return QStringLiteral("%1 \"%2\": %3")
        .arg(what, shownAs, QString::fromLocal8Bit(std::strerror(error)));
}

// Reads `size` more bytes of `file` onto `bytes`; a failure goes into `result`.
bool ReadMore(medium::File& file, qint64 size, std::string& bytes, const QString& shownAs,
              const CancelFlag* cancel, DecodedPicture& result) {
    // Reading starts at the offset `bytes` has reached, so `bytes` must hold the file from its
    // very start without gaps, and repeated calls continue one another.
    const int error =
        medium::ReadInto(file, qint64(bytes.size()), size, bytes,
                         [cancel] { return cancel != nullptr && cancel->IsSet(); });
    // A cancelled read leaves readError at 0, so it does not count as a failure of the medium, yet
    // its error text makes Ok() false and stops the callers.
    if (error == ECANCELED) {
        result.cancelled = true;
        result.error = QStringLiteral("Cancelled");
    } else if (error != 0) {
        result.readError = error;
        result.error = FileError(QStringLiteral("Cannot read file"), shownAs, error);
    }
    return error == 0;
}

// Wraps the string without copying it. The result is good only while the string lives and is
// unchanged; ReadMore may move its buffer, so ReadJpeg wraps it anew after each read.
QByteArray Bytes(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
}

[[nodiscard]] DecodedPicture ReadJpeg(medium::File& file, const QString& shownAs,
                                      const PictureRequest& request, const CancelFlag* cancel,
                                      bool headerOnly) {
    DecodedPicture result;
    // The header of almost every file lies in its first few kilobytes; a file whose header goes
    // on past them (a large embedded thumbnail or colour profile) is read further.
    constexpr qint64 HeaderPrefix = 64 * 1024;
    std::string bytes;
    if (!ReadMore(file, HeaderPrefix, bytes, shownAs, cancel, result)) {
        return result;
    }
    bool endedEarly = false;
    result = ReadJpegHeader(Bytes(bytes), &endedEarly);
    // More is read only if the header parser ran out of data and the file does go on; a header
    // that is simply wrong keeps its first error.
    if (endedEarly && file.Size() > qint64(bytes.size())) {
        // Takes all the rest at once. For a 300 KB file with 64 KB read, this asks for 236 KB, and
        // the read before the decode then has 0 bytes left to ask for.
        if (!ReadMore(file, file.Size() - qint64(bytes.size()), bytes, shownAs, cancel, result)) {
            return result;
        }
        result = ReadJpegHeader(Bytes(bytes));
    }
    if (!result.Ok() || headerOnly) {
        return result;
    }
    if (!ReadMore(file, file.Size() - qint64(bytes.size()), bytes, shownAs, cancel, result)) {
        return result;
    }
    return DecodeJpeg(Bytes(bytes), request, cancel);
}

// Loads the whole file into memory before Qt sees it, even for a header alone, so that the medium
// is read through ReadMore with its cancelling and its error codes. The flag acts on that reading;
// the Qt decode after it runs through.
[[nodiscard]] DecodedPicture ReadWithQt(medium::File& file, const QString& suffix,
                                        const QString& shownAs, const PictureRequest& request,
                                        const CancelFlag* cancel, bool headerOnly) {
    DecodedPicture result;
    const QByteArray format = suffix.toLatin1();
    if (suffix.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) {
        result.error = suffix.isEmpty()
                           ? QStringLiteral("Unknown picture file extension ()")
                           : QStringLiteral("Unknown picture file extension (.%1)").arg(suffix);
        return result;
    }
    std::string bytes;
    if (!ReadMore(file, file.Size(), bytes, shownAs, cancel, result)) {
        return result;
    }
    QByteArray data = Bytes(bytes);
    QBuffer input(&data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input, format);
    // Keeps the extension as the one thing that chooses the decoder: PNG data in a file named .bmp
    // is refused rather than recognised by its content.
    reader.setAutoDetectImageFormat(false);
    result.natural = reader.size();
    if (!reader.canRead()) {
        result.error =
            QStringLiteral("Cannot read picture \"%1\": %2").arg(shownAs, reader.errorString());
        return result;
    }
    // Multiplied in 64 bits, since 50000 × 50000 is 2.5 billion and would overflow an int. It
    // stands before read(), which allocates the pixels.
    if (result.natural.isValid() &&
        qint64{result.natural.width()} * result.natural.height() > MaxPicturePixels) {
        result.error = QStringLiteral("Picture too large (%1 × %2 pixels)")
                           .arg(result.natural.width())
                           .arg(result.natural.height());
        return result;
    }
    if (headerOnly) {
        return result;
    }
    QImage whole;
    if (!reader.read(&whole)) {
        result.error =
            QStringLiteral("Cannot read picture \"%1\": %2").arg(shownAs, reader.errorString());
        return result;
    }
    return PlaceImage(whole, request);
}

// What a worker hands back: how the load ended, the decode, and the cache key of the file as it
// was decoded.
struct Loaded {
    // Missing is the starting value, so LoadSource can return early for a file that is not there
    // without setting anything.
    LoadOutcome outcome = LoadOutcome::Missing;
    // Stays empty if no file was opened; the callbacks then put nothing into the cache.
    std::optional<PictureKey> key;
    DecodedPicture picture;
};

// Finds, opens, reads and decodes the picture of `source`; a picture decoded before from the same
// file for the same request comes from the cache.
[[nodiscard]] Loaded LoadSource(const PictureSource& source, const PictureRequest& request,
                                PictureCache* cache, const CancelFlag& cancel) {
    Loaded done;
    PictureFile found = source.open(cancel);
    if (!found.file) {
        // No file and no error also means the picture is missing, which is an ordinary ending
        // without a message.
        if (found.error == 0 || found.error == ENOENT || found.error == ENOTDIR) {
            return done;
        }
        // Errors that IsAnswer accepts end as Failed with readError 0; others end as Unreadable
        // and keep their errno for the caller.
        const bool unreadable = !medium::IsAnswer(found.error);
        done.outcome = unreadable ? LoadOutcome::Unreadable : LoadOutcome::Failed;
        done.picture.readError = unreadable ? found.error : 0;
        done.picture.error = FileError(QStringLiteral("Cannot open file"),
                                       found.shownAs.isEmpty() ? QString::fromStdString(source.key)
                                                               : found.shownAs,
                                       found.error);
        return done;
    }
    medium::File* const file = found.file.get();
    // Size and modification time are part of the key, so a file changed under the same name misses
    // the cache. They come from the open file, which is why even a hit here costs an open.
    done.key = PictureKey{source.key, file->Size(), file->Modified(), request};
    if (cache != nullptr) {
        if (std::optional<DecodedPicture> hit = cache->Find(*done.key)) {
            done.outcome = LoadOutcome::Shown;
            done.picture = std::move(*hit);
            return done;
        }
    }
    done.picture = ReadPicture(*file, found.name, found.shownAs, request, &cancel);
    // The order matters: readError is asked only once Ok() has failed, and what remains, a
    // cancelled read included, counts as Failed.
    done.outcome = done.picture.Ok()             ? LoadOutcome::Shown
                   : done.picture.readError != 0 ? LoadOutcome::Unreadable
                                                 : LoadOutcome::Failed;
    return done;
}

DecodedPicture ReadOnMedium(medium::Medium& medium, const std::string& path,
                            const QString& shownAs, const PictureRequest& request,
                            const CancelFlag* cancel, bool headerOnly) {
    std::unique_ptr<medium::File> opened;
    if (const int error = medium.Open(path, opened); error != 0) {
        DecodedPicture result;
        result.error = FileError(QStringLiteral("Cannot open file"), shownAs, error);
        return result;
    }
    return ReadPicture(*opened, path, shownAs, request, cancel, headerOnly);
}

// Reads a file of this machine: its folder is the medium.
DecodedPicture ReadLocal(const std::filesystem::path& file, const PictureRequest& request,
                         const CancelFlag* cancel, bool headerOnly) {
    // A bare file name has an empty parent path, which stands for the current folder. The medium
    // is a local that outlives the file ReadOnMedium opens on it.
    medium::FolderMedium folder(file.parent_path().empty() ? "." : file.parent_path());
    return ReadOnMedium(folder, file.filename().string(), QString::fromStdString(file.string()),
                        request, cancel, headerOnly);
}

// A prefetch waits for everything else and gives way to it.
constexpr int PrefetchPriority = 0;

} // namespace

DecodedPicture ReadPicture(medium::File& file, const std::string& name, const QString& shownAs,
                           const PictureRequest& request, const CancelFlag* cancel,
                           bool headerOnly) {
    // Only the last extension counts, in lower case: "scans.old/Front.JPG" gives "jpg". A name
    // without one gives an empty suffix, which ReadWithQt refuses.
    const QString suffix =
        QFileInfo(QString::fromStdString(std::filesystem::path(name).filename().string()))
            .suffix()
            .toLower();
    // Applies to every format in spite of the constant's name, and comes before the first read,
    // because both readers gather the file in memory.
    if (file.Size() > MaxJpegFileBytes) {
        DecodedPicture result;
        result.error = QStringLiteral("Picture file too large (%1 bytes)").arg(file.Size());
        return result;
    }
    if (IsJpegSuffix(suffix)) {
        return ReadJpeg(file, shownAs, request, cancel, headerOnly);
    }
    return ReadWithQt(file, suffix, shownAs, request, cancel, headerOnly);
}

DecodedPicture DecodePictureFile(const std::filesystem::path& file, const PictureRequest& request,
                                 const CancelFlag* cancel) {
    return ReadLocal(file, request, cancel, false);
}

DecodedPicture ReadPictureHeader(const std::filesystem::path& file) {
    // The empty request is never used: with headerOnly set, both readers return before anything is
    // placed.
    return ReadLocal(file, {}, nullptr, true);
}

DecodedPicture ReadPictureHeader(medium::Medium& medium, const std::string& path,
                                 const QString& shownAs) {
    return ReadOnMedium(medium, path, shownAs, {}, nullptr, true);
}

PictureSource LocalPictureSource(const std::filesystem::path& file) {
    // Made absolute now, so that a later change of the working directory cannot turn the source to
    // another file when the worker opens it.
    const std::filesystem::path absolute = std::filesystem::absolute(file);
    auto folder = std::make_shared<medium::FolderMedium>(absolute.parent_path());
    // The control copies sources into its jobs; the copies share this one folder object, which
    // lives as long as the last of them.
    return {absolute.string(), [folder, absolute](const CancelFlag&) {
                PictureFile found;
                found.name = absolute.filename().string();
                found.shownAs = QString::fromStdString(absolute.string());
                found.error = folder->Open(found.name, found.file);
                return found;
            }};
}

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports mouse moves only while a button is held, and MouseMove would
    // stay silent on mere hovering.
    setMouseTracking(true);
    prefetchTimer_ = new QTimer(this);
    prefetchTimer_->setSingleShot(true);
    prefetchTimer_->setInterval(SettleMs);
    connect(prefetchTimer_, &QTimer::timeout, this, &TImage::StartPrefetch);
}

TImage::~TImage() {
    // Sets the flags first, so that a prefetch still reading stops early and the wait for the
    // control's own worker is short.
    CancelPrefetch();
    lane_.reset();      // before the worker it runs on
    ownWorker_.reset(); // waits for a decode still running; its result goes with it
}

// Loads go through the lane, where a newer one supersedes the older; prefetches go straight to the
// worker and so do not supersede a load.
Worker& TImage::EnsureWorker() {
    if (worker_ == nullptr) {
        ownWorker_ = std::make_unique<Worker>();
        worker_ = ownWorker_.get();
    }
    if (!lane_) {
        lane_ = std::make_unique<Lane>(*worker_);
    }
    return *worker_;
}

// The worker is not owned and must outlive its use here. The lane is bound to the old worker, so
// it goes before the pointer changes, and the next load makes a new one. Passing null leads back
// to a worker of the control's own.
void TImage::SetWorker(Worker* worker, int priority) {
    CancelPrefetch();
    lane_.reset();
    worker_ = worker;
    priority_ = priority;
}

void TImage::LoadFrom(PictureSource source) {
    // This also empties the list of pictures waiting to be prefetched, so Prefetch has to be
    // called after LoadFrom, not before.
    CancelPrefetch();
    source_ = std::move(source);
    // SettingsChanged looks at full_ first; artwork left here would be drawn again in place of the
    // file.
    full_ = QImage();
    // A picture decoded a moment ago for the same settings is shown at once.
    if (cache_) {
        // Looks up by key text and request alone, without opening the file as LoadSource must.
        if (std::optional<DecodedPicture> hit = cache_->FindRecent(source_.key, Request())) {
            // An earlier load still running would otherwise finish later and replace this picture.
            CancelLoad();
            stale_ = false;
            Show(std::move(*hit), Request());
            Shown(true);
            // On this path the signal goes out before LoadFrom returns; after a decode it comes
            // later, from the callback.
            emit LoadFinished(LoadOutcome::Shown, {});
            prefetchTimer_->start();
            return;
        }
    }
    StartDecode(true);
}

// `report` is true for a load someone asked for and false for a redraw, whose failure is kept
// quiet.
void TImage::StartDecode(bool report) {
    stale_ = false;
    EnsureWorker();
    const PictureRequest request = Request();
    // The job gets copies of the source and request and a share of the cache, but not `this`,
    // since it runs while the control may change. The second function is the one that touches the
    // control.
    lane_->Start(
        [source = source_, request, cache = cache_](const CancelFlag& cancel) {
            return LoadSource(source, request, cache.get(), cancel);
        },
        [this, request, report](Loaded&& done) {
            // A failed load leaves the picture drawn before, which a later change of settings
            // draws again, not the file that failed.
            if (report && done.outcome != LoadOutcome::Shown) {
                source_ = shownSource_;
            }
            if (done.outcome == LoadOutcome::Shown) {
                if (cache_ && done.key) {
                    // Must come before Show, which moves the picture out of `done`.
                    cache_->Insert(*done.key, done.picture);
                }
                // Passes the request the decode was made with, not the present one, so that
                // shownFor_ describes drawn_ truthfully if the control was resized meanwhile.
                Show(std::move(done.picture), request);
                Shown(true);
            }
            // A redraw for new settings has no one to tell: the picture drawn before stays.
            if (report || done.outcome == LoadOutcome::Shown) {
                emit LoadFinished(done.outcome, done.picture.error);
            }
            // The neighbours come once the picture has settled.
            prefetchTimer_->start();
        },
        priority_);
}

// Runs after Show, whose natural_ it uses. The resize does not start another decode, because
// resizeEvent ignores size changes under auto-size.
void TImage::Shown(bool resized) {
    if (resized && autoSize_) {
        resize(natural_);
    }
    updateGeometry();
    update();
}

void TImage::SetPicture(const QImage& image) {
    CancelLoad();
    // Emptied before Show, which copies source_ into shownSource_; in the other order, artwork
    // would be remembered as the former file.
    source_ = {};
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
    source_ = {};
    full_ = QImage();
    stale_ = false;
    // An empty picture resets the image and the size together; its invalid size makes HasPicture
    // false.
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
    // The second half covers the time between a change of settings and the queued StartDecode,
    // when the lane has nothing to do yet.
    return (lane_ && lane_->Busy()) || (stale_ && !source_.Empty());
}

bool TImage::HasPicture() const {
    return natural_.isValid() && !natural_.isEmpty();
}

QSize TImage::PictureSize() const {
    return HasPicture() ? natural_ : QSize();
}

void TImage::SetCacheBytes(qint64 bytes) {
    if (!cache_) {
        // Made once and then kept, since running jobs hold a share of it; later calls change the
        // budget alone.
        cache_ = std::make_shared<PictureCache>();
    }
    cache_->SetBudget(bytes);
}

void TImage::Prefetch(std::vector<PictureSource> sources) {
    CancelPrefetch();
    prefetch_ = std::move(sources);
    // During a load the timer is left alone: the load's callback starts it when the load ends.
    if (!Loading()) {
        prefetchTimer_->start();
    }
}

bool TImage::PrefetchPending() const {
    return prefetchTimer_->isActive() && !prefetch_.empty();
}

void TImage::StartPrefetch() {
    // Emptying the list makes PrefetchPending false; without a cache the pictures are dropped, as
    // there is nowhere to put them.
    const std::vector<PictureSource> sources = std::exchange(prefetch_, {});
    if (!cache_) {
        return;
    }
    // Taken when the timer fires, so neighbours are decoded for the settings and size of that
    // moment.
    const PictureRequest request = Request();
    for (const PictureSource& source : sources) {
        if (cache_->FindRecent(source.key, request)) {
            continue;
        }
        prefetching_.push_back(EnsureWorker().Start(
            [source, request, cache = cache_](const CancelFlag& cancel) {
                return LoadSource(source, request, cache.get(), cancel);
            },
            [this](Loaded&& done) {
                if (done.outcome == LoadOutcome::Shown && done.key) {
                    cache_->Insert(*done.key, done.picture);
                }
            },
            PrefetchPriority, true));
    }
}

// Covers both stages: the list waiting for the timer, and jobs already given to the worker, which
// stop through their flags.
void TImage::CancelPrefetch() {
    prefetchTimer_->stop();
    for (const std::shared_ptr<CancelFlag>& flag : prefetching_) {
        flag->Set();
    }
    prefetching_.clear();
    prefetch_.clear();
}

void TImage::SetCenter(bool on) {
    // Setting the same value again must not cost a new decode; the other setters check likewise.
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
    autoSize_ = on;
    if (autoSize_ && HasPicture()) {
        // Done while autoSize_ is already true, so resizeEvent stays quiet and SettingsChanged
        // below asks for the one redraw.
        resize(natural_);
    }
    updateGeometry();
    SettingsChanged();
}

QSize TImage::sizeHint() const {
    return autoSize_ && HasPicture() ? natural_ : QWidget::sizeHint();
}

PictureRequest TImage::Request() const {
    // Filled by position: autoSize_ lands in wholePicture, so a new field in PictureRequest has to
    // be matched here.
    return {size(), center_, proportional_, stretch_, autoSize_, devicePixelRatioF()};
}

// Artwork, cached, decoded and empty pictures all pass through here, so the fields describing the
// drawing change together. source_ must already name where the picture came from, and repainting
// is left to the caller.
void TImage::Show(DecodedPicture picture, const PictureRequest& madeFor) {
    shownSource_ = source_;
    natural_ = picture.natural;
    drawn_ = std::move(picture.image);
    drawnAt_ = picture.at;
    shownFor_ = madeFor;
}

// Artwork is placed again at once. A file is decoded again in the background, once for several
// settings changed in a row (a tab switches Stretch and Proportional one after the other).
void TImage::SettingsChanged() {
    if (!full_.isNull()) {
        const PictureRequest request = Request();
        Show(PlaceImage(full_, request), request);
        update();
    } else if (!source_.Empty()) {
        stale_ = true;
        RedrawLater();
    }
}

void TImage::RedrawLater() {
    if (redrawPosted_) {
        return;
    }
    redrawPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the decode starts, so that a change made from then on can post a redraw
            // of its own.
            redrawPosted_ = false;
            // A load since then has already asked for the present settings.
            if (stale_ && !source_.Empty()) {
                StartDecode(false);
            }
        },
        Qt::QueuedConnection);
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    // Moved to a screen of another pixel density: decoded again, never here.
    if (!source_.Empty() && !stale_ && devicePixelRatioF() != shownFor_.devicePixelRatio) {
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
    // The press is taken and cleared before Click goes out. A release outside the control clears
    // it as well but does not click, so dragging off the picture calls the click off.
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
    // Returning to the size the drawing was made for needs no new one. Under auto-size the frame
    // plays no part in the placement.
    if (!autoSize_ && size() != shownFor_.frame) {
        SettingsChanged();
    }
}

} // namespace platform
