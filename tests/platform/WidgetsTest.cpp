/*
 * Checks the platform's widgets as a user or window code meets them: label size, painting and
 * mouse events, shape outline, timers, hints, and errors thrown in event handlers. Sizes are
 * compared with Qt's own font metrics and paintings with images, so the results follow the fonts
 * of the machine. The Application instance is shared by all the tests. init gives it an error sink
 * that collects messages in errors_, and cleanup takes back the hint settings, so a test that
 * changes them does not disturb the next one.
 */
#include "Application.h"
#include "Label.h"
#include "PlatformTests.h"
#include "Shape.h"
#include "StringGrid.h"
#include "Timer.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <stdexcept>

using platform::Application;
using platform::CaptionSize;
using platform::TLabel;
using platform::TTimer;
using platform::UiFont;

namespace {

// Window code that fails in an event handler of its own, outside the platform's widgets.
class ThrowingObject : public QObject {
  protected:
    // QObject::event passes events of type QEvent::User and above to this method, so sending one
    // such event is enough to make it throw.
    void customEvent(QEvent* /*event*/) override { throw std::runtime_error("boom"); }
};

// The label's own painting onto a coloured ground, to see both the text and what it leaves
// unpainted.
QImage Rendered(TLabel& label, const QColor& ground) {
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(ground);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the background, so the
    // ground shows wherever the label itself paints nothing.
    label.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void captionSize_data();
    void captionSize();
    void captionWithoutAccelerators_data();
    void captionWithoutAccelerators();
    void labelSizesItselfToCaption();
    void maxWidthCutsLongCaptions();
    void sameCaptionKeepsExplicitWidth();
    void fontStyleRemeasures();
    void wordWrapFollowsText();
    void fixedBoxKeepsSize();
    void ampersandsAreDrawnAsAccelerators();
    void labelMouseEvents();

    void shapeDrawsOutlineInside();

    void timerStartKeepsRunningSchedule();
    void timerStopAndRestart();

    void hintStaysForHidePause();
    void emptyHintShowsNothing();

    void errorInHandlerGoesToSink_data();
    void errorInHandlerGoesToSink();
    void defaultSinkShowsErrorBox();

  private:
    // Filled by the sink that init sets; errorInHandlerGoesToSink compares it.
    QStringList errors_;
};

// Runs before each table row too, so errors_ starts empty every time. The sink has to be set again
// because defaultSinkShowsErrorBox replaces it with an empty one.
void WidgetsTest::init() {
    errors_.clear();
    Application::Instance()->SetErrorSink([this](const QString& message) { errors_ << message; });
}

void WidgetsTest::cleanup() {
    // A hint left on the screen would make the isVisible check of a later test fail.
    QToolTip::hideText();
    Application::Instance()->SetHintHidePause(2500);
}

// An empty caption is measured as one space, which keeps the height of a text line and a width
// above zero.
void WidgetsTest::captionSize_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("drawn"); // the text actually drawn, measured without accelerators

    QTest::newRow("plain") << QStringLiteral("Soft") << QStringLiteral("Soft");
    QTest::newRow("accelerator") << QStringLiteral("&Soft") << QStringLiteral("Soft");
    QTest::newRow("inner accelerator") << QStringLiteral("So&ft") << QStringLiteral("Soft");
    QTest::newRow("double ampersand")
        << QStringLiteral("Tom && Jerry") << QStringLiteral("Tom & Jerry");
    QTest::newRow("empty is one space") << QString() << QStringLiteral(" ");
    QTest::newRow("cyrillic") << QStringLiteral("&Программы") << QStringLiteral("Программы");
}

void WidgetsTest::captionSize() {
    QFETCH(QString, caption);
    QFETCH(QString, drawn);
    const QFont font = UiFont(13);
    // Measures the text as drawn, with accelerators already resolved: "&Soft" must be as wide as
    // "Soft", with no room for the mark.
    const QSize want = QFontMetrics(font).size(Qt::TextSingleLine, drawn);
    QCOMPARE(CaptionSize(caption, font), want);
    QVERIFY(want.width() > 0);
}

void WidgetsTest::captionWithoutAccelerators_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("plain") << QStringLiteral("Soft") << QStringLiteral("Soft");
    QTest::newRow("accelerator") << QStringLiteral("&Soft") << QStringLiteral("Soft");
    QTest::newRow("double ampersand")
        << QStringLiteral("Tom && Jerry") << QStringLiteral("Tom & Jerry");
    // Read from the left, the first two marks make one "&" and the third belongs to the b and
    // disappears: "a&&&b" gives "a&b".
    QTest::newRow("three in a row") << QStringLiteral("a&&&b") << QStringLiteral("a&b");
    // A single mark with no letter after it is dropped as well.
    QTest::newRow("a mark at the end") << QStringLiteral("end&") << QStringLiteral("end");
    QTest::newRow("cyrillic") << QStringLiteral("Утилиты && &сервис")
                              << QStringLiteral("Утилиты & сервис");
    // Stays empty here, unlike in captionSize, where an empty caption counts as a space.
    QTest::newRow("empty") << QString() << QString();
}

