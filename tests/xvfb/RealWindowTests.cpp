#include "Desktop.h"
#include "Identity.h"
#include "ImageMaker.h"
#include "JpegWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <functional>
#include <memory>

// The real browser binary in the sample collection on a desktop of its own: what a user sees and
// does. The same tests run on a bare X server and under a Wayland compositor (Desktop.h); input
// goes through the window system, pictures come from the screen.
namespace {

const QPoint DesignPlace(124, 102);
const QColor Highlight(251, 197, 6);
const QColor FrameGreen(0, 146, 71);
// Found by its title, the program's display name, as a taskbar shows it.
const QString MainTitle = QString::fromUtf8(identity::DisplayName);
const QString ViewerTitle = QStringLiteral("Screenshot");

// Where a point of the main panel lies on the screen, for the window at `at`.
QPoint PanelPoint(QPoint at, int x, int y) {
    return at + QPoint(1 + x, 1 + 112 + y);
}

int CountPixels(const QImage& image, QRect area, const std::function<bool(QColor)>& wanted) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (wanted(image.pixelColor(x, y))) {
                ++n;
            }
        }
    }
    return n;
}

int CountColor(const QImage& image, QRect area, const QColor& color) {
    return CountPixels(image, area, [&color](QColor c) {
        return qAbs(c.red() - color.red()) < 8 && qAbs(c.green() - color.green()) < 8 &&
               qAbs(c.blue() - color.blue()) < 8;
    });
}

// Pixels near white: nothing in the item list is drawn that light, a hint's background is.
int CountLight(const QImage& image, QRect area) {
    return CountPixels(image, area, [](QColor c) {
        return c.red() >= 200 && c.green() >= 200 && c.blue() >= 200;
    });
}

QRect SlotArea(QPoint at, int top) {
    return QRect(PanelPoint(at, 192, top), QSize(200, 16));
}

QRect MarkerArea(QPoint at, int section) {
    return QRect(PanelPoint(at, 5, 42 + 32 * (section - 1)), QSize(27, 31));
}

} // namespace

class RealWindowTests : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void startUpShowsTheCatalogueWithoutActivation();
    void windowSizeAndLayout();
    void keysMoveTheHighlight();
    void sectionClickSwitchesTheSection();
    void picturesTabAndRowsOpenFolders();
    void viewerOpensAndCloses();
    void viewerStaysWhollyOnTheScreen();
    void hintAppearsBesideThePointer();
    void minimiseGoesThroughTheCompositor();
    void headerDragsTheWindowAndCloseEndsTheProgram();
    void keysChooseSectionsAndTabs();
    void spaceViewsThePictureAndEscapeClosesIt();
    void closingKeysEndTheProgram_data();
    void closingKeysEndTheProgram();
    void terminationSignalsEndTheProgramCleanly_data();
    void terminationSignalsEndTheProgramCleanly();
    void installedFromTheDesktopEntryOpensTheFolderGiven();
    void installedBrowserOpensADiscImage();
    void installedChooserOpensTheFolderChosen();
    void installedChooserCancelEndsQuietly();

  private:
    // The cases that start the browser themselves, elsewhere than in the sample collection.
    [[nodiscard]] static bool StartsItsOwn();
    void Launch(const QString& program, const QStringList& args, const QString& workingFolder);
    void WaitForMainWindow();
    [[nodiscard]] static QString InstalledProgram();
    // The folder chooser's X window, once it is shown.
    [[nodiscard]] static QString WaitForChooser();
    [[nodiscard]] bool Wayland() const { return desktop_->Which() == Desktop::Kind::Wayland; }
    // What the stand-in opener was asked to open, a line each.
    [[nodiscard]] QString ShellLog() const { return Log(QStringLiteral("opened.log")); }
    // The Wayland requests and events of the browser (WAYLAND_DEBUG), empty on X11.
    [[nodiscard]] QString ProtocolLog() const { return Log(QStringLiteral("protocol.log")); }
    // A log in bin_, empty when nothing wrote it.
    [[nodiscard]] QString Log(const QString& file) const;
    // The browser ends of itself within ten seconds, normally and with exit code 0.
    void ExpectCleanExit();
    // Wayland: the browser asked the compositor to move its window, and the compositor took over.
    [[nodiscard]] bool CompositorTookThePointerToMove() const;
    // A click where the main window shows nothing to click: the window takes the keyboard.
    void FocusMain();

    std::unique_ptr<Desktop> desktop_ = Desktop::FromEnvironment();
    QTemporaryDir bin_;
    QProcess browser_;
    QPoint at_; // the main window's place on the screen
};

