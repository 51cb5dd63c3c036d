#include "Browser.h"
#include "FormSuites.h"
#include "Picture.h"
#include "ScrollBar.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// The main window without a mouse and without sight: what a screen reader finds in it and hears
// from it, and the keys.
namespace {

QString RoleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Window:
        return QStringLiteral("frame");
    case QAccessible::Dialog:
        return QStringLiteral("dialog");
    case QAccessible::PushButton:
        return QStringLiteral("push button");
    case QAccessible::PageTabList:
        return QStringLiteral("page tab list");
    case QAccessible::PageTab:
        return QStringLiteral("page tab");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::ListItem:
        return QStringLiteral("list item");
    case QAccessible::ScrollBar:
        return QStringLiteral("scroll bar");
    case QAccessible::Graphic:
        return QStringLiteral("graphic");
    case QAccessible::StaticText:
        return QStringLiteral("static text");
    case QAccessible::Link:
        return QStringLiteral("link");
    case QAccessible::Notification:
        return QStringLiteral("notification");
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

// The order of the table is the order of the words in the expected lines, so moving a row breaks
// those strings. State flags outside these eight go untested by the line comparisons.
QString States(const QAccessible::State& state) {
    QStringList names;
    const std::pair<bool, const char*> flags[] = {
        {state.checkable, "checkable"},   {state.checked, "checked"},
        {state.selectable, "selectable"}, {state.selected, "selected"},
        {state.focusable, "focusable"},   {state.focused, "focused"},
        {state.invisible, "invisible"},   {state.offscreen, "offscreen"},
    };
    for (const auto& [on, name] : flags) {
        if (on) {
            names << QLatin1String(name);
        }
    }
    return names.join(' ');
}

// The actions of an object, each with the keys it is told to have: "Press(Ctrl+1) SetFocus".
QString Actions(QAccessibleInterface* iface) {
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (actions == nullptr) {
        return {};
    }
    QStringList named;
    for (const QString& action : actions->actionNames()) {
        const QStringList keys = actions->keyBindingsForAction(action);
        named << (keys.isEmpty() ? action : action + '(' + keys.join(',') + ')');
    }
    return named.join(' ');
}

// One line for one object: "role | name | states | actions".
QString Line(QAccessibleInterface* iface) {
    return QStringList{RoleName(iface->role()), iface->text(QAccessible::Name),
                       States(iface->state()), Actions(iface)}
        .join(QStringLiteral(" | "));
}

// The object and its children, depth first, each indented by its depth; the items of a list
// are left to the tests of the list.
void Walk(QAccessibleInterface* iface, int depth, QStringList& lines) {
    // The checks below leave just the current call when they fail. The failure is recorded, but
    // the callers carry on, so the collected tree may also come out short.
    lines << QString(depth * 2, ' ') + Line(iface);
    // Holds for the top window too: its parent is the object of the application.
    QCOMPARE(iface->parent() != nullptr, true);
    if (iface->role() == QAccessible::List) {
        return;
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        QVERIFY(child != nullptr);
        // A screen reader walks up as well as down, so parent, child and index must agree with
        // each other.
        QCOMPARE(child->parent(), iface);
        QCOMPARE(iface->indexOfChild(child), i);
        Walk(child, depth + 1, lines);
    }
}

// Every event a screen reader gets, as it would read it when it comes.
struct Event {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString control;     // the object name of its control, if it has one
    QAccessible::Id id;  // which object it is
    bool marked = false; // checked or selected, as the object says then
};
std::vector<Event> events;

void Record(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface == nullptr) {
        return;
    }
    const QAccessible::State state = iface->state();
    events.push_back({event->type(), iface->role(), iface->text(QAccessible::Name),
                      iface->object() != nullptr ? iface->object()->objectName() : QString(),
                      QAccessible::uniqueId(iface), state.checked || state.selected});
}

// The focus and selection events of the list's items heard so far, as "Focus <name>" and
// "Selection <name>".
QStringList ItemsHeard() {
    QStringList found;
    for (const Event& e : events) {
        if (e.role == QAccessible::ListItem &&
            (e.type == QAccessible::Focus || e.type == QAccessible::Selection)) {
            found << QStringLiteral("%1 %2").arg(e.type == QAccessible::Focus ? "Focus"
                                                                              : "Selection",
                                                 e.name);
        }
    }
    return found;
}

