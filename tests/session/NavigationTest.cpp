/*
 * Plays short scripts of presses against a Navigation built on the test collection's menu and
 * checks where they lead. The data tables hold the scripts; each row gets a fresh menu and
 * navigation, so rows do not affect one another. Run plays the script and reports what the last
 * tab press asked for, and the state getters are read only after that. A folder tab or a dead tab
 * is thus checked from two sides: what it asks for, and that the view stays as it was.
 */
#include "Navigation.h"

#include "Collection.h"

#include <QTest>

using session::Layout;
using session::Navigation;

namespace {

// The menu of the test collections (Collection::MenuLines), with the lines named in `empty`
// (as "S1T3") left empty.
catalogue::Catalogue Menu(const QStringList& empty = {}) {
    // The test menu's captions are their own names, which is why "S1T3" can pick out a line by its
    // whole text. An emptied line keeps its place in the list; dropping it would shift each
    // caption behind it to another tab.
    catalogue::Catalogue catalogue;
    for (const QString& line : Collection::MenuLines()) {
        catalogue.MenuLines.push_back(empty.contains(line) ? std::string() : line.toStdString());
    }
    return catalogue;
}

// Runs presses as the window does: "start", "S<n>" (a section, then its opening tab), "T<k>"
// (a tab), "next" and "prev" (the neighbour tab, when there is one). Gives what the last tab
// asked for: the folder it opens, "-" for a tab that leads nowhere, or "" otherwise.
QString Run(Navigation& navigation, const QString& presses) {
    QString asked;
    // The folder is tested before the category, so a tab that opens a folder is never reported as
    // "-".
    const auto tab = [&](int k) {
        const session::TabCell& cell = navigation.ChooseTab(k);
        asked = !cell.opensFolder.empty() ? QString::fromLatin1(cell.opensFolder.data(),
                                                                qsizetype(cell.opensFolder.size()))
                : cell.category == 0      ? QStringLiteral("-")
                                          : QString();
    };
    for (const QString& press : presses.split(' ', Qt::SkipEmptyParts)) {
        if (press == "start") {
            navigation.Start();
        } else if (press.startsWith('S')) {
            // Two steps: "S4" chooses section 4, then presses the opening tab it names, tab 2, so
            // a section press also replaces `asked`.
            tab(navigation.ChooseSection(press.mid(1).toInt()).openingTab);
        } else if (press.startsWith('T')) {
            tab(press.mid(1).toInt());
        } else if (const int k = navigation.NeighbourTab(press == "next")) {
            // NeighbourTab gives 0 when there is no tab to go to; then no tab is pressed and
            // `asked` keeps the previous answer.
            tab(k);
        }
    }
    return asked;
}

} // namespace

// Qt Test runs `presses` and `neighbourTabs` once for each row of the `_data` slot of the same
// name; `tabCaptions` has no table and runs once.
class NavigationTest : public QObject {
    Q_OBJECT
  private slots:
    void presses_data();
    void presses();
    void neighbourTabs_data();
    void neighbourTabs();
    void tabCaptions();
};

// Values are streamed in the order of the columns, and QFETCH finds them by name, so names and
// types must agree with those in presses().
void NavigationTest::presses_data() {
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("activeTab");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("asked");

    QTest::newRow("before start-up") << "" << 0 << 0 << 1 << false << "";
    QTest::newRow("a tab before start-up leads nowhere") << "T3" << 0 << 0 << 1 << false << "-";
    QTest::newRow("start-up") << "start" << 1 << 1 << 1 << false << "";
    QTest::newRow("section 2") << "start S2" << 2 << 4 << 1 << false << "";
    QTest::newRow("section 4 opens on tab 2") << "start S4" << 4 << 10 << 2 << false << "";
    QTest::newRow("wide list") << "start T3" << 1 << 3 << 3 << true << "";
    // Tabs 3 and 4 of section 1 share category 3; only the active tab and the layout tell this row
    // from the one above.
    QTest::newRow("tab 4 of section 1") << "start T4" << 1 << 3 << 4 << false << "";
    QTest::newRow("a section change ends the wide list")
        << "start T3 S6" << 6 << 14 << 1 << false << "";
    QTest::newRow("section 6, tab 2") << "start S6 T2" << 6 << 19 << 2 << false << "";
    // T3 sets category 9 and the wide list; T1 then asks for the folder while tab, category and
    // layout stay as T3 left them.
    QTest::newRow("the pictures folder leaves the rest")
        << "start S3 T3 T1" << 3 << 9 << 3 << true << ".\\Data\\Pictures\\";
    QTest::newRow("the video folder")
        << "start S4 T1" << 4 << 10 << 2 << false << ".\\Data\\Video\\";
    QTest::newRow("a tab the section lacks") << "start S5 T3" << 5 << 12 << 1 << false << "-";
}