void RealWindowTests::init() {
    // A stand-in for the desktop's opener that only writes down what it was asked to open.
    QFile opener(bin_.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.log\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (StartsItsOwn()) {
        return;
    }
    Launch(QStringLiteral(BROWSER), {}, QStringLiteral(SAMPLE_COLLECTION));
    WaitForMainWindow();
}

bool RealWindowTests::StartsItsOwn() {
    const QByteArray test = QTest::currentTestFunction();
    return test.startsWith("installed") || test == "viewerStaysWhollyOnTheScreen";
}

void RealWindowTests::Launch(const QString& program, const QStringList& args,
                             const QString& workingFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin_.path() + ':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), desktop_->QtPlatform());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), bin_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), bin_.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    browser_.setProcessChannelMode(QProcess::ForwardedChannels);
    if (Wayland()) {
        // The X server is sway's alone: the browser is a Wayland client and nothing else.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        browser_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        browser_.setStandardErrorFile(bin_.filePath(QStringLiteral("protocol.log")));
    }
    browser_.setProcessEnvironment(env);
    browser_.setWorkingDirectory(workingFolder);
    desktop_->Prepare();
    browser_.start(program, args);
    QVERIFY(browser_.waitForStarted());
}

void RealWindowTests::WaitForMainWindow() {
    QTRY_VERIFY_WITH_TIMEOUT(!desktop_->Find(MainTitle).area.isEmpty(), 15000);
    at_ = desktop_->Find(MainTitle).area.topLeft();
    // Up and painted: slot 1 carries the highlight once the start-up routine has run.
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), SlotArea(at_, 46), Highlight) > 20,
                             15000);
}

void RealWindowTests::cleanup() {
    if (browser_.state() != QProcess::NotRunning) {
        browser_.kill();
        browser_.waitForFinished();
    }
    // What the browser said besides the protocol (a sanitizer's report among it) goes to the log.
    for (const QString& line : ProtocolLog().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('[')) {
            qWarning("browser: %s", qUtf8Printable(line));
        }
    }
    QFile::remove(bin_.filePath(QStringLiteral("opened.log")));
    QFile::remove(bin_.filePath(QStringLiteral("protocol.log")));
}

QString RealWindowTests::Log(const QString& file) const {
    QFile log(bin_.filePath(file));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void RealWindowTests::ExpectCleanExit() {
    QVERIFY(browser_.waitForFinished(10000));
    QCOMPARE(browser_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser_.exitCode(), 0);
}

bool RealWindowTests::CompositorTookThePointerToMove() const {
    const QString log = ProtocolLog();
    const qsizetype request = log.lastIndexOf(QStringLiteral(".move(wl_seat@"));
    return request >= 0 &&
           log.indexOf(QRegularExpression(QStringLiteral(R"(wl_pointer@\d+\.leave\()")), request) >
               0;
}

void RealWindowTests::FocusMain() {
    desktop_->Click(PanelPoint(at_, 150, 420)); // the panel's background
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(MainTitle).focused, 5000);
}

void RealWindowTests::startUpShowsTheCatalogueWithoutActivation() {
    // init() saw the first item selected: the start-up routine has run, and nothing was clicked.
    const QImage screen = desktop_->Screen();
    const QString shots = QStringLiteral(SCREENSHOTS "/") + desktop_->Name();
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(screen.copy(QRect(at_, QSize(800, 600))).save(shots + "/startup.png"));
    if (Wayland()) {
        // Sway left the focus where it was: nothing activated the window before it showed the
        // catalogue. The compositor knows the program by its application id.
        const Desktop::Window main = desktop_->Find(MainTitle);
        QVERIFY(!main.focused);
        QCOMPARE(main.appId, QString::fromLatin1(identity::AppId));
    }
    // The design state's row slots are all plain: the highlight is the first item's.
    QVERIFY(CountColor(screen, SlotArea(at_, 46), Highlight) > 20);
    QCOMPARE(CountColor(screen, SlotArea(at_, 63), Highlight), 0);
}