// The events heard so far of `type` (on `control` when one is given), as "name" or, for the
// marks of the current section and tab, "name marked"/"name unmarked".
QStringList Heard(QAccessible::Event type, const QString& control = QString()) {
    QStringList found;
    for (const Event& e : events) {
        if (e.type != type || (!control.isEmpty() && e.control != control)) {
            continue;
        }
        const bool marks = type == QAccessible::StateChanged || type == QAccessible::SelectionAdd ||
                           type == QAccessible::SelectionRemove;
        found << (marks ? e.name + (e.marked ? " marked" : " unmarked") : e.name);
    }
    return found;
}

// The last focus event, where the focus went.
const Event* LastFocus() {
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->type == QAccessible::Focus) {
            return &*e;
        }
    }
    return nullptr;
}

// The notification a window shows a screen reader's user, when it shows one.
QString Notice(QWidget& window) {
    auto* notice = window.findChild<QWidget*>(QStringLiteral("Announcement"));
    return notice != nullptr && notice->isVisible()
               ? QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name)
               : QString();
}

// Tells the program, as the platform does, whether assistive technology (a screen reader on the
// bus) is listening.
void SetAssistiveTechnology(bool active) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

// The browser shown and started, as a user meets it.
struct ShownBrowser : TestBrowser {
    ShownBrowser() { started = Browse() && QTest::qWaitForWindowActive(&form); }
    [[nodiscard]] bool Started() const { return started; }
    bool started = false;
    [[nodiscard]] QAccessibleInterface* Frame() {
        return QAccessible::queryAccessibleInterface(&form);
    }
    [[nodiscard]] QAccessibleInterface* List() {
        return QAccessible::queryAccessibleInterface(Grid());
    }
    void Press(QWidget* control) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // Keys as a user types them: to the window's focus widget, shortcuts first.
    void Type(const QString& keys) {
        for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
            const QKeySequence sequence(key);
            const QKeyCombination combination = sequence[0];
            // The keyboard gives Shift+Tab as Backtab.
            const bool backtab = combination.key() == Qt::Key_Tab &&
                                 (combination.keyboardModifiers() & Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(),
                            backtab ? Qt::Key_Backtab : combination.key(),
                            combination.keyboardModifiers());
        }
    }
};

} // namespace

class AccessTests : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs init() and cleanup() around each test and also around each data row, so no row
    // sees what another one left behind.
    void init();
    void cleanup();

    void treeAsAScreenReaderSeesIt();
    void listHoldsEveryItem();
    void currentItemIsAnnounced_data();
    void currentItemIsAnnounced();
    void everyChangeOfPlaceIsHeard_data();
    void everyChangeOfPlaceIsHeard();
    void currentSectionAndTabMarksAreHeard();
    void designNamesAreNeverHeard();
    void itemsOpenTheirFolders();
    void scrollBarValueScrollsTheList();
    void pressActionsDoWhatClicksDo();
    void emptyTabCaptionsAreNotExposed();
    void previewIsNamedAfterItsItemOrThePlaceholder();
    void descriptionHoldsTheWholeText();
    void viewerIsADialogShowingTheItem();

    void keys_data();
    void keys();
    void spaceViewsThePictureAndEscapeClosesIt();
    void spaceWithoutFullPictureSaysSo();
    void descriptionScrollsByKeys();
    void webAddressAndMinimiseHaveKeys();
    void captionsBlinkOnlyWhileNobodyAsksForStillness();

    void artworkAsSharpAsTheScreen();

  private:
    // Made anew in init(). Tests add their extra pictures to it before they build the browser.
    std::unique_ptr<Collection> collection_;
};

void AccessTests::init() {
    events.clear();
    QAccessible::installUpdateHandler(Record);
    // Events are sent only while assistive technology listens; as in Qt's own accessibility
    // tests, the platform is told that it does (a screen reader on the bus tells it so).
    SetAssistiveTechnology(true);
    collection_ = std::make_unique<Collection>();
    collection_->WriteCatalogue(Items("1", 30) + Items("4", 3) + Items("C", 2));
    collection_->WriteJpeg("Data/Java/Data/f000/pic1.jpg", {200, 150});
}

