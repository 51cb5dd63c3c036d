#include "Application.h"
#include "Assets.h"
#include "Browser.h"
#include "Catalogue.h"
#include "Collection.h"
#include "Encoding.h"
#include "JpegWriter.h"
#include "Label.h"
#include "Picture.h"
#include "ProcessMemory.h"
#include "ScrollBar.h"
#include "StringGrid.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The decoder's message numbers; jpeglib.h needs FILE (cstdio) declared first.
#include <jerror.h>
#include <jpeglib.h>

using jpeg_writer::JpegColors;

namespace {

constexpr qint64 MB = 1024 * 1024;

QString Decoded(const QByteArray& bytes1251) {
    return QString::fromStdU16String(catalogue::Utf16From1251(
        std::string_view(bytes1251.constData(), size_t(bytes1251.size()))));
}

// The shared test browser with the steps these tests take beyond it.
struct Browser : TestBrowser {
    using TestBrowser::TestBrowser;

    // The full-size picture of the current item, asked for with a click on the preview: true when
    // the viewer came up, once it has read its picture (whatever came of it) and closed again.
    [[nodiscard]] bool ViewFullPicture(int timeoutMs = 30000) {
        QSignalSpy loaded(viewer, &TForm2::PictureLoaded);
        return View(
            [&] {
                QTRY_VERIFY(ViewerPicture()->Loading() || !loaded.isEmpty());
                // A busy cursor while the picture is read, whatever comes of it.
                QCOMPARE(viewer->cursor().shape(),
                         ViewerPicture()->Loading() ? Qt::BusyCursor : Qt::ArrowCursor);
                QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
                QCOMPARE(viewer->cursor().shape(), Qt::ArrowCursor);
            },
            timeoutMs);
    }
    // A key, and the preview it asks for decoded (what may be wanted next is left to come, or
    // not, as when the user goes on at once).
    void KeyAndSettle(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Key(key, modifiers);
        QVERIFY(QTest::qWaitFor([this] { return !Preview()->Loading(); }, 30000));
    }
    [[nodiscard]] QStringList RowTexts() const {
        QStringList rows;
        for (int r = 0; r < Model().RowCount(); ++r) {
            rows << Model().Text(r);
        }
        return rows;
    }
};

bool Shown(const QWidget* w) {
    return !w->isHidden();
}

// A row that may take far too long runs in a child process of this binary, which the parent
// stops when its time is up. The child knows itself by this variable.
const char* const ChildVariable = "CB_ROBUSTNESS_CHILD";
const char* const FixturesVariable = "CB_ROBUSTNESS_FIXTURES";

bool InChild() {
    return qEnvironmentVariableIsSet(ChildVariable);
}

struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    qint64 cpuMs = -1; // processor time the child used, user and system
    QString output;
};

// Growth of the peak resident memory over `action`, in bytes; -1 where it cannot be measured.
template <typename Action> qint64 PeakGrowth(Action&& action) {
    robustness::SettleMemory();
    if (!robustness::ResetPeakResident()) {
        action();
        return -1;
    }
    const qint64 before = robustness::PeakResidentBytes();
    action();
    // The kernel sums its resident counters per processor, approximately: a peak read just after
    // the reset can stand a few pages above the one read later. Less than nothing is no growth.
    return std::max<qint64>(0, robustness::PeakResidentBytes() - before);
}

// ---------------------------------------------------------------------------------------------
// Damaged DB files

enum class Damage { Missing, Folder, Empty, HugeLine, Binary, Undefined1251, LinkLoop, Unreadable };

constexpr qsizetype HugeLineBytes = 50 * MB;
// Processor time for loading a 50 MB line and showing its texts, child process start included.
// Processor time, not the clock: on a busy machine the clock runs on while the child waits.
#ifdef CB_ASAN
constexpr int HugeLineBudgetMs = 10000; // the text layout is Qt's, not slowed by the sanitizer
#else
constexpr int HugeLineBudgetMs = 4000;
#endif
// A child that has not ended by then hangs, however busy the machine.
constexpr int ChildHangMs = 120000;

// Three items of category 1 in each catalogue file: "F<f>-Item <k>" in folder "f<f>-<k>",
// described "F<f>-Desc <k>".
QStringList CatalogueFileItems(int file) {
    QStringList lines;
    for (int k = 0; k < 3; ++k) {
        lines << QStringLiteral("1@F%1-Item %2@f%1-%2@F%1-Desc %2").arg(file).arg(k);
    }
    return lines;
}

const QString AboutManual = QStringLiteral("Руководства");
const QString AboutMidi = QStringLiteral("О мелодиях");

void WriteIntactCollection(Collection& c) {
    for (int f = 0; f < 5; ++f) {
        c.WriteDb(Collection::CatalogueFiles[f], CatalogueFileItems(f));
    }
    c.WriteDb(QStringLiteral("Menu.mob"), Collection::MenuLines());
    c.WriteDb(QStringLiteral("AboutManual.mob"), {AboutManual});
    c.WriteDb(QStringLiteral("AboutMIDI.mob"), {AboutMidi});
}

// Random bytes of every value, NUL included, but no "@" and no code letter: no line of them can
// name a category, so the item list shows exactly what the other files hold.
QByteArray RandomCatalogueBytes() {
    QRandomGenerator random(20240611);
    const QByteArray codes("@123456789ABCDEFGHIK");
    QByteArray bytes;
    while (bytes.size() < 64 * 1024) {
        const char b = char(random.bounded(256));
        if (!codes.contains(b)) {
            bytes.append(b);
        }
    }
    return bytes;
}