void RealWindowTests::windowSizeAndLayout() {
    QCOMPARE(desktop_->Find(MainTitle).area.size(), QSize(800, 600));
    if (!Wayland()) {
        // Only X lets a program place its window; a Wayland compositor places it itself.
        QCOMPARE(at_, DesignPlace);
    }
    const QImage screen = desktop_->Screen();
    // The list frame's green below the last row slot, and the border in the window colour.
    QCOMPARE(screen.pixelColor(PanelPoint(at_, 195, 475)), FrameGreen);
    QCOMPARE(screen.pixelColor(PanelPoint(at_, 455, 475)), FrameGreen);
    QCOMPARE(screen.pixelColor(at_), QColor(64, 64, 64));
    // The tab bar's yellow behind the tab captions.
    QCOMPARE(screen.pixelColor(PanelPoint(at_, 780, 30)), Highlight);
}

void RealWindowTests::keysMoveTheHighlight() {
    FocusMain();
    desktop_->Key(QStringLiteral("Down"));
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), SlotArea(at_, 63), Highlight) > 20,
                             5000);
    QCOMPARE(CountColor(desktop_->Screen(), SlotArea(at_, 46), Highlight), 0);
}

void RealWindowTests::sectionClickSwitchesTheSection() {
    const QRect list(PanelPoint(at_, 192, 46), QSize(260, 5 * 17));
    const QImage before = desktop_->Screen();
    desktop_->Click(PanelPoint(at_, 40, 83)); // Menu2
    // Another category fills the list, its first item selected; section 1's marker goes out.
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Screen().copy(list) != before.copy(list), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), SlotArea(at_, 46), Highlight) > 20,
                             5000);
    QVERIFY(desktop_->Screen().copy(MarkerArea(at_, 1)) != before.copy(MarkerArea(at_, 1)));
}

void RealWindowTests::picturesTabAndRowsOpenFolders() {
    desktop_->Click(PanelPoint(at_, 40, 115)); // Menu3
    desktop_->Click(PanelPoint(at_, 196, 24)); // its first tab
    QTRY_VERIFY_WITH_TIMEOUT(ShellLog().contains(QStringLiteral("/Data/Pictures")), 5000);
    QVERIFY(ShellLog().startsWith(QStringLiteral("file:///")));

    desktop_->Click(PanelPoint(at_, 40, 51));        // Menu1
    desktop_->Click(PanelPoint(at_, 194, 49), 1, 2); // a double click on row slot 1
    QTRY_VERIFY_WITH_TIMEOUT(ShellLog().contains(QStringLiteral("/Data/Java/Data/")), 5000);
}

void RealWindowTests::viewerOpensAndCloses() {
    // The first item of the sample collection has a full-size picture: a click on its preview
    // shows it in the viewer, which takes the picture's size.
    const QSize picture =
        QImageReader(QStringLiteral(SAMPLE_COLLECTION "/Data/Java/Data/Race/foto.jpg")).size();
    QVERIFY(picture.isValid());
    desktop_->Click(PanelPoint(at_, 640, 150));
    QTRY_COMPARE_WITH_TIMEOUT(desktop_->Find(ViewerTitle).area.size(), picture, 10000);
    if (Wayland()) {
        // A dialog of the main window, which the compositor keeps above it.
        QVERIFY(ProtocolLog().contains(QRegularExpression(R"(\.set_parent\(xdg_toplevel@\d+\))")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(ViewerTitle).focused, 5000);
    desktop_->Key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(ViewerTitle).area.isEmpty(), 5000);

    // The main window takes input again.
    FocusMain();
    desktop_->Key(QStringLiteral("Down"));
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), SlotArea(at_, 63), Highlight) > 20,
                             5000);
}

