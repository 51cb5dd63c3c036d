#include "Picture.h"

#include "Application.h"
#include "Jpeg.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QRect PlacePicture(QSize picture, QSize frame, bool center, bool proportional, bool stretch) {
    int w = picture.width();
    int h = picture.height();
    const int frameW = frame.width();
    const int frameH = frame.height();
    if (stretch || (proportional && (w > frameW || h > frameH))) {
        if (proportional && w > 0 && h > 0) {
            const double ratio = static_cast<double>(w) / h;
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
    return {drawn, drawn & QRect(QPoint(0, 0), request.frame)};
}

QImage ScaleAndCut(const QImage& whole, const Placement& placement) {
    const QSize size = placement.drawn.size();
    QImage drawn = whole.size() == size
                       ? whole
                       : whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect part = placement.visible.translated(-placement.drawn.topLeft());
    return part == drawn.rect() ? drawn : drawn.copy(part);
}

namespace {

[[nodiscard]] bool IsJpegSuffix(const QString& suffix) {
    return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif";
}

// A picture with a device pixel ratio above 1 (artwork drawn for HiDPI screens) is placed by its
// size in the window's pixels and cut from its own pixels, which it keeps.
[[nodiscard]] DecodedPicture PlaceImage(const QImage& whole, const PictureRequest& request) {
    DecodedPicture result;
    const qreal ratio = whole.devicePixelRatio();
    result.natural = whole.deviceIndependentSize().toSize();
    const Placement placement = PlaceInFrame(result.natural, request);
    if (!placement.visible.isEmpty()) {
        const auto device = [ratio](const QRect& r) {
            return QRect((QPointF(r.topLeft()) * ratio).toPoint(),
                         (QSizeF(r.size()) * ratio).toSize());
        };
        result.image = ScaleAndCut(whole, {device(placement.drawn), device(placement.visible)});
        result.image.setDevicePixelRatio(ratio);
        result.at = placement.visible.topLeft();
    }
    return result;
}

[[nodiscard]] DecodedPicture ReadWithQt(const std::filesystem::path& file, const QString& suffix,
                                        const PictureRequest& request) {
    DecodedPicture result;
    const QByteArray format = suffix.toLatin1();
    if (suffix.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) {
        result.error = suffix.isEmpty()
                           ? QStringLiteral("Unknown picture file extension ()")
                           : QStringLiteral("Unknown picture file extension (.%1)").arg(suffix);
        return result;
    }
    QFile input;
    if (!OpenPictureFile(input, file, result.error)) {
        return result;
    }
    QImageReader reader(&input, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isValid() && qint64{size.width()} * size.height() > MaxPicturePixels) {
        result.natural = size;
        result.error = QStringLiteral("Picture too large (%1 × %2 pixels)")
                           .arg(size.width())
                           .arg(size.height());
        return result;
    }
    QImage whole;
    if (!reader.read(&whole)) {
        result.error = QStringLiteral("Cannot read picture \"%1\": %2")
                           .arg(PathForMessage(file), reader.errorString());
        return result;
    }
    return PlaceImage(whole, request);
}

} // namespace

bool OpenPictureFile(QFile& input, const std::filesystem::path& file, QString& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
    } else if (fd >= 0 && input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return true;
    }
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

DecodedPicture DecodePictureFile(const std::filesystem::path& file, const PictureRequest& request) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (IsJpegSuffix(suffix)) {
        return DecodeJpeg(file, request);
    }
    return ReadWithQt(file, suffix, request);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void TImage::LoadFromFile(const std::filesystem::path& file) {
    DecodedPicture picture = DecodePictureFile(file, Request());
    if (!picture.Ok()) {
        throw std::runtime_error(picture.error.toStdString());
    }
    file_ = file;
    full_ = QImage();
    Show(std::move(picture));
    if (autoSize_) {
        resize(natural_);
    }
    updateGeometry();
    update();
}

void TImage::SetPicture(const QImage& image) {
    file_.clear();
    full_ = image;
    Show(PlaceImage(full_, Request()));
    if (autoSize_) {
        resize(natural_);
    }
    updateGeometry();
    update();
}

void TImage::Clear() {
    file_.clear();
    full_ = QImage();
    Show(DecodedPicture{});
    updateGeometry();
    update();
}

bool TImage::HasPicture() const {
    return natural_.isValid() && !natural_.isEmpty();
}

QSize TImage::PictureSize() const {
    return HasPicture() ? natural_ : QSize();
}

void TImage::SetCenter(bool on) {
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
        resize(natural_);
    }
    updateGeometry();
    SettingsChanged();
}

QSize TImage::sizeHint() const {
    return autoSize_ && HasPicture() ? natural_ : QWidget::sizeHint();
}

PictureRequest TImage::Request() const {
    return {size(), center_, proportional_, stretch_, autoSize_};
}

void TImage::Show(DecodedPicture picture) {
    natural_ = picture.natural;
    drawn_ = std::move(picture.image);
    drawnAt_ = picture.at;
    frame_ = size();
    stale_ = false;
}

// Several settings often change in a row (a tab switches Stretch and Proportional one after the
// other), and a hidden control need not draw at all: the picture is made again when next painted.
void TImage::SettingsChanged() {
    if (HasPicture()) {
        stale_ = true;
        update();
    }
}

void TImage::Redecode() {
    stale_ = false;
    if (!file_.empty()) {
        // The file was decoded when it was loaded; if it has changed or vanished since, the
        // picture drawn before stays, as painting has no one to report an error to.
        DecodedPicture picture = DecodePictureFile(file_, Request());
        if (picture.Ok()) {
            Show(std::move(picture));
        }
    } else if (!full_.isNull()) {
        Show(PlaceImage(full_, Request()));
    }
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    if (stale_) {
        Redecode();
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
    if (!autoSize_ && size() != frame_) {
        SettingsChanged();
    }
}

} // namespace platform
