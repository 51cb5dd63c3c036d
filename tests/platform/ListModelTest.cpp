/*
 * Checks ListModel without any widget: how Row, TopRow and the row texts change, and which signals
 * a change raises. Most cases sit in one table, whose lines give a starting state, an operation in
 * words, the state afterwards and the signals in order. Apply turns the words into a call on the
 * model, and EventLog writes down what the model raises meanwhile. The log must be made after the
 * starting state is set, or the setup would appear in it.
 */
#include "ListModel.h"

#include "PlatformTests.h"

#include <QStringList>
#include <QTest>

using platform::ListKey;
using platform::ListModel;

namespace {

// The events one operation raises, in order: "T<row>/<top>" for TopLeftChanged with Row and
// TopRow at that moment, "C" for Click, "R" when the set-current-row operation refuses.
class EventLog {
  public:
    // The handlers run inside the model's call, so Row and TopRow are read halfway through an
    // operation: "T50/16 C" for Page Up from 50/40 shows the window moved while Row was still 50.
    // They hold this object's address and stay connected until the model goes, so the model must
    // raise nothing once the log is gone.
    explicit EventLog(ListModel& model) : model_(model) {
        QObject::connect(&model, &platform::ListModel::TopLeftChanged, [this] {
            events_ << QStringLiteral("T%1/%2").arg(model_.Row()).arg(model_.TopRow());
        });
        QObject::connect(&model, &platform::ListModel::Click, [this] { events_ << QStringLiteral("C"); });
    }
    void Refused() { events_ << QStringLiteral("R"); }
    [[nodiscard]] QString Text() const { return events_.join(QLatin1Char(' ')); }

  private:
    ListModel& model_;
    QStringList events_;
};

struct KeyName {
    const char* name;
    ListKey key;
};

constexpr KeyName Keys[] = {
    {"Up", ListKey::Up},         {"Down", ListKey::Down},
    {"PageUp", ListKey::PageUp}, {"PageDown", ListKey::PageDown},
    {"Home", ListKey::Home},     {"End", ListKey::End},
    {"Other", ListKey::Other},
};

// Runs one operation of the tables: "Row n", "Rows n", "Top n", "Wheel n" (notches towards the
// user), "Text <row> <text>", "Clear" (all texts) or a key name, optionally prefixed "Ctrl+".
void Apply(ListModel& model, EventLog& log, const QString& operation) {
    // Splitting at spaces means a text has to be one word. toInt turns anything that is not a
    // number into 0.
    const QStringList words = operation.split(QLatin1Char(' '));
    if (words.size() == 3 && words[0] == QLatin1String("Text")) {
        model.SetText(words[1].toInt(), words[2]);
        return;
    }
    if (operation == QLatin1String("Clear")) {
        model.ClearTexts();
        return;
    }
    if (words.size() == 2) {
        const int n = words[1].toInt();
        if (words[0] == QLatin1String("Row")) {
            if (!model.SetRow(n)) {
                log.Refused();
            }
        } else if (words[0] == QLatin1String("Rows")) {
            model.SetRowCount(n);
        } else if (words[0] == QLatin1String("Top")) {
            model.SetTopRow(n);
        } else if (words[0] == QLatin1String("Wheel")) {
            // Positive means down the list, the reverse of Qt's angle delta, where towards the
            // user is negative.
            model.ApplyWheel(n);
        } else {
            // QFAIL marks the test as failed but returns only from Apply; the calling test runs
            // on.
            QFAIL("unknown operation");
        }
        return;
    }
    QString name = operation;
    const bool ctrl = name.startsWith(QLatin1String("Ctrl+"));
    if (ctrl) {
        name.remove(0, 5);
    }
    for (const KeyName& key : Keys) {
        if (name == QLatin1String(key.name)) {
            model.ApplyKey(key.key, ctrl);
            return;
        }
    }
    QFAIL("unknown key");
}

} // namespace

class ListModelTest : public QObject {
    Q_OBJECT
  private slots:
    void operations_data();
    void operations();
    void textsAreKeptApartFromRowCount();
    void scrollChangedFollowsTopRowAndRowCount();
    void currentChangedFollowsTheCurrentItem_data();
    void currentChangedFollowsTheCurrentItem();
};

