/*
 * Sends simulated keys, wheel turns and mouse presses to a real TStringGrid and TScrollBar and
 * checks the ListModel behind the grid. ListWindow builds the widgets and ties the bar to the
 * grid; a test then sends its input and compares Row and TopRow in the model with what the bar
 * shows. Row is the current row and TopRow the first row of a 25-row window, and the two can move
 * apart. Tests that depend on focus must call ShowWithGridFocus first.
 */
#include "PlatformTests.h"
#include "ScrollBar.h"
#include "StringGrid.h"

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

using platform::ListModel;
using platform::TScrollBar;
using platform::TStringGrid;

namespace {

class WheelCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int wheels = 0;

  protected:
    // Accepting ends the event here; Qt would offer an ignored wheel event to the parent widget
    // next.
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

// A window laid out like the list: the width-0 grid, its scroll bar, some other widget under the
// pointer and a second focusable control.
struct ListWindow {
    QWidget window;
    TStringGrid* grid = new TStringGrid(&window);
    TScrollBar* bar = new TScrollBar(&window);
    WheelCounter* elsewhere = new WheelCounter(&window);
    QLineEdit* edit = new QLineEdit(&window);

    explicit ListWindow(int rows) {
        window.resize(500, 480);
        grid->setGeometry(457, 45, 0, 432);
        bar->setGeometry(464, 45, 15, 432);
        elsewhere->setGeometry(10, 10, 100, 100);
        edit->setGeometry(10, 200, 100, 20);
        grid->SetScrollBar(bar);
        grid->Model().SetRowCount(rows);
    }

    // Returns false instead of using QVERIFY, whose bare return does not fit a function with a
    // result; callers wrap the call in QVERIFY. A widget has keyboard focus only in an active
    // window, hence the wait before setFocus.
    bool ShowWithGridFocus() {
        window.show();
        if (!QTest::qWaitForWindowActive(&window)) {
            return false;
        }
        grid->setFocus();
        return grid->hasFocus();
    }

    // Qt counts 120 per notch, negative towards the user, so -120 means one row down. The event is
    // addressed to the other widget, not to the grid; sendEvent passes it through QApplication,
    // where it can be taken before that widget sees it.
    void Wheel(int angleDeltaY) const {
        const QPoint at(50, 50);
        QWheelEvent wheel(at, elsewhere->mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(elsewhere, &wheel);
    }
};

} // namespace

class ListControlsTest : public QObject {
    Q_OBJECT
  private slots:
    void keys_data();
    void keys();
    void keyDownComesBeforeTheModel();
    void tabKeepsFocus_data();
    void tabKeepsFocus();
    void wheelActsWhileFocused_data();
    void wheelActsWhileFocused();
    void wheelWithoutFocusIsLeftAlone();
    void barFollowsModel_data();
    void barFollowsModel();
    void arrowMovesTopRowOnPress();
    void arrowRepeatsWhileHeld();
    void trackPressMovesTopRowOnRelease();
};

// Each row starts at Row 50 and TopRow 40 of 100, so the window shows 40 to 64. A page is 24 rows,
// one less than the window: Page Down gives 50 + 24 = 74 and 40 + 24 = 64, while Ctrl+Page Down
// goes to the last visible row, 64. Ctrl+End stops at TopRow 100 - 25 = 75.
void ListControlsTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("wantRow");
    QTest::addColumn<int>("wantTop");

    const Qt::KeyboardModifiers none;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 51 << 40;
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                << 51 << 40;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << 49 << 40;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << none << 74 << 64;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << 26 << 16;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << 50
                             << 39;
    QTest::newRow("Ctrl+Shift+Down")
        << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 50
        << 41;
    QTest::newRow("Ctrl+PageDown")
        << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ControlModifier) << 64 << 40;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << 0 << 0;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << 99 << 75;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 50 << 40;
    QTest::newRow("End") << int(Qt::Key_End) << none << 50 << 40;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << 50 << 40;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 50 << 40;
}

