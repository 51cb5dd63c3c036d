/*
 * Follows a start from the command line to the verdict on a collection's root: the parse into
 * StartOptions, the check of the folder, the folder the chooser starts in, and what
 * CollectionLacks says of a medium. Most tests are tables, where the function ending in _data
 * fills the rows and its namesake runs once per row. CollectionLacks sees the root only through
 * the medium it is given, so the tests swap that: a real folder for layouts that can be made on
 * disc, one with told errors, and one that counts calls.
 */
#include "StartOptions.h"

#include "CollectionCheck.h"
#include "FolderMedium.h"
#include "Identity.h"
#include "PlatformTests.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <filesystem>

using app::StartOptions;

// Makes the enum known to Qt's meta-type system, through which addColumn and QFETCH store a column
// and check its type. The macro specialises a Qt template, so it has to stand outside any
// namespace.
Q_DECLARE_METATYPE(StartOptions::Action)

namespace {

// A medium that answers the listing of its root and the status of the names listed as told: the
// errors of a medium that cannot be read right now, which a folder on this machine cannot be made
// to give. A root that cannot be listed answers nothing else either; a name it does not list is
// not there.
class ToldMedium : public medium::Medium {
  public:
    // Errors are errno values, with 0 for none. For example, (EIO, {}, 0) is a root that cannot be
    // listed, and (0, one entry DB, ENOENT) is a root that lists DB but finds nothing behind the
    // name.
    ToldMedium(int listError, std::vector<medium::Entry> entries, int statusError)
        : listError_(listError), entries_(std::move(entries)), statusError_(statusError) {}

    medium::Kind Status(const std::string& path, int* error) override {
        const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                        [&path](const medium::Entry& e) { return e.name == path; });
        // The root's error comes first, then the told status for a listed name, then ENOENT. With
        // no list error, the one entry DB and a status error of EIO, asking for DB gives EIO and
        // asking for db gives ENOENT, as names are compared exactly.
        if (error != nullptr) {
            *error = listError_ != 0 ? listError_ : listed ? statusError_ : ENOENT;
        }
        // The kind is the same in every case, so a caller can tell an absent name from an
        // unreadable one by the error alone.
        return medium::Kind::Missing;
    }
    // The path is ignored: every folder lists the same entries. On an error the output is emptied,
    // so entries left from an earlier call cannot be taken for an answer.
    int List(const std::string&, std::vector<medium::Entry>& entries) override {
        entries = listError_ == 0 ? entries_ : std::vector<medium::Entry>{};
        return listError_;
    }
    // Contents are out of reach: opening a file or asking for a local folder fails with EIO and
    // leaves the output argument as it was.
    int Open(const std::string&, std::unique_ptr<medium::File>&) override { return EIO; }
    int LocalFolder(const std::string&, std::filesystem::path&) override { return EIO; }
    std::filesystem::path Location() const override { return "/media/ann/DISC"; }

  private:
    int listError_;
    std::vector<medium::Entry> entries_;
    int statusError_;
};

} // namespace

class StartOptionsTest : public QObject {
    Q_OBJECT
  private slots:
    void commandLine_data();
    void commandLine();
    void checkFolder_data();
    void checkFolder();
    void chooserStartsWhereMediaAreMounted_data();
    void chooserStartsWhereMediaAreMounted();
    void folderWithoutDbIsNoCollection_data();
    void folderWithoutDbIsNoCollection();
    void mediumThatCannotBeReadIsNotRefused_data();
    void mediumThatCannotBeReadIsNotRefused();
    void collectionIsKnownByOneQuestion();
};

void StartOptionsTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("message"); // what the message starts with

    using A = StartOptions::Action;
    QTest::newRow("nothing: the working folder") << QStringList{} << A::Run << "" << false << "";
    // Parsing does not ask whether the folder exists: the row expects Run and the text unchanged
    // on any machine.
    QTest::newRow("a folder") << QStringList{"/media/ann/ДИСК 1"} << A::Run << "/media/ann/ДИСК 1"
                              << false << "";
    QTest::newRow("the chooser") << QStringList{"--choose"} << A::Run << "" << true << "";
    QTest::newRow("a folder makes the chooser needless (the desktop entry's Exec)")
        << QStringList{"--choose", "/media/ann/DISC"} << A::Run << "/media/ann/DISC" << false << "";
    QTest::newRow("a folder named like an option after --")
        << QStringList{"--", "--choose"} << A::Run << "--choose" << false << "";
    QTest::newRow("help") << QStringList{"--help"} << A::Help << "" << false
                          << "Usage: catalogue-browser [options] [COLLECTION]\n";
    // Help wins wherever it stands, so the folder before it is neither reported nor kept:
    // collection stays empty.
    QTest::newRow("help before anything else")
        << QStringList{"/no/such/folder", "-h"} << A::Help << "" << false << "Usage: ";
    QTest::newRow("version") << QStringList{"--version"} << A::Version << "" << false
                             << QStringLiteral("catalogue-browser %1\n").arg(identity::Version);
    QTest::newRow("-v") << QStringList{"-v"} << A::Version << "" << false << "catalogue-browser ";
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << A::Fail << "" << false
                                       << "catalogue-browser: Unknown option 'bogus'.";
    // The expected text stops before any option name, so the row holds for a singular and for a
    // plural wording.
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

    // The rows hold only what a user types; the parser gets the program's path as first argument,
    // as in argv.
    arguments.prepend(QStringLiteral("/usr/bin/catalogue-browser"));
    const StartOptions options = app::ParseCommandLine(arguments);
    QCOMPARE(options.action, action);
    QCOMPARE(options.collection, collection);
    QCOMPARE(options.choose, choose);
    // Every string starts with an empty one, so startsWith would let an unwanted message pass
    // here.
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
    // A failure has to fit one line and end with the pointer to the help; the prefix compared
    // above shows neither.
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
                               << "No such folder: ";
    QTest::newRow("a file") << "a file"
                            << "Not a folder: ";
    // The system reports a path that leads through a file with an error of its own (ENOTDIR), but
    // the folder asked for does not exist, so the wording is that of a missing folder and not of
    // "Not a folder".
    QTest::newRow("under a file") << "a file/sub"
                                  << "No such folder: ";
    QTest::newRow("a line break in the name stays one line")
        << "gone\nnext"
        << "No such folder: ";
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

    // The path goes in twice, as the bytes the file system uses and as text.
    const QString error = app::CheckFolder(QFile::encodeName(path).toStdString(), path);
    // The collection's root is never made the working folder: it could hold a disc busy.
    QCOMPARE(QDir::currentPath(), before);
    if (message.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY2(error.startsWith(message), qPrintable(error));
        // As standard error gets it.
        QVERIFY(!app::OneLine(error).contains(QLatin1Char('\n')));
    }
}

void StartOptionsTest::chooserStartsWhereMediaAreMounted_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("folders"); // the folders that exist
    QTest::addColumn<QString>("start");

    QTest::newRow("Debian's udisks") << "ann" << QStringList{"/media/ann"} << "/media/ann";
    QTest::newRow("elsewhere") << "ann" << QStringList{"/run/media/ann"} << "/run/media/ann";
    // The order of preference: /media/ann is taken before /run/media/ann when both exist.
    QTest::newRow("both") << "ann" << QStringList{"/media/ann", "/run/media/ann"} << "/media/ann";
    QTest::newRow("another user's media")
        << "ann" << QStringList{"/media/bob", "/run/media/bob"} << "/home/ann";
    QTest::newRow("nothing mounted yet") << "ann" << QStringList{} << "/home/ann";
    // With an empty user, joining the media root and the name gives "/media/", which this row
    // declares to exist. The home folder must be chosen all the same, so existence alone is not
    // enough.
    QTest::newRow("no user: never the media root itself")
        << "" << QStringList{"/media/", "/run/media/"} << "/home/ann";
}

void StartOptionsTest::chooserStartsWhereMediaAreMounted() {
    QFETCH(QString, user);
    QFETCH(QStringList, folders);
    QFETCH(QString, start);
    // Stands in for the disc through the predicate below, so the result depends on the row and not
    // on what is mounted on this machine. Paths must match to the character, a final slash
    // included.
    const QSet<QString> existing(folders.begin(), folders.end());
    QCOMPARE(
        app::ChooserStartFolder(user, QStringLiteral("/home/ann"),
                                [&existing](const QString& f) { return existing.contains(f); }),
        start);
}

void StartOptionsTest::folderWithoutDbIsNoCollection_data() {
    QTest::addColumn<QStringList>("made"); // "folder NAME", "file NAME", "link NAME TARGET"
    QTest::addColumn<QString>("root");     // the folder checked, under the temporary folder
    QTest::addColumn<bool>("refused");

    QTest::newRow("DB") << QStringList{"folder DB", "folder Data"} << "" << false;
    QTest::newRow("DB as Windows wrote it") << QStringList{"folder Db"} << "" << false;
    QTest::newRow("db") << QStringList{"folder db"} << "" << false;
    QTest::newRow("DB empty: a broken collection, whose load says what is wrong")
        << QStringList{"folder DB"} << "" << false;
    // The items are made in the order given. A link's target is stored as written and resolved
    // from the link's own folder, so DB leads to Base beside it.
    QTest::newRow("DB a link to a folder")
        << QStringList{"folder Base", "link DB Base"} << "" << false;
    QTest::newRow("Cyrillic and spaces in the root's name")
        << QStringList{"folder Мой диск 1", "folder Мой диск 1/DB"} << "Мой диск 1" << false;
    QTest::newRow("empty") << QStringList{} << "" << true;
    QTest::newRow("Data alone") << QStringList{"folder Data"} << "" << true;
    QTest::newRow("DB a file") << QStringList{"file DB"} << "" << true;
    QTest::newRow("DB a link to nowhere") << QStringList{"link DB nowhere"} << "" << true;
    // The whole name has to match: DB at the start or at the end of a longer name does not count.
    QTest::newRow("DB only in a name") << QStringList{"folder DB.old", "folder ADB"} << "" << true;
    QTest::newRow("DB one level down") << QStringList{"folder Disc/DB"} << "" << true;
    // An empty answer does not promise a collection: a root that is missing or is a file is let
    // through here too.
    QTest::newRow("not there: opening it says so") << QStringList{} << "gone" << false;
    QTest::newRow("a file: opening it says so") << QStringList{"file a file"} << "a file" << false;
}