// TopRow goes up to RowCount - 25, or 0 when all rows fit, and a page is 24 rows. A row set below
// the window becomes its last line: Down from 50/0 gives row 51 and TopRow 51 - 24 = 27. One set
// above it becomes the first: Down from 5/40 gives 6/6.
void ListModelTest::operations_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("wantRows");
    QTest::addColumn<int>("wantRow");
    QTest::addColumn<int>("wantTop");
    QTest::addColumn<QString>("events");

    struct Case {
        int rows, row, top;
        const char* operation;
        int wantRows, wantRow, wantTop;
        const char* events;
    };
    // Page Down moves the window first, then the row. From 5/40 that is TopRow 64 with Row still
    // 5, then row 29, which lies above the window and pulls TopRow to 29: "T5/64 T29/29 C". A
    // smaller RowCount starts with the row: from 99/75 to 30 rows, Row becomes 29 and takes TopRow
    // with it, then TopRow is limited to 30 - 25 = 5.
    const Case cases[] = {
        // 100 rows: the keys with and without Ctrl
        {100, 0, 0, "PageDown", 100, 24, 24, "T0/24 C"},
        {100, 0, 0, "Ctrl+End", 100, 99, 75, "T99/75 C"},
        {100, 0, 0, "Down", 100, 1, 0, "C"},
        {100, 24, 0, "Down", 100, 25, 1, "T25/1 C"},
        {100, 0, 0, "Up", 100, 0, 0, ""},
        {100, 50, 40, "Up", 100, 49, 40, "C"},
        {100, 40, 40, "Up", 100, 39, 39, "T39/39 C"},
        {100, 50, 40, "PageUp", 100, 26, 16, "T50/16 C"},
        {100, 10, 0, "PageUp", 100, 0, 0, "C"},
        {100, 0, 0, "PageUp", 100, 0, 0, ""},
        {100, 90, 75, "PageDown", 100, 99, 75, "C"},
        {100, 99, 75, "PageDown", 100, 99, 75, ""},
        {100, 60, 51, "PageDown", 100, 84, 75, "T60/75 C"},
        {100, 50, 40, "Ctrl+Up", 100, 50, 39, "T50/39"},
        {100, 50, 40, "Ctrl+Down", 100, 50, 41, "T50/41"},
        {100, 50, 0, "Ctrl+Up", 100, 50, 0, ""},
        {100, 0, 75, "Ctrl+Down", 100, 0, 75, ""},
        {100, 50, 40, "Ctrl+PageUp", 100, 40, 40, "C"},
        {100, 40, 40, "Ctrl+PageUp", 100, 40, 40, ""},
        {100, 50, 40, "Ctrl+PageDown", 100, 64, 40, "C"},
        {100, 5, 0, "Ctrl+Home", 100, 0, 0, "C"},
        {100, 50, 40, "Ctrl+Home", 100, 0, 0, "T0/0 C"},
        {100, 99, 75, "Ctrl+End", 100, 99, 75, ""},
        {100, 50, 40, "Home", 100, 50, 40, ""},
        {100, 50, 40, "End", 100, 50, 40, ""},
        {100, 50, 40, "Other", 100, 50, 40, ""},
        {100, 50, 40, "Ctrl+Other", 100, 50, 40, ""},
        // the current row outside the window after Ctrl+Up/Down
        {100, 50, 0, "Down", 100, 51, 27, "T51/27 C"},
        {100, 5, 40, "Down", 100, 6, 6, "T6/6 C"},
        {100, 5, 40, "PageDown", 100, 29, 29, "T5/64 T29/29 C"},
        {100, 80, 0, "Ctrl+PageUp", 100, 0, 0, "C"},
        // 30 rows
        {30, 3, 0, "PageDown", 30, 27, 5, "T3/5 C"},
        {30, 27, 5, "PageUp", 30, 3, 0, "T27/0 C"},
        {30, 29, 5, "Down", 30, 29, 5, ""},
        {30, 0, 0, "Ctrl+End", 30, 29, 5, "T29/5 C"},
        {30, 29, 5, "Ctrl+Home", 30, 0, 0, "T0/0 C"},
        {30, 10, 5, "Ctrl+PageDown", 30, 29, 5, "C"},
        // 26 rows: MaxTopRow 1
        {26, 0, 0, "Ctrl+Down", 26, 0, 1, "T0/1"},
        {26, 0, 1, "Ctrl+Down", 26, 0, 1, ""},
        {26, 0, 0, "PageDown", 26, 24, 1, "T0/1 C"},
        {26, 25, 1, "PageDown", 26, 25, 1, ""},
        {26, 24, 0, "Down", 26, 25, 1, "T25/1 C"},
        // 25 rows: everything fits
        {25, 0, 0, "PageDown", 25, 24, 0, "C"},
        {25, 24, 0, "PageUp", 25, 0, 0, "C"},
        {25, 0, 0, "Ctrl+Down", 25, 0, 0, ""},
        {25, 24, 0, "Down", 25, 24, 0, ""},
        {25, 0, 0, "Ctrl+PageDown", 25, 24, 0, "C"},
        {25, 0, 0, "Ctrl+End", 25, 24, 0, "C"},
        // 24 rows: Page Down and Page Up go from end to end in one step
        {24, 0, 0, "PageDown", 24, 23, 0, "C"},
        {24, 23, 0, "PageUp", 24, 0, 0, "C"},
        {24, 23, 0, "Down", 24, 23, 0, ""},
        {24, 0, 0, "Ctrl+PageDown", 24, 23, 0, "C"},
        // 1 row and 0 rows (which give 1)
        {1, 0, 0, "Down", 1, 0, 0, ""},
        {1, 0, 0, "PageDown", 1, 0, 0, ""},
        {1, 0, 0, "PageUp", 1, 0, 0, ""},
        {1, 0, 0, "Ctrl+End", 1, 0, 0, ""},
        {1, 0, 0, "Ctrl+Down", 1, 0, 0, ""},
        {0, 0, 0, "Down", 1, 0, 0, ""},
        {0, 0, 0, "Wheel 1", 1, 0, 0, ""},
        // the mouse wheel
        {100, 24, 0, "Wheel 1", 100, 25, 1, "T25/1 C"},
        {100, 5, 0, "Wheel -2", 100, 3, 0, "C C"},
        {100, 0, 0, "Wheel -1", 100, 0, 0, ""},
        {100, 98, 75, "Wheel 3", 100, 99, 75, "C"},
        {24, 22, 0, "Wheel 1", 24, 23, 0, "C"},
        {24, 23, 0, "Wheel 1", 24, 23, 0, ""},
        // the set-current-row operation
        {100, 5, 0, "Row 5", 100, 5, 0, ""},
        {100, 5, 0, "Row 100", 100, 5, 0, "R"},
        {100, 5, 0, "Row -1", 100, 5, 0, "R"},
        {100, 5, 0, "Row 24", 100, 24, 0, "C"},
        {100, 5, 0, "Row 30", 100, 30, 6, "T30/6 C"},
        {100, 50, 40, "Row 10", 100, 10, 10, "T10/10 C"},
        {100, 5, 0, "Row 99", 100, 99, 75, "T99/75 C"},
        // RowCount: Row pulled in without Click, then TopRow limited
        {100, 99, 75, "Rows 30", 30, 29, 5, "T29/29 T29/5"},
        {100, 3, 50, "Rows 30", 30, 3, 5, "T3/5"},
        {100, 10, 0, "Rows 30", 30, 10, 0, ""},
        {100, 99, 75, "Rows 100", 100, 99, 75, ""},
        {30, 5, 5, "Rows 100", 100, 5, 5, ""},
        {30, 5, 5, "Rows 0", 1, 0, 0, "T0/0"},
        {30, 29, 5, "Rows 26", 26, 25, 1, "T25/1"},
        {30, 0, 0, "Rows 24", 24, 0, 0, ""},
        {100, 0, 0, "Rows -5", 1, 0, 0, ""},
        // TopRow from the scroll bar
        {100, 0, 0, "Top 80", 100, 0, 75, "T0/75"},
        {100, 0, 10, "Top -3", 100, 0, 0, "T0/0"},
        {100, 0, 0, "Top 0", 100, 0, 0, ""},
        {24, 0, 0, "Top 1", 24, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // The values must follow the order of the addColumn calls. The name carries the start and
        // the operation, so a failing line can be found in the table.
        QTest::addRow("%d rows, row %d, top %d: %s", c.rows, c.row, c.top, c.operation)
            << c.rows << c.row << c.top << QString::fromLatin1(c.operation) << c.wantRows
            << c.wantRow << c.wantTop << QString::fromLatin1(c.events);
    }
}