void AccessTests::cleanup() {
    SetAssistiveTechnology(false);
    QAccessible::installUpdateHandler(nullptr);
    collection_.reset();
}

void AccessTests::treeAsAScreenReaderSeesIt() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QStringList tree;
    Walk(b.Frame(), 0, tree);
    // Every action with its keys; the hidden about text, still named by its design name, is
    // left out.
    const QStringList expected{
        "frame | Catalogue Browser |  | ",
        "  push button | S1 | checkable checked | Press(Ctrl+1)",
        "  push button | S2 | checkable | Press(Ctrl+2)",
        "  push button | S3 | checkable | Press(Ctrl+3)",
        "  push button | S4 | checkable | Press(Ctrl+4)",
        "  push button | S5 | checkable | Press(Ctrl+5)",
        "  push button | S6 | checkable | Press(Ctrl+6)",
        "  push button | S7 | checkable | Press(Ctrl+7)",
        "  page tab list |  |  | ",
        "    page tab | S1T1 | selectable selected | Press",
        "    page tab | S1T2 | selectable | Press",
        "    page tab | S1T3 | selectable | Press",
        "    page tab | S1T4 | selectable | Press",
        "  list | S1 — S1T1 | focusable focused | SetFocus",
        "  scroll bar |  |  | ",
        "  graphic | Item 000 |  | Press(Space)",
        "  static text | Desc 000 |  | Scroll Up(Shift+Up) Scroll Down(Shift+Down) "
        "Previous Page(Shift+PgUp) Next Page(Shift+PgDown)",
        "  push button | Свернуть |  | Press(Ctrl+M)",
        "  push button | Закрыть |  | Press(Ctrl+Q,Alt+F4)",
        "  link | https://www.example.org/ |  | Press(Ctrl+L)",
    };
    QCOMPARE(tree, expected);
    QCOMPARE(b.Frame()->text(QAccessible::Name), QGuiApplication::applicationDisplayName());
    QCOMPARE(b.form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(b.Frame()->focusChild(), b.List()->child(0));
}

void AccessTests::listHoldsEveryItem() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QAccessibleInterface* list = b.List();
    QCOMPARE(list->childCount(), 30); // all items, not the 25 in view
    QCOMPARE(list->rect(),
             QRect(b.Find("Shape1")->mapToGlobal(QPoint(0, 0)), b.Find("Shape1")->size()));
    const QStringList expected{
        "list item | Item 000 | selectable selected focusable focused | Open folder(Return)",
        "list item | Item 024 | selectable focusable | Open folder(Return)",
        "list item | Item 029 | selectable focusable offscreen | Open folder(Return)",
    };
    QStringList items;
    for (const int row : {0, 24, 29}) {
        QAccessibleInterface* item = list->child(row);
        items << Line(item);
        QCOMPARE(item->text(QAccessible::Description), "Desc " + Num(row));
        QCOMPARE(list->indexOfChild(item), row);
        QCOMPARE(item, list->child(row)); // one object per item
    }
    QCOMPARE(items, expected);
    // Where the slot shows it, and what lies there.
    const QRect slot2(b.Slot(2)->mapToGlobal(QPoint(0, 0)), b.Slot(2)->size());
    QCOMPARE(list->child(1)->rect(), slot2);
    QCOMPARE(list->childAt(slot2.center().x(), slot2.center().y()), list->child(1));

    // An empty category keeps one empty row, which is no item.
    b.ChooseSection(7);
    QCOMPARE(b.Session().CurrentCategory(), 16);
    QCOMPARE(list->childCount(), 0);
}

// Each row is one action and the item it should announce. PgDown goes to the last row in view, 24.
// "wheel" and "click" are handled apart in the test; the other actions are typed as keys.
void AccessTests::currentItemIsAnnounced_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::newRow("Down") << "Down"
                          << "Item 001";
    QTest::newRow("Ctrl+End") << "Ctrl+End"
                              << "Item 029";
    QTest::newRow("PgDn") << "PgDown"
                          << "Item 024";
    QTest::newRow("wheel") << "wheel"
                           << "Item 002";
    QTest::newRow("click") << "click"
                           << "Item 003";
    // The new category starts on an item with the same name as the old one, and it must be
    // announced all the same.
    QTest::newRow("another category") << "Ctrl+5"
                                      << "Item 000";
}

