#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// The real browser binary in the sample collection on an X server: what a user sees and does.
// Input goes through the X server (xdotool), pictures come from the screen.
namespace {

const QPoint WindowAt(124, 102);
const QColor Highlight(251, 197, 6);
const QColor FrameGreen(0, 146, 71);

QString Run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Where a point of the main panel lies on the screen, for the window at `at`.
QPoint PanelPoint(QPoint at, int x, int y) {
    return at + QPoint(1 + x, 1 + 112 + y);
}

int CountColor(const QImage& image, QRect area, const QColor& color) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) < 8 && qAbs(c.green() - color.green()) < 8 &&
                qAbs(c.blue() - color.blue()) < 8) {
                ++n;
            }
        }
    }
    return n;
}

QRect SlotArea(QPoint at, int top) {
    return QRect(PanelPoint(at, 192, top), QSize(200, 16));
}

} // namespace

class RealWindowTests : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void windowPlaceSizeAndLayout();
    void keysMoveTheHighlight();
    void picturesTabAndRowsOpenFolders();
    void headerDragsTheWindowAndCloseEndsTheProgram();
    void keysChooseSectionsAndTabs();
    void spaceViewsThePictureAndEscapeClosesIt();
    void closingKeysEndTheProgram_data();
    void closingKeysEndTheProgram();

  private:
    void Click(QPoint p, int button = 1, int repeat = 1);
    [[nodiscard]] QString ShellLog() const;
    [[nodiscard]] QPoint WindowPosition() const;

    QTemporaryDir bin_;
    QProcess browser_;
    QString window_;
};

void RealWindowTests::init() {
    // A stand-in for the desktop's opener that only writes down what it was asked to open.
    QFile opener(bin_.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.log\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin_.path() + ':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), bin_.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    browser_.setProcessEnvironment(env);
    browser_.setWorkingDirectory(QStringLiteral(SAMPLE_COLLECTION));
    browser_.setProcessChannelMode(QProcess::ForwardedChannels);
    browser_.start(QStringLiteral(BROWSER), {});
    QVERIFY(browser_.waitForStarted());
    // Found by its title, the program's display name, as a taskbar shows it.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(window_ = Run({"search", "--name", "^Catalogue Browser$"})).isEmpty(), 15000);
    window_ = window_.split('\n').first();
    // Up and painted: slot 1 carries the highlight once the start-up routine has run.
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(Screen(), SlotArea(WindowPosition(), 46), Highlight) > 20,
                             15000);
}

void RealWindowTests::cleanup() {
    if (browser_.state() != QProcess::NotRunning) {
        browser_.kill();
        browser_.waitForFinished();
    }
    QFile::remove(bin_.filePath(QStringLiteral("opened.log")));
}

void RealWindowTests::Click(QPoint p, int button, int repeat) {
    Run({"mousemove", QString::number(p.x()), QString::number(p.y())});
    Run({"click", "--repeat", QString::number(repeat), "--delay", "60", QString::number(button)});
}