void ListModelTest::operations() {
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(QString, operation);

    ListModel model;
    model.SetRowCount(rows);
    // A count of 0 gives one row, so row 0 is accepted even in the lines that start from 0 rows.
    QVERIFY(model.SetRow(row));
    // Set after the row, because SetRow scrolls its row into view; lines such as row 50 with
    // TopRow 0 need the two apart.
    model.SetTopRow(top);
    // A start that cannot be reached, such as TopRow 80 of 100 rows, which is limited to 75, fails
    // here and not later with a misleading result.
    QCOMPARE(model.Row(), row);
    QCOMPARE(model.TopRow(), top);

    EventLog log(model);
    Apply(model, log, operation);

    QTEST(model.RowCount(), "wantRows");
    QTEST(model.Row(), "wantRow");
    QTEST(model.TopRow(), "wantTop");
    QTEST(log.Text(), "events");
}

void ListModelTest::textsAreKeptApartFromRowCount() {
    ListModel model;
    // With 5 rows in a new model, text 7 lies past the end from the start, and shrinking to 2 rows
    // drops neither text. Reading an index that has no text, even a negative one, gives an empty
    // string.
    QCOMPARE(model.RowCount(), 5);
    model.SetText(0, QStringLiteral("first"));
    model.SetText(7, QStringLiteral("eighth"));
    model.SetRowCount(2);
    QCOMPARE(model.Text(0), QStringLiteral("first"));
    QCOMPARE(model.Text(7), QStringLiteral("eighth"));
    QCOMPARE(model.Text(3), QString());
    QCOMPARE(model.Text(-1), QString());
    QCOMPARE(model.Text(1000), QString());
    model.SetText(7, {});
    QCOMPARE(model.Text(7), QString());
    model.ClearTexts();
    QCOMPARE(model.Text(0), QString());
}