void ListControlsTest::keys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ListWindow list(100);
    list.grid->Model().SetRow(50);
    // Set after the row, because SetRow(50) scrolls the window itself, to 50 - 24 = 26.
    list.grid->Model().SetTopRow(40);

    // The window is not shown: keyClick delivers to the widget it is given, so focus plays no part
    // here.
    QTest::keyClick(list.grid, Qt::Key(key), modifiers);

    QTEST(list.grid->Model().Row(), "wantRow");
    QTEST(list.grid->Model().TopRow(), "wantTop");
    QCOMPARE(list.bar->value(), list.grid->Model().TopRow());
}

void ListControlsTest::keyDownComesBeforeTheModel() {
    ListWindow list(100);
    QList<int> seen; // key, then Row when KeyDown was raised
    connect(list.grid, &TStringGrid::KeyDown, this,
            [&](int key, Qt::KeyboardModifiers /*modifiers*/) {
                seen << key << list.grid->Model().Row();
            });
    QTest::keyClick(list.grid, Qt::Key_Down);
    QTest::keyClick(list.grid, Qt::Key_Return);
    // Down is logged with Row 0, so KeyDown is raised before the move to row 1 and a handler still
    // sees the old row. Return moves nothing but raises KeyDown all the same.
    QCOMPARE(seen, (QList<int>{Qt::Key_Down, 0, Qt::Key_Return, 1}));
}

void ListControlsTest::tabKeepsFocus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void ListControlsTest::tabKeepsFocus() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ListWindow list(100);
    QVERIFY(list.ShowWithGridFocus());
    // Even at width 0 the grid must hold the focus; the line edit gives Tab somewhere to go if the
    // grid lets the key through.
    QCOMPARE(list.grid->width(), 0);
    QTest::keyClick(list.grid, Qt::Key(key), modifiers);
    QCOMPARE(QApplication::focusWidget(), list.grid);
    QCOMPARE(list.grid->Model().Row(), 0);
}

// The deltas are sent one by one from row 10. Two halves of -60 make one notch and give row 11, a
// lone half leaves row 10, and -120, 120, 120 goes 11, 10, 9.
void ListControlsTest::wheelActsWhileFocused_data() {
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("wantRow");
    QTest::newRow("one notch towards the user") << QList<int>{-120} << 11;
    QTest::newRow("one notch away") << QList<int>{120} << 9;
    QTest::newRow("two notches at once") << QList<int>{-240} << 12;
    QTest::newRow("half notches add up") << QList<int>{-60, -60} << 11;
    QTest::newRow("half a notch does nothing") << QList<int>{-60} << 10;
    QTest::newRow("back and forth") << QList<int>{-120, 120, 120} << 9;
    QTest::newRow("horizontal only") << QList<int>{0} << 10;
}

void ListControlsTest::wheelActsWhileFocused() {
    QFETCH(QList<int>, deltas);
    ListWindow list(100);
    list.grid->Model().SetRow(10);
    QVERIFY(list.ShowWithGridFocus());
    for (const int delta : deltas) {
        list.Wheel(delta);
    }
    QTEST(list.grid->Model().Row(), "wantRow");
    // Holds for the half notch and the zero delta too: a focused grid keeps the event from the
    // other widget even when no row changes.
    QCOMPARE(list.elsewhere->wheels, 0);
}

void ListControlsTest::wheelWithoutFocusIsLeftAlone() {
    ListWindow list(100);
    QVERIFY(list.ShowWithGridFocus());
    list.edit->setFocus();
    QVERIFY(!list.grid->hasFocus());
    // Towards the user, because Row is 0: a turn the other way would leave it at 0 even if the
    // grid acted.
    list.Wheel(-120);
    QCOMPARE(list.grid->Model().Row(), 0);
    QCOMPARE(list.elsewhere->wheels, 1);
}

void ListControlsTest::barFollowsModel_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("maximum");
    QTest::newRow("0 rows") << 0 << false << 0;
    QTest::newRow("24 rows") << 24 << false << 0;
    QTest::newRow("25 rows") << 25 << false << 0;
    QTest::newRow("26 rows") << 26 << true << 1;
    QTest::newRow("100 rows") << 100 << true << 75;
}

