#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QScrollArea;

namespace platform {
class TImage;
}

// The picture viewer: an item's full-size picture at its own size, opened modally from the main
// window. The picture is scrollable when it is larger than the screen.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    // Where the picture's path (a collection path text) comes from: the main window's full-size
    // picture path at the moment the viewer is shown.
    void SetPathSource(std::function<std::string()> source) { pathSource_ = std::move(source); }

    // Shows the viewer at the screen's top-left corner and returns when the user closes it.
    void ShowModal();

    // Starts loading the picture named by the path source (its header at once, the pixels in the
    // background, with a busy cursor); the window takes the picture's size once it is decoded.
    void FormActivate();

    platform::TImage* Image1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FitToPicture();

    QScrollArea* scroll_ = nullptr;
    std::function<std::string()> pathSource_;
};