void NavigationTest::presses() {
    QFETCH(QString, presses);
    QFETCH(int, section);
    QFETCH(int, category);
    QFETCH(int, activeTab);
    QFETCH(bool, wide);
    QFETCH(QString, asked);
    const catalogue::Catalogue menu = Menu();
    Navigation navigation(menu);
    // Must come first: this plays the script whose end state the lines below read.
    QCOMPARE(Run(navigation, presses), asked);
    QCOMPARE(navigation.CurrentSection(), section);
    QCOMPARE(navigation.CurrentCategory(), category);
    QCOMPARE(navigation.ActiveTab(), activeTab);
    QCOMPARE(navigation.CurrentLayout() == Layout::WideList, wide);
}

void NavigationTest::neighbourTabs_data() {
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<int>("activeTab");
    QTest::addColumn<QString>("asked");

    QTest::newRow("next") << "start next" << QStringList{} << 2 << "";
    QTest::newRow("previous wraps to the last") << "start prev" << QStringList{} << 4 << "";
    QTest::newRow("next wraps to the first") << "start T4 next" << QStringList{} << 1 << "";
    QTest::newRow("round all four") << "start next next next next" << QStringList{} << 1 << "";
    QTest::newRow("a section of two") << "start S5 next next" << QStringList{} << 1 << "";
    QTest::newRow("a section of three") << "start S7 prev" << QStringList{} << 3 << "";
    // Section 3 opens on tab 2, so "prev" presses tab 1, the folder tab, which does not become the
    // active one.
    QTest::newRow("back onto a folder tab")
        << "start S3 prev" << QStringList{} << 2 << ".\\Data\\Pictures\\";
    // The step counts from the folder tab pressed last, not from the active tab: 1 to 2. Counted
    // from active tab 2 it would end on 3.
    QTest::newRow("on from a folder tab") << "start S3 prev next" << QStringList{} << 2 << "";
    // Tab 2 to 3 to 4, then round to folder tab 1; 4 stays active.
    QTest::newRow("on past the last to a folder tab")
        << "start S4 next next next" << QStringList{} << 4 << ".\\Data\\Video\\";
    QTest::newRow("an empty caption is skipped")
        << "start T2 next" << QStringList{"S1T3"} << 4 << "";
    QTest::newRow("an empty first caption is skipped")
        << "start S2 T4 next" << QStringList{"S2T1"} << 2 << "";
    QTest::newRow("the only tab goes nowhere") << "start S5 next" << QStringList{"S5T2"} << 1 << "";
    QTest::newRow("nothing before start-up") << "next prev" << QStringList{} << 1 << "";
}

void NavigationTest::neighbourTabs() {
    QFETCH(QString, presses);
    QFETCH(QStringList, empty);
    QFETCH(int, activeTab);
    QFETCH(QString, asked);
    const catalogue::Catalogue menu = Menu(empty);
    Navigation navigation(menu);
    QCOMPARE(Run(navigation, presses), asked);
    QCOMPARE(navigation.ActiveTab(), activeTab);
}

void NavigationTest::tabCaptions() {
    const catalogue::Catalogue menu = Menu({"S6T2"});
    Navigation navigation(menu);
    QCOMPARE(navigation.TabCaption(1), std::string()); // before start-up
    // The same navigation goes on through both Run calls, so "S6" below starts from section 1.
    Run(navigation, "start");
    QCOMPARE(navigation.TabCaption(4), std::string("S1T4"));
    Run(navigation, "S6");
    QCOMPARE(navigation.TabCaption(1), std::string("S6T1"));
    QCOMPARE(navigation.TabCaption(2), std::string());
    QCOMPARE(navigation.TabCaption(4), std::string()); // the section has three tabs
    // Tab 3 has a caption; tab 2 was emptied and tab 4 lies beyond the section, and both count as
    // unreachable.
    QVERIFY(navigation.TabReachable(3));
    QVERIFY(!navigation.TabReachable(2));
    QVERIFY(!navigation.TabReachable(4));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(NavigationTest)

#include "NavigationTest.moc"
