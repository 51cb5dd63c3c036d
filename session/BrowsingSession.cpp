#include "BrowsingSession.h"

#include "CategoryTable.h"
#include "Collation.h"
#include "Encoding.h"
#include "Label.h"
#include "ShownText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace session {
namespace {

// How often a medium that cannot be read is looked for again.
constexpr std::chrono::milliseconds ProbeEvery{1000};

// Whether the collection can be read: its root listed, its DB folder in it, and a file of it
// opened (a disc image answers listings from its index, and only opening tells that the image
// file is still there). 0 or the errno.
[[nodiscard]] int ProbeMedium(catalogue::Finder& finder) {
    medium::Medium& medium = finder.Medium();
    std::vector<medium::Entry> entries;
    if (const int error = medium.List("", entries); error != 0) {
        return error;
    }
    const bool hasDb = std::any_of(entries.begin(), entries.end(), [](const medium::Entry& entry) {
        return entry.kind == medium::Kind::Folder && catalogue::IsDbFolderName(entry.name);
    });
    if (!hasDb) {
        return ENOENT; // an empty mount point: the disc is out of its drive
    }
    std::unique_ptr<medium::File> file;
    std::string path;
    const int error = finder.Open(catalogue::MenuFile, file, path);
    return medium::IsAnswer(error) ? 0 : error;
}

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct BrowsingSession::Loaded {
    catalogue::Catalogue catalogue;
    QString error;        // a load error for the error box
    int unreadable = 0;   // the medium could not be read at all (errno)
};

BrowsingSession::BrowsingSession(std::shared_ptr<medium::Medium> medium, QObject* parent)
    : QObject(parent), medium_(std::move(medium)),
      finder_(std::make_shared<catalogue::Finder>(*medium_)),
      head_(std::make_unique<platform::Worker>()) {
    connect(&list_, &platform::ListModel::Click, this, &BrowsingSession::GridClick);
    connect(&list_, &platform::ListModel::TopLeftChanged, this, &BrowsingSession::TopLeftChanged);
    probeTimer_.setInterval(ProbeEvery);
    connect(&probeTimer_, &QTimer::timeout, this, &BrowsingSession::Probe);
    settled_.setSingleShot(true);
    settled_.setInterval(platform::SettleMs);
    connect(&settled_, &QTimer::timeout, this, &BrowsingSession::Settled);
    burstPause_.setSingleShot(true);
    burstPause_.setInterval(BurstPauseMs);
    connect(&burstPause_, &QTimer::timeout, this, [this] {
        if (std::exchange(previewDue_, false)) {
            AskPreview(list_.Row() + 1);
        }
    });
    // The collation of the environment's locale takes a while to build from its rules: it is
    // built beside the window, and kept on the worker for the load that follows it there.
    head_->Start(
        [locale = catalogue::CollationLocaleName(), collator = collator_](
            const platform::CancelFlag&) {
            try {
                *collator = std::make_shared<const catalogue::LineCollator>(locale);
            } catch (const std::runtime_error&) {
                // ICU without collation data: the load's own attempt reports it.
            }
            return 0;
        },
        [](int) {}, SelectionPriority);
}

BrowsingSession::~BrowsingSession() {
    probeTimer_.stop();
    previewLane_.Cancel();
    checkLane_.Cancel();
}

QString BrowsingSession::Where() const {
    return QString::fromStdString(medium_->Location().string());
}

// ---------------------------------------------------------------------------------------------
// Loading and start-up

void BrowsingSession::StartLoading() {
    state_ = State::Loading;
    head_->Start(
        [medium = medium_, finder = finder_, collator = collator_,
         locale = catalogue::CollationLocaleName()](const platform::CancelFlag&) {
            Loaded loaded;
            std::vector<medium::Entry> entries;
            if (const int error = medium->List("", entries); !medium::IsAnswer(error)) {
                loaded.unreadable = error;
                return loaded;
            }
            try {
                // The locale is the environment's at the load: a collation built for another one
                // is built again.
                if (!*collator || (*collator)->Locale() != catalogue::IcuLocaleId(locale)) {
                    *collator = std::make_shared<const catalogue::LineCollator>(locale);
                }
                finder->Forget();
                catalogue::LoadCatalogue(loaded.catalogue, *finder, **collator);
            } catch (const std::runtime_error& error) {
                // What was read up to the failure stays; every category stays empty.
                loaded.error = QString::fromUtf8(error.what());
            }
            return loaded;
        },
        [this](Loaded&& loaded) { CatalogueLoaded(std::move(loaded)); }, SelectionPriority);
}

void BrowsingSession::CatalogueLoaded(Loaded&& loaded) {
    if (loaded.unreadable != 0) {
        MediumAnswered(loaded.unreadable);
        return;
    }
    catalogue_ = std::move(loaded.catalogue);
    if (!loaded.error.isEmpty()) {
        state_ = State::Failed;
        emit LoadFailed();
        Report(loaded.error);
        return;
    }
    loaded_ = true;
    state_ = State::Ready;
    RunStartup();
}

void BrowsingSession::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    StartLoading();
}

