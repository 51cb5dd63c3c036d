#include "StartOptions.h"

#include "Identity.h"
#include "PlatformTests.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using app::StartOptions;

Q_DECLARE_METATYPE(StartOptions::Action)

class StartOptionsTest : public QObject {
    Q_OBJECT
  private slots:
    void commandLine_data();
    void commandLine();
    void checkFolder_data();
    void checkFolder();
    void chooserStartsWhereMediaAreMounted_data();
    void chooserStartsWhereMediaAreMounted();
};

void StartOptionsTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("message"); // what the message starts with

    using A = StartOptions::Action;
    QTest::newRow("nothing: the working folder") << QStringList{} << A::Run << "" << false << "";
    QTest::newRow("a folder") << QStringList{"/media/ann/ДИСК 1"} << A::Run << "/media/ann/ДИСК 1"
                              << false << "";
    QTest::newRow("the chooser") << QStringList{"--choose"} << A::Run << "" << true << "";
    QTest::newRow("a folder makes the chooser needless (the desktop entry's Exec)")
        << QStringList{"--choose", "/media/ann/DISC"} << A::Run << "/media/ann/DISC" << false << "";
    QTest::newRow("a folder named like an option after --")
        << QStringList{"--", "--choose"} << A::Run << "--choose" << false << "";
    QTest::newRow("help") << QStringList{"--help"} << A::Help << "" << false
                          << "Usage: catalogue-browser [options] [COLLECTION]\n";
    QTest::newRow("help before anything else")
        << QStringList{"/no/such/folder", "-h"} << A::Help << "" << false << "Usage: ";
    QTest::newRow("version") << QStringList{"--version"} << A::Version << "" << false
                             << QStringLiteral("catalogue-browser %1\n").arg(identity::Version);
    QTest::newRow("-v") << QStringList{"-v"} << A::Version << "" << false << "catalogue-browser ";
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << A::Fail << "" << false
                                       << "catalogue-browser: Unknown option 'bogus'.";
    QTest::newRow("Qt's own options are not read")
        << QStringList{"-platform", "offscreen"} << A::Fail << "" << false
        << "catalogue-browser: Unknown option";
    QTest::newRow("two folders") << QStringList{"/a", "/b"} << A::Fail << "" << false
                                 << "catalogue-browser: More than one COLLECTION given.";
}

void StartOptionsTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, collection);
    QFETCH(bool, choose);
    QFETCH(QString, message);

    arguments.prepend(QStringLiteral("/usr/bin/catalogue-browser"));
    const StartOptions options = app::ParseCommandLine(arguments);
    QCOMPARE(options.action, action);
    QCOMPARE(options.collection, collection);
    QCOMPARE(options.choose, choose);
    if (message.isEmpty()) {
        QVERIFY(options.message.isEmpty());
    } else {
        QVERIFY2(options.message.startsWith(message), qPrintable(options.message));
    }
    if (action == StartOptions::Action::Help) {
        for (const char* option :
             {"--help", "--version", "--choose", "COLLECTION", "Exit status"}) {
            QVERIFY2(options.message.contains(QLatin1String(option)), option);
        }
    }
    if (action == StartOptions::Action::Fail) {
        QVERIFY(!options.message.contains(QLatin1Char('\n')));
        QVERIFY(options.message.endsWith(QLatin1String("See catalogue-browser --help.")));
    }
}

void StartOptionsTest::checkFolder_data() {
    QTest::addColumn<QString>("folder"); // under a temporary folder that holds "a file"
    QTest::addColumn<QString>("message");

    QTest::newRow("a folder, spaces and Cyrillic") << "Мой диск 1"
                                                   << "";
    QTest::newRow("not there") << "gone"
                               << "catalogue-browser: No such folder: ";
    QTest::newRow("a file") << "a file"
                            << "catalogue-browser: Not a folder: ";
    QTest::newRow("under a file") << "a file/sub"
                                  << "catalogue-browser: No such folder: ";
    QTest::newRow("a line break in the name stays one line")
        << "gone\nnext"
        << "catalogue-browser: No such folder: ";
}

void StartOptionsTest::checkFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Мой диск 1")));
    QFile file(dir.filePath(QStringLiteral("a file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString before = QDir::currentPath();
    const QString path = dir.filePath(folder);

    const QString error = app::CheckFolder(QFile::encodeName(path).toStdString(), path);
    // The collection's root is never made the working folder: it could hold a disc busy.
    QCOMPARE(QDir::currentPath(), before);
    if (message.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(!error.contains(QLatin1Char('\n')));
    }
}

void StartOptionsTest::chooserStartsWhereMediaAreMounted_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("folders"); // the folders that exist
    QTest::addColumn<QString>("start");

    QTest::newRow("Debian's udisks") << "ann" << QStringList{"/media/ann"} << "/media/ann";
    QTest::newRow("elsewhere") << "ann" << QStringList{"/run/media/ann"} << "/run/media/ann";
    QTest::newRow("both") << "ann" << QStringList{"/media/ann", "/run/media/ann"} << "/media/ann";
    QTest::newRow("another user's media")
        << "ann" << QStringList{"/media/bob", "/run/media/bob"} << "/home/ann";
    QTest::newRow("nothing mounted yet") << "ann" << QStringList{} << "/home/ann";
    QTest::newRow("no user: never the media root itself")
        << "" << QStringList{"/media/", "/run/media/"} << "/home/ann";
}

void StartOptionsTest::chooserStartsWhereMediaAreMounted() {
    QFETCH(QString, user);
    QFETCH(QStringList, folders);
    QFETCH(QString, start);
    const QSet<QString> existing(folders.begin(), folders.end());
    QCOMPARE(
        app::ChooserStartFolder(user, QStringLiteral("/home/ann"),
                                [&existing](const QString& f) { return existing.contains(f); }),
        start);
}

int RunStartOptionsTests(int argc, char** argv) {
    StartOptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartOptionsTest.moc"
