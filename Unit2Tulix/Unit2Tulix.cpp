#include "Unit2Tulix.h"

#include "Accessible.h"
#include "Application.h"
#include "Label.h"
#include "Picture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Room for what a window system adds to a window and does not tell: a window manager's frame
// before the window's first showing, and on Wayland the title bar and borders of decorations the
// compositor draws itself, and the panels, of which a client is never told (its screens' available
// geometry is the whole output).
constexpr QMargins UntoldSurround(16, 96, 16, 16);

bool Wayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QMargins Larger(const QMargins& a, const QMargins& b) {
    return {qMax(a.left(), b.left()), qMax(a.top(), b.top()), qMax(a.right(), b.right()),
            qMax(a.bottom(), b.bottom())};
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    platform::SetAccessibleRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Screenshot"));
    setFont(platform::UiFont(11));
    setModal(true);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    // The keyboard is on the picture, named after its item, rather than on a nameless frame; the
    // keys it does not take (the arrows and page keys of a large picture) reach the scroll area.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The picture fills whatever size the window gets, its own or the one the window system gives
    // a window too large for the screen.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    Image1 = new platform::TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetAutoSize(true);
    Image1->setFocusPolicy(Qt::StrongFocus);
    Image1->resize(168, 165);
    scroll_->setWidget(Image1);
    platform::SetAccessibleRole(Image1, QAccessible::Graphic);
    platform::SetAccessibleChildren(this, {Image1});
    // The window takes the picture's size once it is decoded; a picture that fails to decode
    // leaves the one shown before, and the window takes that one's size again.
    connect(Image1, &platform::TImage::LoadFinished, this,
            [this](platform::LoadOutcome outcome, const QString& message) {
                unsetCursor();
                FitToPicture();
                emit PictureLoaded(outcome, message);
            });
    resize(176, 192);
}

void TForm2::SetWorker(platform::Worker* worker, int priority) {
    Image1->SetWorker(worker, priority);
}

void TForm2::SetPictureName(std::function<QString()> name) {
    // The window's name tells a screen reader's user whose picture it is before they look inside.
    platform::SetAccessibleNameSource(this, [this, name] {
        const QString item = name();
        return item.isEmpty() ? windowTitle() : windowTitle() + QStringLiteral(" — ") + item;
    });
    platform::SetAccessibleNameSource(Image1, std::move(name));
}

void TForm2::ShowModal(platform::PictureSource source, QSize picture) {
    source_ = std::move(source);
    // Sized and placed before it shows: a compositor places a window by the size it first shows
    // with, and where the window grows later is its own choice. A picture whose header could not
    // be read keeps the one shown before, and the load reports the failure.
    Fit(picture.isValid() && !picture.isEmpty() ? picture : Image1->PictureSize());
    exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Image1->setFocus();
    // Loaded once the window is up, as its own event: a picture that fails to decode then ends in
    // the error box like any other failing handler, and the viewer stays open.
    QTimer::singleShot(0, this, [this] { platform::Guarded([this] { FormActivate(); }); });
}

void TForm2::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Closed before its picture was ready: nobody is waiting for it any more.
    Image1->CancelLoad();
    unsetCursor();
}

void TForm2::FormActivate() {
    if (source_.Empty()) {
        return;
    }
    Image1->LoadFrom(source_);
    // A picture of a hundred megapixels takes a while: say that something is happening.
    if (Image1->Loading()) {
        setCursor(Qt::BusyCursor);
    }
}

void TForm2::Fit(QSize picture) {
    const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : this;
    const QScreen* screen = main->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    if (isVisible() && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull()) {
        frame_ = windowHandle()->frameMargins();
    }
    const QMargins surround =
        frame_.isNull() || Wayland() ? Larger(frame_, UntoldSurround) : frame_;
    const QSize room = area.marginsRemoved(surround).size();
    const bool fits = picture.width() <= room.width() && picture.height() <= room.height();
    // A window already up and maximised is left as the window system made it.
    if (picture.isEmpty() || (!fits && isVisible() && isMaximized())) {
        return;
    }
    if (fits) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        // Fixed rather than resized: the window follows its picture, not the user's sizing, and
        // a Wayland compositor's configure that crosses this change (still carrying the size the
        // window was first shown at) cannot shrink it back (on Wayland its smallest size is
        // what holds it).
        if (Wayland()) {
            // Qt tells the compositor the limits without the title bar and borders it draws
            // itself; a largest size below the window's own makes mutter place the window at the
            // screen's corner, under GNOME Shell's top bar. The largest size leaves room for that
            // frame once it is known, and before that there is none. Never smaller than the
            // smallest on the way, so that no limit the compositor is told is below the window.
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            setMinimumSize(picture);
            if (!frame_.isNull()) {
                setMaximumSize(picture.grownBy(frame_));
            }
            resize(picture);
        } else {
            setFixedSize(picture);
        }
    } else {
        // Too large to show whole. Maximised, the window takes what the window system can show,
        // its frame and panels counted; where nothing maximises it (an X server without a window
        // manager, sway) it keeps the room estimated here. Never larger than its picture.
        setMinimumSize(picture.boundedTo(room / 2));
        setMaximumSize(picture);
        resize(picture.boundedTo(room));
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // The frame's top-left corner; where the window system places windows itself (Wayland), its
    // own choice.
    move(area.topLeft());
}

void TForm2::FitToPicture() {
    if (!Image1->HasPicture()) {
        return;
    }
    Image1->resize(Image1->PictureSize());
    Fit(Image1->PictureSize());
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
}