// Lines of random bytes, NUL and undefined Windows-1251 bytes included, but no line end and no
// Ctrl-Z, so that each line is one text whole.
QList<QByteArray> RandomLines() {
    QRandomGenerator random(7919);
    QList<QByteArray> lines;
    for (int i = 0; i < 48; ++i) {
        QByteArray line;
        const int length = 1 + int(random.bounded(120));
        while (line.size() < length) {
            const char b = char(random.bounded(256));
            if (b != '\n' && b != '\r' && b != '\x1A') {
                line.append(b);
            }
        }
        lines << line;
    }
    return lines;
}

struct Outcome {
    QMap<QString, QString> items; // category 1: name -> description
    QStringList menu;             // the menu lines
    QString aboutManual;
    QString aboutMidi;
};

// ---------------------------------------------------------------------------------------------
// Pictures

QString JpegError(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

QString SharedTestImage(const char* name) {
    return QStringLiteral(CB_TEST_IMAGES "/") + QLatin1String(name);
}

} // namespace

// Records what the desktop services are asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void Open(const QUrl& url) { urls << url; }
};

class RobustnessTests : public QObject {
    Q_OBJECT

  private slots:
    void damagedDbFile_data();
    void damagedDbFile();
    void beyondCapacities_data();
    void beyondCapacities();
    void pictures_data();
    void pictures();
    void folderTexts_data();
    void folderTexts();

  private:
    // A file made once per run and shared by the tests that need it (and their child
    // processes); `make` writes it.
    QString Fixture(const QString& name, const std::function<QByteArray()>& make);
    // Runs the current row in a child process, ended as hung after ChildHangMs.
    ChildRun RunRowInChild();
    QString HugeLineFile();
    void Spoil(Collection& c, const QString& target, ::Damage damage, Outcome& expected);

    QTemporaryDir fixtures_;
    QTemporaryDir childTemp_; // a killed child leaves its collection behind: here
};

QString RobustnessTests::Fixture(const QString& name, const std::function<QByteArray()>& make) {
    const QString folder = InChild() ? qEnvironmentVariable(FixturesVariable) : fixtures_.path();
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(make());
        }
    }
    return path;
}

ChildRun RobustnessTests::RunRowInChild() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    environment.insert(QLatin1String(FixturesVariable), fixtures_.path());
    environment.insert(QStringLiteral("TMPDIR"), childTemp_.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                             QLatin1String(QTest::currentDataTag()))});
    ChildRun run;
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    run.finished = child.waitForStarted() && child.waitForFinished(ChildHangMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    // The child is the only one this process waits for meanwhile.
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval& t) { return qint64{t.tv_sec} * 1000 + t.tv_usec / 1000; };
    run.cpuMs = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// One line of 50 MB: an item of category 1 whose description is the rest of the line; in the
// menu file it is the caption of section 1, in an about file the about text.
QString RobustnessTests::HugeLineFile() {
    return Fixture(QStringLiteral("huge-line.mob"), [] {
        QByteArray line("1@Huge@huge@");
        const QByteArray words("lorem ipsum dolor sit amet ");
        line.reserve(HugeLineBytes);
        while (line.size() + words.size() <= HugeLineBytes) {
            line.append(words);
        }
        return line;
    });
}

void RobustnessTests::Spoil(Collection& c, const QString& target, ::Damage damage,
                            Outcome& expected) {
    const QString name = target.mid(3);
    const bool catalogueFile = Collection::CatalogueFiles.contains(name);
    const bool menuFile = name == QLatin1String("Menu.mob");
    const QString full = c.Root() + QLatin1Char('/') + target;
    const auto remove = [&] {
        if (QFileInfo(full).isDir()) {
            QDir(full).removeRecursively();
        } else {
            QFile::remove(full);
        }
    };
    // What the damaged file yields when it still loads.
    const auto yields = [&](const QString& item, const QString& description,
                            const QStringList& lines) {
        if (catalogueFile) {
            if (!item.isEmpty()) {
                expected.items.insert(item, description);
            }
        } else if (menuFile) {
            expected.menu = lines;
        } else if (name == QLatin1String("AboutManual.mob")) {
            expected.aboutManual = lines.value(lines.size() - 1);
        } else {
            expected.aboutMidi = lines.value(lines.size() - 1);
        }
    };
    if (catalogueFile) {
        const int f = int(Collection::CatalogueFiles.indexOf(name));
        for (int k = 0; k < 3; ++k) {
            expected.items.remove(QStringLiteral("F%1-Item %2").arg(f).arg(k));
        }
    }

    switch (damage) {
    case ::Damage::Missing:
        remove();
        return;
    case ::Damage::Folder:
        remove();
        QDir().mkpath(full);
        return;
    case ::Damage::Empty:
        c.WriteBytes(target, {});
        yields({}, {}, {});
        return;
    case ::Damage::HugeLine: {
        remove();
        QVERIFY(QFile::link(HugeLineFile(), full));
        QFile huge(HugeLineFile());
        QVERIFY(huge.open(QIODevice::ReadOnly));
        // The window shows the beginning of such a text, as much as a label can show.
        const QString text = QString::fromLatin1(huge.readAll());
        yields(QStringLiteral("Huge"), text.mid(12).left(platform::MaxShownCaption),
               {text.left(platform::MaxShownCaption)});
        return;
    }
    case ::Damage::Binary: {
        if (catalogueFile) {
            c.WriteBytes(target, RandomCatalogueBytes());
            return;
        }
        const QList<QByteArray> lines = RandomLines();
        QStringList texts;
        for (const QByteArray& line : lines) {
            texts << Decoded(line);
        }
        c.WriteBytes(target, lines.join('\n'));
        yields({}, {}, texts);
        return;
    }
    case ::Damage::Undefined1251: {
        // 0x98 is the one byte that Windows-1251 leaves undefined.
        if (catalogueFile) {
            c.WriteBytes(target, "1@Bad\x98Name@bad\x98@Desc\x98\r\n");
            yields(Decoded("Bad\x98Name"), Decoded("Desc\x98"), {});
            return;
        }
        QList<QByteArray> lines;
        QStringList texts;
        for (const QString& line : Collection::MenuLines()) {
            lines << line.toLatin1() + "\x98";
            texts << Decoded(lines.last());
        }
        c.WriteBytes(target, lines.join("\r\n"));
        yields({}, {}, texts);
        return;
    }
    case ::Damage::LinkLoop:
        remove();
        QVERIFY(QFile::link(full + QStringLiteral(".other"), full));
        QVERIFY(QFile::link(full, full + QStringLiteral(".other")));
        return;
    case ::Damage::Unreadable:
        QVERIFY(::chmod(QFile::encodeName(full).constData(), 0) == 0);
        return;
    }
}