QString RealWindowTests::ShellLog() const {
    QFile log(bin_.filePath(QStringLiteral("opened.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QPoint RealWindowTests::WindowPosition() const {
    const QString geometry = Run({"getwindowgeometry", window_});
    const qsizetype at = geometry.indexOf(QStringLiteral("Position: "));
    const QStringList xy = geometry.mid(at + 10).section(' ', 0, 0).split(',');
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint(-1, -1);
}

void RealWindowTests::windowPlaceSizeAndLayout() {
    QCOMPARE(WindowPosition(), WindowAt);
    QVERIFY(Run({"getwindowgeometry", window_}).contains(QStringLiteral("800x600")));
    const QImage screen = Screen();
    // The list frame's green below the last row slot, and the border in the window colour.
    QCOMPARE(screen.pixelColor(PanelPoint(WindowAt, 195, 475)), FrameGreen);
    QCOMPARE(screen.pixelColor(PanelPoint(WindowAt, 455, 475)), FrameGreen);
    QCOMPARE(screen.pixelColor(WindowAt), QColor(64, 64, 64));
    // The tab bar's yellow behind the tab captions.
    QCOMPARE(screen.pixelColor(PanelPoint(WindowAt, 780, 30)), Highlight);
}

void RealWindowTests::keysMoveTheHighlight() {
    Run({"key", "Down"});
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(Screen(), SlotArea(WindowAt, 63), Highlight) > 20, 5000);
    QCOMPARE(CountColor(Screen(), SlotArea(WindowAt, 46), Highlight), 0);
}

void RealWindowTests::picturesTabAndRowsOpenFolders() {
    Click(PanelPoint(WindowAt, 40, 115)); // Menu3
    Click(PanelPoint(WindowAt, 196, 24)); // its first tab
    QTRY_VERIFY_WITH_TIMEOUT(ShellLog().contains(QStringLiteral("/Data/Pictures")), 5000);
    QVERIFY(ShellLog().startsWith(QStringLiteral("file:///")));

    Click(PanelPoint(WindowAt, 40, 51));        // Menu1
    Click(PanelPoint(WindowAt, 194, 49), 1, 2); // a double click on row slot 1
    QTRY_VERIFY_WITH_TIMEOUT(ShellLog().contains(QStringLiteral("/Data/Java/Data/")), 5000);
}

void RealWindowTests::headerDragsTheWindowAndCloseEndsTheProgram() {
    const QPoint grip = WindowAt + QPoint(300, 40);
    Run({"mousemove", QString::number(grip.x()), QString::number(grip.y())});
    Run({"mousedown", "1"});
    Run({"mousemove", QString::number(grip.x() + 40), QString::number(grip.y() + 30)});
    Run({"mousemove", QString::number(grip.x() + 60), QString::number(grip.y() + 50)});
    Run({"mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(WindowPosition(), WindowAt + QPoint(60, 50), 5000);

    // A press on the green panel is an ordinary click: the window stays.
    const QPoint moved = WindowAt + QPoint(60, 50);
    Run({"mousemove", QString::number(moved.x() + 300), QString::number(moved.y() + 400)});
    Run({"mousedown", "1"});
    Run({"mousemove", QString::number(moved.x() + 350), QString::number(moved.y() + 420)});
    Run({"mouseup", "1"});
    QCOMPARE(WindowPosition(), moved);

    Click(moved + QPoint(1 + 748 + 33, 1 + 17)); // the close glyph
    QVERIFY(browser_.waitForFinished(10000));
    QCOMPARE(browser_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser_.exitCode(), 0);
}

void RealWindowTests::keysChooseSectionsAndTabs() {
    // Section 3's marker lights up; its first tab, before its opening tab, opens a folder.
    Run({"key", "ctrl+3"});
    const QPoint marker3 = PanelPoint(WindowAt, 5 + 9, 42 + 2 * 32 + 15); // left of its arrow
    QTRY_COMPARE_WITH_TIMEOUT(Screen().pixelColor(marker3), Highlight, 5000);
    Run({"key", "ctrl+shift+Tab"});
    QTRY_VERIFY_WITH_TIMEOUT(ShellLog().contains(QStringLiteral("/Data/Pictures")), 5000);
    Run({"key", "ctrl+1"});
    QTRY_VERIFY_WITH_TIMEOUT(Screen().pixelColor(marker3) != Highlight, 5000);
    QVERIFY(ShellLog().count('\n') == 1);
}

void RealWindowTests::spaceViewsThePictureAndEscapeClosesIt() {
    // The third classical melody has a full-size picture.
    Run({"key", "ctrl+2", "Down", "Down", "space"});
    QString viewer;
    QTRY_VERIFY_WITH_TIMEOUT(!(viewer = Run({"search", "--name", "^Screenshot"})).isEmpty(), 10000);
    Run({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(Run({"search", "--onlyvisible", "--name", "^Screenshot"}).isEmpty(),
                             10000);
    QCOMPARE(browser_.state(), QProcess::Running);
}

void RealWindowTests::closingKeysEndTheProgram_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("Ctrl+Q") << "ctrl+q";
    QTest::newRow("Alt+F4") << "alt+F4";
}

void RealWindowTests::closingKeysEndTheProgram() {
    QFETCH(QString, keys);
    Run({"key", keys});
    QVERIFY(browser_.waitForFinished(10000));
    QCOMPARE(browser_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser_.exitCode(), 0);
}

QTEST_MAIN(RealWindowTests)
#include "RealWindowTests.moc"
