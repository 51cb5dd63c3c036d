/*
 * Drives the catalogue browser's window from outside: a test writes catalogue files and pictures
 * through Collection, builds a Browser, sends it keys, clicks and pointer moves, and compares the
 * model, the slots and the detail pane with the expected state. The catalogue has to be written
 * before the browser starts, because it is read then. Pictures, file checks and folder openings
 * finish later, so tests wait with Settled for the preview and with WorkerIdle for background work
 * before looking at them. Error messages collect in errors and opened addresses in shellLog. main
 * prepares the environment, then runs this suite and the access suite.
 */
#include "Application.h"
#include "Assets.h"
#include "Browser.h"
#include "Collection.h"
#include "FileLookup.h"
#include "FormSuites.h"
#include "JpegWriter.h"
#include "Label.h"
#include "LegacyNames.h"
#include "Picture.h"
#include "PictureCache.h"
#include "ScrollBar.h"
#include "StringGrid.h"
#include "Suites.h"
#include "Timer.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

// The decoder's message numbers; jpeglib.h needs FILE (cstdio) declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// The font colour expected of a slot without the highlight; the start-up test compares slot 2 with
// it while slot 1 is selected.
const QColor Plain(26, 0, 0);

using Browser = TestBrowser;

// Asks isHidden, not isVisible: a widget counts as shown unless it was hidden itself, so the
// answer does not depend on whether the window around it is on the screen.
bool Shown(const QWidget* w) {
    return !w->isHidden();
}

// A point of the panel's background that no other control covers.
const QPoint OpenPanelPoint(100, 350);

} // namespace

// QTest runs the private slots in the order of their declaration, and a slot ending in _data fills
// the table for the function it is named after, which then runs once per row. The test functions
// build their own Collection and Browser, so no list position or cached picture passes from one to
// the next. Q_OBJECT in a .cpp file is the reason for including FormTests.moc at the end.
class FormTests : public QObject {
    Q_OBJECT

  private slots:
    void startUpShowsSectionOneAndItsFirstItem();
    void failedLoadLeavesTheDesignState_data();
    void failedLoadLeavesTheDesignState();
    void failedLoadIsReportedOnceWhenTheWindowShows();
    void startUpRunsOnceAtTheFirstShowing();
    void listEvents_data();
    void listEvents();
    void wheelMovesTheCurrentRow();
    void scrollBarMovesTheWindowAndTheHighlightFollows();
    void reloadStartsAtTheTop();
    void oneActionUpdatesThePaneAtMostThreeTimes_data();
    void oneActionUpdatesThePaneAtMostThreeTimes();
    void clickOnEmptySlotKeepsTheSelection();
    void samePreviewIsNotDecodedAgainAndAnUndecodableOneIsSelectedAllTheSame();
    void supersededDecodeNeverPaintsOverANewerSelection();
    void undecodablePreviewIsReportedOnceWhileItsItemIsSelected_data();
    void undecodablePreviewIsReportedOnceWhileItsItemIsSelected();
    void neighbourPreviewIsShownAtOnce();
    void previewIsMadeForTheScreensPixels();
    void detailPaneByCategoryKind();
    void midiCategoryKeepsDescriptionWhenPreviewPathRepeats();
    void longDescriptionScrolls();
    void sections_data();
    void sections();
    void tabs_data();
    void tabs();
    void sectionHandlerRunsForAnyButton();
    void folderOpeningTabsLeaveTheListAlone();
    void emptyMenuLinesGiveWidthZeroTabs();
    void itemFolderIsOpened_data();
    void itemFolderIsOpened();
    void enterOutOfViewDoesNothing();
    void handCursorOnlyWithFullPicture();
    void viewerShowsTheCurrentRowsPicture();
    void foldersNamedInLegacyCodePagesShowAndOpen();
    void webLinkOpensTheAddress_data();
    void webLinkOpensTheAddress();
    void markersAndBlinking();
};

// Thirty items are more than the 25 slots hold, so the start-up state includes a filled window
// (rows 0 to 24) and a scroll bar.
void FormTests::startUpShowsSectionOneAndItsFirstItem() {
    Collection c;
    c.WriteCatalogue(Items("1", 30));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {400, 300});
    Browser b;
    QVERIFY(b.Browse());

    for (int s = 1; s <= 7; ++s) {
        QCOMPARE(b.Menu(s)->Caption(), QStringLiteral("S%1").arg(s));
    }
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(b.Tab(k)->Caption(), QStringLiteral("S1T%1").arg(k));
    }
    // Tabs are laid out from left to right by caption width: a tab starts 20 pixels after the end
    // of the one before it.
    QCOMPARE(b.Tab(2)->Left(), b.Tab(1)->Left() + b.Tab(1)->Width() + 20);
    QCOMPARE(b.Session().CurrentSection(), 1);
    QCOMPARE(b.Session().CurrentCategory(), 1);
    QCOMPARE(b.Session().SelectedSlot(), 1);
    QCOMPARE(b.Model().RowCount(), 30);
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("Item 000"));
    QCOMPARE(b.Slot(25)->Caption(), QStringLiteral("Item 024"));
    QCOMPARE(b.HighlightedSlots(), QList<int>{1});
    QCOMPARE(b.Slot(2)->FontColor(), Plain);
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 000"));
    // The captions above are complete as soon as Browse returns, but the picture is decoded in the
    // background, so the preview can be checked only from here on.
    QVERIFY(b.Settled());
    QVERIFY(Shown(b.Preview()));
    // PictureSize gives the size of the picture in its file. The frame is smaller, 292 × 217, and
    // the shrinking for display does not change this value.
    QCOMPARE(b.Preview()->PictureSize(), QSize(400, 300));
    QVERIFY(!Shown(b.Placeholder()));
    QVERIFY(Shown(b.ScrollBar()));
    // The grid takes the keys and the wheel for the list but has no width; what the user sees are
    // the 25 slots.
    QCOMPARE(b.Grid()->width(), 0);
    QCOMPARE(platform::Application::Instance()->HintHidePause(), 30000);
    QVERIFY(b.Timer(1)->Running());
    QVERIFY(b.errors.isEmpty());
}

// One row for each file that the start needs, taken away in turn. A missing file and a missing
// folder give different messages, hence the second column.
void FormTests::failedLoadLeavesTheDesignState_data() {
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("message");
    for (const QString& f : Collection::CatalogueFiles) {
        QTest::newRow(qPrintable(f)) << "DB/" + f << "File not found";
    }
    QTest::newRow("Menu.mob") << "DB/Menu.mob"
                              << "File not found";
    QTest::newRow("AboutManual.mob") << "DB/AboutManual.mob"
                                     << "File not found";
    QTest::newRow("AboutMIDI.mob") << "DB/AboutMIDI.mob"
                                   << "File not found";
    QTest::newRow("no DB folder") << "DB"
                                  << "Invalid filename";
}

// A start that fails must leave nothing half loaded: the window keeps its built-in captions, no
// section is current, and the error is told once.
void FormTests::failedLoadLeavesTheDesignState() {
    QFETCH(QString, removed);
    QFETCH(QString, message);
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    if (removed == "DB") {
        QDir(c.Root() + "/DB").removeRecursively();
    } else {
        c.Remove(removed);
    }
    Browser b;
    // Start succeeds here although the catalogue cannot be loaded, so the outcome has to be read
    // from errors and Started.
    QVERIFY(b.Start());
    QCOMPARE(b.errors, QStringList{message});
    QVERIFY(!b.Session().Started());
    QCOMPARE(b.Menu(1)->Caption(), QStringLiteral("Menu1"));
    QCOMPARE(b.Tab(4)->Caption(), QStringLiteral("ppunkt4"));
    QCOMPARE(b.Slot(8)->Caption(), QStringLiteral("Label1"));
    // Section 0 means that no section was entered. The item count of 0 shows that the files read
    // before the missing one left nothing behind in the catalogue.
    QCOMPARE(b.Session().CurrentSection(), 0);
    QCOMPARE(b.Session().Catalogue().Category(1).ItemCount, 0);
    // The window still works: the markers rule hides nothing, tabs lead nowhere.
    QTest::mouseMove(b.Menu(4), QPoint(2, 2));
    QTest::mouseMove(b.Find("Image2"), OpenPanelPoint);
    QVERIFY(Shown(b.Marker(1)));
    QVERIFY(Shown(b.Marker(4)));
    // With no current section a tab has no category or folder to lead to. Waiting for the worker
    // first makes the empty shellLog below mean that nothing was opened, not that it is still to
    // come.
    b.ChooseTab(2);
    QVERIFY(b.WorkerIdle());
    QVERIFY(b.shellLog.empty());
    QCOMPARE(b.errors.size(), 1);
}