void RobustnessTests::damagedDbFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("message");
    const QList<std::pair<::Damage, QString>> damages{
        {::Damage::Missing, QStringLiteral("File not found")},
        {::Damage::Folder, QStringLiteral("File access denied")},
        {::Damage::Empty, QString()},
        {::Damage::HugeLine, QString()},
        {::Damage::Binary, QString()},
        {::Damage::Undefined1251, QString()},
        {::Damage::LinkLoop, QStringLiteral("I/O error 40")},
        {::Damage::Unreadable, QStringLiteral("File access denied")},
    };
    const QStringList damageNames{"missing", "a folder",       "empty",       "a 50 MB line",
                                  "binary",  "undefined 0x98", "a link loop", "unreadable"};
    QStringList files = Collection::CatalogueFiles;
    files << "Menu.mob"
          << "AboutManual.mob"
          << "AboutMIDI.mob";
    for (const QString& file : files) {
        for (const auto& [damage, message] : damages) {
            QTest::addRow("%s %s", qPrintable(file), qPrintable(damageNames[int(damage)]))
                << "DB/" + file << int(damage) << message;
        }
    }
    // The DB folder itself.
    QTest::newRow("DB missing") << "DB" << int(::Damage::Missing) << "Invalid filename";
    QTest::newRow("DB a file") << "DB" << int(::Damage::Empty) << "Invalid filename";
    QTest::newRow("DB a link loop") << "DB" << int(::Damage::LinkLoop) << "I/O error 40";
    QTest::newRow("DB unreadable") << "DB" << int(::Damage::Unreadable) << "File access denied";
}

