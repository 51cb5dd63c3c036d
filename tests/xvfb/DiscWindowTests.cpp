#include "Desktop.h"
#include "Identity.h"
#include "SlowDisc.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real browser on a real slow disc: the sample collection mirrored by a FUSE file system of
// one read head (100 ms a seek or a folder, 2 MB/s), on a bare X server. The window comes up
// without waiting for the disc, the disc can be ejected while the browser runs, and browsing goes
// on when it is put back at the same place.
namespace {

const QString MainTitle = QString::fromUtf8(identity::DisplayName);
const QColor Highlight(251, 197, 6);
const QColor FrameGreen(0, 146, 71);

int CountColor(const QImage& image, QRect area, const QColor& color) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - color.red()) < 8 && qAbs(c.green() - color.green()) < 8 &&
                 qAbs(c.blue() - color.blue()) < 8;
        }
    }
    return n;
}

// Row slot 1 of the window at `at`, where the start-up routine puts the highlight.
QRect FirstSlot(QPoint at) {
    return {at + QPoint(1 + 192, 1 + 112 + 46), QSize(200, 16)};
}

// The windows whose title starts with the program's name: the main window, and an error box.
int WindowsNamedAsTheProgram() {
    const QString ids =
        Desktop::Xdotool({"search", "--onlyvisible", "--name", '^' + MainTitle});
    return ids.isEmpty() ? 0 : int(ids.split('\n').size());
}

} // namespace

class DiscWindowTests : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void theWindowComesUpWithoutWaitingForTheDisc();
    void theWindowsThreadNeverWaitsForTheDisc();
    void theDiscCanBeEjectedWhileTheBrowserRunsAndPutBack();

  private:
    void Launch();
    // The main window's place once it is shown, or a null point.
    [[nodiscard]] QPoint MainWindow() const { return desktop_->Find(MainTitle).area.topLeft(); }

    std::unique_ptr<Desktop> desktop_ = Desktop::FromEnvironment();
    std::unique_ptr<testsupport::SlowDisc> disc_;
    QTemporaryDir config_;
    QProcess browser_;
};

void DiscWindowTests::init() {
    if (const std::string why = testsupport::SlowDisc::Unavailable(); !why.empty()) {
        QSKIP(why.c_str());
    }
    disc_ = std::make_unique<testsupport::SlowDisc>(SAMPLE_COLLECTION);
    QVERIFY2(disc_->Mounted(), disc_->Error().c_str());
}

void DiscWindowTests::cleanup() {
    if (browser_.state() != QProcess::NotRunning) {
        browser_.kill();
        browser_.waitForFinished();
    }
    disc_.reset();
}

// Started on the disc as its autorun would start it: the collection given, the working folder
// the disc's root.
void DiscWindowTests::Launch() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), desktop_->QtPlatform());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    browser_.setProcessEnvironment(env);
    browser_.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString root = QString::fromStdString(disc_->MountPoint().string());
    browser_.setWorkingDirectory(root);
    browser_.start(QStringLiteral(BROWSER), {root});
    QVERIFY(browser_.waitForStarted());
}

// Reading the eight DB files takes the disc more than a second: the window is up and painted
// before that, and the catalogue comes after.
void DiscWindowTests::theWindowComesUpWithoutWaitingForTheDisc() {
    QElapsedTimer clock;
    clock.start();
    Launch();
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow().isNull(), 15000);
    const QPoint at = MainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(
        CountColor(desktop_->Screen(), QRect(at + QPoint(185, 156), QSize(40, 40)), FrameGreen) >
            100,
        15000);
    const qint64 painted = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), FirstSlot(at), Highlight) > 20, 30000);
    const qint64 catalogue = clock.elapsed();
    qInfo("window painted after %lld ms, the catalogue on it after %lld ms", painted, catalogue);
    QVERIFY2(painted < catalogue, "the window waited for the disc");
    QVERIFY(WindowsNamedAsTheProgram() == 1);
}