// What a screen reader reads is what the label draws.
void WidgetsTest::captionWithoutAccelerators() {
    QFETCH(QString, caption);
    QFETCH(QString, drawn);
    QCOMPARE(platform::WithoutAccelerators(caption), drawn);
}

// The label measures itself again after its caption changes and after its font height changes,
// with no call from outside.
void WidgetsTest::labelSizesItselfToCaption() {
    QWidget parent;
    parent.setFont(UiFont(13));
    TLabel label(&parent, QStringLiteral("Label1"));
    QCOMPARE(label.size(), CaptionSize(QStringLiteral("Label1"), label.font()));

    label.SetCaption({});
    QCOMPARE(label.size(), CaptionSize(QStringLiteral(" "), label.font()));
    QVERIFY(label.Width() > 0);

    label.SetFontPixelHeight(16);
    QCOMPARE(label.font().pixelSize(), 16);
    QCOMPARE(label.size(), CaptionSize(QStringLiteral(" "), label.font()));
}

// The maximum is a limit and not a fixed width: the long caption is cut to 60, and the short one
// after it takes its natural width again.
void WidgetsTest::maxWidthCutsLongCaptions() {
    TLabel label(nullptr);
    label.setFont(UiFont(13));
    label.SetMaxWidth(60);
    label.SetCaption(QStringLiteral("A rather long item name that does not fit"));
    QCOMPARE(label.Width(), 60);
    label.SetCaption(QStringLiteral("Opera"));
    QCOMPARE(label.Width(), CaptionSize(QStringLiteral("Opera"), label.font()).width());
    QVERIFY(label.Width() < 60);
}

// A width set by hand lasts until the caption really changes. Setting the same caption, or another
// font style, keeps the 0; "Tab2" makes the label measure itself again.
void WidgetsTest::sameCaptionKeepsExplicitWidth() {
    TLabel label(nullptr, QStringLiteral("Tab"));
    const int natural = label.Width();
    label.SetWidth(0);
    label.SetCaption(QStringLiteral("Tab"));
    QCOMPARE(label.Width(), 0);
    label.SetFontStyle(platform::fsBold | platform::fsUnderline);
    QCOMPARE(label.Width(), 0);
    // Back to the plain style, because the widths below are compared with one measured in it.
    label.SetFontStyle(platform::fsNone);
    label.SetCaption(QStringLiteral("Tab2"));
    QVERIFY(label.Width() > natural);
    label.SetCaption(QStringLiteral("Tab"));
    QCOMPARE(label.Width(), natural);
}

// The counterpart of the test above: with no width set by hand, a new style does change the width.
// The regular width is read after setFont, so the two widths differ by the style alone.
void WidgetsTest::fontStyleRemeasures() {
    TLabel label(nullptr, QStringLiteral("Section caption"));
    label.setFont(UiFont(16));
    const int regular = label.Width();
    label.SetFontStyle(platform::fsBold);
    QVERIFY(label.font().bold());
    QCOMPARE(label.Style(), unsigned(platform::fsBold));
    QCOMPARE(label.Width(), CaptionSize(label.Caption(), label.font()).width());
    QVERIFY(label.Width() > regular);
}

// With word wrap the width stays at 100 and the height follows the text. The height of one line,
// taken from a short caption, is the measure for the long one.
void WidgetsTest::wordWrapFollowsText() {
    TLabel label(nullptr);
    label.setFont(UiFont(13));
    label.SetWordWrap(100);
    label.SetCaption(QStringLiteral("One"));
    const int oneLine = label.height();
    QCOMPARE(label.Width(), 100);
    label.SetCaption(QStringLiteral("A description long enough to need several lines here"));
    QCOMPARE(label.Width(), 100);
    QVERIFY(label.height() >= 3 * oneLine);
}

// In a fixed box neither a longer caption nor a bold font may change the size of 92 by 34.
void WidgetsTest::fixedBoxKeepsSize() {
    TLabel label(nullptr, QStringLiteral("Нет скриншота"));
    label.SetFixedBox(92, 34, true, Qt::AlignHCenter | Qt::AlignTop);
    label.SetCaption(QStringLiteral("Нет изображения, и ещё длинный текст"));
    label.SetFontStyle(platform::fsBold);
    QCOMPARE(label.size(), QSize(92, 34));
}