void RobustnessTests::damagedDbFile() {
    QFETCH(QString, target);
    QFETCH(int, damage);
    QFETCH(QString, message);
    if (damage == int(::Damage::Unreadable) && geteuid() == 0) {
        QSKIP("chmod 000 does not keep root out, and the test runs as root");
    }
    if (damage == int(::Damage::HugeLine) && !InChild()) {
        (void)HugeLineFile(); // written once, before the child looks for it
        const ChildRun run = RunRowInChild();
        QVERIFY2(run.finished,
                 qPrintable(QStringLiteral("the row in a child process hung; it wrote:\n%1")
                                .arg(run.output.right(2000))));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output.right(4000)));
        QVERIFY2(run.cpuMs <= HugeLineBudgetMs,
                 qPrintable(QStringLiteral("the row took %1 ms of processor time, more than %2 ms")
                                .arg(run.cpuMs)
                                .arg(HugeLineBudgetMs)));
        return;
    }

    Collection c;
    WriteIntactCollection(c);
    Outcome expected;
    for (int f = 0; f < 5; ++f) {
        for (const QString& line : CatalogueFileItems(f)) {
            const QStringList fields = line.split('@');
            expected.items.insert(fields[1], fields[3]);
        }
    }
    expected.menu = Collection::MenuLines();
    expected.aboutManual = AboutManual;
    expected.aboutMidi = AboutMidi;
    const QString dbFolder = c.Root() + QStringLiteral("/DB");
    // An unreadable DB folder must be readable again for the collection to be removed.
    const auto restore =
        qScopeGuard([&] { ::chmod(QFile::encodeName(dbFolder).constData(), 0755); });
    if (target == QLatin1String("DB")) {
        const QString& full = dbFolder;
        QDir(full).removeRecursively();
        if (damage == int(::Damage::Empty)) {
            c.WriteBytes(QStringLiteral("DB"), {});
        } else if (damage == int(::Damage::LinkLoop)) {
            QVERIFY(QFile::link(full + QStringLiteral(".other"), full));
            QVERIFY(QFile::link(full, full + QStringLiteral(".other")));
        } else if (damage == int(::Damage::Unreadable)) {
            WriteIntactCollection(c);
            QVERIFY(::chmod(QFile::encodeName(full).constData(), 0) == 0);
        }
    } else {
        Spoil(c, target, ::Damage(damage), expected);
        if (QTest::currentTestFailed()) {
            return;
        }
    }

    Browser b;
    QVERIFY(b.Start());
    if (!message.isEmpty()) {
        QCOMPARE(b.errors, QStringList{message});
        // The window keeps its design state, and every category is empty.
        for (int s = 0; s < form1::SectionCount; ++s) {
            QCOMPARE(b.Menu(s + 1)->Caption(), QStringLiteral("Menu%1").arg(s + 1));
        }
        QCOMPARE(b.Tab(1)->Caption(), QStringLiteral("ppunkt1"));
        QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("Label1"));
        for (int n = 1; n <= catalogue::CategoryCount; ++n) {
            QCOMPARE(b.Session().Catalogue().Category(n).ItemCount, 0);
        }
        // Still usable: a section press lists its (empty) category, keys move nothing.
        b.Key(Qt::Key_Down);
        b.ChooseSection(2);
        QCOMPARE(b.Session().CurrentSection(), 2);
        QCOMPARE(b.Session().CurrentCategory(), 4);
        QCOMPARE(b.Model().RowCount(), 1);
        QCOMPARE(b.Slot(1)->Caption(), QString());
        b.Key(Qt::Key_End, Qt::ControlModifier);
        b.Key(Qt::Key_Return);
        b.ChooseSection(1);
        QCOMPARE(b.HighlightedSlots(), QList<int>{1});
        QVERIFY(b.WorkerIdle());
        QCOMPARE(b.errors.size(), 1);
        return;
    }

    QCOMPARE(b.errors, QStringList());
    for (int s = 0; s < form1::SectionCount; ++s) {
        QCOMPARE(b.Menu(s + 1)->Caption(), expected.menu.value(6 * s));
    }
    for (int k = 0; k < form1::TabCount; ++k) {
        QCOMPARE(b.Tab(k + 1)->Caption(), expected.menu.value(1 + k));
    }
    // Everything that did load is listed, each item with its own description.
    QStringList names = b.RowTexts();
    names.sort();
    QStringList expectedNames = expected.items.keys();
    expectedNames.sort();
    QCOMPARE(names, expectedNames);
    for (int r = 0; r < b.Model().RowCount(); ++r) {
        if (r > 0) {
            b.Key(Qt::Key_Down);
        }
        QCOMPARE(b.Model().Row(), r);
        const QString description = expected.items.value(b.Model().Text(r));
        QVERIFY2(b.Description()->Caption() == description, qPrintable(b.Model().Text(r)));
    }
    QCOMPARE(b.errors, QStringList());

    // The about texts where they are shown; the window stays usable throughout.
    b.ChooseSection(2);
    QCOMPARE(b.Session().CurrentCategory(), 4);
    QVERIFY(b.Description()->Caption() == expected.aboutMidi);
    b.Key(Qt::Key_Down);
    b.ChooseSection(5);
    QVERIFY(Shown(b.AboutText()));
    QVERIFY(b.AboutText()->Caption() == expected.aboutManual);
    b.ChooseSection(1);
    b.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(b.Model().Row(), int(expected.items.size()) - 1);
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.errors, QStringList());
}

// ---------------------------------------------------------------------------------------------
// Input at and beyond the capacities of the original tables: 1000 catalogue lines, 500 items in
// a category, 18 fields in a line, 100 menu lines. Everything loads.

void RobustnessTests::beyondCapacities_data() {
    QTest::addColumn<int>("items");      // category 1
    QTest::addColumn<int>("otherItems"); // category 2
    QTest::addColumn<int>("junk");       // empty, repeated and code-less lines
    QTest::addColumn<int>("fields");     // fields in every item line
    QTest::addColumn<int>("menuLines");
    QTest::newRow("at: 1000 lines, 500 items, 18 fields, 100 menu lines")
        << 500 << 200 << 300 << 18 << 100;
    QTest::newRow("600 items in one category") << 600 << 0 << 0 << 4 << 40;
    QTest::newRow("2500 lines") << 700 << 900 << 900 << 4 << 40;
    QTest::newRow("30 fields") << 30 << 0 << 0 << 30 << 40;
    QTest::newRow("150 menu lines") << 10 << 0 << 0 << 4 << 150;
}