// Once the window is up, every request that reaches the disc comes from the browser's worker:
// its main thread, the window's, makes none, whatever the user does. The disc's server knows
// which thread asked (the kernel names it; the main thread's id is the process id).
void DiscWindowTests::theWindowsThreadNeverWaitsForTheDisc() {
    Launch();
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow().isNull(), 15000);
    const QPoint at = MainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), FirstSlot(at), Highlight) > 20, 30000);
    const pid_t window = static_cast<pid_t>(browser_.processId());
    const auto before = disc_->CallsBy(window);
    QVERIFY2(before.has_value(), disc_->Error().c_str());
    const auto served = disc_->Counters();
    QVERIFY(served.has_value());

    Desktop::Xdotool({"search", "--sync", "--name", '^' + MainTitle, "windowfocus", "--sync"});
    for (const char* key : {"Down", "Down", "Next", "Down", "Up", "ctrl+End", "Home"}) {
        desktop_->Key(QString::fromLatin1(key));
    }
    desktop_->Click(FirstSlot(at).center() + QPoint(0, 3 * 17)); // the fourth row
    desktop_->MovePointer(at + QPoint(1 + 494 + 100, 1 + 112 + 45 + 100)); // over the preview
    desktop_->MovePointer(at + QPoint(1 + 494 + 110, 1 + 112 + 45 + 90));
    desktop_->MovePointer(FirstSlot(at).center());
    desktop_->Click(FirstSlot(at).center(), 5); // a wheel notch down over the list
    desktop_->Key(QStringLiteral("Down"));
    QTest::qWait(3000); // the previews, the checks and what is read ahead meanwhile

    const auto after = disc_->CallsBy(window);
    QVERIFY2(after.has_value(), disc_->Error().c_str());
    QVERIFY2(after->calls == before->calls,
             qPrintable(QStringLiteral("%1 requests from the window's thread, %2 ms")
                            .arg(after->calls - before->calls)
                            .arg((after->answering - before->answering).count() / 1000)));
    QVERIFY2(disc_->Counters()->calls > served->calls, "the disc was not read at all");
    QCOMPARE(WindowsNamedAsTheProgram(), 1);
}

void DiscWindowTests::theDiscCanBeEjectedWhileTheBrowserRunsAndPutBack() {
    Launch();
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindow().isNull(), 15000);
    const QPoint at = MainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(desktop_->Screen(), FirstSlot(at), Highlight) > 20, 30000);

    // Nothing of the browser holds the disc: neither its working folder nor an open file.
    // (once the reads of the moment are done: the neighbours' previews are read ahead).
    bool ejected = false;
    for (int attempt = 0; attempt < 50 && !ejected; ++attempt) {
        ejected = disc_->Eject();
        if (!ejected) {
            QTest::qWait(200);
        }
    }
    QVERIFY2(ejected, disc_->Error().c_str());
    QVERIFY(!testsupport::SlowDisc::MountedAt(disc_->MountPoint()));

    // Browsing on, past the neighbour whose preview was read ahead: one message, in words, that
    // the collection can no longer be read.
    Desktop::Xdotool({"search", "--sync", "--name", '^' + MainTitle, "windowfocus", "--sync"});
    for (int i = 0; i < 3; ++i) {
        desktop_->Key(QStringLiteral("Down"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(WindowsNamedAsTheProgram(), 2, 15000);
    QTest::qWait(2500); // the browser looks for the disc every second meanwhile
    QCOMPARE(WindowsNamedAsTheProgram(), 2);

    // The disc put back at the same place: the box closed, browsing goes on, without another box.
    QVERIFY2(disc_->Back(), disc_->Error().c_str());
    desktop_->Key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowsNamedAsTheProgram(), 1, 10000);
    desktop_->Key(QStringLiteral("Down"));
    QTest::qWait(3000);
    QCOMPARE(WindowsNamedAsTheProgram(), 1);
    QCOMPARE(browser_.state(), QProcess::Running);
    const auto counters = disc_->Counters();
    QVERIFY(counters.has_value());
    QVERIFY2(counters->bytes > 0, "nothing was read from the disc put back");
}

QTEST_MAIN(DiscWindowTests)

#include "DiscWindowTests.moc"
