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

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    platform::SetAccessibleRole(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Screenshot"));
    setFont(platform::UiFont(11));
    setModal(true);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    Image1 = new platform::TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetAutoSize(true);
    Image1->resize(168, 165);
    scroll_->setWidget(Image1);
    platform::SetAccessibleRole(Image1, QAccessible::Graphic);
    platform::SetAccessibleChildren(this, {Image1});
    // The window takes the picture's size once it is decoded; a picture that fails to decode
    // leaves the one shown before.
    connect(Image1, &platform::TImage::LoadFinished, this,
            [this](platform::LoadOutcome outcome, const QString& message) {
                unsetCursor();
                if (outcome == platform::LoadOutcome::Shown) {
                    FitToPicture();
                }
                emit PictureLoaded(outcome, message);
            });
    resize(176, 192);
    scroll_->setGeometry(rect());
}

void TForm2::SetWorker(platform::Worker* worker, int priority) {
    Image1->SetWorker(worker, priority);
}

void TForm2::SetPictureName(std::function<QString()> name) {
    platform::SetAccessibleNameSource(Image1, std::move(name));
}

void TForm2::ShowModal(platform::PictureSource source) {
    source_ = std::move(source);
    move(0, 0);
    exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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

void TForm2::FitToPicture() {
    const QSize picture = Image1->PictureSize();
    Image1->resize(picture);
    QSize client = picture;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - geometry().size();
        client = client.boundedTo(available.size() - frame);
    }
    // Fixed rather than resized: the window follows its picture, not the user's sizing, and a
    // Wayland compositor's configure that crosses this change (still carrying the size the window
    // was first shown at) cannot shrink it back.
    setFixedSize(client);
    scroll_->setGeometry(0, 0, client.width(), client.height());
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
    move(0, 0);
}
