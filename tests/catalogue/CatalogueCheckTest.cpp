/*
 * Runs the catalogue checker as a separate process on a small collection built in a temporary
 * folder, and compares its exit status and its JSON or text report with what that collection must
 * produce. The fixture plants one example of each finding: a stray line, a duplicate in other
 * letter case and a missing picture. Tests then add or remove files before they run the checker.
 * Status 0 means a report was made, 1 that the collection did not load, 2 that the arguments were
 * refused.
 */
#include "LegacyNames.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Cp;

// The status stays -1 unless the command ran and exited by itself, so a failed start cannot pass
// for one of the expected statuses.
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

// Runs the checker in `folder` with the root collation; `args` are appended as written.
Outcome Check(const fs::path& folder, const std::string& args) {
    // Standard error is discarded, so `out` holds standard output alone. If the cd fails, the
    // checker does not run and the shell's own failure status comes back.
    return RunShell("cd " + Quoted(folder) + " && LC_ALL=C " + Quoted(CATALOGUE_CHECK_PATH) + " " +
                    args + " 2>/dev/null");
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

// Each test gets a fresh collection in its own temporary folder, so tests may change it freely.
class CatalogueCheckTest : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path& root = dir_.Path();
        // The line "x@stray" has no category number and is to be dropped. The second line of the
        // second database repeats the sonata in capitals and is to be reported as folded.
        testsupport::WriteCollection(
            root,
            {{catalogue::CatalogueFiles[0],
              Cp("4@Лунная соната@Beethoven@Sonata \"quasi\"\tfantasia\nx@stray\n")},
             {catalogue::CatalogueFiles[1],
              Cp("1@Game@game1@desc\n4@ЛУННАЯ СОНАТА@BEETHOVEN@SONATA \"QUASI\"\tFANTASIA\n")},
             {catalogue::MenuFile, Cp("Меню\nTab\n")},
             {catalogue::AboutManualFile, "manual"},
             {catalogue::AboutMidiFile, "midi"}});
        // The sonata gets a picture here but none in Data/Beethoven, which makes the one missing
        // "full" picture.
        testsupport::WriteFile(root / "Data/MIDI/classical midis/Beethoven/foto.jpg", "jpg");
        // The database says "game1" while the disc has "Game1" and "FOTO.JPG". These must be found
        // despite the letter case, or the list of missing pictures would grow beyond one.
        testsupport::WriteFile(root / "Data/Java/Data/Game1/pic1.jpg", "jpg");
        testsupport::WriteFile(root / "Data/Java/Data/Game1/FOTO.JPG", "jpg");
    }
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

TEST_F(CatalogueCheckTest, LoadErrorGivesTheBrowsersMessage) {
    // With this file gone the load fails, yet the JSON must still come out: the menu keeps its two
    // lines while the sonata's category is empty.
    fs::remove(dir_.Path() / "DB/AboutMIDI.mob");
    const Outcome json = Check(dir_.Path(), "--json");
    EXPECT_EQ(json.status, 1);
    const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(top["error"].toString(), "File not found.");
    EXPECT_EQ(top["menu"].toArray().size(), 2);
    EXPECT_EQ(top["categories"].toArray()[3].toObject()["items"].toArray().size(), 0);

    const Outcome text = Check(dir_.Path(), "");
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("File not found."), std::string::npos) << text.out;
}