void AccessTests::currentItemIsAnnounced() {
    QFETCH(QString, action);
    QFETCH(QString, name);
    ShownBrowser b;
    QVERIFY(b.Started());
    QTRY_VERIFY(ItemsHeard().contains("Focus Item 000"));
    events.clear();
    if (action == "wheel") {
        QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(b.Grid(), &wheel);
    } else if (action == "click") {
        b.Click(4);
    } else {
        b.Type(action);
    }
    // One announcement per action, once its selection is complete.
    QTRY_COMPARE(ItemsHeard(), (QStringList{"Focus " + name, "Selection " + name}));
    QTest::qWait(50);
    QCOMPARE(ItemsHeard().size(), 2);
}

// A section or tab chosen, twice in a row: each time the list is renamed after the section and
// the tab, the new place is said as a notification (a screen reader speaks the focus, not the
// list's new name), and the focus goes to the first item as an object never heard before, even
// where the new list's first item has the same name in the same row. The first list is presented
// by the window's activation and is not said again.
void AccessTests::everyChangeOfPlaceIsHeard_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("Ctrl+Tab") << "Ctrl+Tab" << QStringList{"S1 — S1T2", "S1 — S1T3"};
    QTest::newRow("Ctrl+Shift+Tab") << "Ctrl+Shift+Tab" << QStringList{"S1 — S1T4", "S1 — S1T3"};
    QTest::newRow("Ctrl+3") << "Ctrl+3" << QStringList{"S3 — S3T2", "S3 — S3T2"};
    QTest::newRow("a click on a section") << "click" << QStringList{"S2 — S2T1", "S2 — S2T1"};
}

void AccessTests::everyChangeOfPlaceIsHeard() {
    QFETCH(QString, action);
    QFETCH(QStringList, lists);
    collection_->WriteCatalogue(Items("1", 30) + Items("2", 2) + Items("3", 2) + Items("4", 3) +
                                Items("8", 2));
    ShownBrowser b;
    QVERIFY(b.Started());
    QTRY_VERIFY(LastFocus() != nullptr && LastFocus()->role == QAccessible::ListItem);
    QAccessible::Id before = LastFocus()->id;
    QCOMPARE(Heard(QAccessible::ObjectShow, "Announcement"), QStringList{});
    for (const QString& list : lists) {
        events.clear();
        if (action == "click") {
            QTest::mouseClick(b.Menu(2), Qt::LeftButton);
        } else {
            b.Type(action);
        }
        QTRY_VERIFY(LastFocus() != nullptr);
        QCOMPARE(Heard(QAccessible::NameChanged, "bsSkinStringGrid1"), QStringList{list});
        QCOMPARE(Heard(QAccessible::ObjectShow, "Announcement"), QStringList{list});
        const Event focus = *LastFocus();
        QCOMPARE(focus.role, QAccessible::ListItem);
        QCOMPARE(focus.name, QStringLiteral("Item 000"));
        QVERIFY(focus.id != before);
        QCOMPARE(b.List()->text(QAccessible::Name), list);
        QCOMPARE(b.List()->focusChild(), QAccessible::accessibleInterface(focus.id));
        before = focus.id;
    }
}

void AccessTests::currentSectionAndTabMarksAreHeard() {
    ShownBrowser b;
    QVERIFY(b.Started());
    events.clear();
    b.Type("Ctrl+2");
    QCOMPARE(Heard(QAccessible::StateChanged), (QStringList{"S1 unmarked", "S2 marked"}));
    events.clear();
    b.Type("Ctrl+Tab");
    QCOMPARE(Heard(QAccessible::SelectionRemove), QStringList{"S2T1 unmarked"});
    QCOMPARE(Heard(QAccessible::SelectionAdd), QStringList{"S2T2 marked"});
}