// A full-size picture larger than the screen: the viewer, title bar and close button included, is
// wholly on the screen, whatever the window system adds around it, and shows the picture from its
// top-left corner, to be scrolled.
void RealWindowTests::viewerStaysWhollyOnTheScreen() {
    QTemporaryDir media;
    const QString disc = media.filePath(QStringLiteral("disc"));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"),
                               {QStringLiteral("-a"), QStringLiteral(SAMPLE_COLLECTION), disc}),
             0);
    const QSize picture(2600, 2000);
    jpeg_writer::WriteFile(disc + QStringLiteral("/Data/Java/Data/Race/foto.jpg"),
                           jpeg_writer::EncodeJpegRows(
                               picture, jpeg_writer::QuarterPattern(picture, Qt::darkCyan)));
    Launch(QStringLiteral(BROWSER), {}, disc);
    WaitForMainWindow();

    desktop_->Click(PanelPoint(at_, 640, 150)); // the first item's preview
    // Decoded once the white quarter of the picture shows at the viewer's top-left.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QRect area = desktop_->Find(ViewerTitle).area;
            return !area.isEmpty() &&
                   CountLight(desktop_->Screen(), QRect(area.topLeft() + QPoint(4, 4),
                                                        QSize(20, 20))) == 400;
        }(),
        20000);
    const Desktop::Window viewer = desktop_->Find(ViewerTitle);
    const QRect available = desktop_->Available();
    QVERIFY2(available.contains(viewer.frame),
             qPrintable(QStringLiteral("viewer %1,%2 %3x%4 (client %5x%6) on %7x%8")
                            .arg(viewer.frame.x())
                            .arg(viewer.frame.y())
                            .arg(viewer.frame.width())
                            .arg(viewer.frame.height())
                            .arg(viewer.area.width())
                            .arg(viewer.area.height())
                            .arg(available.width())
                            .arg(available.height())));
    QVERIFY(viewer.area.width() < picture.width() && viewer.area.height() < picture.height());
    // It takes the keyboard, which scrolls the picture: two pages down leave its white quarter.
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(ViewerTitle).focused, 5000);
    desktop_->Key(QStringLiteral("Next"));
    desktop_->Key(QStringLiteral("Next"));
    QTRY_VERIFY_WITH_TIMEOUT(
        CountLight(desktop_->Screen(), QRect(viewer.area.topLeft() + QPoint(4, 4),
                                             QSize(20, 20))) == 0,
        5000);
    desktop_->Key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(ViewerTitle).area.isEmpty(), 5000);
}

void RealWindowTests::hintAppearsBesideThePointer() {
    FocusMain();                                               // hints show in the active window
    const QPoint over = PanelPoint(at_, 200, 46 + 2 * 17 + 5); // row slot 3's caption
    const QRect beside(over + QPoint(6, 20), QSize(30, 8));
    QCOMPARE(CountLight(desktop_->Screen(), beside), 0);
    desktop_->MovePointer(over - QPoint(4, 0));
    desktop_->MovePointer(over);
    QTRY_VERIFY_WITH_TIMEOUT(CountLight(desktop_->Screen(), beside) > beside.width() * 4, 10000);
}

void RealWindowTests::minimiseGoesThroughTheCompositor() {
    if (!Wayland()) {
        QSKIP("A bare X server has no window manager to minimise the window");
    }
    // The window has the keyboard, as when a user minimises it. Qt asks the compositor to activate
    // the window whenever the keyboard focus moves into it (here at the click); each such request
    // is answered and used before the minimise.
    FocusMain();
    const auto activationsSettled = [this] {
        const QString log = ProtocolLog();
        return log.count(QRegularExpression(QStringLiteral(R"(\.get_activation_token\()"))) ==
               log.count(QRegularExpression(QStringLiteral(R"(xdg_activation_v1@\d+\.activate\()")));
    };
    QTRY_VERIFY_WITH_TIMEOUT(activationsSettled(), 5000);
    desktop_->Click(at_ + QPoint(1 + 748 + 15, 1 + 17)); // the minimise glyph
    // Sway keeps no minimised windows; what matters is that the compositor was asked...
    const QString minimise = QStringLiteral(".set_minimized()");
    QTRY_VERIFY_WITH_TIMEOUT(ProtocolLog().contains(minimise), 5000);
    // ... and that nothing asks it to bring the window back. xdg-shell tells a client no minimised
    // state, so Qt takes the window for restored at once, and again at the compositor's next
    // configure; an activation request then would undo the minimise on a compositor that grants
    // it. The focus moving to the other output makes sway configure the window: once the browser
    // has acknowledged that, it has shown the window again as far as it ever will.
    desktop_->Prepare();
    const auto acknowledgedSince = [this](qsizetype from) {
        const QString log = ProtocolLog();
        const QRegularExpressionMatch configure =
            QRegularExpression(QStringLiteral(R"(xdg_surface@\d+\.configure\((\d+)\))"))
                .match(log, from);
        return configure.hasMatch() &&
               log.indexOf(QStringLiteral(".ack_configure(%1)").arg(configure.captured(1)),
                           configure.capturedEnd()) > 0;
    };
    const qsizetype minimised = ProtocolLog().indexOf(minimise);
    QTRY_VERIFY_WITH_TIMEOUT(acknowledgedSince(minimised), 5000);
    const QString after = ProtocolLog().mid(minimised);
    QVERIFY2(!after.contains(QStringLiteral("xdg_activation")), qPrintable(after.left(3000)));
}