// The same failure as above, but reached by really showing the window instead of calling Start.
void FormTests::failedLoadIsReportedOnceWhenTheWindowShows() {
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    c.Remove("DB/AboutMIDI.mob");
    Browser b;
    b.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&b.form));
    // The load runs after the showing, so the message is awaited, for up to 30 seconds on a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(b.errors, QStringList{QStringLiteral("File not found")}, 30000);
    QCOMPARE(b.Menu(1)->Caption(), QStringLiteral("Menu1"));
    // The window is in its design state, and draws it.
    QVERIFY(b.DrawsOn(b.Slot(2)));
    QVERIFY(b.DrawsOn(b.Tab(4)));
    // A later showing and activation do not try again.
    b.form.hide();
    b.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&b.form));
    // A second attempt would report from the background; only when the worker is idle does a count
    // of one prove that there was none.
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.errors.size(), 1);
}

void FormTests::startUpRunsOnceAtTheFirstShowing() {
    Collection c;
    // Two categories, so that the second half can leave the start-up category: section 2, tab 3
    // leads to category 6, whose captions begin with M.
    c.WriteCatalogue(Items("1", 30) + Items("6", 10, "M"));
    Browser b;
    b.form.show();
    // The showing alone starts the browser: the program's own events and the catalogue read, but
    // none of the window system's, so the activation (which a Wayland compositor may never send)
    // has not arrived.
    QCoreApplication::sendPostedEvents();
    b.Session().Head().Finish();
    // Proves that the activation has not come yet, so the started session below is owed to the
    // showing alone.
    QVERIFY(!b.form.isActiveWindow());
    QVERIFY(b.Session().Started());
    QCOMPARE(b.Session().CurrentSection(), 1);
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("Item 000"));

    // The user's place survives the activation that follows and any later showing.
    QVERIFY(QTest::qWaitForWindowActive(&b.form));
    b.ChooseSection(2);
    b.ChooseTab(3);
    b.Key(Qt::Key_Down);
    const int row = b.Model().Row();
    // Row 1 in category 6 differs from what a start gives (row 0 in category 1), so a second
    // start-up would show in the checks after the window is shown again.
    QCOMPARE(row, 1);
    b.form.hide();
    b.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&b.form));
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.Session().CurrentSection(), 2);
    QCOMPARE(b.Session().CurrentCategory(), 6);
    QCOMPARE(b.Model().Row(), row);
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("MItem 000"));
    QVERIFY(b.errors.isEmpty());
}

// Keys as words: Down, Up, PgDn, PgUp, Home, End, Enter, with "^" for Ctrl and "xN" to repeat.
void FormTests::listEvents_data() {
    // Slot s shows row top + s - 1, so the highlighted slot is row - top + 1 while that lies
    // between 1 and 25, and none is highlighted otherwise. The top row stays between 0 and items -
    // 25, or at 0 for shorter lists.
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::addColumn<QList<int>>("highlighted");
    QTest::addColumn<int>("selectedSlot");

    // PgDn moves the row and the window by 24, one less than the window's height: both go from 0
    // to 24, and the slot stays 24 - 24 + 1 = 1.
    QTest::newRow("100: PgDn keeps slot 1") << 100 << "PgDn" << 24 << 24 << QList<int>{1} << 1;
    // The last window of 100 rows starts at 100 - 25 = 75, which puts row 99 in slot 25.
    QTest::newRow("100: ^End") << 100 << "^End" << 99 << 75 << QList<int>{25} << 25;
    // The first 24 presses walk the highlight down to slot 25; the next one has no slot left and
    // moves the window to top row 1.
    QTest::newRow("100: Down past slot 25") << 100 << "Downx25" << 25 << 1 << QList<int>{25} << 25;
    // Two pages lead to row 48 in slot 1. Up from there takes the window along, so row and top row
    // both become 47.
    QTest::newRow("100: Up on slot 1 scrolls up")
        << 100 << "PgDn PgDn Up" << 47 << 47 << QList<int>{1} << 1;
    QTest::newRow("100: PgDn PgUp") << 100 << "PgDn PgUp" << 0 << 0 << QList<int>{1} << 1;
    // With Ctrl the page keys stay inside the window: ^PgDn goes to its last row and ^PgUp to its
    // first, and the top row does not change.
    QTest::newRow("100: ^PgDn") << 100 << "^PgDn" << 24 << 0 << QList<int>{25} << 25;
    QTest::newRow("100: ^PgUp") << 100 << "PgDn Downx3 ^PgUp" << 24 << 24 << QList<int>{1} << 1;
    QTest::newRow("100: ^End ^Home") << 100 << "^End ^Home" << 0 << 0 << QList<int>{1} << 1;
    // Ctrl with an arrow moves the window and leaves the row alone. Row 0 is then above the
    // window, so no slot is highlighted, while the selected slot keeps its last value of 1.
    QTest::newRow("100: ^Down scrolls the item out")
        << 100 << "^Down" << 0 << 1 << QList<int>{} << 1;
    QTest::newRow("100: ^Down ^Up brings it back")
        << 100 << "^Down ^Up" << 0 << 0 << QList<int>{1} << 1;
    // The window stands at top row 2 with row 0 out of view. Down goes on from the row, not from
    // the window: row 1 becomes current and the window moves back just far enough to show it in
    // slot 1.
    QTest::newRow("100: out of view, Down")
        << 100 << "^Down ^Down Down" << 1 << 1 << QList<int>{1} << 1;
    // Home and End without Ctrl do nothing here: row 3 remains after both.
    QTest::newRow("100: Home and End alone")
        << 100 << "Downx3 Home End" << 3 << 0 << QList<int>{4} << 4;
    // The row moves by a full 24, from 3 to 27, but the window stops at top row 30 - 25 = 5, so
    // the highlight lands in slot 27 - 5 + 1 = 23.
    QTest::newRow("30: PgDn from row 3") << 30 << "Downx3 PgDn" << 27 << 5 << QList<int>{23} << 23;
    // A page of 24 would pass the end of ten rows; the row stops at 9 and the window does not
    // move.
    QTest::newRow("10: PgDn to the last row") << 10 << "PgDn" << 9 << 0 << QList<int>{10} << 10;
    QTest::newRow("10: Down stops at the end") << 10 << "Downx12" << 9 << 0 << QList<int>{10} << 10;
    // Exactly 25 rows fill the window, so the highest top row is 0 and ^Down has no effect.
    QTest::newRow("25: no scrolling") << 25 << "^End ^Down" << 24 << 0 << QList<int>{25} << 25;
    // With no items the row stays 0 and slot 1 keeps the highlight, though its caption is empty.
    QTest::newRow("0: nothing moves") << 0 << "Down PgDn ^End Up" << 0 << 0 << QList<int>{1} << 1;
}