void RobustnessTests::beyondCapacities() {
    QFETCH(int, items);
    QFETCH(int, otherItems);
    QFETCH(int, junk);
    QFETCH(int, fields);
    QFETCH(int, menuLines);

    QString extra;
    for (int f = 5; f <= fields; ++f) {
        extra += QStringLiteral("@x%1").arg(f);
    }
    QStringList lines;
    for (int i = 0; i < items; ++i) {
        lines << QStringLiteral("1@Item %1@f%1@Desc %1").arg(Num(i, 4)) + extra;
    }
    for (int i = 0; i < otherItems; ++i) {
        lines << QStringLiteral("2@Other %1@o%1@Other desc %1").arg(Num(i, 4)) + extra;
    }
    for (int i = 0; i < junk; ++i) {
        switch (i % 3) {
        case 0:
            lines << QString();
            break;
        case 1: {
            const QString repeated = lines[i % qMax(1, items)];
            lines << repeated;
            break;
        }
        default:
            lines << QStringLiteral("no code %1@name@folder@description").arg(i);
            break;
        }
    }
    QStringList menu = Collection::MenuLines().mid(0, qMin(40, menuLines));
    for (int k = int(menu.size()) + 1; k <= menuLines; ++k) {
        menu << QStringLiteral("M%1").arg(k);
    }

    Collection c;
    c.WriteCatalogue(lines);
    c.WriteDb(QStringLiteral("Menu.mob"), menu);
    Browser b;
    QVERIFY(b.Browse());
    QCOMPARE(b.Model().RowCount(), items);
    QCOMPARE(b.Session().Catalogue().Category(2).ItemCount, otherItems);
    QCOMPARE(b.Session().Catalogue().MenuLines.size(), size_t(menuLines));
    QCOMPARE(QString::fromStdString(b.Session().Catalogue().MenuLine(menuLines)), menu.last());
    QCOMPARE(b.Menu(7)->Caption(), QStringLiteral("S7"));

    // The last item is reached, whole: its name, its description (not a later field) and its
    // folder.
    const QString last = Num(items - 1, 4);
    b.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(b.Model().Row(), items - 1);
    QCOMPARE(b.HighlightedSlots(), QList<int>{qMin(items, 25)});
    QCOMPARE(b.Slot(qMin(items, 25))->Caption(), "Item " + last);
    QCOMPARE(b.Description()->Caption(), "Desc " + last);
    b.Key(Qt::Key_Return);
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(1));
    QCOMPARE(b.shellLog[0].toLocalFile(), QDir::cleanPath(c.Root() + "/Data/Java/Data/f" + last));
    b.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(b.Description()->Caption(), QStringLiteral("Desc 0000"));

    if (otherItems > 0) {
        b.ChooseTab(2);
        QCOMPARE(b.Model().RowCount(), otherItems);
        b.Key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(b.Description()->Caption(), "Other desc " + Num(otherItems - 1, 4));
    }
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.errors, QStringList());
}

// ---------------------------------------------------------------------------------------------
// Pictures, as preview (through the item list) and as full-size picture in the viewer.

void RobustnessTests::pictures_data() {
    QTest::addColumn<QString>("fixture"); // empty: no file
    QTest::addColumn<QSize>("size");      // the picture when it loads
    QTest::addColumn<QString>("error");   // a pattern; empty: no message
    QTest::addColumn<QColor>("color");    // expected in the picture's lower right quarter
    QTest::addColumn<bool>("large");      // the viewer may take the whole picture's pixels

    const auto small = [](const QColor& fill, JpegColors colors = JpegColors::YCbCr,
                          bool progressive = false, const QByteArray& exif = {}) {
        jpeg_writer::JpegOptions options;
        options.colors = colors;
        options.progressive = progressive;
        options.exif = exif;
        const QSize size(160, 120);
        return jpeg_writer::EncodeJpegRows(size, jpeg_writer::QuarterPattern(size, fill), options);
    };
    const QColor teal = QColor(Qt::darkCyan);
    const QColor red(Qt::red);
    const QColor gray(90, 90, 90);
    const QByteArray plain = small(teal);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(&buffer, "PNG");
    }
    // Where the frame header ends: cutting there leaves a header without tables or scan.
    const qsizetype scanStart = plain.indexOf("\xFF\xDA");

    // Messages are patterns. The viewer reports what the preview does.
    struct Row {
        const char* name = "";
        QString fixture{}; // a file made by `make`, or a file that exists; empty: none
        std::function<QByteArray()> make{};
        QSize size{};
        QString error{};
        QColor color{};
        bool large = false;
    };
    const QString tooLarge =
        QRegularExpression::escape(QStringLiteral("Picture too large (60000 × 60000 pixels)"));
    const std::vector<Row> rows{
        {.name = "missing"},
        {.name = "zero bytes",
         .fixture = "zero.jpg",
         .make = [] { return QByteArray(); },
         .error = JpegError(JERR_INPUT_EMPTY)},
        {.name = "truncated in the header",
         .fixture = "cut-header.jpg",
         .make = [=] { return plain.left(scanStart / 2); },
         .error = JpegError(JERR_SOF_NO_SOS)},
        {.name = "truncated in the data",
         .fixture = "cut-data.jpg",
         .make = [=] { return plain.left(plain.size() * 6 / 10); },
         .size = {160, 120}},
        {.name = "not a JPEG",
         .fixture = "text.jpg",
         .make = [] { return QByteArray("This is no picture.\n"); },
         .error = JpegError(JERR_NO_SOI)},
        {.name = "PNG named .jpg",
         .fixture = "png.jpg",
         .make = [=] { return png; },
         .error = JpegError(JERR_NO_SOI)},
        {.name = "header claims 60000 x 60000",
         .fixture = "claims.jpg",
         .make =
             [=] {
                 return jpeg_writer::WithClaimedSize(plain, {60000, 60000});
             },
         .error = tooLarge},
        {.name = "header claims 0 rows",
         .fixture = "no-rows.jpg",
         .make =
             [=] {
                 return jpeg_writer::WithClaimedSize(plain, {160, 0});
             },
         .error = JpegError(JERR_EMPTY_IMAGE)},
        {.name = "12000 x 9000",
         .fixture = "large.jpg",
         .make =
             [] {
                 const QSize size(12000, 9000);
                 jpeg_writer::JpegOptions options;
                 options.quality = 40;
                 return jpeg_writer::EncodeJpegRows(
                     size, jpeg_writer::QuarterPattern(size, Qt::darkCyan), options);
             },
         .size = {12000, 9000},
         .large = true},
        {.name = "CMYK",
         .fixture = "cmyk.jpg",
         .make = [=] { return small(red, JpegColors::AdobeCmyk); },
         .size = {160, 120},
         .color = red},
        {.name = "grayscale",
         .fixture = "gray.jpg",
         .make = [=] { return small(gray, JpegColors::Gray); },
         .size = {160, 120},
         .color = gray},
        {.name = "progressive",
         .fixture = "progressive.jpg",
         .make = [=] { return small(teal, JpegColors::YCbCr, true); },
         .size = {160, 120},
         .color = teal},
        {.name = "arithmetic coded",
         .fixture = SharedTestImage("testimgari.jpg"),
         .size = {227, 149}},
        {.name = "12-bit",
         .fixture = SharedTestImage("monkey12.jpg"),
         .error = JpegError(JERR_BAD_PRECISION)},
        {.name = "EXIF, orientation 6",
         .fixture = "exif.jpg",
         .make =
             [=] { return small(teal, JpegColors::YCbCr, false, jpeg_writer::ExifOrientation(6)); },
         .size = {160, 120},
         .color = teal},
    };
    for (const Row& row : rows) {
        const QString fixture = row.make ? Fixture(row.fixture, row.make) : row.fixture;
        QTest::newRow(row.name) << fixture << row.size << row.error << row.color << row.large;
    }
}