// Compares the label pixel by pixel with the same text drawn by a QPainter. Font, colour,
// alignment and image format must be the same on both sides, or the images differ for reasons that
// have nothing to do with the ampersand.
void WidgetsTest::ampersandsAreDrawnAsAccelerators() {
    QWidget parent;
    TLabel label(&parent, QStringLiteral("Tom && Jerry"));
    label.setFont(UiFont(13));
    label.SetFontColor(QColor(26, 0, 0));
    const QColor ground(0, 146, 71);
    const QImage drawn = Rendered(label, ground);

    QImage want(label.size(), QImage::Format_ARGB32);
    want.fill(ground);
    {
        QPainter painter(&want);
        painter.setFont(label.font());
        painter.setPen(QColor(26, 0, 0));
        painter.drawText(want.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("Tom & Jerry"));
    }
    QCOMPARE(drawn, want);
    // The top right corner still shows the ground, so the label has not filled its own background.
    QCOMPARE(drawn.pixelColor(drawn.width() - 1, 0), ground);
    QVERIFY(!label.autoFillBackground());

    label.SetCaption(QStringLiteral("&Soft"));
    const QImage underlined = Rendered(label, ground);
    label.SetCaption(QStringLiteral("Soft"));
    // The accelerator must not change the size. With equal sizes, the difference between the
    // images comes from the painting, which is the underline below the S.
    QCOMPARE(label.size(), underlined.size());
    QVERIFY(Rendered(label, ground) != underlined);
}