// Design names ("Menu1", "ppunkt1", "LabelAboutText") are the controls' names before the
// catalogue fills them, or for ever where the design leaves them: a screen reader meets none.
void AccessTests::designNamesAreNeverHeard() {
    ShownBrowser b;
    QVERIFY(b.Started());
    const auto names = [&] {
        QStringList tree;
        Walk(b.Frame(), 0, tree);
        return tree.join('\n');
    };
    QVERIFY2(!names().contains("LabelAboutText"), qPrintable(names()));
    b.ChooseSection(5); // the section that shows the manuals' about text
    QVERIFY2(names().contains("  static text | Руководства |  | "), qPrintable(names()));
    b.ChooseSection(1);
    QVERIFY2(!names().contains("Руководства"), qPrintable(names()));

    // Before the catalogue is read, nothing named by the design at all.
    TestBrowser unstarted;
    QStringList tree;
    Walk(QAccessible::queryAccessibleInterface(&unstarted.form), 0, tree);
    for (const char* design : {"Menu", "ppunkt", "LabelAbout", "Label1"}) {
        QVERIFY2(!tree.join('\n').contains(design), qPrintable(tree.join('\n')));
    }
}

// The items' action opens the folder of the item it is done on, which becomes the current one.
void AccessTests::itemsOpenTheirFolders() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QAccessibleInterface* item = b.List()->child(27); // out of view
    QAccessibleActionInterface* actions = item->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->localizedActionName(actions->actionNames().value(0)),
             QStringLiteral("Open folder"));
    actions->doAction(actions->actionNames().value(0));
    QCOMPARE(b.Model().Row(), 27);
    QCOMPARE(b.Slot(b.HighlightedSlots().value(0))->Caption(), QStringLiteral("Item 027"));
    QTRY_COMPARE(b.shellLog.size(), size_t(1));
    QVERIFY(b.shellLog[0].toLocalFile().endsWith("Data/Java/Data/f027"));
}

void AccessTests::scrollBarValueScrollsTheList() {
    ShownBrowser b;
    QVERIFY(b.Started());
    b.Type("Down Down");
    QCOMPARE(b.HighlightedSlots(), QList<int>{3});
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(b.ScrollBar());
    QAccessibleValueInterface* value = bar->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->maximumValue().toInt(), 5);
    value->setCurrentValue(2);
    // As the user's own drag: the window moves, the item follows to its new slot, Row stays.
    QCOMPARE(b.Model().TopRow(), 2);
    QCOMPARE(b.Model().Row(), 2);
    QCOMPARE(b.HighlightedSlots(), QList<int>{1});
    QCOMPARE(b.Slot(1)->Caption(), QStringLiteral("Item 002"));
    QCOMPARE(value->currentValue().toInt(), 2);
    value->setCurrentValue(99); // limited as a drag is
    QCOMPARE(b.Model().TopRow(), 5);
    QCOMPARE(b.HighlightedSlots(), QList<int>{});
    QVERIFY(b.Grid()->hasFocus());
}

void AccessTests::pressActionsDoWhatClicksDo() {
    ShownBrowser b;
    QVERIFY(b.Started());
    b.Press(b.Menu(2));
    QCOMPARE(b.Session().CurrentSection(), 2);
    QVERIFY(!b.Marker(2)->isHidden());
    QCOMPARE(b.Session().CurrentCategory(), 4);
    QVERIFY(QAccessible::queryAccessibleInterface(b.Menu(2))->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(b.Menu(1))->state().checked);

    b.Press(b.Tab(2));
    QCOMPARE(b.Session().CurrentCategory(), 5);
    QAccessibleInterface* tab2 = QAccessible::queryAccessibleInterface(b.Tab(2));
    QVERIFY(tab2->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(b.Tab(1))->state().selected);

    b.Press(b.Find("ImageLink"));
    QCOMPARE(b.shellLog.size(), size_t(1));
    QCOMPARE(b.shellLog[0], QUrl(QStringLiteral("https://www.example.org/")));

    b.Press(b.Find("Image4"));
    QTRY_VERIFY(b.form.isMinimized());
}

void AccessTests::emptyTabCaptionsAreNotExposed() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(b.Find("Shape4"));
    QCOMPARE(tabs->childCount(), 4);
    b.ChooseSection(5); // two tabs
    QCOMPARE(tabs->childCount(), 2);
    QCOMPARE(tabs->child(1)->text(QAccessible::Name), QStringLiteral("S5T2"));
    b.ChooseSection(6); // three
    QCOMPARE(tabs->childCount(), 3);
}