void RobustnessTests::pictures() {
    QFETCH(QString, fixture);
    QFETCH(QSize, size);
    QFETCH(QString, error);
    QFETCH(QColor, color);
    QFETCH(bool, large);
    if (!fixture.isEmpty() && !QFileInfo::exists(fixture)) {
        QSKIP(qPrintable("No test picture " + fixture));
    }
    const auto matches = [](const QString& message, const QString& pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
            .match(message)
            .hasMatch();
    };

    // Item B's pictures are the case's; items A and C have good ones on either side. Item D of
    // category 1 has a good preview and the case as its full-size picture, item A a good one.
    Collection c;
    c.WriteCatalogue({"1@A good@a@A desc", "1@B case@b@B desc", "1@C good@c@C desc",
                      "1@D full@d@D desc", "5@A good@a@A desc", "5@B case@b@B desc",
                      "5@C good@c@C desc"});
    const QStringList previewFolders{"Data/Java/Data/", "Data/MIDI/Folk MIDI/"};
    const QStringList previewFiles{"pic1.jpg", "foto.jpg"};
    const auto link = [&](const QString& path) {
        QDir().mkpath(QFileInfo(c.Root() + "/" + path).path());
        return fixture.isEmpty() || QFile::link(fixture, c.Root() + "/" + path);
    };
    for (int p = 0; p < 2; ++p) {
        c.WriteJpeg(previewFolders[p] + "a/" + previewFiles[p], {200, 100});
        c.WriteJpeg(previewFolders[p] + "c/" + previewFiles[p], {150, 90});
        QVERIFY(link(previewFolders[p] + "b/" + previewFiles[p]));
    }
    c.WriteJpeg("Data/Java/Data/a/foto.jpg", {200, 100});
    c.WriteJpeg("Data/Java/Data/d/pic1.jpg", {120, 80});
    QVERIFY(link("Data/Java/Data/d/foto.jpg"));
    Browser b;
    QVERIFY(b.Browse());

    // As preview: section 1 draws the picture at its own size, the second tab of section 2 fits
    // it into the frame.
    for (int p = 0; p < 2; ++p) {
        if (p == 1) {
            b.ChooseSection(2);
            b.ChooseTab(2);
            QCOMPARE(b.Session().CurrentCategory(), 5);
        }
        QVERIFY(b.Settled());
        QCOMPARE(b.Preview()->PictureSize(), QSize(200, 100));
        const qint64 growth = PeakGrowth([&] { b.KeyAndSettle(Qt::Key_Down); });
        QVERIFY2(growth >= 0 && growth < 200 * MB,
                 qPrintable(QString::number(growth / MB) + " MB"));
        // The item is selected whatever becomes of its picture.
        QCOMPARE(b.HighlightedSlots(), QList<int>{2});
        QCOMPARE(b.Description()->toolTip(), QStringLiteral("B desc"));
        if (!error.isEmpty()) {
            QCOMPARE(b.errors.size(), 1);
            QVERIFY2(matches(b.errors[0], error), qPrintable(b.errors[0]));
            b.errors.clear();
        } else {
            QCOMPARE(b.errors, QStringList());
        }
        if (!error.isEmpty() || fixture.isEmpty()) {
            QVERIFY(!Shown(b.Preview()));
            QVERIFY(Shown(b.Placeholder()));
        } else {
            QVERIFY(Shown(b.Preview()));
            QCOMPARE(b.Preview()->PictureSize(), size);
        }
        // The program goes on.
        b.KeyAndSettle(Qt::Key_Down);
        QCOMPARE(b.errors, QStringList());
        QVERIFY(Shown(b.Preview()));
        QCOMPARE(b.Preview()->PictureSize(), QSize(150, 90));
        QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    }

    // As the full-size picture in the viewer, after a good one.
    b.ChooseSection(1);
    QVERIFY(b.Settled());
    QVERIFY(b.ViewFullPicture());
    QCOMPARE(b.ViewerPicture()->PictureSize(), QSize(200, 100));
    b.KeyAndSettle(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(b.Description()->toolTip(), QStringLiteral("D desc"));
    // Without a full-size picture the preview leads nowhere: a viewer that came up all the same
    // would be closed as soon as it did.
    bool viewed = false;
    const qint64 growth =
        PeakGrowth([&] { viewed = b.ViewFullPicture(fixture.isEmpty() ? 1000 : 30000); });
    const qint64 limit = large ? platform::MaxPicturePixels * 4 + 64 * MB : 200 * MB;
    QVERIFY2(growth >= 0 && growth < limit, qPrintable(QString::number(growth / MB) + " MB"));
    QCOMPARE(viewed, !fixture.isEmpty());
    if (!error.isEmpty()) {
        QCOMPARE(b.errors.size(), 1);
        QVERIFY2(matches(b.errors[0], error), qPrintable(b.errors[0]));
    } else {
        QCOMPARE(b.errors, QStringList());
    }
    if (!error.isEmpty() || fixture.isEmpty()) {
        QCOMPARE(b.ViewerPicture()->PictureSize(), QSize(200, 100));
    } else {
        QCOMPARE(b.ViewerPicture()->PictureSize(), size);
        QCOMPARE(b.ViewerPicture()->size(), size);
        if (color.isValid()) {
            const QImage shown = b.ViewerPicture()->grab().toImage();
            const QColor seen = shown.pixelColor(size.width() * 3 / 4, size.height() * 3 / 4);
            const QColor white = shown.pixelColor(size.width() / 4, size.height() / 4);
            QVERIFY2(qAbs(seen.red() - color.red()) < 24 &&
                         qAbs(seen.green() - color.green()) < 24 &&
                         qAbs(seen.blue() - color.blue()) < 24,
                     qPrintable(seen.name()));
            QVERIFY2(white.lightness() > 230, qPrintable(white.name()));
        }
    }
    b.errors.clear();
    b.KeyAndSettle(Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(b.ViewFullPicture());
    QCOMPARE(b.errors, QStringList());
    QCOMPARE(b.ViewerPicture()->PictureSize(), QSize(200, 100));
}

// ---------------------------------------------------------------------------------------------
// Folder texts are paths, never commands or addresses: the desktop is asked to open the local
// folder the text names, as a file URL.

void RobustnessTests::folderTexts_data() {
    QTest::addColumn<QByteArray>("folder"); // the folder field as written (Windows-1251)
    QTest::addColumn<QString>("expected");  // the path opened, relative to the root
    QTest::newRow("..") << QByteArray("..\\..\\x") << "Data/x";
    QTest::newRow(".. stops at the root") << QByteArray("..\\").repeated(24) + "etc"
                                          << "etc";
    QTest::newRow("absolute") << QByteArray("/etc") << "Data/Java/Data/etc";
    QTest::newRow("absolute, backslash") << QByteArray("\\etc") << "Data/Java/Data/etc";
    QTest::newRow("drive") << QByteArray("C:\\Windows") << "Data/Java/Data/C:/Windows";
    QTest::newRow("web address") << QByteArray("http://example.org")
                                 << "Data/Java/Data/http:/example.org";
    QTest::newRow("file URL") << QByteArray("file:///etc/passwd")
                              << "Data/Java/Data/file:/etc/passwd";
    QTest::newRow("query and fragment") << QByteArray("a?b=1#c") << "Data/Java/Data/a?b=1#c";
    QTest::newRow("percent escapes") << QByteArray("%2e%2e\\%2fx") << "Data/Java/Data/%2e%2e/%2fx";
    QTest::newRow("command substitution")
        << QByteArray("$(touch pwned)") << "Data/Java/Data/$(touch pwned)";
    QTest::newRow("backticks") << QByteArray("`touch pwned`") << "Data/Java/Data/`touch pwned`";
    QTest::newRow("command list") << QByteArray("x; touch pwned | touch pwned && touch pwned")
                                  << "Data/Java/Data/x; touch pwned | touch pwned && touch pwned";
    QTest::newRow("quotes") << QByteArray("\"x\" 'y'") << "Data/Java/Data/\"x\" 'y'";
    QTest::newRow("option") << QByteArray("--help") << "Data/Java/Data/--help";
    QTest::newRow("carriage return") << QByteArray("a\rb\r") << "Data/Java/Data/ab";
    QTest::newRow("tab") << QByteArray("a\tb") << "Data/Java/Data/a\tb";
    QTest::newRow("tilde") << QByteArray("~") << "Data/Java/Data/~";
    QTest::newRow("Cyrillic") << QByteArray("\xCF\xE0\xEF\xEA\xE0 1") << "Data/Java/Data/Папка 1";
    QTest::newRow("empty") << QByteArray() << "Data/Java/Data";
}

void RobustnessTests::folderTexts() {
    QFETCH(QByteArray, folder);
    QFETCH(QString, expected);
    Collection c;
    c.WriteCatalogue({});
    c.WriteBytes(QStringLiteral("DB/dbsoft.mob"), "1@Item@" + folder + "@Description\r\n");
    UrlRecorder desktop;
    for (const char* scheme : {"file", "http", "https"}) {
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &desktop, "Open");
    }
    const auto unset = qScopeGuard([] {
        for (const char* scheme : {"file", "http", "https"}) {
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        }
    });

    Browser b(true);
    QVERIFY(b.Browse());
    QCOMPARE(b.Model().Text(0), QStringLiteral("Item"));
    b.DoubleClick(1);
    b.Key(Qt::Key_Return);
    QVERIFY(b.WorkerIdle());
    const QString path = c.Root() + '/' + expected;
    const QUrl url = QUrl::fromLocalFile(path);
    QCOMPARE(desktop.urls, (QList<QUrl>{url, url}));
    const QUrl& asked = desktop.urls[0];
    QVERIFY(asked.isLocalFile());
    QVERIFY(!asked.hasQuery() && !asked.hasFragment());
    QCOMPARE(asked.toLocalFile(), path);
    QDirIterator it(c.Root(), {QStringLiteral("pwned")}, QDir::AllEntries | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QVERIFY(!it.hasNext());
}

// ---------------------------------------------------------------------------------------------
// The soak: a long walk through a large category of large pictures must not make the program
// grow.

class SoakTest : public QObject {
    Q_OBJECT

  private slots:
    void soak();
};

void SoakTest::soak() {
#ifdef CB_ASAN
    // Every step is several times slower: a shorter walk, watched through the heap in use, which
    // the sanitizer counts to the byte.
    constexpr int Items = 600;
    constexpr int Passes = 3;
    constexpr qint64 Margin = 8 * MB; // the heap in use is counted exactly
#else
    constexpr int Items = 2000;
    constexpr int Passes = 3;
    constexpr qint64 Margin = 30 * MB;
#endif
    constexpr int Pictures = 20;
    constexpr int TabSwitchEvery = 300;

    // Items i0000 ... in category 4, each its own folder (a link to one of 20 picture folders),
    // so that every step loads a picture file under a new path; a few more items in category 5.
    Collection c;
    QStringList lines;
    for (int i = 0; i < Items; ++i) {
        lines << QStringLiteral("4@Item %1@i%1@Desc %1").arg(Num(i, 4));
    }
    for (int i = 0; i < 50; ++i) {
        lines << QStringLiteral("5@Folk %1@i%1@Folk desc %1").arg(Num(i, 4));
    }
    c.WriteCatalogue(lines);
    for (int k = 0; k < Pictures; ++k) {
        const QSize size(1600 + 8 * k, 1200);
        const QColor fill = QColor::fromHsv(k * 360 / Pictures, 200, 200);
        c.WriteBytes(
            QStringLiteral("Data/pictures/p%1/foto.jpg").arg(k),
            jpeg_writer::EncodeJpegRows(size, jpeg_writer::QuarterPattern(size, fill, true), {}));
    }
    for (const auto& [category, count] : {std::pair{QStringLiteral("classical midis"), Items},
                                          std::pair{QStringLiteral("Folk MIDI"), 50}}) {
        const QString folder = c.Root() + "/Data/MIDI/" + category + "/";
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            QVERIFY(QFile::link(QStringLiteral("../../pictures/p%1").arg(i % Pictures),
                                folder + QStringLiteral("i%1").arg(Num(i, 4))));
        }
    }

    Browser b;
    QVERIFY(b.Browse());
    b.ChooseSection(2);
    QCOMPARE(b.Session().CurrentCategory(), 4);
    QCOMPARE(b.Model().RowCount(), Items);

    // What the program holds: its resident memory; under the sanitizer, whose quarantine keeps a
    // few hundred MB of freed memory resident and lets that drift, its heap in use.
    const auto held = [] {
#ifdef CB_ASAN
        return robustness::HeapInUseBytes();
#else
        return robustness::ResidentBytes();
#endif
    };
    QElapsedTimer clock;
    clock.start();
    qint64 afterFirstPass = 0;
    qint64 atEnd = 0;
    for (int pass = 1; pass <= Passes; ++pass) {
        b.Key(Qt::Key_Home, Qt::ControlModifier);
        for (int row = 1; row < Items; ++row) {
            // Every other step is superseded before its decode is shown, as when a key is held.
            if (row % 2 == 0) {
                b.KeyAndSettle(Qt::Key_Down);
            } else {
                b.Key(Qt::Key_Down);
            }
            if (row % TabSwitchEvery == 0) {
                // Away to the other tab for a few steps, then back to where the walk was: the
                // list starts at its top again, so the scroll bar and a click bring the row back.
                b.ChooseTab(2);
                for (int k = 0; k < 10; ++k) {
                    b.Key(Qt::Key_Down);
                }
                b.ChooseTab(1);
                b.ScrollBar()->DragTo(row);
                b.Click(row - b.Model().TopRow() + 1);
            }
            if (b.Model().Row() != row || !b.errors.isEmpty()) {
                QFAIL(qPrintable(QStringLiteral("pass %1, row %2: at row %3, errors %4")
                                     .arg(pass)
                                     .arg(row)
                                     .arg(b.Model().Row())
                                     .arg(b.errors.join("; "))));
            }
        }
        QCOMPARE(b.Description()->toolTip(), "Desc " + Num(Items - 1, 4));
        QVERIFY(b.Settled());
        QCOMPARE(b.Preview()->PictureSize(), QSize(1600 + 8 * ((Items - 1) % Pictures), 1200));
        robustness::SettleMemory();
        atEnd = held();
        qInfo("pass %d after %lld ms: %lld kB resident, %lld kB heap in use", pass,
              static_cast<long long>(clock.elapsed()),
              static_cast<long long>(robustness::ResidentBytes() / 1024),
              static_cast<long long>(robustness::HeapInUseBytes() / 1024));
        if (pass == 1) {
            afterFirstPass = atEnd;
        }
    }
    const qint64 growth = atEnd - afterFirstPass;
    QVERIFY2(growth < Margin, qPrintable(QStringLiteral("grew by %1 kB").arg(growth / 1024)));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    cb_init_assets();
    // "soak" as the first argument runs the soak alone; the arguments after it go to Qt Test.
    if (argc > 1 && qstrcmp(argv[1], "soak") == 0) {
        std::vector<char*> args(argv, argv + argc);
        args.erase(args.begin() + 1);
        SoakTest soak;
        return QTest::qExec(&soak, int(args.size()), args.data());
    }
    RobustnessTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "RobustnessTests.moc"