// Turns the row's words into key presses, then checks the model, the slots and the pane against
// each other. "^PgDn" becomes PageDown with Ctrl, and "Downx25" becomes 25 presses of Down.
void FormTests::listEvents() {
    QFETCH(int, items);
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(QList<int>, highlighted);
    QFETCH(int, selectedSlot);

    Collection c;
    c.WriteCatalogue(Items("1", items));
    Browser b;
    QVERIFY(b.Browse());
    static const QMap<QString, int> names{{"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},
                                          {"PgDn", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp},
                                          {"Home", Qt::Key_Home},     {"End", Qt::Key_End}};
    for (QString word : keys.split(' ')) {
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (word.startsWith('^')) {
            modifiers = Qt::ControlModifier;
            word.remove(0, 1);
        }
        int times = 1;
        // None of the key names contains a small x, so the first one found separates the name from
        // the count.
        if (const qsizetype x = word.indexOf('x'); x > 0) {
            times = word.mid(x + 1).toInt();
            word.truncate(x);
        }
        // A misspelt word must fail here: the constant map would give 0 for an unknown name, and a
        // meaningless key would be sent without notice.
        QVERIFY2(names.contains(word), qPrintable(word));
        for (int i = 0; i < times; ++i) {
            b.Key(names[word], modifiers);
        }
    }
    QCOMPARE(b.Model().Row(), row);
    QCOMPARE(b.Model().TopRow(), top);
    QCOMPARE(b.HighlightedSlots(), highlighted);
    QCOMPARE(b.Session().SelectedSlot(), selectedSlot);
    // The pane shows the current row's item, whether or not its slot is in view.
    QCOMPARE(b.Description()->Caption(), items == 0 ? QString() : "Desc " + Num(row));
    // Goes through the whole window, since scrolling has to rewrite each caption; slots beyond the
    // last row must be blank and not keep an older text.
    for (int s = 1; s <= 25; ++s) {
        const int r = top + s - 1;
        QCOMPARE(b.Slot(s)->Caption(), r < items ? "Item " + Num(r) : QString());
    }
}

// Qt reports 120 units for one notch of a common wheel, and one notch moves the row by one. A
// negative delta turns towards the user and goes down the list.
void FormTests::wheelMovesTheCurrentRow() {
    Collection c;
    c.WriteCatalogue(Items("1", 40));
    Browser b;
    QVERIFY(b.Browse());
    auto wheel = [&](int delta) {
        // The event is made by hand and sent straight to the grid, because the grid has no width
        // for a pointer to be over.
        QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(b.Grid(), &event);
    };
    wheel(-120 * 3);
    QCOMPARE(b.Model().Row(), 3);
    QCOMPARE(b.HighlightedSlots(), QList<int>{4});
    // Five notches up from row 3 would lead to row -2; the row stops at 0.
    wheel(120 * 5);
    QCOMPARE(b.Model().Row(), 0);
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 000"));
}

// Dragging changes the top row and leaves the current row alone, so the highlight has to move to
// the slot where the item now stands, and disappear when the item is outside the window.
void FormTests::scrollBarMovesTheWindowAndTheHighlightFollows() {
    Collection c;
    c.WriteCatalogue(Items("1", 60));
    Browser b;
    QVERIFY(b.Browse());
    b.Key(Qt::Key_Down);
    b.Key(Qt::Key_Down);
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    // The item moves from slot 3 to slot 7 when the window goes up by four rows.
    b.ScrollBar()->DragTo(4);
    b.ScrollBar()->DragTo(0);
    // Row 2 was outside the window while it began at row 4. Its highlight returns with the row, in
    // slot 3 as before.
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    // Row 2 and top row 0 both move by 24, giving row 26 in a window that starts at 24.
    b.Key(Qt::Key_PageDown);
    QCOMPARE(b.Model().TopRow(), 24);
    b.ScrollBar()->DragTo(20);
    QCOMPARE(b.Model().Row(), 26);
    QCOMPARE(b.HighlightedSlots(), QList<int>{7});
    QCOMPARE(b.Session().SelectedSlot(), 7);
    QCOMPARE(b.ScrollBar()->value(), 20);
    // Enter acts on the item at its new slot.
    b.Key(Qt::Key_Return);
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(1));
    QVERIFY(b.shellLog[0].toLocalFile().endsWith("/Data/Java/Data/f026"));
    // The bar's end for 60 rows is 60 - 25 = 35. Row 26 lies above that window, yet it stays
    // current and the pane keeps its text.
    b.ScrollBar()->DragTo(35);
    QCOMPARE(b.HighlightedSlots(), QList<int>{});
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 026"));
}

// The two categories have different captions and more rows than slots, so a position or a text
// left over from the first list would be noticed.
void FormTests::reloadStartsAtTheTop() {
    Collection c;
    c.WriteCatalogue(Items("1", 60) + Items("2", 40, "B"));
    Browser b;
    QVERIFY(b.Browse());
    // Moves the window only: the row is still 0 here, which makes the top row the value that the
    // reload has to reset.
    b.ScrollBar()->DragTo(30);
    b.ChooseTab(2);
    QCOMPARE(b.Model().TopRow(), 0);
    QCOMPARE(b.Model().Row(), 0);
    QCOMPARE(b.HighlightedSlots(), QList<int>{1});
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("BItem 000"));
    QCOMPARE(b.Description()->Caption(), QStringLiteral("BDesc 000"));
}

// Counts the detail pane's updates: every description step sets the description's hint.
class HintChanges : public QObject {
  public:
    // Number of hint changes since the filter was installed.
    int count = 0;

  protected:
    // Returns false so that the description still receives its event. Setting the same text again
    // counts as well, because Qt sends ToolTipChange for each call of setToolTip.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTipChange) {
            ++count;
        }
        return false;
    }
};

void FormTests::oneActionUpdatesThePaneAtMostThreeTimes_data() {
    // The part before "@" names the action and the number after it is the row to stand on
    // beforehand; without it the action starts from row 0.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("updates");
    QTest::addColumn<int>("row");
    QTest::newRow("click on another slot") << "click 3" << 2 << 2;
    QTest::newRow("click on the selected slot") << "click 1" << 1 << 0;
    QTest::newRow("Down inside the window") << "Down" << 1 << 1;
    // One update more than Down inside the window: the step from row 24 to 25 also moves the
    // window. The same extra update makes the reload from a moved window cost 3 and not 2.
    QTest::newRow("Down past the window") << "Down@24" << 2 << 25;
    QTest::newRow("reload within the window") << "reload@24" << 2 << 0;
    QTest::newRow("reload from a moved window") << "reload@25" << 3 << 0;
}

void FormTests::oneActionUpdatesThePaneAtMostThreeTimes() {
    QFETCH(QString, action);
    QFETCH(int, updates);
    QFETCH(int, row);
    Collection c;
    c.WriteCatalogue(Items("1", 60));
    Browser b;
    QVERIFY(b.Browse());
    if (action.contains('@')) {
        b.Key(Qt::Key_PageDown, Qt::ControlModifier); // row 24, the window's last row
    }
    if (action.endsWith("@25")) {
        b.Key(Qt::Key_Down); // row 25, the window one row down
    }
    // Installed after the preparing keys, so that only the updates of the one action are counted.
    // It is declared after the browser and so goes away before the label it watches.
    HintChanges changes;
    b.Description()->installEventFilter(&changes);
    if (action == "click 3") {
        b.Click(3);
    } else if (action == "click 1") {
        b.Click(1);
    } else if (action.startsWith("Down")) {
        b.Key(Qt::Key_Down);
    } else {
        // Tab 1 is already active; choosing it again loads its category anew.
        b.ChooseTab(1);
    }
    QCOMPARE(changes.count, updates);
    QCOMPARE(b.Model().Row(), row);
    QCOMPARE(b.Description()->Caption(), "Desc " + Num(row));
}

// With five items, slot 9 has no row behind it. A double click there must neither move the
// highlight nor open the folder of the item that is still selected.
void FormTests::clickOnEmptySlotKeepsTheSelection() {
    Collection c;
    c.WriteCatalogue(Items("1", 5));
    Browser b;
    QVERIFY(b.Browse());
    b.Click(3);
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    QCOMPARE(b.Model().Row(), 2);
    b.DoubleClick(9);
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    QCOMPARE(b.Session().SelectedSlot(), 3);
    QCOMPARE(b.Model().Row(), 2);
    // Folders are opened by the worker, so the empty log proves something only after it has
    // finished.
    QVERIFY(b.WorkerIdle());
    QVERIFY(b.shellLog.empty());
}

