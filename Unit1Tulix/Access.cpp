/*
 * Wires the window's keys and its accessible tree from one table, Shortcuts, so the keys that work
 * and the keys a screen reader announces stay in step. InstallShortcuts makes a QShortcut of each
 * entry, while DescribeForScreenReaders looks the entries up by command and attaches their keys to
 * the matching control's action. The names of the list, the preview and the link are passed as
 * functions, so they can follow later changes. Several of these functions hold a reference to the
 * session, which must outlive the controls; TForm1 deletes its client widget first for that
 * reason.
 */
#include "Access.h"

#include "Accessible.h"
#include "Application.h"
#include "BrowsingSession.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "StringGrid.h"

#include <QCoreApplication>
#include <QShortcut>

namespace form1 {

using platform::AccessibleAction;
using platform::SetAccessibleRole;

namespace {

// Commands that go on while the key is held. The others run once per press, so holding Ctrl+L does
// not open the web address again and again.
bool Repeats(Command command) {
    return command == Command::NextTab || command == Command::PreviousTab ||
           command == Command::ScrollDescription;
}

// The shortcuts that carry out `command` (for one section or one step).
QList<const Shortcut*>
ShortcutsOf(Command command, int section = 0,
            QAbstractSlider::SliderAction step = QAbstractSlider::SliderNoAction) {
    // The pointers lead into the constexpr table, which lives as long as the program, so callers
    // may keep them.
    QList<const Shortcut*> found;
    for (const Shortcut& shortcut : Shortcuts) {
        // All three fields must match, and the defaults equal those of Shortcut. Close finds both
        // Ctrl+Q and Alt+F4; ChooseSection with section 3 finds Ctrl+3, but without a section it
        // finds nothing.
        if (shortcut.command == command && shortcut.section == section && shortcut.step == step) {
            found << &shortcut;
        }
    }
    return found;
}

QList<QKeySequence> KeysOf(const QList<const Shortcut*>& shortcuts) {
    QList<QKeySequence> keys;
    for (const Shortcut* shortcut : shortcuts) {
        keys << QKeySequence(shortcut->keys);
    }
    return keys;
}

// A press that does what a click does, with the keys that do the same.
void PressKeys(QWidget* control, const QList<const Shortcut*>& shortcuts) {
    platform::AddAccessibleAction(control, AccessibleAction{
                                               QAccessibleActionInterface::pressAction(),
                                               KeysOf(shortcuts), {}});
}

// An action that does what its key does.
void KeyAction(QWidget* control, const QString& name, const QList<const Shortcut*>& shortcuts,
               const std::function<void(const Shortcut&)>& run) {
    // The list must not be empty: value(0) would then give a null pointer, which the action
    // dereferences. Where several keys share a command, the first entry stands for them all.
    const Shortcut* first = shortcuts.value(0);
    platform::AddAccessibleAction(
        control, AccessibleAction{name, KeysOf(shortcuts), [run, first] { run(*first); }});
}

} // namespace

void InstallShortcuts(QWidget& window, const std::function<void(const Shortcut&)>& run) {
    for (const Shortcut& shortcut : Shortcuts) {
        auto* key = new QShortcut(QKeySequence(shortcut.keys), &window);
        key->setAutoRepeat(Repeats(shortcut.command));
        // Capturing `shortcut` by reference is sound because it names the table's own element, not
        // a loop copy; `run` is copied, as the caller's may be a temporary.
        QObject::connect(key, &QShortcut::activated, &window, [run, &shortcut] {
            platform::Guarded([&] { run(shortcut); });
        });
    }
}

QString ListName(const QString& sectionCaption, const QString& tabCaption) {
    const QString section = platform::WithoutAccelerators(sectionCaption);
    const QString tab = platform::WithoutAccelerators(tabCaption);
    // With one part empty the other stands alone, without the dash; with both empty the name is
    // empty.
    if (section.isEmpty() || tab.isEmpty()) {
        return section + tab;
    }
    return section + QStringLiteral(" — ") + tab;
}

void DescribeForScreenReaders(const ScreenReaderView& view,
                              const session::BrowsingSession& session) {
    QList<QWidget*> controls;
    for (int s = 0; s < SectionCount; ++s) {
        platform::TLabel* menu = view.menus[s];
        SetAccessibleRole(menu, QAccessible::PushButton);
        platform::SetAccessibleCurrent(menu, false); // one of the sections, of which one is current
        // The table counts sections from 1 and the array from 0, so menus[0] gets Ctrl+1.
        PressKeys(menu, ShortcutsOf(Command::ChooseSection, s + 1));
        controls << menu;
    }

    // The tab bar stands for the list of page tabs that lie on it.
    SetAccessibleRole(view.tabBar, QAccessible::PageTabList);
    QList<QWidget*> tabs;
    for (platform::TLabel* tab : view.tabs) {
        SetAccessibleRole(tab, QAccessible::PageTab);
        tabs << tab;
    }
    // The captions are siblings of the bar in the widget tree, so they are made its children here,
    // and only the bar joins `controls`.
    platform::SetAccessibleChildren(view.tabBar, tabs);
    platform::SetAccessibleCurrent(view.tabs[0], true); // the design's active tab
    controls << view.tabBar;

    view.grid->SetViews(view.listFrame, {view.rows.begin(), view.rows.end()});
    // Rows count from 0 here and the session's items from 1: row 0 asks for item 1.
    view.grid->SetItemDetails([&session] { return session.ItemCount(); },
                              [&session](int row) { return session.ItemDescription(row + 1); });
    // Return is written out because it is one of the list's own keys and has no entry in
    // Shortcuts.
    view.grid->SetItemAction(platform::ItemAction{
        QStringLiteral("Open folder"),
        QCoreApplication::translate("form1", "Open folder"),
        {QKeySequence(Qt::Key_Return)},
        view.openItem});
    // The label pointers are copied because `view` is gone once the caller returns. Captions are
    // read at each call: section 3 with tab 2 joins the captions of menus[2] and tabCaptions[1],
    // and a number below 1 gives an empty part.
    platform::SetAccessibleNameSource(
        view.grid, [menus = view.menus, tabCaptions = view.tabs, &session] {
            if (!session.Started()) {
                return QString(); // the captions are still the design's names
            }
            const int section = session.CurrentSection();
            const int tab = session.Navigation().ActiveTab();
            return ListName(section >= 1 ? menus[section - 1]->Caption() : QString(),
                            tab >= 1 ? tabCaptions[tab - 1]->Caption() : QString());
        });
    controls << view.grid << view.scrollBar;

    SetAccessibleRole(view.preview, QAccessible::Graphic);
    platform::SetAccessibleNameSource(view.preview,
                                      [&session] { return session.CurrentItemName(); });
    platform::SetAccessibleStandIn(view.preview, view.placeholder);
    // This goes through `run` rather than a plain press, so that TForm1::RunShortcut can announce
    // what stands in the preview's place while the preview is hidden.
    KeyAction(view.preview, QAccessibleActionInterface::pressAction(),
              ShortcutsOf(Command::ViewPicture), view.run);
    controls << view.preview << view.aboutText << view.description;

    // The description scrolls by the keys of its scroll bar.
    const std::pair<QString, QAbstractSlider::SliderAction> scrolls[] = {
        {QAccessibleActionInterface::scrollUpAction(), QAbstractSlider::SliderSingleStepSub},
        {QAccessibleActionInterface::scrollDownAction(), QAbstractSlider::SliderSingleStepAdd},
        {QAccessibleActionInterface::previousPageAction(), QAbstractSlider::SliderPageStepSub},
        {QAccessibleActionInterface::nextPageAction(), QAbstractSlider::SliderPageStepAdd},
    };
    // Each step picks one entry: SliderPageStepAdd finds Shift+PageDown. The section passed is 0,
    // as in the table's scroll entries.
    for (const auto& [name, step] : scrolls) {
        KeyAction(view.description, name, ShortcutsOf(Command::ScrollDescription, 0, step),
                  view.run);
    }

    SetAccessibleRole(view.minimise, QAccessible::PushButton);
    view.minimise->setAccessibleName(QStringLiteral("Свернуть"));
    PressKeys(view.minimise, ShortcutsOf(Command::Minimise));
    SetAccessibleRole(view.close, QAccessible::PushButton);
    view.close->setAccessibleName(QStringLiteral("Закрыть"));
    PressKeys(view.close, ShortcutsOf(Command::Close));
    SetAccessibleRole(view.link, QAccessible::Link);
    platform::SetAccessibleNameSource(view.link, view.linkAddress);
    PressKeys(view.link, ShortcutsOf(Command::OpenWebAddress));
    controls << view.minimise << view.close << view.link;

    // Comes last, when the list is complete. The order of the appends above is the order handed
    // over, so moving a block changes the reading order.
    platform::SetAccessibleChildren(view.window, controls);
}

} // namespace form1
