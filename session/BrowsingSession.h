#pragma once

#include "Catalogue.h"
#include "FileLookup.h"
#include "ListModel.h"
#include "Navigation.h"
#include "Picture.h"
#include "Worker.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {
class LineCollator;
}

namespace session {

// The order in which the medium's one read head serves: what the user is looking at first, then
// the picture they asked to see in full; a prefetch (priority 0) waits for both and gives way.
inline constexpr int SelectionPriority = 2;
inline constexpr int ViewerPriority = 1;

// Selections that follow each other within this time come from a held key (30 a second repeat
// 33 ms apart): while they come, a preview whose file is still being looked up or opened is given
// up, and the current one is asked for only once they pause. A seek begun cannot be cut short, so
// a preview asked for at every repeat would leave the head in the middle of a seek for an item
// already passed when the keys stop.
inline constexpr int BurstPauseMs = 40;

// One browsing of a collection: its medium, the catalogue loaded from it, where the user is
// (section, tab, the item list and the one current item) and what the windows are to show for
// it. No widget: the main window builds the controls, forwards the user's input here and draws
// what the session says through its signals.
//
// Everything that reads the medium runs on the session's worker, the medium's one read head, in
// the order of the priorities above; nothing here touches the medium on the calling thread. A
// job whose answer a newer selection has made pointless is dropped before it reaches the medium.
// When the medium cannot be read (a disc ejected, a share gone), the session says so once and
// looks for it every second; when it is back, browsing goes on where it was.
class BrowsingSession : public QObject {
    Q_OBJECT
  public:
    // Starts loading the catalogue from `medium` at once, beside whatever the caller does next.
    explicit BrowsingSession(std::shared_ptr<medium::Medium> medium, QObject* parent = nullptr);
    ~BrowsingSession() override;

    // The medium's one read head: the windows' pictures are read through it too.
    [[nodiscard]] platform::Worker& Head() { return *head_; }
    [[nodiscard]] const platform::Worker& Head() const { return *head_; }
    [[nodiscard]] const medium::Medium& Medium() const { return *medium_; }

    // The main window's first showing: the start-up routine runs once the catalogue is loaded.
    void Start();

    // A press on section `section` (1 to 7): the row of the section table to carry out. The
    // window puts up the section's captions and then chooses the row's opening tab.
    const SectionRow& ChooseSection(int section);
    // A click on tab `tab` (1 to 4) of the current section: the cell to carry out. A tab that
    // opens a folder asks for it (FolderWanted) and changes nothing else here.
    const TabCell& ChooseTab(int tab);
    // The list of the category chosen last, from its first item, its preview drawn afresh.
    void ReloadList();

    // The item list: the model the list's controls show and move.
    [[nodiscard]] platform::ListModel& List() { return list_; }
    [[nodiscard]] const platform::ListModel& List() const { return list_; }
    // A click on row slot `slot` (1 to 25).
    void ClickSlot(int slot);
    // A double click on row slot `slot`: its item's folder in the file manager.
    void DoubleClickSlot(int slot);
    // A key pressed in the list, before the list applies it: Enter opens the current item's
    // folder when its row is in view.
    void KeyDown(int key);
    // The item in row `row` (from 0) made current and its folder opened, as a screen reader's
    // action on that item asks.
    void OpenItem(int row);

    // The pointer moved over the preview: whether the item has a full-size picture to view.
    void PointAtPreview();
    // A click on the preview (or its key): the item's full-size picture in the viewer, when it has
    // one.
    void ViewPicture();
    // How the preview's load ended (the window's picture control tells it).
    void PreviewLoaded(platform::LoadOutcome outcome, const QString& message);
    // How the viewer's load ended.
    void ViewerLoaded(platform::LoadOutcome outcome, const QString& message);

    // What the windows and the tests read.
    [[nodiscard]] const catalogue::Catalogue& Catalogue() const { return catalogue_; }
    [[nodiscard]] const session::Navigation& Navigation() const { return navigation_; }
    [[nodiscard]] int CurrentSection() const { return navigation_.CurrentSection(); }
    [[nodiscard]] int CurrentCategory() const { return navigation_.CurrentCategory(); }
    [[nodiscard]] int SelectedSlot() const { return selectedSlot_; }
    [[nodiscard]] const std::string& LastPreviewPath() const { return lastPreviewPath_; }
    [[nodiscard]] const std::string& FullPicturePath() const { return fullPicturePath_; }
    // Item `item` (from 1) of the current category: its name and description as shown.
    [[nodiscard]] QString ItemName(int item) const;
    [[nodiscard]] QString ItemDescription(int item) const;
    [[nodiscard]] int ItemCount() const;
    // The item in the list's current row, as the viewer shows it.
    [[nodiscard]] QString CurrentItemName() const;
    // The catalogue is on screen (the start-up routine has run).
    [[nodiscard]] bool Started() const { return shown_; }
    // No reading of the medium under way or waiting for the selection to settle.
    [[nodiscard]] bool Idle() const {
        return head_->Idle() && !settled_.isActive() && !previewDue_;
    }
    // The collection can be read now, as far as the session knows.
    [[nodiscard]] bool Readable() const { return state_ != State::Unreadable; }