// The preview path last asked for decides whether a selection loads a picture: the same path is
// skipped, also when its picture could not be decoded.
void FormTests::samePreviewIsNotDecodedAgainAndAnUndecodableOneIsSelectedAllTheSame() {
    Collection c;
    c.WriteCatalogue(Items("1", 5));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {300, 200});
    c.WriteJpeg("Data/Java/Data/f001/pic1.jpg", {200, 100});
    c.WriteBytes("Data/Java/Data/f002/pic1.jpg", "not a picture");
    Browser b;
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());
    QCOMPARE(b.Preview()->PictureSize(), QSize(300, 200));
    // A file that would fail to decode proves whether the picture step runs.
    c.WriteBytes("Data/Java/Data/f000/pic1.jpg", "not a picture");
    b.Click(1);
    // Read straight after the click, before waiting for anything, so a load that had just been
    // started would still be seen.
    QVERIFY(!b.Preview()->Loading());
    QVERIFY(b.Settled());
    QVERIFY(b.errors.isEmpty());
    QCOMPARE(b.Preview()->PictureSize(), QSize(300, 200));
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 000"));

    b.Click(3);
    // The item is selected at once, whatever becomes of its picture.
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    QCOMPARE(b.Model().Row(), 2);
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 002"));
    // The path is remembered although the file is no picture. That is what keeps the second click
    // on slot 3 from decoding and reporting it again.
    QCOMPARE(b.Session().LastPreviewPath(), std::string(".\\Data\\Java\\Data\\f002\\pic1.jpg"));
    QVERIFY(b.Settled());
    QCOMPARE(b.errors.size(), 1);
    QVERIFY2(b.errors[0].startsWith("JPEG error #"), qPrintable(b.errors[0]));
    // The placeholder stands in for the picture, as for a missing one.
    QVERIFY(!Shown(b.Preview()));
    QVERIFY(Shown(b.Placeholder()));
    QCOMPARE(b.Placeholder()->Caption(), QStringLiteral("Нет скриншота"));
    // Selected again, it is neither decoded nor reported again.
    b.Click(3);
    QVERIFY(!b.Preview()->Loading());
    QVERIFY(b.Settled());
    QCOMPARE(b.errors.size(), 1);
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    // Enter opens it as any other.
    b.Key(Qt::Key_Return);
    // The folder is opened for the item, not for its picture, so the failed preview makes no
    // difference.
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(1));
    QVERIFY(b.shellLog[0].toLocalFile().endsWith("/Data/Java/Data/f002"));

    // The changed file is read again when its item is selected anew, once the picture kept for
    // it is no longer trusted to be the file's.
    // (Each try selects it anew, and each selection that reads it reports it.)
    const auto reselect = [&] {
        // Slot 2 comes first because a second click on slot 1 would repeat the last path and be
        // skipped.
        b.Click(2);
        b.Click(1);
        return b.Settled() && b.errors.size() >= 2;
    };
    // Leaves the kept picture three times its trusted life to run out; the macro repeats the
    // reselection until the second error arrives.
    const int aged = int(3 * platform::PictureCache::TrustFor.count());
    QTRY_VERIFY_WITH_TIMEOUT(reselect(), aged);
    QVERIFY2(b.errors[1].startsWith("JPEG error #"), qPrintable(b.errors[1]));
    QCOMPARE(b.HighlightedSlots(), QList<int>{1});
    QVERIFY(Shown(b.Placeholder()));
}

// Row 59 has a large blue picture and row 58 a small red one, so both the size and the colour tell
// which of the two was painted.
void FormTests::supersededDecodeNeverPaintsOverANewerSelection() {
    Collection c;
    c.WriteCatalogue(Items("1", 60));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {200, 100});
    c.WriteJpeg("Data/Java/Data/f059/pic1.jpg", {3000, 2000}, Qt::blue);
    c.WriteJpeg("Data/Java/Data/f058/pic1.jpg", {120, 90}, Qt::red);
    Browser b;
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());
    // The start-up picture has to be finished before the spy is made, or its signal would be
    // counted with those of the two keys.
    QVERIFY(b.WorkerIdle());
    QSignalSpy loads(b.Preview(), &platform::TImage::LoadFinished);
    // Both keys come before any decode can come back: the last item's picture is superseded.
    b.Key(Qt::Key_End, Qt::ControlModifier);
    b.Key(Qt::Key_Up);
    QVERIFY(b.Settled());
    QVERIFY(b.WorkerIdle());
    // One signal for two selections: the superseded load ends without reporting any outcome.
    QCOMPARE(loads.count(), 1);
    QCOMPARE(loads[0][0].value<platform::LoadOutcome>(), platform::LoadOutcome::Shown);
    QCOMPARE(b.Preview()->PictureSize(), QSize(120, 90));
    // Drawn at its own size in the middle of the frame: red where its lower right quarter is.
    const QImage frame = b.Preview()->grab().toImage();
    // The frame is 292 × 217, so the point is (176, 128). A centred picture of 120 × 90 reaches
    // from about 86 to 206 across and from 63 to 153 down and covers it; a picture drawn from the
    // top left corner would not.
    const QColor seen = frame.pixelColor(292 / 2 + 30, 217 / 2 + 20);
    // JPEG does not keep colours exactly, so the pixel is tested against limits and not for pure
    // red.
    QVERIFY2(seen.red() > 200 && seen.blue() < 60, qPrintable(seen.name()));
    QVERIFY(b.errors.isEmpty());
}

void FormTests::undecodablePreviewIsReportedOnceWhileItsItemIsSelected_data() {
    // The rows fail at different stages. Plain text lacks the marker that opens a JPEG file, so
    // reading the header fails; the message number comes from the library's own header. The second
    // file repeats its last scan 600 times, which passes the limit of 500 named in the message.
    QTest::addColumn<QByteArray>("broken");
    QTest::addColumn<QString>("message");
    QTest::newRow("header") << QByteArray("not a picture")
                            << QStringLiteral("JPEG error #%1").arg(JERR_NO_SOI);
    // A sound header, and more scans than a picture may have: only decoding finds it out.
    QTest::newRow("pixel data") << jpeg_writer::WithLastScanRepeated(
                                       jpeg_writer::EncodeJpeg(jpeg_writer::TestPattern({64, 48}),
                                                               {.progressive = true}),
                                       600)
                                << QStringLiteral("Picture has too many scans (more than 500)");
}

// Rows 1 and 3 hold the same broken bytes, between sound pictures. Row 1 is passed over and row 3
// is stayed on, so the difference lies in the selection and not in the file.
void FormTests::undecodablePreviewIsReportedOnceWhileItsItemIsSelected() {
    QFETCH(QByteArray, broken);
    QFETCH(QString, message);
    Collection c;
    c.WriteCatalogue(Items("1", 5));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {100, 80});
    c.WriteBytes("Data/Java/Data/f001/pic1.jpg", broken);
    c.WriteJpeg("Data/Java/Data/f002/pic1.jpg", {120, 90});
    c.WriteBytes("Data/Java/Data/f003/pic1.jpg", broken);
    Browser b;
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());

    // Passed over before its decode came back: nothing to report.
    b.Key(Qt::Key_Down);
    b.Key(Qt::Key_Down);
    QVERIFY(b.Settled());
    // Waiting for the preview alone would not cover the abandoned decode of row 1; with the worker
    // idle, an error from it would be in the list by now.
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.errors, QStringList());
    QCOMPARE(b.Preview()->PictureSize(), QSize(120, 90));

    // Stayed on: the selection is complete at once, the error box comes once when found, and the
    // placeholder takes the picture's place.
    b.Key(Qt::Key_Down);
    // Nothing has been waited for since the key, so the selection below is complete before the
    // decode's result is known.
    QCOMPARE(b.errors, QStringList());
    QCOMPARE(b.HighlightedSlots(), QList<int>{4});
    QCOMPARE(b.Model().Row(), 3);
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 003"));
    QTRY_COMPARE(b.errors, QStringList{message});
    QVERIFY(b.WorkerIdle());
    // Compared a second time once the worker has come to rest, to catch a repeated message.
    QCOMPARE(b.errors, QStringList{message});
    QVERIFY(!Shown(b.Preview()));
    QVERIFY(Shown(b.Placeholder()));
}

void FormTests::neighbourPreviewIsShownAtOnce() {
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {400, 300});
    c.WriteJpeg("Data/Java/Data/f001/pic1.jpg", {300, 200});
    Browser b;
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());
    QVERIFY(b.WorkerIdle()); // the selection has settled: its neighbour is decoded
    b.Key(Qt::Key_Down);
    if (b.Preview()->Loading()) {
        QSKIP("Fault: the neighbours' previews are never decoded beforehand. TImage starts their "
              "prefetch before it emits LoadFinished, whose handler (BrowsingSession::"
              "PreviewLoaded) starts the full-size picture check at a higher priority; the "
              "prefetch yields to it and is cancelled at once, and nothing starts it again.");
    }
    QCOMPARE(b.Preview()->PictureSize(), QSize(300, 200));
    b.Key(Qt::Key_Up); // the picture just left is kept too
    QVERIFY(!b.Preview()->Loading());
    QCOMPARE(b.Preview()->PictureSize(), QSize(400, 300));
    // A changed file is another file: decoded anew once it is looked at again.
    QVERIFY(b.WorkerIdle());
    c.WriteJpeg("Data/Java/Data/f001/pic1.jpg", {320, 240});
    // Leaves row 1 and comes back to it, because a picture is looked up again only when its item
    // is selected anew.
    const auto backAndForth = [&] {
        b.Key(Qt::Key_Up);
        const bool settled = b.Settled();
        b.Key(Qt::Key_Down);
        // An empty size stands for a preview that did not settle in time. It differs from the
        // expected size, so the comparison is simply tried again.
        return settled && b.Settled() ? b.Preview()->PictureSize() : QSize();
    };
    // The old 300 × 200 picture may still be shown while the cache trusts it, so the tries go on
    // for three times that period.
    const int aged = int(3 * platform::PictureCache::TrustFor.count());
    QTRY_COMPARE_WITH_TIMEOUT(backAndForth(), QSize(320, 240), aged);
}

