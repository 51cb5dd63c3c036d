// The shell's way with a folder, end to end: the browser's side runs in a process of its own (this
// binary started again with --open-folder, on the X server that xvfb-run gives the test, as the
// browser would), on a private session bus where this process plays the file manager, in a private
// desktop (XDG folders, desktop entries, PATH) whose programs only write down what they were asked
// to open.
#include "Identity.h"
#include "LegacyNames.h"
#include "Shell.h"
#include "TempDir.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr char OwnEntry[] = OWN_DESKTOP_ENTRY; // the desktop entry the package installs
const QString OwnId = QStringLiteral("%1.desktop").arg(QLatin1String(identity::AppId));
const QString FileManagerName = QStringLiteral("org.freedesktop.FileManager1");

// The browser's side: hands the folder (its bytes in hex) to the shell and prints how it went
// out, "ROUTE HANDLER".
int OpenFolderAndSay(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    platform::Shell shell;
    QObject::connect(&shell, &platform::Shell::FolderHandedOn, &app,
                     [](const QString&, platform::Shell::Route route, const QString& handler) {
                         std::printf(
                             "%s %s\n",
                             QMetaEnum::fromType<platform::Shell::Route>().valueToKey(int(route)),
                             qUtf8Printable(handler));
                         QCoreApplication::quit();
                     });
    shell.OpenFolder(QByteArray::fromHex(argv[2]).toStdString());
    return app.exec();
}

void WriteFile(const fs::path& path, const QByteArray& text, bool executable = false) {
    fs::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) {
        fs::permissions(path, fs::perms::owner_all);
    }
}

QByteArray ReadFile(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A URI as its bytes: the percent-encoded ones decoded.
QByteArray UriBytes(const QString& uri) {
    return QByteArray::fromPercentEncoding(uri.toLatin1());
}

// The path a program was handed, as a file:// URI or as the path itself.
QByteArray HandedPath(const QByteArray& argument) {
    return argument.startsWith("file://") ? UriBytes(QString::fromLatin1(argument)).mid(7)
                                          : argument;
}

} // namespace

// The session's file manager, as this test plays it: it writes down every ShowFolders call, and
// refuses them when told to.
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    QList<QStringList> calls;
    bool refuses = false;

  public slots:
    void ShowFolders(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId)
        calls << uris;
        if (refuses) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("the stand-in refuses"));
        }
    }
};

class FolderOpeningTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void theFileManagerGetsTheFolder_data();
    void theFileManagerGetsTheFolder();
    void withoutAFileManagerTheBrowserIsNeverStarted_data();
    void withoutAFileManagerTheBrowserIsNeverStarted();

  private:
    enum class Folders { NoDefault, BrowserDefault, BrowserAdded };
    // The private desktop: the browser's own entry as installed and a stand-in file manager
    // "Files" (files.desktop) when `withFiles`; their programs only write down what they get.
    // The desktop's opener is the real xdg-open: had it been asked, it would start whichever of
    // them the desktop prefers for folders.
    void MakeDesktop(bool withFiles, Folders folders);
    // Runs the browser's side on `folder` to its end; its "ROUTE HANDLER" line, or how it failed.
    QString OpenFolder(const fs::path& folder);
    [[nodiscard]] fs::path Log(const char* program) const {
        return root_->Path() / "logs" / program;
    }
    QProcessEnvironment Environment() const;
    void RegisterFileManager(bool refuses);

    std::optional<testsupport::TempDir> root_;
    StandInFileManager fileManager_;
    QDBusConnection bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                         QStringLiteral("stand-in-file-manager"));
};

void FolderOpeningTest::init() {
    QVERIFY(bus_.isConnected());
    root_.emplace();
    QVERIFY(!root_->Path().empty());
    fileManager_.calls.clear();
}

void FolderOpeningTest::cleanup() {
    bus_.unregisterService(FileManagerName);
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    root_.reset();
}

void FolderOpeningTest::RegisterFileManager(bool refuses) {
    fileManager_.refuses = refuses;
    QVERIFY(bus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager_,
                                QDBusConnection::ExportAllSlots));
    QVERIFY(bus_.registerService(FileManagerName));
}

