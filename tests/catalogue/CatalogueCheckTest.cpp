#include "JpegWriter.h"
#include "LegacyNames.h"
#include "TestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <jerror.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Cp;

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome RunShell(const std::string& command) {
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int wait = ::pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// Runs the checker in `folder` with the root collation; `args` are appended as written.
Outcome Check(const fs::path& folder, const std::string& args) {
    return RunShell("cd " + Quoted(folder) + " && LC_ALL=C " + Quoted(CATALOGUE_CHECK_PATH) + " " +
                    args + " 2>/dev/null");
}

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
    const Outcome run = Check("/", "--json " + Quoted(dir_.Path()));
    ASSERT_EQ(run.status, 0);
    QJsonParseError parseError;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << run.out;
    const QJsonObject top = doc.object();

    EXPECT_TRUE(top["error"].isNull());
    EXPECT_EQ(top["menu"].toArray(), (QJsonArray{"Меню", "Tab"}));
    EXPECT_EQ(top["about_manual"].toString(), "manual");
    EXPECT_EQ(top["about_midi"].toString(), "midi");

    const QJsonArray categories = top["categories"].toArray();
    ASSERT_EQ(categories.size(), 19);
    EXPECT_EQ(categories[18].toObject()["code"].toString(), "K");
    EXPECT_EQ(categories[0].toObject()["items"].toArray().size(), 1);
    const QJsonObject sonata = categories[3].toObject()["items"].toArray()[0].toObject();
    EXPECT_EQ(categories[3].toObject()["number"].toInt(), 4);
    EXPECT_EQ(sonata["name"].toString(), "Лунная соната");
    EXPECT_EQ(sonata["folder"].toString(), "Beethoven");
    EXPECT_EQ(sonata["description"].toString(), "Sonata \"quasi\"\tfantasia");

    const QJsonArray dropped = top["dropped"].toArray();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].toObject()["file"].toString(), "DB/dbsoft.mob");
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
    EXPECT_EQ(full["path"].toString(), ".\\Data\\Beethoven\\foto.jpg");

    EXPECT_EQ(CountEntries(dir_.Path()), entries);
}

TEST_F(CatalogueCheckTest, TextReportInTheWorkingFolder) {
    const Outcome run = Check(dir_.Path(), "");
    ASSERT_EQ(run.status, 0);
    for (const char* expected :
         {"Меню", "Лунная соната | Beethoven | Sonata", "DB/dbsoft.mob:2  x@stray",
          "DB/dbjava.mob:2", "full .\\Data\\Beethoven\\foto.jpg"}) {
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
    for (const std::string& args :
         {std::string("--bogus"), root + " " + root, Quoted(dir_.Path() / "DB/Menu.mob"),
          Quoted(dir_.Path() / "nowhere"), "--json --x " + root}) {
        const Outcome run = Check(dir_.Path(), args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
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
        if (*c.file != '\0') {
            fs::remove(made);
        }
    }
}
