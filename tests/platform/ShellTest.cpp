/*
 * Checks which of the shell's two hooks a request ends in, and with what value. A folder text goes
 * through the finder over the working folder to Shell::OpenFolder and must arrive as one local
 * path; an address goes to Shell::OpenWebAddress and may arrive as a URL only in the rows marked
 * so. The recording subclass stores what the hooks get, for the tests to compare. init and cleanup
 * switch the process's working folder around every row, and the lookup helper reads that folder
 * when it is called.
 */
#include "Shell.h"

#include "FileLookup.h"
#include "FolderMedium.h"
#include "LegacyNames.h"
#include "PlatformTests.h"
#include "TempDir.h"

#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the hooks' arguments in call order instead of opening anything. Each check makes a fresh
// one, so its counts start at zero.
class RecordingShell : public platform::Shell {
  public:
    std::vector<fs::path> locals;
    std::vector<QUrl> urls;

  protected:
    void OpenLocal(const fs::path& absolute) override { locals.push_back(absolute); }
    void OpenUrl(const QUrl& url) override { urls.push_back(url); }
};

// The folder the browser hands the shell for a folder text of the collection in the working folder.
fs::path FolderToShow(std::string_view text) {
    medium::FolderMedium root(fs::current_path());
    catalogue::Finder finder(root);
    fs::path folder;
    // A failed lookup becomes an empty path, which no row expects, so it shows as a failed
    // comparison.
    return catalogue::FolderToShow(finder, text, folder) == 0 ? folder : fs::path();
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void folderIsAlwaysALocalPath_data();
    void folderIsAlwaysALocalPath();
    void folderNamedInALegacyCodePageKeepsItsBytes();
    void onlyWebAddressesGoOut_data();
    void onlyWebAddressesGoOut();

  private:
    std::optional<testsupport::TempDir> root_; // each test's own, made the working folder
    fs::path saved_;
};

void ShellTest::init() {
    // Qt Test calls init before every data row on the same ShellTest object, so emplace gives each
    // row a new folder and what one row makes is not found by the next.
    root_.emplace();
    QVERIFY(!root_->Path().empty());
    fs::create_directories(root_->Path() / "Data" / "Soft" / "Opera");
    // Must be read before the change below, since cleanup returns to it.
    saved_ = fs::current_path();
    fs::current_path(root_->Path());
}

void ShellTest::cleanup() {
    // Left first, so that the process no longer stands in the folder when its owner is reset.
    fs::current_path(saved_);
    root_.reset();
}

void ShellTest::folderIsAlwaysALocalPath_data() {
    QTest::addColumn<QByteArray>("text"); // Windows-1251
    QTest::addColumn<QString>("want");    // relative to the working folder, UTF-8
    QTest::newRow("folder") << QByteArray(".\\Data\\Soft\\Opera\\") << "Data/Soft/Opera";
    QTest::newRow("other case") << QByteArray(".\\DATA\\soft\\OPERA") << "Data/Soft/Opera";
    QTest::newRow("dot dot inside") << QByteArray(".\\Data\\..\\Data\\Soft") << "Data/Soft";
    // Both leading steps up are dropped at the root: ..\..\etc ends as etc inside the working
    // folder.
    QTest::newRow("dot dot stops at the root") << QByteArray("..\\..\\etc") << "etc";
    QTest::newRow("web address as folder") << QByteArray("http://x") << "http:/x";
    QTest::newRow("command substitution") << QByteArray(".\\Data\\$(touch x)") << "Data/$(touch x)";
    QTest::newRow("quotes") << QByteArray("a\"b'c `d`") << "a\"b'c `d`";
    QTest::newRow("newline") << QByteArray("a\nb") << "a\nb";
    QTest::newRow("url characters") << QByteArray("a#b?c%20d") << "a#b?c%20d";
    QTest::newRow("cyrillic") << QByteArray("\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB")
                              << QStringLiteral("Программы");
}

void ShellTest::folderIsAlwaysALocalPath() {
    QFETCH(QByteArray, text);
    QFETCH(QString, want);
    const fs::path expected =
        (fs::current_path() / fs::path(want.toStdString())).lexically_normal();

    RecordingShell shell;
    shell.OpenFolder(FolderToShow(std::string_view(text.constData(), size_t(text.size()))));

    QCOMPARE(shell.urls.size(), size_t(0));
    QCOMPARE(shell.locals.size(), size_t(1));
    const fs::path& opened = shell.locals.front();
    QCOMPARE(QString::fromStdString(opened.string()), QString::fromStdString(expected.string()));

    // The way back from the URL must give the same path. For a#b?c%20d, a URL parsed from the
    // plain text would end its path at the #, leaving only a.
    const QUrl url = platform::Shell::LocalUrl(opened);
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), QString::fromStdString(opened.string()));
}

// "Гонки" as a Windows-1251 name on disc, "Шахматы" as a CP866 one: the lookup finds them by their
// text, and the URL carries their bytes unchanged.
void ShellTest::folderNamedInALegacyCodePageKeepsItsBytes() {
    const std::string gonki = std::string("Data/Soft/") + testsupport::GonkiCp1251;
    const std::string shakhmaty = gonki + "/" + testsupport::ShakhmatyCp866;
    fs::create_directories(fs::current_path() / shakhmaty);
    // The texts in Windows-1251: "ГОНКИ", and "Гонки\шахматы".
    for (const auto& [text, onDisc] :
         {std::pair<std::string, std::string>{".\\Data\\Soft\\\xC3\xCE\xCD\xCA\xC8", gonki},
          {std::string(".\\Data\\Soft\\") + testsupport::GonkiCp1251 +
               "\\\xF8\xE0\xF5\xEC\xE0\xF2\xFB\\",
           shakhmaty}}) {
        RecordingShell shell;
        shell.OpenFolder(FolderToShow(text));
        QCOMPARE(shell.locals.size(), size_t(1));
        const fs::path expected = fs::current_path() / onDisc;
        // Compared as raw bytes: these names are not valid UTF-8, and a QString made from them
        // would lose the bytes.
        QCOMPARE(shell.locals.front().native(), expected.native());

        const QUrl url = platform::Shell::LocalUrl(shell.locals.front());
        QVERIFY(url.isValid());
        QVERIFY(url.isLocalFile());
        QCOMPARE(QByteArray::fromPercentEncoding(url.toEncoded()),
                 QByteArray::fromStdString("file://" + expected.native()));
    }
}

void ShellTest::onlyWebAddressesGoOut_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("goesOut");
    QTest::newRow("http") << "http://www.example.com" << true;
    QTest::newRow("https with path") << "https://example.com/soft?id=1" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://Example.com" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.com" << false;
    QTest::newRow("mailto") << "mailto:a@example.com" << false;
    QTest::newRow("no host") << "http://" << false;
    QTest::newRow("no scheme") << "www.example.com" << false;
    QTest::newRow("space in host") << "http://exa mple.com" << false;
    QTest::newRow("empty") << "" << false;
}

void ShellTest::onlyWebAddressesGoOut() {
    QFETCH(QString, address);
    QFETCH(bool, goesOut);
    RecordingShell shell;
    shell.OpenWebAddress(address);
    // A refused address must not be opened as a local path either, which matters for the file row.
    QCOMPARE(shell.locals.size(), size_t(0));
    QCOMPARE(shell.urls.size(), size_t(goesOut ? 1 : 0));
    if (goesOut) {
        QCOMPARE(shell.urls.front(), QUrl(address));
        QVERIFY(shell.urls.front().scheme().startsWith(QLatin1String("http")));
    }
}

int RunShellTests(int argc, char** argv) {
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShellTest.moc"
