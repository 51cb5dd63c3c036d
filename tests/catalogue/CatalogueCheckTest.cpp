#include "FileBytes.h"
#include "ImageMaker.h"
#include "JpegWriter.h"
#include "LegacyNames.h"
#include "TestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <jerror.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using testsupport::ReadAll;

namespace {

namespace fs = std::filesystem;
using testsupport::Cp;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome RunShell(const std::string& command) {
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Read to the end before pclose, so that a long report cannot fill the pipe and leave the
    // command waiting. Bytes are appended by count, whatever they are.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int wait = ::pclose(pipe);
    // A command ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

// Single quotes keep spaces and backslashes literal for the shell. The path itself must not
// contain a single quote, since none is escaped.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// Where the checker's runs leave their standard error, and the cache they are given: a disc image
// opened clears what killed browsers left in the cache, and the checker must write nothing there.
const testsupport::TempDir& Scratch() {
    static const testsupport::TempDir dir;
    return dir;
}

fs::path CacheOfTheRuns() {
    return Scratch().Path() / "cache";
}

// Runs the checker in `folder` with the root collation; `args` are appended as written.
Outcome Check(const fs::path& folder, const std::string& args) {
    const fs::path err = Scratch().Path() / "stderr";
    Outcome run = RunShell("cd " + Quoted(folder) + " && XDG_CACHE_HOME=" +
                           Quoted(CacheOfTheRuns()) + " LC_ALL=C " + Quoted(CATALOGUE_CHECK_PATH) +
                           " " + args + " 2>" + Quoted(err));
    run.err = ReadAll(err);
    return run;
}

QJsonObject JsonOf(const Outcome& run) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

// The disc image of the collection at `root`, as a user burns it (Rock Ridge names, and Joliet
// names where `joliet`), made in the runs' scratch folder.
fs::path ImageOf(const fs::path& root, bool joliet = true) {
    const fs::path image = Scratch().Path() / "disc.iso";
    const std::vector<std::string> options =
        joliet ? std::vector<std::string>{"-joliet", "on"} : std::vector<std::string>{};
    const std::string said = testsupport::MakeImage(root, image, options);
    EXPECT_EQ(said, "");
    return image;
}

// A text report's lines of fact, and apart from them the lines that say how to put things right,
// which differ where the collection lies in a disc image.
struct Lines {
    std::vector<std::string> facts;
    std::vector<std::string> advice;
};

Lines SplitAdvice(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        bool advice = false;
        for (const char* start : {"  The browser reads the DB files in Windows-1251:",
                                  "  The browser finds them", "    convmv ",
                                  "root holds an autorun.sh:"}) {
            advice = advice || line.rfind(start, 0) == 0;
        }
        (advice ? lines.advice : lines.facts).push_back(line);
    }
    return lines;
}

// The checker on the disc image of the collection at `root` reports what it reports on the
// folder, in JSON and in text, and ends with the same status; only its advice sends the author
// to the folder the image is made from, where the folder's has commands to run in place.
void ExpectTheImageReportsAsTheFolder(const fs::path& root, int status, bool joliet = true) {
    const Outcome folderJson = Check(root, "--json");
    const Outcome folderText = Check(root, "");
    const fs::path image = ImageOf(root, joliet);
    const Outcome imageJson = Check("/", "--json " + Quoted(image));
    const Outcome imageText = Check("/", Quoted(image));
    EXPECT_EQ(folderJson.status, status);
    EXPECT_EQ(imageJson.status, status) << imageJson.err;
    EXPECT_EQ(imageText.status, status) << imageText.err;

    QJsonObject fromFolder = JsonOf(folderJson);
    QJsonObject fromImage = JsonOf(imageJson);
    EXPECT_EQ(fromFolder.take("medium").toString(), "folder");
    EXPECT_EQ(fromImage.take("medium").toString(), "image");
    // Nothing is renamed inside an image: its names come without the folder's commands.
    QJsonArray names = fromFolder["legacy_names"].toArray();
    for (qsizetype k = 0; k < names.size(); ++k) {
        QJsonObject name = names[k].toObject();
        EXPECT_TRUE(name["convmv"].toString().startsWith("convmv -f "));
        name["convmv"] = QJsonValue::Null;
        names[k] = name;
    }
    fromFolder["legacy_names"] = names;
    EXPECT_EQ(fromImage, fromFolder) << imageJson.out << "\n" << folderJson.out;

    const Lines folderLines = SplitAdvice(folderText.out);
    const Lines imageLines = SplitAdvice(imageText.out);
    EXPECT_EQ(imageLines.facts, folderLines.facts) << imageText.out;
    std::size_t folderAdvice = 0;
    for (const std::string& line : folderLines.advice) {
        EXPECT_EQ(line.find("the folder the image is made from"), std::string::npos) << line;
        folderAdvice += line.rfind("    convmv ", 0) == 0 ? 0 : 1;
    }
    EXPECT_EQ(imageLines.advice.size(), folderAdvice) << imageText.out;
    for (const std::string& line : imageLines.advice) {
        EXPECT_NE(line.find("in the folder the image is made from, and make the image again"),
                  std::string::npos)
            << line;
        EXPECT_EQ(line.find("convmv -f"), std::string::npos) << line;
    }
    // Opening the image left nothing in the cache.
    EXPECT_FALSE(fs::exists(CacheOfTheRuns()));
}

// Counts files and folders at every depth, without the root itself. Comparing two counts shows
// whether a run added or removed entries.
int CountEntries(const fs::path& root) {
    int n = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        ++n;
    }
    return n;
}