void AccessTests::previewIsNamedAfterItsItemOrThePlaceholder() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(b.Preview());
    QCOMPARE(preview->text(QAccessible::Name), QStringLiteral("Item 000"));
    b.Type("Down"); // no preview file: the placeholder stands in
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->isHidden());
    QCOMPARE(preview->text(QAccessible::Name), QStringLiteral("Нет скриншота"));
    QVERIFY(!preview->state().invisible);
    // Where the placeholder is, at its size, so that a review of the screen meets it.
    const QRect placeholder(b.Placeholder()->mapToGlobal(QPoint(0, 0)), b.Placeholder()->size());
    QVERIFY(!placeholder.isEmpty());
    QCOMPARE(preview->rect(), placeholder);
    b.ChooseSection(2); // another placeholder caption
    QVERIFY(b.Settled());
    QCOMPARE(preview->text(QAccessible::Name), QStringLiteral("Нет изображения"));
}

void AccessTests::descriptionHoldsTheWholeText() {
    Collection c;
    const QString longText = QStringLiteral("Очень длинное описание & && ").repeated(400);
    c.WriteCatalogue({"1@Long@f@" + longText});
    ShownBrowser b;
    QVERIFY(b.Started());
    QAccessibleInterface* description = QAccessible::queryAccessibleInterface(b.Description());
    QAccessibleTextInterface* text = description->textInterface();
    QVERIFY(text != nullptr);
    const QString drawn = platform::WithoutAccelerators(longText);
    QVERIFY(drawn.size() > 4096); // beyond what a hint holds
    QCOMPARE(text->characterCount(), int(drawn.size()));
    QCOMPARE(text->text(0, text->characterCount()), drawn);
    QCOMPARE(description->text(QAccessible::Name), drawn);
    QCOMPARE(description->text(QAccessible::Description), longText);
    QCOMPARE(description->role(), QAccessible::StaticText);
}

void AccessTests::viewerIsADialogShowingTheItem() {
    collection_->WriteJpeg("Data/Java/Data/f000/foto.jpg", {120, 90});
    ShownBrowser b;
    QVERIFY(b.Started());
    QVERIFY(b.Settled());
    QStringList tree;
    QVERIFY(b.View([&] {
        if (QTest::qWaitFor([&] { return b.ViewerPicture()->HasPicture(); })) {
            Walk(QAccessible::queryAccessibleInterface(b.viewer), 0, tree);
        }
    }));
    // The window's caption stays the design's; a screen reader hears whose picture it is, and the
    // keyboard is on the picture.
    QCOMPARE(b.viewer->windowTitle(), QStringLiteral("Screenshot"));
    QCOMPARE(tree, (QStringList{"dialog | Screenshot — Item 000 |  | ",
                                "  graphic | Item 000 | focusable focused | SetFocus"}));
}

// Keys as words ("Ctrl+2", "Ctrl+Shift+Tab"), then where the user is.
void AccessTests::keys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("activeTab");
    QTest::addColumn<QString>("opened");

    QTest::newRow("a section") << "Ctrl+2" << 2 << 4 << 1 << "";
    QTest::newRow("the last section") << "Ctrl+7" << 7 << 16 << 1 << "";
    QTest::newRow("the next tab") << "Ctrl+Tab" << 1 << 2 << 2 << "";
    // Section 1 has four tabs, so four steps pass 2, 3 and 4 and come back to 1.
    QTest::newRow("round the tabs") << "Ctrl+Tab Ctrl+Tab Ctrl+Tab Ctrl+Tab" << 1 << 1 << 1 << "";
    // Stepping back from tab 1 wraps to tab 4, which is category 3: tab and category numbers do
    // not run in step.
    QTest::newRow("the previous tab") << "Ctrl+Shift+Tab" << 1 << 3 << 4 << "";
    QTest::newRow("back onto the pictures folder")
        << "Ctrl+3 Ctrl+Shift+Tab" << 3 << 8 << 2 << "Data/Pictures";
    // One more step forward ends on the same category and tab, and the folder must have been
    // opened just once.
    QTest::newRow("on from the folder tab")
        << "Ctrl+3 Ctrl+Shift+Tab Ctrl+Tab" << 3 << 8 << 2 << "Data/Pictures";
    // Down and Ctrl+End move within the list and leave section and tab as they were.
    QTest::newRow("the list's keys stay its own") << "Ctrl+2 Down Ctrl+End" << 2 << 4 << 1 << "";
}