QProcessEnvironment FolderOpeningTest::Environment() const {
    const fs::path& root = root_->Path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* desktop :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
          "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY"}) {
        env.remove(QLatin1String(desktop));
    }
    const auto set = [&env](const char* name, const fs::path& path) {
        env.insert(QLatin1String(name), QString::fromStdString(path.string()));
    };
    set("HOME", root / "home");
    set("XDG_DATA_HOME", root / "home" / ".local" / "share");
    set("XDG_CONFIG_HOME", root / "home" / ".config");
    set("XDG_DATA_DIRS", root / "system" / "share");
    set("XDG_CONFIG_DIRS", root / "system" / "xdg");
    env.insert(QStringLiteral("PATH"),
               QString::fromStdString((root / "bin").string()) + QStringLiteral(":/usr/bin:/bin"));
    // The desktop's opener is Qt's on X11 and Wayland; the offscreen platform has none.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

void FolderOpeningTest::MakeDesktop(bool withFiles, Folders folders) {
    const fs::path& root = root_->Path();
    const fs::path applications = root / "home" / ".local" / "share" / "applications";
    fs::create_directories(root / "logs");
    fs::create_directories(root / "system" / "share");
    fs::create_directories(root / "system" / "xdg");
    // Each stand-in writes its arguments, one a line, into a log of its name.
    const QByteArray standIn = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                               QByteArray::fromStdString((root / "logs").string()) +
                               "/'\"$(basename \"$0\")\"\n";
    for (const char* program : {identity::ProgramName, "files"}) {
        WriteFile(root / "bin" / program, standIn, true);
    }
    fs::create_directories(applications);
    fs::copy_file(OwnEntry, applications / OwnId.toStdString());
    if (withFiles) {
        WriteFile(applications / "files.desktop",
                  "[Desktop Entry]\nType=Application\nName=Files\nExec=files %U\n"
                  "MimeType=inode/directory;\n");
    }
    // The index of types and programs, as a package's installation brings it up to date.
    QCOMPARE(QProcess::execute(QStringLiteral("update-desktop-database"),
                               {QString::fromStdString(applications.string())}),
             0);
    switch (folders) {
    case Folders::NoDefault:
        break;
    case Folders::BrowserDefault: {
        // As a user would, and as the desktop then sees it.
        QProcess xdgMime;
        xdgMime.setProcessEnvironment(Environment());
        xdgMime.start(QStringLiteral("xdg-mime"),
                      {QStringLiteral("default"), OwnId, QStringLiteral("inode/directory")});
        QVERIFY(xdgMime.waitForFinished(10000));
        QCOMPARE(xdgMime.exitCode(), 0);
        xdgMime.start(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("inode/directory")});
        QVERIFY(xdgMime.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(xdgMime.readAllStandardOutput()).trimmed(), OwnId);
        break;
    }
    case Folders::BrowserAdded:
        WriteFile(root / "home" / ".config" / "mimeapps.list",
                  "[Added Associations]\ninode/directory=" + OwnId.toUtf8() + ";\n");
        break;
    }
}

QString FolderOpeningTest::OpenFolder(const fs::path& folder) {
    QProcess browser;
    browser.setProcessEnvironment(Environment());
    browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy finished(&browser, &QProcess::finished);
    browser.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--open-folder"),
                   QString::fromLatin1(QByteArray::fromStdString(folder.native()).toHex())});
    // The event loop runs while waiting: this process answers for the file manager meanwhile.
    if (!finished.wait(20000)) {
        browser.kill();
        browser.waitForFinished();
        return QStringLiteral("(no answer)");
    }
    if (browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0) {
        return QStringLiteral("(ended with status %1)").arg(browser.exitCode());
    }
    return QString::fromUtf8(browser.readAllStandardOutput()).trimmed();
}

void FolderOpeningTest::theFileManagerGetsTheFolder_data() {
    QTest::addColumn<QByteArray>("name"); // the folder's name on disc, bytes
    QTest::newRow("plain") << QByteArray("Opera");
    QTest::newRow("spaces and Cyrillic") << QByteArray("Мой диск с коллекцией");
    QTest::newRow("legacy code page") << QByteArray(testsupport::GonkiCp1251);
    QTest::newRow("URL characters") << QByteArray("a#b?c%20d&e");
    QTest::newRow("shell characters") << QByteArray("$(touch x) 'q\" `d`\nb");
}