// A left click gives "down" and "click". A double click gives "dbl" before its "down", and its
// release adds no second click. The right button gives "rdown" without a click, and a press
// released outside the label gives "down" alone.
void WidgetsTest::labelMouseEvents() {
    TLabel label(nullptr, QStringLiteral("Row"));
    QStringList seen;
    connect(&label, &TLabel::Click, this, [&] { seen << QStringLiteral("click"); });
    connect(&label, &TLabel::DblClick, this, [&] { seen << QStringLiteral("dbl"); });
    connect(&label, &TLabel::MouseDown, this, [&](Qt::MouseButton button) {
        seen << (button == Qt::LeftButton ? QStringLiteral("down") : QStringLiteral("rdown"));
    });
    connect(&label, &TLabel::MouseMove, this, [&] { seen << QStringLiteral("move"); });

    const QPoint inside(2, 2);
    QTest::mouseClick(&label, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(&label, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, inside);
    QTest::mouseClick(&label, Qt::RightButton, {}, inside);
    QTest::mousePress(&label, Qt::LeftButton, {}, inside);
    // The label is left by 20 pixels before the release, so this press must not count as a click.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(label.width() + 20, 2));
    // Built by hand so that it surely carries no pressed button.
    QMouseEvent move(QEvent::MouseMove, QPointF(inside), QPointF(label.mapToGlobal(inside)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &move);

    const QStringList want = {QStringLiteral("down"),  QStringLiteral("click"),
                              QStringLiteral("dbl"),   QStringLiteral("down"),
                              QStringLiteral("rdown"), QStringLiteral("down"),
                              QStringLiteral("move")};
    QCOMPARE(seen, want);
    // sendEvent delivers the move whether tracking is on or not. With a real mouse, Qt sends moves
    // without a pressed button just to widgets that track it, hence this separate check.
    QVERIFY(label.hasMouseTracking());
}

// In a shape of 20 by 10 the outline takes the two outer pixels on each side: columns 0 and 1 and
// columns 18 and 19, with the fill from (2, 2) to (17, 7). The image starts white, so a pixel left
// unpainted matches neither colour.
void WidgetsTest::shapeDrawsOutlineInside() {
    const QColor fill(0, 146, 71);
    const QColor outline(0, 73, 142);
    platform::TShape shape(nullptr, fill, outline);
    shape.resize(20, 10);
    QImage image(shape.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    shape.render(&image);
    QCOMPARE(image.pixelColor(0, 0), outline);
    QCOMPARE(image.pixelColor(1, 5), outline);
    QCOMPARE(image.pixelColor(19, 9), outline);
    QCOMPARE(image.pixelColor(18, 8), outline);
    QCOMPARE(image.pixelColor(2, 2), fill);
    QCOMPARE(image.pixelColor(17, 7), fill);
}

// Start on a running timer must not begin the interval anew. The test waits until less than 800 of
// the 1000 ms remain and calls Start again; a fresh start would put the rest back near 1000, above
// the limit of 850.
void WidgetsTest::timerStartKeepsRunningSchedule() {
    TTimer timer(nullptr, 1000);
    QVERIFY(!timer.Running());
    timer.Start();
    QVERIFY(timer.Running());
    QVERIFY(timer.RemainingTime() > 900);
    QTRY_VERIFY_WITH_TIMEOUT(timer.RemainingTime() < 800, 2000);
    timer.Start();
    QVERIFY(timer.RemainingTime() < 850);
}

// A stopped timer reports -1 as its remaining time, and Start after Stop makes it tick again. The
// waits of 2000 ms leave much room for an interval of 50 ms.
void WidgetsTest::timerStopAndRestart() {
    TTimer timer(nullptr, 50);
    QSignalSpy ticks(&timer, &TTimer::Tick);
    timer.Start();
    QVERIFY(ticks.wait(2000));
    timer.Stop();
    QVERIFY(!timer.Running());
    QCOMPARE(timer.RemainingTime(), -1);
    timer.Start();
    QVERIFY(timer.Running());
    QVERIFY(ticks.wait(2000));
}

void WidgetsTest::hintStaysForHidePause() {
    QWidget window;
    window.resize(200, 100);
    TLabel label(&window, QStringLiteral("Row"));
    label.SetHint(QStringLiteral("Row text"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Qt's own choice for a short text would keep it up for ten seconds.
    Application::Instance()->SetHintHidePause(300);
    // Sending the help event directly replaces resting the mouse on the label, so the test does
    // not wait for Qt's hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Row text"));
    // The limit of 3000 ms lies between the pause of 300 ms set here and Qt's ten seconds, so the
    // wait succeeds only if the set pause is used.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);
}

void WidgetsTest::emptyHintShowsNothing() {
    QWidget window;
    window.resize(200, 100);
    TLabel label(&window, QStringLiteral("Row"));
    label.SetHint(QStringLiteral("Row text"));
    // Sets a hint and takes it away again, so this covers clearing and not just a label that had
    // no hint.
    label.SetHint({});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &help);
    QVERIFY(!QToolTip::isVisible());
}

// Four kinds of event source, the last of them an object that is none of the platform's widgets.
// An exception from a handler has to reach the sink whichever way the event came.
void WidgetsTest::errorInHandlerGoesToSink_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("label click handler") << QStringLiteral("label");
    QTest::newRow("grid key handler") << QStringLiteral("grid");
    QTest::newRow("timer tick handler") << QStringLiteral("timer");
    QTest::newRow("any other event handler") << QStringLiteral("object");
}

void WidgetsTest::errorInHandlerGoesToSink() {
    QFETCH(QString, source);
    const auto fail = [] { throw std::runtime_error("boom"); };
    if (source == QLatin1String("label")) {
        TLabel label(nullptr, QStringLiteral("Row"));
        connect(&label, &TLabel::Click, this, fail);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, 2));
    } else if (source == QLatin1String("grid")) {
        platform::TStringGrid grid;
        connect(&grid, &platform::TStringGrid::KeyDown, this, fail);
        QTest::keyClick(&grid, Qt::Key_Return);
    } else if (source == QLatin1String("timer")) {
        TTimer timer(nullptr, 10);
        connect(&timer, &TTimer::Tick, this, [&timer, fail] {
            // Stopped before the throw: at 10 ms the timer could tick again, and a second "boom"
            // would break the comparison with a list of one.
            timer.Stop();
            fail();
        });
        timer.Start();
        // Keeps the event loop running until the tick has come; without it the timer could not
        // fire.
        QTRY_VERIFY(!errors_.isEmpty());
    } else {
        ThrowingObject object;
        QEvent event(QEvent::User);
        // The event must still count as handled although its handler threw.
        QVERIFY(QCoreApplication::sendEvent(&object, &event));
    }
    QCOMPARE(errors_, QStringList{QStringLiteral("boom")});

    // The program goes on: the next event is handled as usual.
    TLabel label(nullptr, QStringLiteral("Row"));
    QSignalSpy clicks(&label, &TLabel::Click);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(errors_.size(), 1);
}

// An empty sink brings back the default, a modal error box titled with the application's display
// name. The message gets a full stop at its end: "File not found" is shown as "File not found."
void WidgetsTest::defaultSinkShowsErrorBox() {
    Application::Instance()->SetErrorSink({});
    const QString savedName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tulix"));

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    // Has to be queued before ReportError, which shows a modal box: the timer fires inside the
    // box's own event loop, copies what the checks need and closes the box. Without it nobody
    // would press OK and the test would hang.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box up, the copies keep their starting values and the comparisons below
        // fail.
        if (box == nullptr) {
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        modal = box->isModal();
        box->accept();
    });
    Application::Instance()->ReportError(QStringLiteral("File not found"));
    // Restored before the checks, since a failing one returns at once and would leave the changed
    // name to later tests.
    QGuiApplication::setApplicationDisplayName(savedName);

    QCOMPARE(title, QStringLiteral("Tulix"));
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(modal);
}

int RunWidgetsTests(int argc, char** argv) {
    WidgetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WidgetsTest.moc"