void BrowsingSession::RunStartup() {
    emit StartingUp();
    const catalogue::CategoryList& first = catalogue_.Category(1);
    list_.SetRowCount(first.ItemCount);
    list_.SetRow(0);
    for (int r = 0; r < first.ItemCount; ++r) {
        list_.SetText(r, ShownText(first.Name(r + 1)));
    }
    navigation_.Start();
    LoadCategoryList();
    LoadCategoryList();
    shown_ = true;
    emit CatalogueShown();
}

// ---------------------------------------------------------------------------------------------
// Sections and tabs

const SectionRow& BrowsingSession::ChooseSection(int section) {
    return navigation_.ChooseSection(section);
}

const TabCell& BrowsingSession::ChooseTab(int tab) {
    const TabCell& cell = navigation_.ChooseTab(tab);
    if (!cell.opensFolder.empty()) {
        OpenFolder(std::string(cell.opensFolder));
    }
    return cell;
}

void BrowsingSession::ReloadList() {
    // The layout may have shown or emptied the preview: the first selection of the new list draws
    // its own preview rather than trust what the frame held before, and at once: a tab is no key
    // held down, and emptying the frame dropped any load under way.
    lastPreviewPath_.clear();
    previewOpened_->store(true);
    previewDue_ = false;
    burstPause_.stop();
    LoadCategoryList();
}

// ---------------------------------------------------------------------------------------------
// The item list

void BrowsingSession::LoadCategoryList() {
    const catalogue::CategoryList& items = catalogue_.Category(CurrentCategory());
    list_.SetRow(0);
    // A list scrolled away from its top with the scroll bar starts at its top again all the same.
    list_.SetTopRow(0);
    list_.ClearTexts();
    list_.SetRowCount(items.ItemCount);
    for (int r = 0; r < items.ItemCount; ++r) {
        list_.SetText(r, ShownText(items.Name(r + 1)));
    }
    emit RowsChanged();
    GridClick();
}

void BrowsingSession::ClickSlot(int slot) {
    SelectSlot(slot);
}

void BrowsingSession::SelectSlot(int slot) {
    // A slot below the last item shows nothing: clicking it keeps the current selection.
    if (list_.TopRow() + slot - 1 >= list_.RowCount()) {
        return;
    }
    selectedSlot_ = slot;
    ShowSelectedItem();
}

void BrowsingSession::GridClick() {
    const int k = list_.Row() - list_.TopRow() + 1;
    if (k >= 1 && k <= platform::ListModel::WindowRows) {
        SelectSlot(k);
    }
}

void BrowsingSession::TopLeftChanged() {
    emit RowsChanged();
    const int k = list_.Row() - list_.TopRow() + 1;
    if (k >= 1 && k <= platform::ListModel::WindowRows) {
        SelectSlot(k);
    } else {
        emit HighlightChanged(0);
    }
}

// ---------------------------------------------------------------------------------------------
// The detail pane

void BrowsingSession::DescriptionStep(int item) {
    const catalogue::CategoryInfo& info = catalogue::CategoryRow(CurrentCategory());
    const QString description = ItemDescription(item);
    emit DescriptionChanged(
        info.CaptionIsMidiAbout ? ShownText(catalogue_.AboutMidiText) : description, description);
}