  signals:
    // The catalogue is loaded and the start-up routine begins: the window puts the design's
    // captions aside (CatalogueShown follows once the first list is in place).
    void StartingUp();
    void CatalogueShown();
    // The catalogue could not be loaded (its error follows as ErrorFound): the window stays as
    // designed, every category empty.
    void LoadFailed();
    // The 25 rows of the list window show other texts.
    void RowsChanged();
    // Row slot `slot` (1 to 25) is the selected one; 0: none is.
    void HighlightChanged(int slot);
    // The preview is to show the picture of `source`; `neighbours` may be decoded beforehand.
    void PreviewWanted(const platform::PictureSource& source,
                       const std::vector<platform::PictureSource>& neighbours);
    // The preview asked for last is no longer wanted and the next one is not asked for yet: its
    // read stops; the picture shown stays.
    void PreviewDropped();
    // The preview shows its picture, or the placeholder, or neither.
    void PreviewShown(bool picture, bool placeholder);
    void DescriptionChanged(const QString& caption, const QString& hint);
    // Whether the item in the current row has a full-size picture (the hand over the preview).
    void FullPictureKnown(bool present);
    // The viewer is to show the picture of `source`, modally, sized for `picture` (its size as its
    // header gives it; invalid when the header could not be read).
    void ViewerWanted(const platform::PictureSource& source, QSize picture);
    // The full-size picture was asked for and the item has none.
    void NoFullPicture();
    // The file manager is to show this folder of this machine.
    void FolderWanted(const std::filesystem::path& folder);
    // A failure to report in the error box.
    void ErrorFound(const QString& message);

  private:
    enum class State { Loading, Ready, Failed, Unreadable };
    struct Loaded;
    struct Check {
        std::string path; // the full-size picture path text asked about
        std::optional<std::string> found;
        QSize size; // the picture's own size, when it was asked for the viewer
        std::chrono::steady_clock::time_point at;
    };

    void StartLoading();
    void CatalogueLoaded(Loaded&& loaded);
    void RunStartup();

    void LoadCategoryList();
    void GridClick();
    void TopLeftChanged();
    void SelectSlot(int slot);
    void ShowSelectedItem();
    void AskPreview(int item);
    void DescriptionStep(int item);
    [[nodiscard]] platform::PictureSource
    SourceOf(const std::string& path, std::shared_ptr<std::atomic<bool>> opened = {}) const;
    [[nodiscard]] std::vector<platform::PictureSource> NeighboursOf(int item) const;
    void OpenSelectedItem();
    void OpenFolder(const std::string& path1251);

    void UpdateFullPicturePath();
    void CheckFullPicture(bool thenView);
    [[nodiscard]] bool KnowsFullPicture() const;

    // The medium's health.
    void Report(const QString& message);
    void ReadFailed(const QString& message);
    void Suspect();
    void Settled();
    void Probe();
    void MediumAnswered(int error);
    [[nodiscard]] QString Where() const;

    std::shared_ptr<medium::Medium> medium_;
    std::shared_ptr<catalogue::Finder> finder_;
    std::unique_ptr<platform::Worker> head_;
    platform::Lane previewLane_{*head_};
    platform::Lane checkLane_{*head_};

    catalogue::Catalogue catalogue_;
    // The collation, built and used on the worker only.
    std::shared_ptr<std::shared_ptr<const catalogue::LineCollator>> collator_ =
        std::make_shared<std::shared_ptr<const catalogue::LineCollator>>();
    session::Navigation navigation_{catalogue_};
    platform::ListModel list_;
    int selectedSlot_ = 0;
    std::string lastPreviewPath_;
    bool placeholderWanted_ = true; // for the preview asked for last
    // Set once nothing of the preview asked for last waits for the head: its file has been looked
    // up and opened on the worker (from then on its read stops within one block), or its load has
    // ended or been given up.
    std::shared_ptr<std::atomic<bool>> previewOpened_ = std::make_shared<std::atomic<bool>>(true);
    // Started by every new selection: while it runs, the next one comes from a held key.
    QTimer burstPause_;
    bool previewDue_ = false; // the current preview waits for the keys to pause
    std::string fullPicturePath_;
    std::optional<Check> check_;
    bool checkThenView_ = false;

    State state_ = State::Loading;
    bool loaded_ = false;  // the catalogue has been read
    bool started_ = false; // the window has been shown
    bool shown_ = false;   // the start-up routine has run
    // What waits for the selection to settle: the full-size picture's check and a look at the
    // medium after a missing preview. On a disc each is a seek the next selection would wait for.
    QTimer settled_;
    bool fullCheckDue_ = false;
    bool probeDue_ = false;
    bool probing_ = false;
    std::chrono::steady_clock::time_point probedAt_;
    QString readFailure_; // a file that could not be read, told once the medium is known to be there
    QTimer probeTimer_;
};

} // namespace session