void RealWindowTests::headerDragsTheWindowAndCloseEndsTheProgram() {
    const QPoint grip = at_ + QPoint(300, 40);
    desktop_->MovePointer(grip);
    desktop_->Press();
    if (Wayland()) {
        // The compositor moves the window. It takes the pointer over (the window gets a pointer
        // leave) once the browser has asked it to; a motion before that would be lost.
        QTRY_VERIFY_WITH_TIMEOUT(CompositorTookThePointerToMove(), 5000);
    }
    desktop_->MovePointer(grip + QPoint(40, 30));
    desktop_->MovePointer(grip + QPoint(60, 50));
    desktop_->Release();
    const QPoint moved = at_ + QPoint(60, 50);
    QTRY_COMPARE_WITH_TIMEOUT(desktop_->Find(MainTitle).area.topLeft(), moved, 5000);

    // A press on the green panel is an ordinary click: the window stays.
    desktop_->MovePointer(moved + QPoint(300, 400));
    desktop_->Press();
    desktop_->MovePointer(moved + QPoint(350, 420));
    desktop_->Release();
    QCOMPARE(desktop_->Find(MainTitle).area.topLeft(), moved);

    desktop_->Click(moved + QPoint(1 + 748 + 33, 1 + 17)); // the close glyph
    ExpectCleanExit();
}

void RealWindowTests::keysChooseSectionsAndTabs() {
    FocusMain();
    // Section 3's marker lights up; its first tab, before its opening tab, opens a folder.
    desktop_->Key(QStringLiteral("ctrl+3"));
    const QPoint marker3 = PanelPoint(at_, 5 + 9, 42 + 2 * 32 + 15); // left of its arrow
    QTRY_COMPARE_WITH_TIMEOUT(desktop_->Screen().pixelColor(marker3), Highlight, 5000);
    desktop_->Key(QStringLiteral("ctrl+shift+Tab"));
    QTRY_VERIFY_WITH_TIMEOUT(ShellLog().contains(QStringLiteral("/Data/Pictures")), 5000);
    desktop_->Key(QStringLiteral("ctrl+1"));
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Screen().pixelColor(marker3) != Highlight, 5000);
    QVERIFY(ShellLog().count('\n') == 1);
}

void RealWindowTests::spaceViewsThePictureAndEscapeClosesIt() {
    FocusMain();
    // The third classical melody has a full-size picture.
    for (const char* key : {"ctrl+2", "Down", "Down", "space"}) {
        desktop_->Key(QLatin1String(key));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!desktop_->Find(ViewerTitle).area.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(ViewerTitle).focused, 5000);
    desktop_->Key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(desktop_->Find(ViewerTitle).area.isEmpty(), 10000);
    QCOMPARE(browser_.state(), QProcess::Running);
}

void RealWindowTests::closingKeysEndTheProgram_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("Ctrl+Q") << "ctrl+q";
    QTest::newRow("Alt+F4") << "alt+F4";
}

void RealWindowTests::closingKeysEndTheProgram() {
    QFETCH(QString, keys);
    FocusMain();
    desktop_->Key(keys);
    ExpectCleanExit();
}

// A session that ends, Ctrl+C in the terminal it was started from, the terminal closed: the
// program ends as when its window is closed, also from inside the viewer's own event loop.
void RealWindowTests::terminationSignalsEndTheProgramCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("inViewer");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP while the viewer is up") << int(SIGHUP) << true;
}

void RealWindowTests::terminationSignalsEndTheProgramCleanly() {
    QFETCH(int, signal);
    QFETCH(bool, inViewer);
    if (inViewer) {
        FocusMain();
        // The third classical melody has a full-size picture.
        for (const char* key : {"ctrl+2", "Down", "Down", "space"}) {
            desktop_->Key(QLatin1String(key));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!desktop_->Find(ViewerTitle).area.isEmpty(), 10000);
    }
    QCOMPARE(::kill(pid_t(browser_.processId()), signal), 0);
    ExpectCleanExit();
}

QString RealWindowTests::InstalledProgram() {
    return QStringLiteral(INSTALLED_PREFIX "/bin/catalogue-browser");
}

QString RealWindowTests::WaitForChooser() {
    QString dialog;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(
            !(dialog = Desktop::Xdotool({"search", "--name", "^Choose the collection's folder$"}))
                 .isEmpty(),
            15000);
    }();
    return dialog.split('\n').first();
}