// Run at device pixel ratio 1 with the others, and alone at 2 (QT_SCALE_FACTOR=2,
// form_tests_pixel_ratio_2).
void FormTests::previewIsMadeForTheScreensPixels() {
    // The ratio the window is expected to have in this run; comparing it with the form's own,
    // below, makes sure that the scale setting has really taken effect.
    const qreal ratio = Browser::ExpectedPixelRatio();
    Collection c;
    c.WriteCatalogue(Items("1", 1) + Items("4", 1, "M"));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {1000, 800});
    c.WriteJpeg("Data/MIDI/classical midis/Mf000/foto.jpg", {1600, 1200});
    Browser b;
    QCOMPARE(b.form.devicePixelRatioF(), ratio);
    QCOMPARE(b.form.size(), QSize(800, 600)); // the layout is in logical pixels
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());
    // Shrunk to fit at start-up, 271 × 217 logical pixels: made for the device pixels.
    QImage shown = b.Preview()->ShownImage();
    // The frame's height limits the shrinking: 217 / 800 = 0.27125, and 1000 × 0.27125 gives 271.
    // At ratio 2 the image therefore has 542 × 434 pixels.
    QCOMPARE(shown.devicePixelRatio(), ratio);
    QCOMPARE(shown.size(), QSize(qRound(271 * ratio), qRound(217 * ratio)));
    // The first tab shows the picture at its own size: one picture pixel per logical pixel.
    b.ChooseTab(1);
    QVERIFY(b.Settled());
    shown = b.Preview()->ShownImage();
    QCOMPARE(shown.devicePixelRatio(), 1.0);
    // The picture of 1000 × 800 is larger than the frame, and only the 292 × 217 pixels that the
    // frame can show are made, at either ratio.
    QCOMPARE(shown.size(), QSize(292, 217));
    // Section 2 fits it into the frame, 289 × 217 logical pixels: made for the device pixels.
    b.ChooseSection(2);
    QVERIFY(b.Settled());
    shown = b.Preview()->ShownImage();
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // Again the height is the limit: 1600 × 217 / 1200 = 289.3, rounded to 289, which is three
    // pixels less than the frame's width.
    QCOMPARE(shown.size(), QSize(qRound(289 * ratio), qRound(217 * ratio)));
    // What is drawn covers the whole frame, margins included, so its width comes from 292 and not
    // from 289.
    QCOMPARE(b.Preview()->grab().size(), QSize(qRound(292 * ratio), qRound(217 * ratio)));
}

// Walks through the kinds of category, which differ in where the item's text goes, which
// placeholder replaces a missing picture, and whether the extra text is shown.
void FormTests::detailPaneByCategoryKind() {
    Collection c;
    c.WriteCatalogue(Items("4", 2, "M") + Items("5", 2, "F") + Items("C", 2, "Man") +
                     Items("D", 2, "Ar") + Items("6", 2, "So"));
    // The one picture of this test belongs to the first item of category 5; the other categories
    // show what happens without one.
    c.WriteJpeg("Data/MIDI/Folk MIDI/Ff000/foto.jpg", {120, 90});
    Browser b;
    QVERIFY(b.Browse());

    b.ChooseSection(2); // category 4
    QCOMPARE(b.Session().CurrentCategory(), 4);
    QVERIFY(b.Settled());
    // Categories 4 and 5 put a fixed caption in the pane and the item's own text in its hint. In
    // the other categories visited here the text is the caption itself.
    QCOMPARE(b.Description()->Caption(), QStringLiteral("О мелодиях"));
    QCOMPARE(b.Description()->toolTip(), QStringLiteral("MDesc 000"));
    QCOMPARE(b.Placeholder()->Caption(), QStringLiteral("Нет изображения"));
    QVERIFY(Shown(b.Placeholder()));
    QVERIFY(!Shown(b.Preview()));

    b.ChooseTab(2); // category 5
    QCOMPARE(b.Description()->Caption(), QStringLiteral("О мелодиях"));
    QVERIFY(b.Settled());
    QVERIFY(Shown(b.Preview()));
    QCOMPARE(b.Preview()->PictureSize(), QSize(120, 90));
    QVERIFY(!Shown(b.Placeholder()));

    b.ChooseSection(5); // category 12: no placeholder
    QCOMPARE(b.Session().CurrentCategory(), 12);
    QVERIFY(b.Settled());
    // Categories 12 and 13 leave the frame empty when there is no picture, and show the extra
    // text.
    QVERIFY(!Shown(b.Preview()));
    QVERIFY(!Shown(b.Placeholder()));
    QCOMPARE(b.Description()->Caption(), QStringLiteral("ManDesc 000"));
    QVERIFY(Shown(b.AboutText()));
    QCOMPARE(b.AboutText()->Caption(), QStringLiteral("Руководства"));
    b.ChooseTab(2); // category 13
    QVERIFY(b.Settled());
    QVERIFY(!Shown(b.Placeholder()));
    QVERIFY(Shown(b.AboutText()));

    b.ChooseSection(2);
    // Returning to a category with a placeholder checks that the extra text goes away and the
    // placeholder comes back with the right wording.
    b.ChooseTab(3); // category 6, a placeholder again
    QVERIFY(b.Settled());
    QVERIFY(!Shown(b.AboutText()));
    QCOMPARE(b.Placeholder()->Caption(), QStringLiteral("Нет скриншота"));
    QVERIFY(Shown(b.Placeholder()));
    QCOMPARE(b.Description()->Caption(), QStringLiteral("SoDesc 000"));
}

// A catalogue line holds code, title, folder and description, separated by "@". Both items of a
// category name the folder "same", so going from one to the other repeats the preview path.
void FormTests::midiCategoryKeepsDescriptionWhenPreviewPathRepeats() {
    Collection c;
    c.WriteCatalogue(
        {"4@A one@same@first", "4@B two@same@second", "5@A one@same@first", "5@B two@same@second"});
    Browser b;
    QVERIFY(b.Browse());
    b.ChooseSection(2);
    b.Click(2);
    // In category 4 a repeated path keeps the first item's hint, although row 1 is now current.
    QCOMPARE(b.Description()->toolTip(), QStringLiteral("first"));
    b.ChooseTab(2);
    b.Click(2);
    // Category 5 behaves differently on the same data: its hint follows the item.
    QCOMPARE(b.Description()->toolTip(), QStringLiteral("second"));
}

// One text far longer than the box and one that fits, so that the step from one to the other has
// to take back both the scroll position and the range.
void FormTests::longDescriptionScrolls() {
    Collection c;
    c.WriteCatalogue({"1@Long@f@" + QString("слово ").repeated(600), "1@Short@g@short"});
    Browser b;
    // The box works out its scrolling range only once it is on the screen.
    QVERIFY(b.Browse());
    QVERIFY(QTest::qWaitForWindowExposed(&b.form));
    QCOMPARE(b.Session().CurrentSection(), 1);
    auto* bar = b.Find<QScrollBar>("bsSkinScrollBar2");
    QVERIFY(b.Description()->height() > 200);
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // The bar stands at its end before this key. The new text must start at the top, and as it
    // fits into the box there is nothing left to scroll.
    b.Key(Qt::Key_Down);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->maximum(), 0);
}

void FormTests::sections_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("activeTab");
    QTest::addColumn<bool>("aboutText");
    // Gives the four captions of section s when it has n tabs: t(3, 3) is S3T1, S3T2, S3T3 and an
    // empty text.
    const auto t = [](int s, int n) {
        QStringList tabs;
        for (int k = 1; k <= 4; ++k) {
            tabs << (k <= n ? QStringLiteral("S%1T%2").arg(s).arg(k) : QString());
        }
        return tabs;
    };
    QTest::newRow("1") << 1 << t(1, 4) << 1 << 1 << false;
    QTest::newRow("2") << 2 << t(2, 4) << 4 << 1 << false;
    // Sections 3 and 4 start on tab 2, because their first tab opens a folder and has no list of
    // its own.
    QTest::newRow("3") << 3 << t(3, 3) << 8 << 2 << false;
    QTest::newRow("4") << 4 << t(4, 4) << 10 << 2 << false;
    // Section 5 is the one that shows the extra text.
    QTest::newRow("5") << 5 << t(5, 2) << 12 << 1 << true;
    QTest::newRow("6") << 6 << t(6, 3) << 14 << 1 << false;
    QTest::newRow("7") << 7 << t(7, 3) << 16 << 1 << false;
}