void FolderOpeningTest::theFileManagerGetsTheFolder() {
    QFETCH(QByteArray, name);
    MakeDesktop(true, Folders::BrowserDefault);
    RegisterFileManager(false);
    if (QTest::currentTestFailed()) {
        return;
    }
    const fs::path folder = root_->Path() / "Data" / name.toStdString();
    fs::create_directories(folder);

    QCOMPARE(OpenFolder(folder), QStringLiteral("FileManager"));
    QCOMPARE(fileManager_.calls.size(), 1);
    const QStringList uris = fileManager_.calls.front();
    QCOMPARE(uris.size(), 1);
    QVERIFY(uris.front().startsWith(QLatin1String("file:///")));
    QCOMPARE(UriBytes(uris.front()), "file://" + QByteArray::fromStdString(folder.native()));
    for (const char* program : {identity::ProgramName, "files"}) {
        QVERIFY2(!fs::exists(Log(program)), program);
    }
}

void FolderOpeningTest::withoutAFileManagerTheBrowserIsNeverStarted_data() {
    QTest::addColumn<bool>("fileManagerRefuses"); // else none on the bus
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<int>("folders");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QByteArray>("startedProgram"); // empty: none

    const auto row = [](const char* name, bool refuses, bool files, Folders folders,
                        const char* said, const char* started) {
        QTest::newRow(name) << refuses << files << int(folders) << QString::fromLatin1(said)
                            << QByteArray(started);
    };
    row("no file manager: the desktop's opener", false, true, Folders::NoDefault, "Opener",
        "files");
    row("the file manager refuses: the desktop's opener", true, true, Folders::NoDefault, "Opener",
        "files");
    row("browser made the default: the next program", false, true, Folders::BrowserDefault,
        "Handler files.desktop", "files");
    row("browser made the default, file manager refuses", true, true, Folders::BrowserDefault,
        "Handler files.desktop", "files");
    row("browser added for folders: the next program", false, true, Folders::BrowserAdded,
        "Handler files.desktop", "files");
    row("browser the only program for folders: nobody", false, false, Folders::BrowserDefault,
        "Nobody", "");
}

void FolderOpeningTest::withoutAFileManagerTheBrowserIsNeverStarted() {
    QFETCH(bool, fileManagerRefuses);
    QFETCH(bool, withFiles);
    QFETCH(int, folders);
    QFETCH(QString, said);
    QFETCH(QByteArray, startedProgram);
    MakeDesktop(withFiles, Folders(folders));
    if (fileManagerRefuses) {
        RegisterFileManager(true);
    }
    if (QTest::currentTestFailed()) {
        return;
    }
    const fs::path folder = root_->Path() / "Мой диск" / "Data";
    fs::create_directories(folder);

    QCOMPARE(OpenFolder(folder), said);
    QCOMPARE(fileManager_.calls.size(), fileManagerRefuses ? 1 : 0);
    if (!startedProgram.isEmpty()) {
        // A program is started, not waited for: its log comes when it has run.
        const fs::path log = Log(startedProgram.constData());
        QTRY_VERIFY_WITH_TIMEOUT(ReadFile(log).endsWith('\n'), 10000);
        QCOMPARE(HandedPath(ReadFile(log).chopped(1)), QByteArray::fromStdString(folder.native()));
    }
    for (const char* program : {identity::ProgramName, "files"}) {
        if (startedProgram != program) {
            QVERIFY2(!fs::exists(Log(program)), program);
        }
    }
}

// The test's own session bus, with no services to start: whatever file manager the machine has
// stays out of it.
int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--open-folder") == 0) {
        return OpenFolderAndSay(argc, argv);
    }
    testsupport::TempDir busFolder;
    const fs::path config = busFolder.Path() / "session.conf";
    {
        QFile file(QString::fromStdString(config.string()));
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QByteArray::fromStdString(busFolder.Path().string()) +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    }
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + QString::fromStdString(config.string()),
                  QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!daemon.waitForReadyRead(10000)) {
        std::fprintf(stderr, "dbus-daemon did not start: %s\n", qPrintable(daemon.errorString()));
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.readLine().trimmed());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    int status = 0;
    {
        QGuiApplication app(argc, argv);
        FolderOpeningTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    daemon.terminate();
    daemon.waitForFinished();
    return status;
}

#include "FolderOpeningTest.moc"
