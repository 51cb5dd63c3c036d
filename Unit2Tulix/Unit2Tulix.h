#pragma once

#include <QDialog>
#include <QMargins>
#include <filesystem>
#include <functional>
#include <string>

class QScrollArea;

namespace platform {
class TImage;
}

// The picture viewer: an item's full-size picture at its own size, opened modally from the main
// window. It is always wholly on the main window's screen, title bar included; the picture is
// scrollable when it is larger than that.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    // Where the picture's path (a collection path text) comes from: the main window's full-size
    // picture path at the moment the viewer is shown.
    void SetPathSource(std::function<std::string()> source) { pathSource_ = std::move(source); }

    // Shows the viewer, sized for the picture it is going to show, at the top-left corner of the
    // main window's screen, and returns when the user closes it.
    void ShowModal();

    // Starts loading the picture named by the path source (its header at once, the pixels in the
    // background, with a busy cursor); the window takes the picture's size once it is decoded.
    void FormActivate();

    platform::TImage* Image1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    [[nodiscard]] std::filesystem::path PictureFile() const;
    // Sizes and places the window for a picture of `picture` pixels within the available area of
    // the main window's screen.
    void Fit(QSize picture);
    void FitToPicture();

    QScrollArea* scroll_ = nullptr;
    std::function<std::string()> pathSource_;
    // The frame the window system put around the viewer when it was last shown; none before.
    QMargins frame_;
};