platform::PictureSource BrowsingSession::SourceOf(const std::string& path,
                                                  std::shared_ptr<std::atomic<bool>> opened) const {
    return {path, [medium = medium_, finder = finder_, path,
                   opened = std::move(opened)](const platform::CancelFlag& cancel) {
                platform::PictureFile found;
                std::string onMedium;
                found.error =
                    finder->Open(path, found.file, onMedium, [&cancel] { return cancel.IsSet(); });
                if (opened) {
                    opened->store(true);
                }
                found.name = onMedium;
                found.shownAs = QString::fromStdString((medium->Location() / onMedium).string());
                return found;
            }};
}

// The previews of the items before and after: decoded once the selected one is shown, so that a
// single step to either shows its picture at once.
std::vector<platform::PictureSource> BrowsingSession::NeighboursOf(int item) const {
    const catalogue::CategoryList& items = catalogue_.Category(CurrentCategory());
    std::vector<platform::PictureSource> sources;
    for (const int neighbour : {item + 1, item - 1}) {
        if (neighbour >= 1 && neighbour <= items.ItemCount) {
            std::string path = catalogue::PreviewPath(CurrentCategory(), items.Folder(neighbour));
            if (path != lastPreviewPath_) {
                sources.push_back(SourceOf(path));
            }
        }
    }
    return sources;
}

void BrowsingSession::ShowSelectedItem() {
    if (CurrentCategory() < 1 || CurrentCategory() > catalogue::CategoryCount) {
        return;
    }
    const catalogue::CategoryInfo& info = catalogue::CategoryRow(CurrentCategory());
    const catalogue::CategoryList& items = catalogue_.Category(CurrentCategory());
    const int item = list_.TopRow() + selectedSlot_;
    const std::string preview = catalogue::PreviewPath(CurrentCategory(), items.Folder(item));

    if (preview != lastPreviewPath_) {
        lastPreviewPath_ = preview;
        settled_.start();
        const bool repeating = burstPause_.isActive();
        burstPause_.start();
        if (previewDue_ || (repeating && !previewOpened_->load())) {
            // A held key, and the head still seeking for the file of an item already passed: that
            // seek ends all the same, but no other is begun for an item the next key leaves. The
            // picture shown stays until the keys pause.
            previewOpened_->store(true);
            previewDue_ = true;
            emit PreviewDropped();
        } else {
            // A single step, or a medium quick enough to have the file open already: a read of
            // it stops within a block, so the new preview is asked for at once.
            AskPreview(item);
        }
        if (info.DescriptionWithPicture) {
            DescriptionStep(item);
        }
    }
    if (!info.DescriptionWithPicture) {
        DescriptionStep(item);
    }
    emit HighlightChanged(selectedSlot_);
    list_.SetRow(list_.TopRow() + selectedSlot_ - 1);
}

// The preview of the current item, `item`, with its neighbours to read ahead.
void BrowsingSession::AskPreview(int item) {
    placeholderWanted_ = catalogue::CategoryRow(CurrentCategory()).ShowsPlaceholder;
    previewOpened_ = std::make_shared<std::atomic<bool>>(false);
    emit PreviewWanted(SourceOf(lastPreviewPath_, previewOpened_), NeighboursOf(item));
}

void BrowsingSession::PreviewLoaded(platform::LoadOutcome outcome, const QString& message) {
    using platform::LoadOutcome;
    previewOpened_->store(true);
    // The item is selected whatever became of its picture: a picture that cannot be shown leaves
    // the placeholder in its place, as a missing one does.
    emit PreviewShown(outcome == LoadOutcome::Shown,
                      outcome != LoadOutcome::Shown && placeholderWanted_);
    switch (outcome) {
    case LoadOutcome::Shown:
        break;
    case LoadOutcome::Missing:
        // A disc taken out of its drive leaves an empty folder where it was.
        probeDue_ = true;
        break;
    case LoadOutcome::Failed:
        Report(message);
        break;
    case LoadOutcome::Unreadable:
        ReadFailed(message);
        break;
    }
    // The hand over the preview is known before the pointer comes.
    fullCheckDue_ = outcome == LoadOutcome::Shown || outcome == LoadOutcome::Missing;
    if (!settled_.isActive()) {
        Settled();
    }
}