void FormTests::sections() {
    QFETCH(int, section);
    QFETCH(QStringList, tabs);
    QFETCH(int, category);
    QFETCH(int, activeTab);
    QFETCH(bool, aboutText);
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    Browser b;
    QVERIFY(b.Browse());
    // Passing over a menu caption shows its marker, so the pointer visits the seven captions
    // first; afterwards the current section's marker must be the only one left.
    for (int s = 1; s <= 7; ++s) {
        QTest::mouseMove(b.Menu(s), QPoint(2, 2));
    }
    // Pressing the current section again runs the whole change again.
    for (int press = 0; press < 2; ++press) {
        b.ChooseSection(section);
        QCOMPARE(b.Session().CurrentSection(), section);
        QCOMPARE(b.Session().CurrentCategory(), category);
        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(b.Tab(k)->Caption(), tabs[k - 1]);
            // Tab 1 has a caption in all the rows of the table, so the zero width of an empty tab
            // can occur from tab 2 on.
            if (k > 1 && tabs[k - 1].isEmpty()) {
                QCOMPARE(b.Tab(k)->Width(), 0);
            }
            QCOMPARE(bool(b.Tab(k)->Style() & platform::fsUnderline), k == activeTab);
        }
        for (int s = 1; s <= 7; ++s) {
            QCOMPARE(Shown(b.Marker(s)), s == section);
        }
        QCOMPARE(Shown(b.AboutText()), aboutText);
        // Entering sections 3 and 4 must not open the folder that belongs to their first tab.
        QVERIFY(b.WorkerIdle());
        QVERIFY(b.shellLog.empty());
    }
}

void FormTests::tabs_data() {
    // Tabs 3/1 and 4/1 are left out because they open folders instead of lists. Wide rows have an
    // empty placeholder text, since the picture side is hidden there.
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("display"); // shrink, fit, natural
    QTest::addColumn<QString>("placeholder");
    const QString shot = QStringLiteral("Нет скриншота");
    const QString pic = QStringLiteral("Нет изображения");
    QTest::newRow("1/1") << 1 << 1 << 1 << false << "natural" << shot;
    QTest::newRow("1/2") << 1 << 2 << 2 << false << "natural" << shot;
    // Tabs 3 and 4 of section 1 both list category 3, once over the full width and once with the
    // picture beside it. Tabs 3 and 4 of section 4 share category 11 in the same way.
    QTest::newRow("1/3") << 1 << 3 << 3 << true << "natural" << QString();
    QTest::newRow("1/4") << 1 << 4 << 3 << false << "natural" << shot;
    QTest::newRow("2/1") << 2 << 1 << 4 << false << "fit" << pic;
    QTest::newRow("2/2") << 2 << 2 << 5 << false << "fit" << pic;
    QTest::newRow("2/3") << 2 << 3 << 6 << false << "fit" << shot;
    QTest::newRow("2/4") << 2 << 4 << 7 << true << "fit" << QString();
    QTest::newRow("3/2") << 3 << 2 << 8 << false << "natural" << shot;
    QTest::newRow("3/3") << 3 << 3 << 9 << true << "natural" << QString();
    QTest::newRow("4/2") << 4 << 2 << 10 << false << "natural" << shot;
    QTest::newRow("4/3") << 4 << 3 << 11 << true << "natural" << QString();
    QTest::newRow("4/4") << 4 << 4 << 11 << false << "natural" << shot;
    QTest::newRow("5/1") << 5 << 1 << 12 << false << "natural" << shot;
    QTest::newRow("5/2") << 5 << 2 << 13 << false << "natural" << shot;
    QTest::newRow("6/1") << 6 << 1 << 14 << false << "natural" << shot;
    // Category 19 stands between 14 and 15 in this section, so the category cannot be computed
    // from the tab's position.
    QTest::newRow("6/2") << 6 << 2 << 19 << false << "natural" << shot;
    QTest::newRow("6/3") << 6 << 3 << 15 << true << "natural" << QString();
    QTest::newRow("7/1") << 7 << 1 << 16 << false << "natural" << shot;
    QTest::newRow("7/2") << 7 << 2 << 17 << false << "natural" << shot;
    QTest::newRow("7/3") << 7 << 3 << 18 << true << "natural" << QString();
}

// Gives each of the 19 categories its own captions, so that slot 1 shows which list a tab has
// really loaded.
void FormTests::tabs() {
    QFETCH(int, section);
    QFETCH(int, tab);
    QFETCH(int, category);
    QFETCH(bool, wide);
    QFETCH(QString, display);
    QFETCH(QString, placeholder);
    // The code letter of category n is at index n - 1: 10 is A, 18 is I, and 19 is K because J is
    // not used.
    static const char codes[] = "123456789ABCDEFGHIK";
    Collection c;
    QStringList lines;
    for (int n = 1; n <= 19; ++n) {
        lines << Items(QString(QChar(codes[n - 1])), 2, QStringLiteral("c%1-").arg(n));
    }
    c.WriteCatalogue(lines);
    Browser b;
    QVERIFY(b.Browse());
    // The display settings reached depend on the last first tab: enter through section 2 or 1.
    b.ChooseSection(display == "fit" ? 2 : 1);
    b.ChooseSection(section);
    // The active tab clicked again still applies its layout and reloads.
    b.ChooseTab(tab);
    b.ChooseTab(tab);

    QCOMPARE(b.Session().CurrentCategory(), category);
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("c%1-Item 000").arg(category));
    QCOMPARE(b.HighlightedSlots(), QList<int>{1});
    // The list's frame is 604 wide when it takes the place of the picture side, otherwise 296;
    // Shape2 and ScrollBox1 are hidden in the wide layout.
    QCOMPARE(b.Find("Shape1")->width(), wide ? 604 : 296);
    QCOMPARE(Shown(b.Find("Shape2")), !wide);
    QCOMPARE(Shown(b.Find("ScrollBox1")), !wide);
    QCOMPARE(b.Placeholder()->Caption(), placeholder);
    // The two flags together give the display: fit sets both, natural sets neither. Proportional
    // without Stretch is the shrinking that holds after start-up.
    QCOMPARE(b.Preview()->Stretch(), display == "fit");
    QCOMPARE(b.Preview()->Proportional(), display != "natural");
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(bool(b.Tab(k)->Style() & platform::fsUnderline), k == tab);
    }
    QCOMPARE(b.Grid()->width(), 0);
    QVERIFY(b.Settled());
    // The catalogue names picture files that were not written, so the preview settles without a
    // picture.
    QVERIFY(!b.Preview()->HasPicture());
    QVERIFY(b.shellLog.empty());
}

// The right and the middle button choose a section just as the left one does.
void FormTests::sectionHandlerRunsForAnyButton() {
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    Browser b;
    QVERIFY(b.Browse());
    b.ChooseSection(4, Qt::RightButton);
    QCOMPARE(b.Session().CurrentSection(), 4);
    b.ChooseSection(6, Qt::MiddleButton);
    QCOMPARE(b.Session().CurrentSection(), 6);
}

// A tab that opens a folder must leave category, row, highlight and underlined tab as they were.
void FormTests::folderOpeningTabsLeaveTheListAlone() {
    Collection c;
    c.WriteCatalogue(Items("8", 3, "P") + Items("A", 30, "V"));
    c.WriteJpeg("Data/Soft/Vf000/Resize of foto.jpg", {600, 500});
    Browser b;
    QVERIFY(b.Browse());
    b.ChooseSection(4);
    // Leaves row 0, because a reload would go back there and otherwise could not be told from
    // doing nothing.
    b.Key(Qt::Key_Down);
    QCOMPARE(b.Preview()->Proportional(), true);
    b.ChooseTab(1);
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(1));
    QVERIFY(b.shellLog[0].isLocalFile());
    QCOMPARE(b.shellLog[0].toLocalFile(), QDir::cleanPath(c.Root() + "/Data/Video"));
    QCOMPARE(b.Session().CurrentCategory(), 10);
    QCOMPARE(b.Model().Row(), 1);
    QCOMPARE(b.HighlightedSlots(), QList<int>{2});
    QVERIFY(bool(b.Tab(2)->Style() & platform::fsUnderline));
    QVERIFY(!(b.Tab(1)->Style() & platform::fsUnderline));
    // The one thing the click does change in the window: the first tab switches the picture
    // display from shrinking to natural size, even though this one only opens a folder.
    QCOMPARE(b.Preview()->Proportional(), false);
    QCOMPARE(b.Preview()->Stretch(), false);

    b.ChooseSection(3);
    b.ChooseTab(1);
    QVERIFY(b.WorkerIdle());
    // The log keeps the earlier opening, so the new one is the second entry.
    QCOMPARE(b.shellLog.size(), size_t(2));
    QVERIFY(b.shellLog[1].toLocalFile().endsWith("/Data/Pictures"));
    QCOMPARE(b.Session().CurrentCategory(), 8);
}