void ListControlsTest::barFollowsModel() {
    QFETCH(int, rows);
    ListWindow list(100);
    list.window.show();
    // Starts at the very end so that fewer rows must pull the value down with the range: 26 rows
    // leave 26 - 25 = 1. With 25 rows or fewer there is nothing to scroll and the bar hides.
    list.grid->Model().SetRow(99);
    QCOMPARE(list.bar->value(), 75);
    list.grid->Model().SetRowCount(rows);
    QTEST(list.bar->isVisible(), "visible");
    QTEST(list.bar->maximum(), "maximum");
    QCOMPARE(list.bar->minimum(), 0);
    QCOMPARE(list.bar->value(), list.grid->Model().TopRow());
    QCOMPARE(list.bar->pageStep(), ListModel::WindowRows);
}

void ListControlsTest::arrowMovesTopRowOnPress() {
    ListWindow list(100);
    QVERIFY(list.ShowWithGridFocus());
    list.edit->setFocus();
    QList<int> tops;
    QObject::connect(&list.grid->Model(), &platform::ListModel::TopLeftChanged, [&] { tops << list.grid->Model().TopRow(); });
    const QPoint bottomArrow(7, list.bar->height() - 5);
    const QPoint topArrow(7, 5);

    QTest::mousePress(list.bar, Qt::LeftButton, {}, bottomArrow);
    QCOMPARE(list.grid->Model().TopRow(), 1);
    QTest::mouseRelease(list.bar, Qt::LeftButton, {}, bottomArrow);
    QCOMPARE(list.grid->Model().TopRow(), 1);
    QCOMPARE(QApplication::focusWidget(), list.grid);

    QTest::mouseClick(list.bar, Qt::LeftButton, {}, topArrow);
    QTest::mouseClick(list.bar, Qt::LeftButton, {}, topArrow);
    QCOMPARE(list.grid->Model().TopRow(), 0);
    // The second click on the top arrow finds TopRow already at 0 and raises no signal.
    QCOMPARE(tops, (QList<int>{1, 0}));
    QCOMPARE(list.grid->Model().Row(), 0);
    QCOMPARE(list.bar->value(), 0);
}

void ListControlsTest::arrowRepeatsWhileHeld() {
    ListWindow list(100);
    QVERIFY(list.ShowWithGridFocus());
    const QPoint bottomArrow(7, list.bar->height() - 5);
    QTest::mousePress(list.bar, Qt::LeftButton, {}, bottomArrow);
    QCOMPARE(list.grid->Model().TopRow(), 1);
    // The repeats need the event loop, which this macro runs while it waits. How far they get
    // depends on timing, so the end of the test only compares the bar with the model.
    QTRY_VERIFY_WITH_TIMEOUT(list.grid->Model().TopRow() > 2, 3000);
    QTest::mouseRelease(list.bar, Qt::LeftButton, {}, bottomArrow);
    const int top = list.grid->Model().TopRow();
    QCOMPARE(list.bar->value(), top);
}

void ListControlsTest::trackPressMovesTopRowOnRelease() {
    ListWindow list(100);
    QVERIFY(list.ShowWithGridFocus());
    list.edit->setFocus();
    int changes = 0;
    QObject::connect(&list.grid->Model(), &platform::ListModel::TopLeftChanged, [&] { ++changes; });
    const QPoint track(7, list.bar->height() - 40);

    QTest::mousePress(list.bar, Qt::LeftButton, {}, track);
    QCOMPARE(list.grid->Model().TopRow(), 0);
    QCOMPARE(changes, 0);
    // The thumb has moved while the model still says 0. Its position is read now because the
    // release is what hands it to the model.
    const int thumb = list.bar->sliderPosition();
    QVERIFY(thumb > 0);
    QTest::mouseRelease(list.bar, Qt::LeftButton, {}, track);
    QCOMPARE(list.grid->Model().TopRow(), thumb);
    QCOMPARE(changes, 1);
    QCOMPARE(list.bar->value(), thumb);
    QCOMPARE(list.grid->Model().Row(), 0);
    QCOMPARE(QApplication::focusWidget(), list.grid);
}

// The caller must have made a QApplication, since the tests create widgets. The result is 0 only
// when no test failed.
int RunListControlsTests(int argc, char** argv) {
    ListControlsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ListControlsTest.moc"