void StartOptionsTest::folderWithoutDbIsNoCollection() {
    QFETCH(QStringList, made);
    QFETCH(QString, root);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    namespace fs = std::filesystem;
    const auto at = [&dir](const QString& name) {
        return fs::path(QFile::encodeName(dir.filePath(name)).toStdString());
    };
    for (const QString& item : made) {
        const QStringList words = item.split(QLatin1Char(' '));
        // Everything after the first space, so names may hold spaces: "folder Мой диск 1/DB" gives
        // "Мой диск 1/DB", where words is cut into four parts. A link uses words[1] and words[2]
        // instead, so neither its name nor its target can hold a space.
        const QString name = item.section(QLatin1Char(' '), 1);
        if (words[0] == QLatin1String("folder")) {
            fs::create_directories(at(name));
        } else if (words[0] == QLatin1String("file")) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            fs::create_symlink(words[2].toStdString(), at(words[1]));
        }
    }
    // An empty root stands for the temporary folder itself.
    const QString shown = dir.filePath(root);
    medium::FolderMedium medium(at(root));
    const QString lacks = app::CollectionLacks(medium, shown);
    if (!refused) {
        QVERIFY2(lacks.isEmpty(), qPrintable(lacks));
        return;
    }
    // Which folder, and what it lacks.
    QCOMPARE(lacks, QStringLiteral("Not a collection: %1 has no DB folder with the catalogue files")
                        .arg(shown));
}

// A root is refused only when the answers prove that DB is absent. An error in listing the root,
// or in asking about an entry named DB in either case, leaves the question open and refuses
// nothing; ENOENT for a listed DB settles it, and an error on another name such as Data does not
// matter.
void StartOptionsTest::mediumThatCannotBeReadIsNotRefused_data() {
    QTest::addColumn<int>("listError");
    QTest::addColumn<QString>("entry"); // an entry of the root whose kind the listing left open
    QTest::addColumn<int>("statusError");
    QTest::addColumn<bool>("refused");

    QTest::newRow("I/O error") << EIO << "" << 0 << false;
    QTest::newRow("FUSE mount gone") << ENOTCONN << "" << 0 << false;
    QTest::newRow("no permission") << EACCES << "" << 0 << false;
    QTest::newRow("DB unreadable") << 0 << "DB" << EIO << false;
    QTest::newRow("db on a mount gone") << 0 << "db" << ENOTCONN << false;
    QTest::newRow("DB a link to nowhere") << 0 << "DB" << ENOENT << true;
    QTest::newRow("another name unreadable") << 0 << "Data" << EIO << true;
}

void StartOptionsTest::mediumThatCannotBeReadIsNotRefused() {
    QFETCH(int, listError);
    QFETCH(QString, entry);
    QFETCH(int, statusError);
    QFETCH(bool, refused);

    std::vector<medium::Entry> entries;
    if (!entry.isEmpty()) {
        // Missing as the listed kind makes the check ask for the entry's status, where statusError
        // comes in. Rows without an entry give an empty listing.
        entries.push_back({entry.toStdString(), medium::Kind::Missing});
    }
    ToldMedium medium(listError, entries, statusError);
    QCOMPARE(app::CollectionLacks(medium, QStringLiteral("/media/ann/DISC")).isEmpty(), !refused);
}

// The check runs before the window's first frame, where on a disc each question to the medium
// is a seek: a collection whose folder is named as the design names it takes one.
void StartOptionsTest::collectionIsKnownByOneQuestion() {
    // Counts status and list calls alike and passes them on to the real folder, so the answers
    // stay true while their number is watched.
    struct CountingMedium : medium::FolderMedium {
        using FolderMedium::FolderMedium;
        medium::Kind Status(const std::string& path, int* error) override {
            ++questions;
            // The qualified name calls the base version; without it the override would call itself
            // without end.
            return FolderMedium::Status(path, error);
        }
        int List(const std::string& path, std::vector<medium::Entry>& entries) override {
            ++questions;
            return FolderMedium::List(path, entries);
        }
        int questions = 0;
    };
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("DB")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Data")));
    CountingMedium medium(QFile::encodeName(dir.path()).toStdString());
    QVERIFY(app::CollectionLacks(medium, dir.path()).isEmpty());
    // A listing followed by a status of DB would already count 2. The folder is spelled DB
    // exactly, since the promise of one question holds for that spelling.
    QCOMPARE(medium.questions, 1);
}

int RunStartOptionsTests(int argc, char** argv) {
    StartOptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartOptionsTest.moc"