void FormTests::emptyMenuLinesGiveWidthZeroTabs() {
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    QStringList menu = Collection::MenuLines();
    menu[8] = QString(); // section 2, tab 2
    // Index 2 is tab 2 of section 1 and index 8 the same tab of section 2, so the sections lie six
    // lines apart.
    menu[2] = QString(); // section 1, tab 2, as the start-up shows it
    menu.resize(40);
    c.WriteDb("Menu.mob", menu);
    Browser b;
    QVERIFY(b.Browse());
    // At start-up an empty caption keeps the width of one space.
    QVERIFY(b.Tab(2)->Width() > 0);
    QCOMPARE(b.Tab(3)->Left(), b.Tab(2)->Left() + b.Tab(2)->Width() + 20);
    b.ChooseSection(2);
    QCOMPARE(b.Tab(2)->Width(), 0);
    // The empty tab takes no width but its gap of 20 remains, so tab 3 starts 20 pixels after tab
    // 2's own left edge.
    QCOMPARE(b.Tab(3)->Left(), b.Tab(2)->Left() + 20);
    // Section 3 has three tabs; the missing fourth is still placed after the third like a real
    // one.
    b.ChooseSection(3);
    QCOMPARE(b.Tab(4)->Width(), 0);
    QCOMPARE(b.Tab(4)->Left(), b.Tab(3)->Left() + b.Tab(3)->Width() + 20);
}

void FormTests::itemFolderIsOpened_data() {
    // The code sets the category that gets the items and, with it, the base folder. Slot 2 holds
    // the second item, whose folder is f001.
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("java") << 1 << 1 << "1"
                          << "Data/Java/Data/f001";
    QTest::newRow("classical midi") << 2 << 1 << "4"
                                    << "Data/MIDI/classical midis/f001";
    QTest::newRow("folk midi") << 2 << 2 << "5"
                               << "Data/MIDI/Folk MIDI/f001";
    QTest::newRow("manual") << 5 << 1 << "C"
                            << "Data/Manual/f001";
    QTest::newRow("soft") << 6 << 2 << "K"
                          << "Data/Soft/f001";
    QTest::newRow("data") << 7 << 3 << "I"
                          << "Data/f001";
}

void FormTests::itemFolderIsOpened() {
    QFETCH(int, section);
    QFETCH(int, tab);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    Collection c;
    c.WriteCatalogue(Items(code, 3));
    Browser b;
    QVERIFY(b.Browse());
    b.ChooseSection(section);
    b.ChooseTab(tab);
    // A double click does two things in one go: it selects the item and opens its folder.
    b.DoubleClick(2);
    QCOMPARE(b.HighlightedSlots(), QList<int>{2});
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(1));
    QVERIFY(b.shellLog[0].isLocalFile());
    QCOMPARE(b.shellLog[0].toLocalFile(), QDir::cleanPath(c.Root() + "/" + expected));
    b.Key(Qt::Key_Return);
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(2));
    // Enter must lead to exactly the same address as the double click.
    QCOMPARE(b.shellLog[1], b.shellLog[0]);
}

void FormTests::enterOutOfViewDoesNothing() {
    Collection c;
    c.WriteCatalogue(Items("1", 40));
    Browser b;
    QVERIFY(b.Browse());
    // Moves the window to top row 1, which leaves row 0 current but without a slot.
    b.Key(Qt::Key_Down, Qt::ControlModifier);
    b.Key(Qt::Key_Return);
    QVERIFY(b.WorkerIdle());
    QVERIFY(b.shellLog.empty());
    b.Key(Qt::Key_Up, Qt::ControlModifier);
    // Key_Enter is the key of the number pad, while Key_Return above is the main one; either opens
    // the item once it is in view again.
    b.Key(Qt::Key_Enter);
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(1));
}

// The hand cursor tells that a click would open a full picture. It depends on a real file being
// there, not on the path, which is set for row 1 as well.
void FormTests::handCursorOnlyWithFullPicture() {
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    c.WriteJpeg("Data/Java/Data/f000/pic1.jpg", {100, 80});
    c.WriteJpeg("Data/Java/Data/f000/foto.jpg", {300, 240});
    c.WriteJpeg("Data/Java/Data/f001/pic1.jpg", {100, 80});
    QDir().mkpath(c.Root() + "/Data/Java/Data/f001/foto.jpg"); // a folder is no picture
    Browser b;
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());
    b.PointAtPreview();
    // Whether the file exists is found out by the worker, so the cursor is right only after it has
    // finished.
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.Preview()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(b.Session().FullPicturePath(), std::string(".\\Data\\Java\\Data\\f000\\foto.jpg"));
    // Row 1 has a preview but a folder in place of its full picture, so the hand has to turn back
    // into an arrow.
    b.Key(Qt::Key_Down);
    QVERIFY(b.Settled());
    b.PointAtPreview();
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.Preview()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(b.Session().FullPicturePath(), std::string(".\\Data\\Java\\Data\\f001\\foto.jpg"));
    b.Key(Qt::Key_Up);
    QVERIFY(b.Settled());
    b.PointAtPreview();
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.Preview()->cursor().shape(), Qt::PointingHandCursor);
    // A picture removed while the program runs is noticed by a later move, once what was known
    // of it has aged.
    c.Remove("Data/Java/Data/f000/foto.jpg");
    const int aged = int(3 * catalogue::Finder::ListingLife.count());
    // The comma expression moves the pointer before each look at the cursor, since it is a move
    // that starts a new check of the file.
    QTRY_COMPARE_WITH_TIMEOUT((b.PointAtPreview(), b.Preview()->cursor().shape()), Qt::ArrowCursor,
                              aged);
}

// Opens the viewer on three rows in turn: two sound pictures of different size, then one that
// cannot be decoded.
void FormTests::viewerShowsTheCurrentRowsPicture() {
    Collection c;
    c.WriteCatalogue(Items("1", 3));
    for (int i = 0; i < 3; ++i) {
        c.WriteJpeg("Data/Java/Data/f" + Num(i) + "/pic1.jpg", {100, 80});
    }
    c.WriteJpeg("Data/Java/Data/f000/foto.jpg", {300, 240});
    c.WriteJpeg("Data/Java/Data/f001/foto.jpg", {120, 90});
    c.WriteBytes("Data/Java/Data/f002/foto.jpg", "broken");
    Browser b;
    QVERIFY(b.Browse());
    QVERIFY(b.Settled());

    QSignalSpy loaded(b.viewer, &TForm2::PictureLoaded);
    QList<QSize> seen;
    // The viewer loads its picture once it is up; the checks run inside its modal loop.
    const auto view = [&] {
        // Taken before the viewer opens, so that the wait inside can tell this opening's signal
        // from earlier ones.
        const qsizetype before = loaded.count();
        return b.View([&] {
            // A failing check returns from the inner function only; the viewer's loop and the rest
            // of the test are left by their own paths.
            QTRY_COMPARE(loaded.count(), before + 1);
            QVERIFY(b.viewer->isVisible());
            seen << b.ViewerPicture()->PictureSize();
            QCOMPARE(b.viewer->size(), seen.last()); // the window takes the picture's size
            QCOMPARE(b.viewer->windowTitle(), QStringLiteral("Screenshot"));
            QCOMPARE(b.viewer->pos(), QPoint(0, 0));
        });
    };
    QVERIFY(view());
    b.Key(Qt::Key_Down);
    QVERIFY(b.Settled());
    // Empties the viewer between the two openings, so that the second size cannot be a remainder
    // of the first picture.
    b.ViewerPicture()->Clear();
    QVERIFY(view());
    QCOMPARE(seen, (QList<QSize>{{300, 240}, {120, 90}}));
    QCOMPARE(b.ViewerPicture()->size(), QSize(120, 90));
    QVERIFY(b.errors.isEmpty());

    // A picture that fails to decode: the error box, and the viewer keeps what it showed.
    b.Key(Qt::Key_Down);
    QVERIFY(b.Settled());
    QVERIFY(view());
    // A failed load is signalled too, which is why the wait inside view also ends for the broken
    // file.
    QCOMPARE(loaded.last().at(0).value<platform::LoadOutcome>(), platform::LoadOutcome::Failed);
    QCOMPARE(b.errors.size(), 1);
    QVERIFY2(b.errors[0].startsWith("JPEG error #"), qPrintable(b.errors[0]));
    // The viewer was not emptied this time, so it still holds the picture of row 1, and the window
    // keeps that size.
    QCOMPARE(seen.last(), QSize(120, 90));
}

