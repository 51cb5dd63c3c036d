#pragma once

#include "Catalogue.h"
#include "FormLayout.h"
#include "Navigation.h"

#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QScrollArea;
class TForm2;

namespace catalogue {
class LineCollator;
}

namespace platform {
class TImage;
class TLabel;
class TPanel;
class TScrollBar;
class TShape;
class TStringGrid;
class TTimer;
class Shell;
class Worker;
} // namespace platform

// The main window: a fixed 800 x 600 borderless window that browses the catalogue of the
// collection in the working directory by section and tab.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The viewer shows the full-size picture of the item this window points it to.
    void SetViewer(TForm2* viewer);
    void SetShell(std::unique_ptr<platform::Shell> shell);

    // The start-up routine; the window's first showing runs it.
    void FormActivate();

    // Navigation and actions, as the controls' events run them.
    void MenuMouseDown(int section);
    void ppunktClick(int tab);
    void LabelClick(int slot);
    void LabelDblClick(int slot);
    void bsSkinStringGrid1Click();
    void bsSkinStringGrid1TopLeftChanged();
    void bsSkinStringGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ImageShotMouseMove();
    void ImageShotClick();
    void ImageLinkClick();
    void MenuMouseMove(int section);
    void Image2MouseMove();
    void ppunkt2MouseMove();
    void Timer1Timer();
    void Timer2Timer();
    void Image4Click();
    void Image5Click();

    // State the rest of the program and the tests read.
    [[nodiscard]] const catalogue::Catalogue& Catalogue() const { return catalogue_; }
    [[nodiscard]] int CurrentSection() const { return navigation_.CurrentSection(); }
    [[nodiscard]] int CurrentCategory() const { return navigation_.CurrentCategory(); }
    [[nodiscard]] const form1::Navigation& Navigation() const { return navigation_; }
    [[nodiscard]] int SelectedSlot() const { return selectedSlot_; }
    [[nodiscard]] const std::string& LastPreviewPath() const { return lastPreviewPath_; }
    [[nodiscard]] const std::string& FullPicturePath() const { return fullPicturePath_; }
    [[nodiscard]] QString PublisherAddress() const;
    // The description of item i (from 1) of the current category, as the window shows it.
    [[nodiscard]] QString ItemDescription(int item) const;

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

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CreateHeaderAndPanels();
    void CreateNavigation();
    void CreateListAndDetail();
    void ApplySkin();
    void Connect();

    void LoadCatalogue();
    void LoadCategoryList();
    void FillVisibleRows();
    void SetRowCursors();
    void ClearRowHighlight();
    void ShowSelectedItem();
    void DescriptionStep(int item);
    void PrefetchNeighbours(int item);
    void OpenSelectedItem();
    void RelayoutTabs();
    void ApplyListAndDetail(bool includingGrid);
    void ApplyWideList();
    void ApplyDisplay(form1::PreviewDisplay display);
    void SetTabStyles(int activeTab);
    void ListReload();
    void SetTabColors(const QColor& color);
    void SetDescription(const QString& caption);
    void UpdateFullPicturePath();

    catalogue::Catalogue catalogue_;
    // The order of the catalogue's lines, built beside the window (building it from its rules
    // takes a while) for the start-up routine's load.
    std::shared_ptr<const catalogue::LineCollator> collator_;
    std::unique_ptr<platform::Worker> collation_; // gone before what it hands over to

    form1::Navigation navigation_{catalogue_};
    int selectedSlot_ = 0;
    std::string lastPreviewPath_;
    std::string fullPicturePath_;
    bool started_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;

    QWidget* client_ = nullptr;
    QWidget* aboutBox_ = nullptr;
    TForm2* viewer_ = nullptr;
    std::unique_ptr<platform::Shell> shell_;
};