void AccessTests::keys() {
    QFETCH(QString, keys);
    QFETCH(int, section);
    QFETCH(int, category);
    QFETCH(int, activeTab);
    QFETCH(QString, opened);
    ShownBrowser b;
    QVERIFY(b.Started());
    b.Type(keys);
    QCOMPARE(b.Session().CurrentSection(), section);
    QCOMPARE(b.Session().CurrentCategory(), category);
    QCOMPARE(b.Session().Navigation().ActiveTab(), activeTab);
    QCOMPARE(bool(b.Tab(activeTab)->Style() & platform::fsUnderline), true);
    for (int s = 1; s <= 7; ++s) {
        QCOMPARE(!b.Marker(s)->isHidden(), s == section); // lit as by the pointer
    }
    QVERIFY(b.WorkerIdle());
    QCOMPARE(b.shellLog.size(), size_t(opened.isEmpty() ? 0 : 1));
    if (!opened.isEmpty()) {
        QVERIFY(b.shellLog[0].toLocalFile().endsWith(opened));
    }
    if (keys.endsWith("Ctrl+End")) {
        QCOMPARE(b.Model().Row(), 2); // category 4 has three items
    }
}

void AccessTests::spaceViewsThePictureAndEscapeClosesIt() {
    collection_->WriteJpeg("Data/Java/Data/f000/foto.jpg", {120, 90});
    ShownBrowser b;
    QVERIFY(b.Started());
    QVERIFY(b.Settled());
    bool shown = false;
    bool closed = false;
    QVERIFY(b.ViewBy([&] { b.Type("Space"); },
                     [&] {
                         shown = QTest::qWaitForWindowActive(b.viewer) &&
                                 QTest::qWaitFor([&] { return b.ViewerPicture()->HasPicture(); });
                         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                         closed = !b.viewer->isVisible();
                     }));
    QVERIFY(shown);
    QVERIFY(closed);
    QCOMPARE(b.ViewerPicture()->PictureSize(), QSize(120, 90));
    // Back in the list, on the item whose picture it was.
    QTRY_VERIFY(b.Grid()->hasFocus());
    QCOMPARE(b.Frame()->focusChild(), b.List()->child(0));
}

// No viewer comes up, and a screen reader's user hears why: the item has no full-size picture,
// or no picture at all (the placeholder's words).
void AccessTests::spaceWithoutFullPictureSaysSo() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QVERIFY(b.Settled());
    QSignalSpy viewerShown(b.viewer, &QDialog::finished);
    // A viewer that came up all the same would be closed at once.
    QVERIFY(!b.ViewBy([&] { b.Type("Space"); }, [] {}, 1000));
    QCOMPARE(Notice(b.form), QStringLiteral("No full-size picture"));
    QCOMPARE(Heard(QAccessible::ObjectShow, "Announcement"),
             QStringList{"No full-size picture"});
    QStringList tree;
    Walk(b.Frame(), 0, tree);
    QCOMPARE(tree.last(), QStringLiteral("  notification | No full-size picture |  | "));

    b.Type("Down");
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->isHidden()); // no preview either: the preview takes no click
    events.clear();
    QVERIFY(!b.ViewBy([&] { b.Type("Space"); }, [] {}, 1000));
    QCOMPARE(Heard(QAccessible::ObjectShow, "Announcement"), QStringList{"Нет скриншота"});
    QCOMPARE(viewerShown.count(), 0);
    QCOMPARE(b.Model().Row(), 1);
    // The notification goes after a while; the same words said again come up anew.
    QTRY_COMPARE_WITH_TIMEOUT(Notice(b.form), QString(), 8000);
    events.clear();
    b.Type("Space");
    QCOMPARE(Heard(QAccessible::ObjectShow, "Announcement"), QStringList{"Нет скриншота"});
}