void BrowsingSession::Settled() {
    if (std::exchange(probeDue_, false)) {
        Suspect();
    }
    if (std::exchange(fullCheckDue_, false)) {
        UpdateFullPicturePath();
        if (!KnowsFullPicture()) {
            CheckFullPicture(false);
        }
    }
}

void BrowsingSession::ViewerLoaded(platform::LoadOutcome outcome, const QString& message) {
    if (outcome == platform::LoadOutcome::Failed) {
        Report(message);
    } else if (outcome == platform::LoadOutcome::Unreadable) {
        ReadFailed(message);
    }
}

// ---------------------------------------------------------------------------------------------
// Item actions

void BrowsingSession::DoubleClickSlot(int slot) {
    if (list_.TopRow() + slot - 1 >= list_.RowCount()) {
        return;
    }
    OpenSelectedItem();
}

void BrowsingSession::KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return;
    }
    const int k = list_.Row() - list_.TopRow() + 1;
    if (k >= 1 && k <= platform::ListModel::WindowRows) {
        DoubleClickSlot(k);
    }
}

void BrowsingSession::OpenItem(int row) {
    if (row < 0 || row >= ItemCount()) {
        return;
    }
    if (row != list_.Row()) {
        list_.SetRow(row); // brings the row into view and selects it
    }
    KeyDown(Qt::Key_Return);
}

void BrowsingSession::OpenSelectedItem() {
    if (CurrentCategory() < 1 || selectedSlot_ < 1) {
        return;
    }
    const int item = list_.TopRow() + selectedSlot_;
    OpenFolder(catalogue::ItemFolderPath(CurrentCategory(),
                                         catalogue_.Category(CurrentCategory()).Folder(item)));
}

// The folder as found, even where a file beside it differs from its name only in case; a folder
// that is not there is asked for all the same, and the file manager says so.
void BrowsingSession::OpenFolder(const std::string& path1251) {
    struct Found {
        int error = 0;
        std::filesystem::path folder;
    };
    head_->Start(
        [finder = finder_, path1251](const platform::CancelFlag&) {
            Found found;
            found.error = catalogue::FolderToShow(*finder, path1251, found.folder);
            return found;
        },
        [this, path1251](Found&& found) {
            if (found.error == 0) {
                emit FolderWanted(found.folder);
            } else {
                ReadFailed(tr("Cannot open the folder \"%1\": %2")
                               .arg(ShownText(path1251), Reason(found.error)));
            }
        },
        SelectionPriority);
}

void BrowsingSession::UpdateFullPicturePath() {
    const int item = list_.Row() + 1;
    fullPicturePath_ = catalogue::FullPicturePath(
        CurrentCategory(), catalogue_.Category(CurrentCategory()).Folder(item));
}

bool BrowsingSession::KnowsFullPicture() const {
    return check_ && check_->path == fullPicturePath_ &&
           std::chrono::steady_clock::now() - check_->at < catalogue::Finder::ListingLife;
}

void BrowsingSession::CheckFullPicture(bool thenView) {
    struct Answer {
        std::optional<std::string> found;
        QSize size;
        int error = 0;
    };
    checkThenView_ = thenView;
    checkLane_.Start(
        [medium = medium_, finder = finder_, path = fullPicturePath_,
         thenView](const platform::CancelFlag& cancel) {
            Answer answer;
            const auto stop = [&cancel] { return cancel.IsSet(); };
            answer.found = finder->FindFile(path, stop);
            answer.error = finder->LastError() == ECANCELED ? 0 : finder->LastError();
            // The viewer is sized for its picture before it shows: its header gives the size.
            std::unique_ptr<medium::File> file;
            if (thenView && answer.found && medium->Open(*answer.found, file) == 0) {
                const platform::DecodedPicture header = platform::ReadPicture(
                    *file, *answer.found, {}, {}, &cancel, true);
                answer.size = header.natural;
            }
            return answer;
        },
        [this, path = fullPicturePath_](Answer&& answer) {
            check_ = Check{path, answer.found, answer.size, std::chrono::steady_clock::now()};
            if (answer.error != 0) {
                Suspect();
            }
            if (path != fullPicturePath_) {
                return; // the pointer has moved on to another item's picture
            }
            emit FullPictureKnown(answer.found.has_value());
            if (checkThenView_ && answer.found) {
                emit ViewerWanted(SourceOf(path), answer.size);
            } else if (checkThenView_ && answer.error == 0) {
                emit NoFullPicture();
            }
        },
        ViewerPriority);
}