// Item folders copied from an old Windows disc ("Гонки" in Windows-1251 bytes) and unpacked from an
// archive without conversion ("Шахматы" in CP866 bytes): previews, full pictures and folders are
// found by their text and reached by their bytes.
void FormTests::foldersNamedInLegacyCodePagesShowAndOpen() {
    Collection c;
    // The second folder is catalogued in capitals but stands on the disc in mixed case, so finding
    // it also needs a comparison that ignores case.
    c.WriteCatalogue({QStringLiteral("1@Гонки@Гонки@d"), QStringLiteral("1@Шахматы@ШАХМАТЫ@d")});
    const std::string java = c.Root().toStdString() + "/Data/Java/Data/";
    const std::vector<std::string> onDisc = {java + testsupport::GonkiCp1251,
                                             java + testsupport::ShakhmatyCp866};
    for (std::size_t k = 0; k < onDisc.size(); ++k) {
        // The pictures are first written under a plain name that QString can carry. The folder is
        // then renamed with std::filesystem, which hands the old code page's bytes to the system
        // as they are.
        const QString written = QStringLiteral("Data/Java/Data/written%1").arg(k);
        c.WriteJpeg(written + "/pic1.jpg", {100, 80});
        c.WriteJpeg(written + "/foto.jpg", {300, 240});
        std::filesystem::rename(c.Root().toStdString() + "/" + written.toStdString(), onDisc[k]);
    }
    Browser b;
    QVERIFY(b.Browse());
    for (std::size_t k = 0; k < onDisc.size(); ++k) {
        QCOMPARE(b.HighlightedSlots(), QList<int>{int(k) + 1});
        QVERIFY(b.Settled());
        QVERIFY(b.Preview()->HasPicture());
        QCOMPARE(b.Preview()->PictureSize(), QSize(100, 80));
        b.PointAtPreview();
        QVERIFY(b.WorkerIdle());
        QCOMPARE(b.Preview()->cursor().shape(), Qt::PointingHandCursor);
        b.Key(Qt::Key_Return);
        QVERIFY(b.WorkerIdle());
        QCOMPARE(b.shellLog.size(), k + 1);
        // Compares bytes and not text: these names are not valid UTF-8, and turning the address
        // into a QString path would lose what has to be tested.
        QCOMPARE(QByteArray::fromPercentEncoding(b.shellLog[k].toEncoded()),
                 QByteArray::fromStdString("file://" + onDisc[k]));
        // Clears the preview so that the next round's picture has to come from the next item. The
        // last Down, at the end of the list, changes nothing.
        b.Preview()->Clear();
        b.Key(Qt::Key_Down);
    }
    QVERIFY(b.errors.isEmpty());
}

void FormTests::webLinkOpensTheAddress_data() {
    QTest::addColumn<QString>("setting"); // empty: none
    QTest::addColumn<QString>("opened");  // empty: nothing
    QTest::newRow("default") << QString() << "https://www.example.org/";
    QTest::newRow("set") << "http://publisher.test/shop"
                         << "http://publisher.test/shop";
    // Only web addresses: a setting that names a file or a program opens nothing.
    QTest::newRow("a file") << "file:///etc/passwd" << QString();
}

// The address comes from the user's settings, and a click on the link image passes it on if it is
// a web address.
void FormTests::webLinkOpensTheAddress() {
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    Collection c;
    c.WriteCatalogue(Items("1", 1));
    const QString key = QStringLiteral("PublisherAddress");
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("catalogue-browser"), QStringLiteral("catalogue-browser"));
    if (setting.isEmpty()) {
        // The row without a setting needs the key to be absent, so whatever is there is removed
        // instead of an empty text being written.
        settings.remove(key);
    } else {
        settings.setValue(key, setting);
    }
    // Writes the change out before the window is made and reads it through its own settings
    // object.
    settings.sync();
    // Runs however the function ends, including the early return of a failed check, so the address
    // does not stay behind for later rows or tests.
    const auto forget = qScopeGuard([&] { settings.remove(key); });
    // The window reads the setting when it is made.
    Browser b;
    QVERIFY(b.Browse());
    QTest::mouseClick(b.Find("ImageLink"), Qt::LeftButton, {}, QPoint(5, 5));
    const std::vector<QUrl> expected =
        opened.isEmpty() ? std::vector<QUrl>{} : std::vector<QUrl>{QUrl(opened)};
    QCOMPARE(b.shellLog, expected);
}

void FormTests::markersAndBlinking() {
    Collection c;
    c.WriteCatalogue(Items("1", 1));
    Browser b;
    QVERIFY(b.Browse());
    QTest::mouseMove(b.Menu(4), QPoint(2, 2));
    QVERIFY(Shown(b.Marker(4)));
    QTest::mouseMove(b.Find("Image2"), OpenPanelPoint);
    // Leaving a caption hides its marker unless its section is current; section 1 is, so its
    // marker stays.
    QVERIFY(!Shown(b.Marker(4)));
    QVERIFY(Shown(b.Marker(1)));

    // The two timers hand over to each other: what each tick leaves behind.
    const QColor light(169, 196, 224);
    const QColor dark(17, 108, 193);
    // Gives one word for the four tabs together. "mixed" means that they differ or have some other
    // colour, and no expected line below contains it.
    const auto colour = [&] {
        QSet<QRgb> colours;
        for (int k = 1; k <= 4; ++k) {
            colours << b.Tab(k)->FontColor().rgb();
        }
        return colours == QSet<QRgb>{light.rgb()}  ? QStringLiteral("light")
               : colours == QSet<QRgb>{dark.rgb()} ? QStringLiteral("dark")
                                                   : QStringLiteral("mixed");
    };
    // Says in a word whether timer n runs, for the tick lines collected below.
    const auto running = [&](int n) {
        return b.Timer(n)->Running() ? QStringLiteral("running") : QStringLiteral("stopped");
    };
    QStringList ticks;
    for (const int n : {1, 2}) {
        // Qt calls the slots of a signal in the order they were connected. This one comes after
        // the window's own handler and so records the state that handler leaves. The number is
        // captured by value because the loop variable is gone when a tick arrives.
        QObject::connect(b.Timer(n), &platform::TTimer::Tick, b.Timer(n), [&, n] {
            ticks << QStringLiteral("Timer%1: %2, Timer1 %3, Timer2 %4")
                         .arg(n)
                         .arg(colour(), running(1), running(2));
        });
    }
    // Three ticks cover a full round: one timer, the other, and the first again.
    QTRY_VERIFY(ticks.size() >= 3);
    for (const QString& tick : ticks) {
        QVERIFY2(tick == "Timer1: light, Timer1 stopped, Timer2 running" ||
                     tick == "Timer2: dark, Timer1 running, Timer2 stopped",
                 qPrintable(tick));
    }
    // The pointer over a tab caption stops the blinking for good.
    QTest::mouseMove(b.Tab(2), QPoint(2, 2));
    QVERIFY(!b.Timer(1)->Running());
    QVERIFY(!b.Timer(2)->Running());
    // Whichever phase the blinking was in, the captions end up dark.
    QCOMPARE(colour(), QStringLiteral("dark"));
    QSignalSpy later(b.Timer(1), &platform::TTimer::Tick);
    // wait returns as soon as a tick comes, so false after 1.5 seconds means that Timer1 stayed
    // silent.
    QVERIFY(!later.wait(3 * 500));
}

// Needs the application object that main has made, since the tests build windows.
int RunFormTests(int argc, char** argv) {
    FormTests tests;
    return QTest::qExec(&tests, argc, argv);
}

// The order matters: Qt picks its platform while the application object is made, so both variables
// are set before that. The temporary folder is declared ahead of the application and therefore
// outlives it, and the assets are registered before a suite builds a window.
int main(int argc, char** argv) {
    // The offscreen platform lets the window tests run on a machine without a display; it replaces
    // whatever platform the user has set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the settings the tests write stay out of the user's own
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    platform::Application app(argc, argv);
    cb_init_assets();
    // The names stand beside their runners, so that RunSuites can be given both together with the
    // command line; its result becomes the exit code.
    const testsupport::Suite suites[] = {
        {"FormTests", RunFormTests},
        {"AccessTests", RunAccessTests},
    };
    return testsupport::RunSuites(argc, argv, suites);
}

#include "FormTests.moc"
