#include "Access.h"

#include "Accessible.h"
#include "Application.h"
#include "BrowsingSession.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "StringGrid.h"

#include <QShortcut>

namespace form1 {

using platform::SetAccessibleRole;

void InstallShortcuts(QWidget& window, const std::function<void(const Shortcut&)>& run) {
    for (const Shortcut& shortcut : Shortcuts) {
        auto* key = new QShortcut(QKeySequence(shortcut.keys), &window);
        const bool repeats =
            shortcut.command == Command::NextTab || shortcut.command == Command::PreviousTab;
        key->setAutoRepeat(repeats);
        QObject::connect(key, &QShortcut::activated, &window, [run, &shortcut] {
            platform::Guarded([&] { run(shortcut); });
        });
    }
}

void DescribeForScreenReaders(const ScreenReaderView& view,
                              const session::BrowsingSession& session,
                              const std::function<QString()>& linkAddress) {
    QList<QWidget*> controls;
    for (platform::TLabel* menu : view.menus) {
        SetAccessibleRole(menu, QAccessible::PushButton);
        platform::SetAccessibleCurrent(menu, false); // one of the sections, of which one is current
        controls << menu;
    }

    // The tab bar stands for the list of page tabs that lie on it.
    SetAccessibleRole(view.tabBar, QAccessible::PageTabList);
    QList<QWidget*> tabs;
    for (platform::TLabel* tab : view.tabs) {
        SetAccessibleRole(tab, QAccessible::PageTab);
        tabs << tab;
    }
    platform::SetAccessibleChildren(view.tabBar, tabs);
    platform::SetAccessibleCurrent(view.tabs[0], true); // the design's active tab
    controls << view.tabBar;

    view.grid->SetViews(view.listFrame, {view.rows.begin(), view.rows.end()});
    view.grid->SetItemDetails([&session] { return session.ItemCount(); },
                              [&session](int row) { return session.ItemDescription(row + 1); });
    platform::SetAccessibleNameSource(view.grid, [tabCaptions = view.tabs, &session] {
        return platform::WithoutAccelerators(
            tabCaptions[session.Navigation().ActiveTab() - 1]->Caption());
    });
    controls << view.grid << view.scrollBar;

    SetAccessibleRole(view.preview, QAccessible::Graphic);
    platform::SetAccessibleNameSource(view.preview,
                                      [&session] { return session.CurrentItemName(); });
    platform::SetAccessibleStandIn(view.preview, view.placeholder);
    controls << view.preview << view.aboutText << view.description;

    SetAccessibleRole(view.minimise, QAccessible::PushButton);
    view.minimise->setAccessibleName(QStringLiteral("Свернуть"));
    SetAccessibleRole(view.close, QAccessible::PushButton);
    view.close->setAccessibleName(QStringLiteral("Закрыть"));
    SetAccessibleRole(view.link, QAccessible::Link);
    platform::SetAccessibleNameSource(view.link, linkAddress);
    controls << view.minimise << view.close << view.link;

    platform::SetAccessibleChildren(view.window, controls);
}

} // namespace form1