// Names on disc in legacy code pages: a folder "Гонки" in Windows-1251 bytes holding "Снимок.jpg"
// in CP866 bytes, and a folder "Шахматы" in CP866 bytes. The report lists them deepest first with
// the convmv command for each; run in that order, the commands leave only UTF-8 names.
TEST_F(CatalogueCheckTest, NamesNotInUtf8AreListedWithTheirFix) {
    const fs::path& root = dir_.Path();
    // The file name and its parent folder use different code pages, so no single conversion of the
    // whole path would read correctly.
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
    // In report order. A file must come before the folder it is in, because renaming the folder
    // first would make the path in the file's command stale. The code page is that of the last
    // name alone: cp866 for the picture, though its folder is cp1251.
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
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(names.size(), static_cast<qsizetype>(std::size(expected))) << json.out;
    std::vector<std::string> commands;
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const QJsonObject name = names[static_cast<qsizetype>(k)].toObject();
        EXPECT_EQ(name["on_disc"].toString().toStdString(), expected[k].onDisc);
        EXPECT_EQ(name["reads_as"].toString(), expected[k].readsAs);
        EXPECT_EQ(name["code_page"].toString(), expected[k].codePage);
        commands.push_back(name["convmv"].toString().toStdString());
        // The on-disc text spells each byte as a backslash escape, and $'...' makes bash turn it
        // back into that byte, so the command itself stays plain ASCII.
        EXPECT_EQ(commands.back(), std::string("convmv -f ") + expected[k].codePage +
                                       " -t utf-8 --notest $'" + expected[k].onDisc + "'");
    }

    const Outcome text = Check(root, "");
    for (const std::string& command : commands) {
        // The four spaces and the line break show that the command stands on a line of its own,
        // ready to be copied.
        EXPECT_NE(text.out.find("    " + command + "\n"), std::string::npos) << text.out;
    }
    EXPECT_NE(text.out.find("Names not in UTF-8: 3\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("reads as Data/Java/Data/Гонки (cp1251)"), std::string::npos);

    // Only the renaming itself needs the tool; the checks of the report above have run by now.
    if (RunShell("command -v convmv").status != 0) {
        GTEST_SKIP() << "convmv is not installed (scripts/install-deps.sh installs it)";
    }
    // The script is kept in a folder of its own so that it does not become part of the collection.
    const testsupport::TempDir scripts;
    // Stops at the first command that fails, which then shows in the script's exit status.
    std::string script = "set -e\n";
    for (const std::string& command : commands) {
        script += command + '\n';
    }
    testsupport::WriteFile(scripts.Path() / "fix.sh", script);
    // Run by bash by name, since $'...' is not understood by every sh.
    EXPECT_EQ(RunShell("cd " + Quoted(root) + " && bash " + Quoted(scripts.Path() / "fix.sh") +
                       " >/dev/null 2>&1")
                  .status,
              0);
    EXPECT_TRUE(fs::is_regular_file(root / "Data/Java/Data/Гонки/Снимок.jpg"));
    EXPECT_TRUE(fs::is_directory(root / "Data/Шахматы"));
    // A second run on the renamed collection must find nothing left to list.
    const QJsonObject after =
        QJsonDocument::fromJson(QByteArray::fromStdString(Check(root, "--json").out)).object();
    EXPECT_TRUE(after["legacy_names"].toArray().isEmpty());
}

TEST_F(CatalogueCheckTest, BadUsageExitsWithTwo) {
    const std::string root = Quoted(dir_.Path());
    // An unknown option, two folders, a file in place of a folder, a folder that does not exist,
    // and an unknown option after a good one.
    for (const std::string& args :
         {std::string("--bogus"), root + " " + root, Quoted(dir_.Path() / "DB/Menu.mob"),
          Quoted(dir_.Path() / "nowhere"), "--json --x " + root}) {
        const Outcome run = Check(dir_.Path(), args);
        EXPECT_EQ(run.status, 2) << args;
        // Refused arguments must leave standard output empty, so a caller never takes part of a
        // report for a whole one.
        EXPECT_TRUE(run.out.empty()) << args;
    }
}

} // namespace

// Desktops offer to run an autostart file from a medium's root; the report says which one the
// collection has, and points to the browser's template when there is none.
TEST_F(CatalogueCheckTest, AutorunAtTheRoot) {
    // The last two cases are near misses: a folder with the right name, and a file whose name
    // differs in letter case. Neither counts as an autostart file.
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
        // With an empty name this is the collection's root itself, which is why both the creation
        // and the removal below test the name first.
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
        // Each case must start from a root without an autostart file: a leftover autorun.sh would
        // be in the way of the folder of that name.
        if (*c.file != '\0') {
            fs::remove(made);
        }
    }
}
