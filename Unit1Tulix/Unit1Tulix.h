#pragma once

#include "FormLayout.h"
#include "Shortcuts.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

class QScrollArea;
class TForm2;

namespace medium {
class Medium;
}

namespace platform {
class Motion;
class TImage;
class TLabel;
class TPanel;
class TScrollBar;
class TShape;
class TStringGrid;
class TTimer;
class Shell;
struct PictureSource;
} // namespace platform

namespace session {
class BrowsingSession;
struct SectionRow;
} // namespace session

// The main window: a fixed 800 x 600 borderless window that browses the catalogue of the
// collection on a medium by section and tab. It builds its controls, forwards the user's input to
// its browsing session and draws what the session says; the session decides everything else and
// reads the medium, never this window.
//
// Its controls are named as the design names them (object names "Menu1", "ppunkt2", "Label7",
// "ImageShot", ...), which is how tests and assistive technology find them.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(std::shared_ptr<medium::Medium> medium, QWidget* parent = nullptr);
    ~TForm1() override;

    // The viewer shows the full-size pictures this window points it to.
    void SetViewer(TForm2* viewer);
    void SetShell(std::unique_ptr<platform::Shell> shell);

    [[nodiscard]] session::BrowsingSession& Session() { return *session_; }
    [[nodiscard]] const session::BrowsingSession& Session() const { return *session_; }
    // The publisher's web address, from the settings read when the window was made.
    [[nodiscard]] QString PublisherAddress() const { return publisherAddress_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void NameControls();
    void CreateHeaderAndPanels();
    void CreateNavigation();
    void CreateListAndDetail();
    void ApplySkin();
    void Connect();
    void ConnectSession();
    void DescribeForScreenReaders();

    // What the session says.
    void ShowDesignNames(bool shown);
    void StartingUp();
    void CatalogueShown();
    void FillVisibleRows();
    void ShowHighlight(int slot);
    void ShowPreview(const platform::PictureSource& source,
                     const std::vector<platform::PictureSource>& neighbours);
    void ShowPreviewVisibility(bool picture, bool placeholder);
    void ShowDescription(const QString& caption, const QString& hint);
    void ShowViewer(const platform::PictureSource& source, QSize picture);
    void SayNothingToView();

    // The user's input.
    void MenuMouseDown(int section);
    void ppunktClick(int tab);
    void RunShortcut(const form1::Shortcut& shortcut);
    void MenuMouseMove(int section);
    void Image2MouseMove();
    void ppunkt2MouseMove();
    void Timer1Timer();
    void Timer2Timer();
    void FollowMotionPreference();
    void StopBlinking();
    void ScrollDescription(QAbstractSlider::SliderAction step);
    void Image4Click();
    void Image5Click();
    void ImageLinkClick();

    void SetRowCursors();
    void ClearRowHighlight();
    void RelayoutTabs();
    void ApplyListAndDetail(bool includingGrid);
    void ApplyWideList();
    void ApplyDisplay(session::PreviewDisplay display);
    void SetTabStyles(int activeTab);
    void ListReload();
    void SetTabColors(const QColor& color);
    void SetDescription(const QString& caption);

    std::unique_ptr<session::BrowsingSession> session_;
    QString publisherAddress_;
    bool started_ = false;
    // The tab captions blink until the pointer first passes over them, and not at all while the
    // desktop or assistive technology wants nothing to move.
    platform::Motion* motion_ = nullptr;
    bool captionsSettled_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;

    QWidget* client_ = nullptr;
    QWidget* aboutBox_ = nullptr;
    TForm2* viewer_ = nullptr;
    std::unique_ptr<platform::Shell> shell_;

    // The controls, named as the design names them.
    platform::TImage* Image1 = nullptr;
    platform::TPanel* Panel1 = nullptr;
    platform::TPanel* Panel2 = nullptr;
    platform::TImage* Image2 = nullptr;
    platform::TShape* Shape4 = nullptr;
    std::array<platform::TImage*, form1::SectionCount> SectionButtons{}; // Image6 ... Image12
    std::array<platform::TImage*, form1::SectionCount> Markers{};        // punkt1a ... punkt7a
    std::array<platform::TLabel*, form1::SectionCount> Menus{};          // Menu1 ... Menu7
    std::array<platform::TLabel*, form1::TabCount> TabCaptions{};        // ppunkt1 ... ppunkt4
    platform::TShape* Shape1 = nullptr;
    platform::TShape* Shape2 = nullptr;
    platform::TShape* Shape3 = nullptr;
    platform::TLabel* LabelPodScreenwotom = nullptr;
    platform::TImage* ImageShot = nullptr;
    std::array<platform::TLabel*, form1::SlotCount> Slots{}; // Label1 ... Label25
    platform::TLabel* LabelAboutText = nullptr;
    platform::TImage* ImageLink = nullptr;
    platform::TStringGrid* bsSkinStringGrid1 = nullptr;
    platform::TScrollBar* bsSkinScrollBar1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    platform::TLabel* LabelAbout = nullptr;
    platform::TImage* Image3 = nullptr;
    platform::TImage* Image4 = nullptr;
    platform::TImage* Image5 = nullptr;
    platform::TTimer* Timer1 = nullptr;
    platform::TTimer* Timer2 = nullptr;
};