// A picture file the browser can show.
std::string Jpeg() {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return jpeg_writer::EncodeJpeg(image).toStdString();
}

// Two items of category 1 and 4 with their pictures (the melody lacks its full-size picture),
// a line of no category and a folded repeat.
void WriteSmallCollection(const fs::path& root) {
    testsupport::WriteCollection(
        root, {{catalogue::CatalogueFiles[0],
                Cp("4@Лунная соната@Beethoven@Sonata \"quasi\"\tfantasia\nx@stray\n")},
               {catalogue::CatalogueFiles[1],
                Cp("1@Game@game1@desc\n4@ЛУННАЯ СОНАТА@BEETHOVEN@SONATA \"QUASI\"\tFANTASIA\n")},
               {catalogue::MenuFile, Cp("Меню\nTab\n")},
               {catalogue::AboutManualFile, "manual"},
               {catalogue::AboutMidiFile, "midi"}});
    testsupport::WriteFile(root / "Data/MIDI/classical midis/Beethoven/foto.jpg", Jpeg());
    testsupport::WriteFile(root / "Data/Java/Data/Game1/pic1.jpg", Jpeg());
    testsupport::WriteFile(root / "Data/Java/Data/Game1/FOTO.JPG", Jpeg());
}

class CatalogueCheckTest : public testing::Test {
  protected:
    void SetUp() override { WriteSmallCollection(dir_.Path()); }
    testsupport::TempDir dir_;
};

TEST_F(CatalogueCheckTest, JsonDescribesTheCollection) {
    const int entries = CountEntries(dir_.Path());
    // Started from "/", so the collection can only be found through the path argument.
    const Outcome run = Check("/", "--json " + Quoted(dir_.Path()));
    ASSERT_EQ(run.status, 0);
    QJsonParseError parseError;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &parseError);
    // Fatal, because the checks below would only repeat the failure on an empty document.
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << run.out;
    const QJsonObject top = doc.object();

    // An absent key reads as undefined and not as null, so this also shows that the key is
    // written.
    EXPECT_TRUE(top["error"].isNull());
    EXPECT_EQ(top["menu"].toArray(), (QJsonArray{"Меню", "Tab"}));
    EXPECT_EQ(top["about_manual"].toString(), "manual");
    EXPECT_EQ(top["about_midi"].toString(), "midi");

    const QJsonArray categories = top["categories"].toArray();
    // Array positions count from 0 and category numbers from 1: number 4 stands at index 3.
    ASSERT_EQ(categories.size(), 19);
    EXPECT_EQ(categories[18].toObject()["code"].toString(), "K");
    EXPECT_EQ(categories[0].toObject()["items"].toArray().size(), 1);
    const QJsonObject sonata = categories[3].toObject()["items"].toArray()[0].toObject();
    EXPECT_EQ(categories[3].toObject()["number"].toInt(), 4);
    EXPECT_EQ(sonata["name"].toString(), "Лунная соната");
    EXPECT_EQ(sonata["folder"].toString(), "Beethoven");
    // The quotes and the tab must come through JSON escaping unchanged.
    EXPECT_EQ(sonata["description"].toString(), "Sonata \"quasi\"\tfantasia");

    const QJsonArray dropped = top["dropped"].toArray();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].toObject()["file"].toString(), "DB/dbsoft.mob");
    // Lines count from 1, and a dropped line keeps its place in the count.
    EXPECT_EQ(dropped[0].toObject()["line"].toInt(), 2);
    EXPECT_EQ(dropped[0].toObject()["text"].toString(), "x@stray");

    const QJsonArray folded = top["folded"].toArray();
    ASSERT_EQ(folded.size(), 1);
    EXPECT_EQ(folded[0].toObject()["file"].toString(), "DB/dbjava.mob");
    EXPECT_EQ(folded[0].toObject()["line"].toInt(), 2);

    const QJsonArray missing = top["missing"].toArray();
    ASSERT_EQ(missing.size(), 1) << run.out;
    const QJsonObject full = missing[0].toObject();
    EXPECT_EQ(full["category"].toInt(), 4);
    EXPECT_EQ(full["item"].toInt(), 1);
    EXPECT_EQ(full["kind"].toString(), "full");
    // The path is reported with the backslashes of the collection's own notation, not as a host
    // path.
    EXPECT_EQ(full["path"].toString(), ".\\Data\\Beethoven\\foto.jpg");

    // The same number of entries as before the run: the checker left no file behind.
    EXPECT_EQ(CountEntries(dir_.Path()), entries);
}

