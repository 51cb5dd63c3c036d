#pragma once

#include "Picture.h"

#include <QDialog>
#include <QMargins>
#include <functional>

class QScrollArea;

namespace platform {
class TImage;
class Worker;
} // namespace platform

// The picture viewer: an item's full-size picture at its own size, opened modally from the main
// window. It is always wholly on the main window's screen, title bar included; the picture is
// scrollable when it is larger than that. Its picture control is named "Image1", as the design
// names it.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    // Where the picture is read: the worker of the medium it lies on, at `priority`.
    void SetWorker(platform::Worker* worker, int priority);
    // What the picture is called for assistive technology, asked each time: the item's name. The
    // window is named after it too ("Screenshot — <item>"); its caption stays the design's.
    void SetPictureName(std::function<QString()> name);

    // Shows the viewer with the picture of `source`, sized for that picture (`picture`, its size
    // as its header gives it) at the top-left corner of the main window's screen, and returns when
    // the user closes it.
    void ShowModal(platform::PictureSource source, QSize picture);

  signals:
    // How loading the picture ended.
    void PictureLoaded(platform::LoadOutcome outcome, const QString& message);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Starts loading the picture (in the background, with a busy cursor); the window takes the
    // picture's size once it is decoded.
    void FormActivate();
    // Sizes and places the window for a picture of `picture` pixels within the available area of
    // the main window's screen.
    void Fit(QSize picture);
    void FitToPicture();

    platform::TImage* Image1 = nullptr;
    QScrollArea* scroll_ = nullptr;
    platform::PictureSource source_;
    // The frame the window system put around the viewer when it was last shown; none before.
    QMargins frame_;
};