void AccessTests::descriptionScrollsByKeys() {
    Collection c;
    c.WriteCatalogue({"1@Long@f@" + QStringLiteral("Строка описания. ").repeated(300),
                      "1@Next@g@Short"});
    ShownBrowser b;
    QVERIFY(b.Started());
    auto* bar = b.Find<QScrollBar>("bsSkinScrollBar2");
    QVERIFY(bar != nullptr && bar->maximum() > bar->pageStep());
    b.Type("Shift+Down");
    const int line = bar->value();
    QVERIFY(line > 0);
    b.Type("Shift+PgDown");
    QCOMPARE(bar->value(), line + bar->pageStep());
    b.Type("Shift+PgUp Shift+Up");
    QCOMPARE(bar->value(), 0);
    QCOMPARE(b.Model().Row(), 0); // the selection stays where it was
    // The same through the description's actions.
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(b.Description())->actionInterface();
    actions->doAction(QAccessibleActionInterface::nextPageAction());
    QCOMPARE(bar->value(), bar->pageStep());
    actions->doAction(QAccessibleActionInterface::scrollUpAction());
    QCOMPARE(bar->value(), bar->pageStep() - line);
}

void AccessTests::webAddressAndMinimiseHaveKeys() {
    ShownBrowser b;
    QVERIFY(b.Started());
    b.Type("Ctrl+L");
    QCOMPARE(b.shellLog.size(), size_t(1));
    QCOMPARE(b.shellLog[0], QUrl(QStringLiteral("https://www.example.org/")));
    b.Type("Ctrl+M");
    QTRY_VERIFY(b.form.isMinimized());
}

// The tab captions blink as designed only while no assistive technology is active (in these
// tests one is, from init); stopped, they keep the steady style.
void AccessTests::captionsBlinkOnlyWhileNobodyAsksForStillness() {
    ShownBrowser b;
    QVERIFY(b.Started());
    auto* timer1 = b.Find<platform::TTimer>("Timer1");
    auto* timer2 = b.Find<platform::TTimer>("Timer2");
    const QColor steady = b.Tab(1)->FontColor();
    const auto still = [&] {
        return !timer1->Running() && !timer2->Running() && b.Tab(1)->FontColor() == steady &&
               b.Tab(4)->FontColor() == steady;
    };
    QVERIFY(still());

    SetAssistiveTechnology(false);
    QTRY_VERIFY(b.Tab(1)->FontColor() != steady); // blinking as designed
    SetAssistiveTechnology(true);
    QTRY_VERIFY(still());

    // Once the pointer has passed over the tabs, the captions stay steady for good.
    SetAssistiveTechnology(false);
    QTRY_VERIFY(timer1->Running() || timer2->Running());
    QTest::mouseMove(b.Tab(2));
    QVERIFY(still());
    SetAssistiveTechnology(true);
    SetAssistiveTechnology(false);
    QVERIFY(still());
}

// Run at device pixel ratio 1 with the others, and alone at 2 (QT_SCALE_FACTOR=2, form_tests_dpr2).
void AccessTests::artworkAsSharpAsTheScreen() {
    TestBrowser b;
    const qreal ratio = TestBrowser::ExpectedPixelRatio();
    QCOMPARE(b.form.devicePixelRatioF(), ratio);
    QCOMPARE(b.form.size(), QSize(800, 600)); // the layout stays in logical pixels
    // The whole window picture, drawn one picture pixel to one device pixel.
    const QImage art(ratio == 2 ? ":/assets/window@2x.png" : ":/assets/window.png");
    QCOMPARE(art.deviceIndependentSize(), QSizeF(800, 600));
    auto* window = b.Find<platform::TImage>("Image1");
    QVERIFY(window != b.ViewerPicture());
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), QSize(800, 600) * ratio);
    QVERIFY(drawn == art.convertToFormat(QImage::Format_RGB32));
    // Every picture of the artwork has its twin with twice the pixels each way.
    for (const char* name : {"window", "panel", "section-button", "section-marker", "corner",
                             "scroll-up", "scroll-down"}) {
        const QImage single(QStringLiteral(":/assets/%1.png").arg(name));
        const QImage doubled(QStringLiteral(":/assets/%1@2x.png").arg(name));
        QCOMPARE(doubled.size(), single.size() * 2);
        QCOMPARE(doubled.devicePixelRatio(), 2.0);
    }
}

// Needs a running QApplication, since the tests create widgets. The result is 0 when all tests
// passed, and the arguments can pick single tests by name.
int RunAccessTests(int argc, char** argv) {
    AccessTests test;
    return QTest::qExec(&test, argc, argv);
}

#include "AccessTests.moc"