void ListModelTest::scrollChangedFollowsTopRowAndRowCount() {
    ListModel model;
    int raised = 0;
    QObject::connect(&model, &platform::ListModel::ScrollChanged, [&] { ++raised; });
    model.SetRowCount(5);
    QCOMPARE(raised, 0);
    model.SetRowCount(100);
    QCOMPARE(raised, 1);
    raised = 0;
    model.SetRow(1);
    QCOMPARE(raised, 0);
    // Row 60 lies below the window of 0 to 24 and moves TopRow to 36, whereas row 1 lay inside it.
    // The test asks only that the signal comes, not how often.
    model.SetRow(60);
    QVERIFY(raised > 0);
    raised = 0;
    model.ApplyKey(ListKey::Down, true);
    QVERIFY(raised > 0);
}

// 100 rows "r0" ..., the current row 5 in the window from row 0; then one operation (Apply).
void ListModelTest::currentChangedFollowsTheCurrentItem_data() {
    // The signal is about the current item, its row or its text. "Wheel 2" passes row 6 on the way
    // to 7 and counts 2, "Rows 3" pulls Row from 5 to 2 and counts 1 though it raises no Click,
    // and "Text 5 r5" writes what is already there and counts 0.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("raised");
    QTest::newRow("another row") << "Row 6" << 1;
    QTest::newRow("the same row") << "Row 5" << 0;
    QTest::newRow("a refused row") << "Row 100" << 0;
    QTest::newRow("a key") << "Down" << 1;
    QTest::newRow("the window alone") << "Ctrl+Down" << 0;
    QTest::newRow("the wheel") << "Wheel 2" << 2;
    QTest::newRow("the row pulled in by RowCount") << "Rows 3" << 1;
    QTest::newRow("RowCount that keeps it") << "Rows 50" << 0;
    QTest::newRow("the current row's text") << "Text 5 new" << 1;
    QTest::newRow("the same text again") << "Text 5 r5" << 0;
    QTest::newRow("another row's text") << "Text 6 new" << 0;
    QTest::newRow("the texts cleared") << "Clear" << 1;
}

void ListModelTest::currentChangedFollowsTheCurrentItem() {
    QFETCH(QString, operation);
    QFETCH(int, raised);
    ListModel model;
    model.SetRowCount(100);
    for (int r = 0; r < 100; ++r) {
        model.SetText(r, QStringLiteral("r%1").arg(r));
    }
    model.SetRow(5);
    int count = 0;
    // Connected only now, so that filling the texts and moving to row 5 are not counted.
    QObject::connect(&model, &platform::ListModel::CurrentChanged, [&] { ++count; });
    // Apply needs a log to note a refusal in; its text is not looked at here.
    EventLog log(model);
    Apply(model, log, operation);
    QCOMPARE(count, raised);
}

// Non-zero when a test failed, so a caller that runs further test classes has to keep this result.
int RunListModelTests(int argc, char** argv) {
    ListModelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ListModelTest.moc"