TEST_F(CatalogueCheckTest, TextReportInTheWorkingFolder) {
    // Without a path argument the checker takes the working folder as the collection.
    const Outcome run = Check(dir_.Path(), "");
    ASSERT_EQ(run.status, 0);
    for (const char* expected :
         {"Меню", "Лунная соната | Beethoven | Sonata", "DB/dbsoft.mob:2  x@stray",
          "DB/dbjava.mob:2", "full .\\Data\\Beethoven\\foto.jpg"}) {
        // Looks for each piece anywhere in the report, so layout and order may change without
        // breaking the test.
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
    EXPECT_EQ(run.out.find("error"), std::string::npos);
}

// What an author is told of a collection spoiled in one way, in the JSON report (one list, given
// whole) and in the text report.
TEST(CatalogueCheckReports, BrokenCollections) {
    const std::string jpeg = Jpeg();
    // The browser's error box gives libjpeg's own message number.
    const std::string notJpeg = "JPEG error #" + std::to_string(JERR_NO_SOI) + ".";
    const std::string noImage = "JPEG error #" + std::to_string(JERR_NO_IMAGE) + ".";
    const QString bom(QChar(0xFEFF));
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* list; // the JSON report's list
        QJsonArray expected;
        std::vector<std::string> text; // lines of the text report
    } cases[] = {
        {"a sound collection",
         [](const fs::path&) {},
         "utf8_files",
         {},
         {"DB files in UTF-8: 0\n", "\nLines with missing fields: 0\n",
          "\nPreviews that cannot be shown: 0\n"}},
        {"a catalogue file saved in UTF-8",
         [](const fs::path& root) {
             testsupport::WriteFile(root / "DB/dbsoft.mob",
                                    "x@ascii first\n4@Лунная соната@Beethoven@Sonata\n");
         },
         "utf8_files",
         {QJsonObject{{"file", "DB/dbsoft.mob"},
                      {"line", 2},
                      {"text", "4@Лунная соната@Beethoven@Sonata"},
                      {"shows_as", "4@Р›СѓРЅРЅР°СЏ СЃРѕРЅР°С‚Р°@Beethoven@Sonata"}}},
         {"DB files in UTF-8: 1\n",
          "  DB/dbsoft.mob:2  shows as 4@Р›СѓРЅРЅР°СЏ СЃРѕРЅР°С‚Р°@Beethoven@Sonata, written as "
          "4@Лунная соната@Beethoven@Sonata\n",
          "save them so (iconv -f utf-8 -t cp1251)"}},
        {"the menu with a byte order mark",
         [](const fs::path& root) {
             testsupport::WriteFile(root / "DB/Menu.mob", "\xEF\xBB\xBFMenu\nTab\n");
         },
         "utf8_files",
         {QJsonObject{{"file", "DB/Menu.mob"},
                      {"line", 1},
                      {"text", bom + "Menu"},
                      {"shows_as", "п»їMenu"}}},
         {"  DB/Menu.mob:1  shows as п»їMenu, written as \xEF\xBB\xBFMenu\n"}},
        {"lines with missing fields",
         [](const fs::path& root) {
             testsupport::WriteFile(root / "DB/dbjava.mob",
                                    Cp("1@Game@game1@desc\n1@Без описания@nd\n1@No folder\n"
                                       "1@Empty fields@@\nx@no category\n\n5\n"));
         },
         "missing_fields",
         {QJsonObject{{"file", "DB/dbjava.mob"},
                      {"line", 2},
                      {"text", "1@Без описания@nd"},
                      {"fields", 3}},
          QJsonObject{
              {"file", "DB/dbjava.mob"}, {"line", 3}, {"text", "1@No folder"}, {"fields", 2}},
          QJsonObject{{"file", "DB/dbjava.mob"}, {"line", 7}, {"text", "5"}, {"fields", 1}}},
         {"\nLines with missing fields: 3\n",
          "  DB/dbjava.mob:2  1@Без описания@nd  (no description)\n",
          "  DB/dbjava.mob:3  1@No folder  (no folder, no description)\n"}},
        {"a preview that is no JPEG",
         [](const fs::path& root) {
             testsupport::WriteFile(root / "Data/Java/Data/Game1/pic1.jpg", "GIF89a");
         },
         "unreadable_previews",
         {QJsonObject{{"category", 1},
                      {"item", 1},
                      {"name", "Game"},
                      {"path", ".\\Data\\Java\\Data\\game1\\pic1.jpg"},
                      {"error", QString::fromStdString(notJpeg)}}},
         {"\nPreviews that cannot be shown: 1\n",
          "  category 1 item 1 (Game): .\\Data\\Java\\Data\\game1\\pic1.jpg: " + notJpeg + "\n"}},
        {"a preview cut short in its header",
         [&jpeg](const fs::path& root) {
             testsupport::WriteFile(root / "Data/Java/Data/Game1/pic1.jpg", jpeg.substr(0, 40));
         },
         "unreadable_previews",
         {QJsonObject{{"category", 1},
                      {"item", 1},
                      {"name", "Game"},
                      {"path", ".\\Data\\Java\\Data\\game1\\pic1.jpg"},
                      {"error", QString::fromStdString(noImage)}}},
         {"pic1.jpg: " + noImage + "\n"}},
        {"a preview that claims too many pixels",
         [&jpeg](const fs::path& root) {
             testsupport::WriteFile(
                 root / "Data/Java/Data/Game1/pic1.jpg",
                 jpeg_writer::WithClaimedSize(QByteArray::fromStdString(jpeg), {20000, 20000})
                     .toStdString());
         },
         "unreadable_previews",
         {QJsonObject{{"category", 1},
                      {"item", 1},
                      {"name", "Game"},
                      {"path", ".\\Data\\Java\\Data\\game1\\pic1.jpg"},
                      {"error", "Picture too large (20000 × 20000 pixels)."}}},
         {"pic1.jpg: Picture too large (20000 × 20000 pixels).\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        WriteSmallCollection(dir.Path());
        c.spoil(dir.Path());

        const Outcome json = Check(dir.Path(), "--json");
        EXPECT_EQ(json.status, 0);
        const QJsonObject top =
            QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        EXPECT_EQ(top[c.list].toArray(), c.expected) << json.out;

        const Outcome text = Check(dir.Path(), "");
        for (const std::string& line : c.text) {
            EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
        }

        ExpectTheImageReportsAsTheFolder(dir.Path(), 0);
    }
}

TEST_F(CatalogueCheckTest, LoadErrorGivesTheBrowsersMessage) {
    fs::remove(dir_.Path() / "DB/AboutMIDI.mob");
    const Outcome json = Check(dir_.Path(), "--json");
    EXPECT_EQ(json.status, 1);
    const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(top["error"].toString(), "File not found.");
    EXPECT_EQ(top["menu"].toArray().size(), 2);
    EXPECT_EQ(top["categories"].toArray()[3].toObject()["items"].toArray().size(), 0);

    // The text report begins with the error, and lists no categories, which are all empty.
    const Outcome text = Check(dir_.Path(), "");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out.rfind("Load error: File not found. (.\\DB\\AboutMIDI.mob)\n", 0), 0u)
        << text.out;
    EXPECT_EQ(text.out.find("Category "), std::string::npos) << text.out;

    ExpectTheImageReportsAsTheFolder(dir_.Path(), 1);
}

// Names on disc in legacy code pages: a folder "Гонки" in Windows-1251 bytes holding "Снимок.jpg"
// in CP866 bytes, and a folder "Шахматы" in CP866 bytes. The report lists them deepest first with
// the convmv command for each; run in that order, the commands leave only UTF-8 names.
TEST_F(CatalogueCheckTest, NamesNotInUtf8AreListedWithTheirFix) {
    const fs::path& root = dir_.Path();
    const std::string gonki = std::string("Data/Java/Data/") + testsupport::GonkiCp1251;
    const std::string snimok = gonki + "/" + testsupport::SnimokCp866 + ".jpg";
    const std::string shakhmaty = std::string("Data/") + testsupport::ShakhmatyCp866;
    testsupport::WriteFile(root / snimok, "jpg");
    fs::create_directories(root / shakhmaty);
    // A link to a folder above: the names are not met again through it, and the walk ends.
    fs::create_directory_symlink("../..", root / gonki / "back");

    const Outcome json = Check(root, "--json");
    ASSERT_EQ(json.status, 0);
    const QJsonArray names = QJsonDocument::fromJson(QByteArray::fromStdString(json.out))
                                 .object()["legacy_names"]
                                 .toArray();
    const struct {
        const char* onDisc;
        const char* readsAs;
        const char* codePage;
    } expected[] = {
        {"Data/\\x98\\xA0\\xE5\\xAC\\xA0\\xE2\\xEB", "Data/Шахматы", "cp866"},
        {"Data/Java/Data/\\xC3\\xEE\\xED\\xEA\\xE8/\\x91\\xAD\\xA8\\xAC\\xAE\\xAA.jpg",
         "Data/Java/Data/Гонки/Снимок.jpg", "cp866"},
        {"Data/Java/Data/\\xC3\\xEE\\xED\\xEA\\xE8", "Data/Java/Data/Гонки", "cp1251"},
    };
    ASSERT_EQ(names.size(), static_cast<qsizetype>(std::size(expected))) << json.out;
    std::vector<std::string> commands;
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const QJsonObject name = names[static_cast<qsizetype>(k)].toObject();
        EXPECT_EQ(name["on_disc"].toString().toStdString(), expected[k].onDisc);
        EXPECT_EQ(name["reads_as"].toString(), expected[k].readsAs);
        EXPECT_EQ(name["code_page"].toString(), expected[k].codePage);
        commands.push_back(name["convmv"].toString().toStdString());
        EXPECT_EQ(commands.back(), std::string("convmv -f ") + expected[k].codePage +
                                       " -t utf-8 --notest $'" + expected[k].onDisc + "'");
    }

    const Outcome text = Check(root, "");
    for (const std::string& command : commands) {
        EXPECT_NE(text.out.find("    " + command + "\n"), std::string::npos) << text.out;
    }
    EXPECT_NE(text.out.find("Names not in UTF-8: 3\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("reads as Data/Java/Data/Гонки (cp1251)"), std::string::npos);

    // Rock Ridge keeps the names' bytes; an image is not renamed in, and the report says so.
    ExpectTheImageReportsAsTheFolder(root, 0, false);
    const Outcome inImage = Check("/", Quoted(ImageOf(root, false)));
    EXPECT_NE(inImage.out.find("Names not in UTF-8: 3\n"), std::string::npos) << inImage.out;
    EXPECT_NE(inImage.out.find("Nothing can be renamed inside a disc image"), std::string::npos)
        << inImage.out;

    if (RunShell("command -v convmv").status != 0) {
        GTEST_SKIP() << "convmv is not installed (scripts/install-deps.sh installs it)";
    }
    const testsupport::TempDir scripts;
    std::string script = "set -e\n";
    for (const std::string& command : commands) {
        script += command + '\n';
    }
    testsupport::WriteFile(scripts.Path() / "fix.sh", script);
    EXPECT_EQ(RunShell("cd " + Quoted(root) + " && bash " + Quoted(scripts.Path() / "fix.sh") +
                       " >/dev/null 2>&1")
                  .status,
              0);
    EXPECT_TRUE(fs::is_regular_file(root / "Data/Java/Data/Гонки/Снимок.jpg"));
    EXPECT_TRUE(fs::is_directory(root / "Data/Шахматы"));
    const QJsonObject after =
        QJsonDocument::fromJson(QByteArray::fromStdString(Check(root, "--json").out)).object();
    EXPECT_TRUE(after["legacy_names"].toArray().isEmpty());
}

TEST_F(CatalogueCheckTest, BadUsageExitsWithTwo) {
    const std::string root = Quoted(dir_.Path());
    for (const std::string& args : {std::string("--bogus"), root + " " + root,
                                    Quoted(dir_.Path() / "nowhere"), "--json --x " + root}) {
        const Outcome run = Check(dir_.Path(), args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("See catalogue-check --help.\n"), std::string::npos) << run.err;
    }
}

// A disc image of a folder that holds no collection is reported on as that folder is: the load
// error, status 1.
TEST(CatalogueCheckImages, AnImageOfNoCollectionIsReportedAsItsFolder) {
    const testsupport::TempDir dir;
    testsupport::WriteFile(dir.Path() / "Data/readme.txt", "no catalogue here");
    const Outcome folder = Check(dir.Path(), "--json");
    EXPECT_EQ(folder.status, 1);
    EXPECT_FALSE(JsonOf(folder)["error"].toString().isEmpty()) << folder.out;
    ExpectTheImageReportsAsTheFolder(dir.Path(), 1);
}

// A file that is no disc image, or an image cut short or spoilt, is refused in one line on
// standard error that names it and says what is wrong, with no report and the status of a
// folder that holds no collection; nothing is written, in its folder or in the cache.
TEST(CatalogueCheckImages, AFileThatIsNoReadableImageIsRefusedInOneLine) {
    const testsupport::TempDir dir;
    WriteSmallCollection(dir.Path() / "disc");
    const std::string good = ReadAll(ImageOf(dir.Path() / "disc"));
    ASSERT_GT(good.size(), 16U * 2048U);
    const int noCollection = Check("/", Quoted(dir.Path() / "disc" / "Data")).status;
    ASSERT_EQ(noCollection, 1);

    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"an empty file", "", "Not an ISO 9660"},
        {"a catalogue file", ReadAll(dir.Path() / "disc/DB/dbsoft.mob"), "Not an ISO 9660"},
        {"noise as long as the image", std::string(good.size(), '\x5A'), "Not an ISO 9660"},
        {"an image cut within its directories", good.substr(0, 17 * 2048), "damaged"},
        {"an image cut in half", good.substr(0, good.size() / 2), "damaged"},
    };
    const auto listing = [&dir] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            names.insert(entry.path().string());
        }
        return names;
    };
    const fs::path bad = dir.Path() / "bad.iso";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(bad, c.bytes);
        const std::set<std::string> before = listing();
        for (const char* json : {"", "--json "}) {
            const Outcome run = Check(dir.Path(), json + Quoted(bad));
            EXPECT_EQ(run.status, noCollection);
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_EQ(run.err.rfind("catalogue-check: ", 0), 0U) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(bad.string()), std::string::npos) << run.err;
        }
        EXPECT_EQ(listing(), before);
        EXPECT_FALSE(fs::exists(CacheOfTheRuns()));
    }
}

} // namespace