// As the desktop starts it: the installed entry's Exec with %f, from another working folder, on
// a collection whose path has spaces and Cyrillic.
void RealWindowTests::installedFromTheDesktopEntryOpensTheFolderGiven() {
    QTemporaryDir media;
    const QString disc = media.filePath(QStringLiteral("Мой диск с коллекцией"));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"),
                               {QStringLiteral("-a"), QStringLiteral(SAMPLE_COLLECTION), disc}),
             0);
    QFile entry(QStringLiteral(INSTALLED_PREFIX "/share/applications/" APP_ID ".desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList exec;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split('\n')) {
        if (line.startsWith(QLatin1String("Exec="))) {
            exec = QProcess::splitCommand(line.mid(5));
        }
    }
    QVERIFY(exec.size() > 1);
    QVERIFY(exec.contains(QStringLiteral("%f")));
    QCOMPARE(exec.takeFirst(), QStringLiteral("catalogue-browser"));
    exec.replace(exec.indexOf(QStringLiteral("%f")), disc);

    Launch(InstalledProgram(), exec, bin_.path());
    WaitForMainWindow();
    QVERIFY(!QTest::currentTestFailed());

    FocusMain();
    desktop_->Key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(!ShellLog().isEmpty(), 5000);
    const QString opened = QUrl(ShellLog().split('\n').first()).toLocalFile();
    QVERIFY2(opened.startsWith(disc + QStringLiteral("/Data/")), qPrintable(opened));
    QVERIFY(QFileInfo(opened).isDir());
}

// A disc image of the collection, given as a file: browsed as the disc, and an item's folder
// handed to the file manager as a copy of that folder alone in the user's cache, which goes
// when the program ends.
void RealWindowTests::installedBrowserOpensADiscImage() {
    QTemporaryDir media;
    const QString image = media.filePath(QStringLiteral("Коллекция.iso"));
    const std::string made = testsupport::MakeImage(
        SAMPLE_COLLECTION, QFile::encodeName(image).toStdString(), {"-joliet", "on"});
    QVERIFY2(made.empty(), made.c_str());

    Launch(InstalledProgram(), {image}, bin_.path());
    WaitForMainWindow();
    QVERIFY(!QTest::currentTestFailed());
    FocusMain();
    desktop_->Key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(!ShellLog().isEmpty(), 10000);
    const QString opened = QUrl(ShellLog().split('\n').first()).toLocalFile();
    const QString cache = bin_.filePath(QStringLiteral("cache/catalogue-browser/"));
    QVERIFY2(opened.startsWith(cache) && opened.contains(QStringLiteral("/Data/")),
             qPrintable(opened));
    QVERIFY(!QDir(opened).entryList(QDir::Files).isEmpty());

    FocusMain();
    desktop_->Key(QStringLiteral("ctrl+q"));
    ExpectCleanExit();
    QVERIFY2(!QFileInfo::exists(opened), qPrintable(opened));
}

void RealWindowTests::installedChooserOpensTheFolderChosen() {
    if (Wayland()) {
        QSKIP("The folder chooser is Qt's own dialog; its cases run on the bare X server");
    }
    const QString disc = bin_.filePath(QStringLiteral("disc"));
    QVERIFY(QFile::link(QStringLiteral(SAMPLE_COLLECTION), disc));
    Launch(InstalledProgram(), {QStringLiteral("--choose")}, bin_.path());
    const QString dialog = WaitForChooser();
    QVERIFY(!dialog.isEmpty());
    Desktop::Xdotool({"windowfocus", "--sync", dialog});
    desktop_->Key(QStringLiteral("ctrl+a"));
    Desktop::Xdotool({"type", "--delay", "20", disc});
    desktop_->Key(QStringLiteral("Return"));
    WaitForMainWindow();
}

void RealWindowTests::installedChooserCancelEndsQuietly() {
    if (Wayland()) {
        QSKIP("The folder chooser is Qt's own dialog; its cases run on the bare X server");
    }
    Launch(InstalledProgram(), {QStringLiteral("--choose")}, bin_.path());
    const QString dialog = WaitForChooser();
    QVERIFY(!dialog.isEmpty());
    Desktop::Xdotool({"windowfocus", "--sync", dialog});
    desktop_->Key(QStringLiteral("Escape"));
    ExpectCleanExit();
}

QTEST_MAIN(RealWindowTests)
#include "RealWindowTests.moc"
