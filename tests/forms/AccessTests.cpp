#include "Browser.h"
#include "FormSuites.h"
#include "Picture.h"
#include "ScrollBar.h"

#include <QAccessible>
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
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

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

// One line for one object: "role | name | states | actions".
QString Line(QAccessibleInterface* iface) {
    const QAccessibleActionInterface* actions = iface->actionInterface();
    return QStringList{RoleName(iface->role()), iface->text(QAccessible::Name),
                       States(iface->state()),
                       actions != nullptr ? actions->actionNames().join(' ') : QString()}
        .join(QStringLiteral(" | "));
}

// The object and its children, depth first, each indented by its depth; the items of a list
// are left to the tests of the list.
void Walk(QAccessibleInterface* iface, int depth, QStringList& lines) {
    lines << QString(depth * 2, ' ') + Line(iface);
    QCOMPARE(iface->parent() != nullptr, true);
    if (iface->role() == QAccessible::List) {
        return;
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        QVERIFY(child != nullptr);
        QCOMPARE(child->parent(), iface);
        QCOMPARE(iface->indexOfChild(child), i);
        Walk(child, depth + 1, lines);
    }
}

// The focus and selection events of the list's items, as "Focus <name>" and "Selection <name>".
QStringList heard;

void Record(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus && event->type() != QAccessible::Selection) {
        return;
    }
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface != nullptr && iface->role() == QAccessible::ListItem) {
        heard << QStringLiteral("%1 %2").arg(event->type() == QAccessible::Focus ? "Focus"
                                                                                 : "Selection",
                                             iface->text(QAccessible::Name));
    }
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
    void init();
    void cleanup();

    void treeAsAScreenReaderSeesIt();
    void listHoldsEveryItem();
    void currentItemIsAnnounced_data();
    void currentItemIsAnnounced();
    void scrollBarValueScrollsTheList();
    void pressActionsDoWhatClicksDo();
    void emptyTabCaptionsAreNotExposed();
    void previewIsNamedAfterItsItemOrThePlaceholder();
    void descriptionHoldsTheWholeText();
    void viewerIsADialogShowingTheItem();

    void keys_data();
    void keys();
    void spaceViewsThePictureAndEscapeClosesIt();
    void spaceWithoutFullPictureDoesNothing();

    void artworkAsSharpAsTheScreen();

  private:
    std::unique_ptr<Collection> collection_;
};

void AccessTests::init() {
    heard.clear();
    QAccessible::installUpdateHandler(Record);
    // Events are sent only while assistive technology listens; as in Qt's own accessibility
    // tests, the platform is told that it does (a screen reader on the bus tells it so).
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    collection_ = std::make_unique<Collection>();
    collection_->WriteCatalogue(Items("1", 30) + Items("4", 3) + Items("C", 2));
    collection_->WriteJpeg("Data/Java/Data/f000/pic1.jpg", {200, 150});
}

void AccessTests::cleanup() {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    collection_.reset();
}

void AccessTests::treeAsAScreenReaderSeesIt() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QStringList tree;
    Walk(b.Frame(), 0, tree);
    const QStringList expected{
        "frame | Catalogue Browser |  | ",
        "  push button | S1 | checkable checked | Press",
        "  push button | S2 | checkable | Press",
        "  push button | S3 | checkable | Press",
        "  push button | S4 | checkable | Press",
        "  push button | S5 | checkable | Press",
        "  push button | S6 | checkable | Press",
        "  push button | S7 | checkable | Press",
        "  page tab list |  |  | ",
        "    page tab | S1T1 | selectable selected | Press",
        "    page tab | S1T2 | selectable | Press",
        "    page tab | S1T3 | selectable | Press",
        "    page tab | S1T4 | selectable | Press",
        "  list | S1T1 | focusable focused | SetFocus",
        "  scroll bar |  |  | ",
        "  graphic | Item 000 |  | ",
        "  static text | LabelAboutText | invisible | ",
        "  static text | Desc 000 |  | ",
        "  push button | Свернуть |  | Press",
        "  push button | Закрыть |  | Press",
        "  link | https://www.example.org/ |  | Press",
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
        "list item | Item 000 | selectable selected focusable focused | ",
        "list item | Item 024 | selectable focusable | ",
        "list item | Item 029 | selectable focusable offscreen | ",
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
    QTest::newRow("another category") << "Ctrl+5"
                                      << "Item 000";
}

void AccessTests::currentItemIsAnnounced() {
    QFETCH(QString, action);
    QFETCH(QString, name);
    ShownBrowser b;
    QVERIFY(b.Started());
    QTRY_VERIFY(heard.contains("Focus Item 000"));
    heard.clear();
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
    QTRY_COMPARE(heard, (QStringList{"Focus " + name, "Selection " + name}));
    QTest::qWait(50);
    QCOMPARE(heard.size(), 2);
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
    QCOMPARE(tree, (QStringList{"dialog | Screenshot |  | ", "  graphic | Item 000 |  | "}));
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
    QTest::newRow("round the tabs") << "Ctrl+Tab Ctrl+Tab Ctrl+Tab Ctrl+Tab" << 1 << 1 << 1 << "";
    QTest::newRow("the previous tab") << "Ctrl+Shift+Tab" << 1 << 3 << 4 << "";
    QTest::newRow("back onto the pictures folder")
        << "Ctrl+3 Ctrl+Shift+Tab" << 3 << 8 << 2 << "Data/Pictures";
    QTest::newRow("on from the folder tab")
        << "Ctrl+3 Ctrl+Shift+Tab Ctrl+Tab" << 3 << 8 << 2 << "Data/Pictures";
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
}

void AccessTests::spaceWithoutFullPictureDoesNothing() {
    ShownBrowser b;
    QVERIFY(b.Started());
    QSignalSpy viewerShown(b.viewer, &QDialog::finished);
    // A viewer that came up all the same would be closed at once.
    QVERIFY(!b.ViewBy([&] { b.Type("Space"); }, [] {}, 1000));
    b.Type("Down");
    QVERIFY(b.Settled());
    QVERIFY(b.Preview()->isHidden()); // no preview either: the preview takes no click
    QVERIFY(!b.ViewBy([&] { b.Type("Space"); }, [] {}, 1000));
    QCOMPARE(viewerShown.count(), 0);
    QCOMPARE(b.Model().Row(), 1);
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

int RunAccessTests(int argc, char** argv) {
    AccessTests test;
    return QTest::qExec(&test, argc, argv);
}

#include "AccessTests.moc"