// Desktops offer to run an autostart file from a medium's root; the report says which one the
// collection has, and points to the browser's template when there is none.
TEST_F(CatalogueCheckTest, AutorunAtTheRoot) {
    const struct {
        const char* file; // made at the root; empty: none
        bool isFolder;
        const char* found; // the report's name for it; empty: none
    } cases[] = {
        {"", false, ""},
        {"autorun.sh", false, "autorun.sh"},
        {".autorun", false, ".autorun"},
        {"autorun", false, "autorun"},
        {"autorun.sh", true, ""},
        {"AUTORUN.SH", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.isFolder ? " (a folder)" : ""));
        const fs::path made = dir_.Path() / c.file;
        if (c.isFolder) {
            fs::create_directory(made);
        } else if (*c.file != '\0') {
            testsupport::WriteFile(made, "#!/bin/sh\n");
        }

        const Outcome json = Check(dir_.Path(), "--json");
        const QJsonObject top =
            QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        ASSERT_TRUE(top.contains("autorun")) << json.out;
        const Outcome text = Check(dir_.Path(), "");
        if (*c.found == '\0') {
            EXPECT_TRUE(top["autorun"].isNull());
            EXPECT_NE(text.out.find("Autorun: none."), std::string::npos) << text.out;
            EXPECT_NE(text.out.find("autorun.sh in its source"), std::string::npos) << text.out;
        } else {
            EXPECT_EQ(top["autorun"].toString().toStdString(), c.found);
            EXPECT_NE(text.out.find(std::string("Autorun: ") + c.found + "\n"), std::string::npos)
                << text.out;
        }
        ExpectTheImageReportsAsTheFolder(dir_.Path(), 0);
        if (*c.file != '\0') {
            fs::remove(made);
        }
    }
}