void BrowsingSession::PointAtPreview() {
    if (CurrentCategory() < 1) {
        return;
    }
    UpdateFullPicturePath();
    if (KnowsFullPicture()) {
        emit FullPictureKnown(check_->found.has_value());
    } else if (!checkLane_.Busy()) {
        CheckFullPicture(false);
    }
}

void BrowsingSession::ViewPicture() {
    if (CurrentCategory() < 1) {
        return;
    }
    UpdateFullPicturePath();
    if (KnowsFullPicture() && (!check_->found || check_->size.isValid())) {
        if (check_->found) {
            emit ViewerWanted(SourceOf(fullPicturePath_), check_->size);
        } else {
            emit NoFullPicture();
        }
        return;
    }
    CheckFullPicture(true);
}

// ---------------------------------------------------------------------------------------------
// What the windows read

QString BrowsingSession::ItemName(int item) const {
    const int category = CurrentCategory();
    return category < 1 ? QString() : ShownText(catalogue_.Category(category).Name(item));
}

QString BrowsingSession::ItemDescription(int item) const {
    const int category = CurrentCategory();
    return category < 1 ? QString() : ShownText(catalogue_.Category(category).Description(item));
}

int BrowsingSession::ItemCount() const {
    const int category = CurrentCategory();
    return category < 1 ? 0 : catalogue_.Category(category).ItemCount;
}

QString BrowsingSession::CurrentItemName() const {
    return platform::WithoutAccelerators(list_.Text(list_.Row()));
}

// ---------------------------------------------------------------------------------------------
// The medium's health

void BrowsingSession::Report(const QString& message) {
    // While the collection cannot be read, everything fails: it has been said once.
    if (state_ != State::Unreadable) {
        emit ErrorFound(message);
    }
}

// A file that could not be read may be a damaged file on a good medium, or the first sign of a
// medium gone: which it is decides what the user is told.
void BrowsingSession::ReadFailed(const QString& message) {
    readFailure_ = message;
    probedAt_ = {};
    Suspect();
}

void BrowsingSession::Suspect() {
    if (state_ != State::Ready || probing_) {
        return;
    }
    // A medium that has just answered is not asked again at every key.
    if (std::chrono::steady_clock::now() - probedAt_ < ProbeEvery && readFailure_.isEmpty()) {
        return;
    }
    Probe();
}

void BrowsingSession::Probe() {
    if (probing_) {
        return;
    }
    probing_ = true;
    head_->Start([finder = finder_](const platform::CancelFlag&) { return ProbeMedium(*finder); },
                 [this](int error) {
                     probing_ = false;
                     probedAt_ = std::chrono::steady_clock::now();
                     MediumAnswered(error);
                 },
                 ViewerPriority);
}

void BrowsingSession::MediumAnswered(int error) {
    if (error == 0) {
        const QString failure = std::exchange(readFailure_, {});
        if (state_ != State::Unreadable) {
            if (!failure.isEmpty()) {
                Report(failure);
            }
            return;
        }
        probeTimer_.stop();
        finder_->Forget();
        if (!loaded_) {
            StartLoading(); // the medium has come: the catalogue is read now
            return;
        }
        state_ = State::Ready;
        // Browsing goes on where it was: the current item's preview is drawn again.
        lastPreviewPath_.clear();
        if (shown_ && selectedSlot_ >= 1) {
            ShowSelectedItem();
        }
        return;
    }
    readFailure_.clear();
    if (state_ == State::Unreadable) {
        return;
    }
    const bool loading = !shown_ && state_ == State::Loading;
    // Known before it is said: the error box waits for the user, and meanwhile the medium is
    // looked for, and nothing else is said about it.
    state_ = State::Unreadable;
    probeTimer_.start();
    emit ErrorFound(
        loading ? tr("The collection in \"%1\" cannot be read yet (%2); it is loaded as soon as it "
                     "can be read")
                      .arg(Where(), Reason(error))
                : tr("The collection in \"%1\" can no longer be read (%2); browsing goes on when "
                     "it is back")
                      .arg(Where(), Reason(error)));
}

} // namespace session
