/*
 * Wires the main window's keys and accessible tree to the window's own handlers and state. The
 * window's constructor calls InstallShortcuts and then DescribeForScreenReaders, both after its
 * controls exist; the viewer is described later, when it is handed to the window. The lambdas left
 * behind hold the form by reference and read its section, tab and row when called, so the answers
 * follow the user.
 */
#include "Access.h"

#include "Accessible.h"
#include "Application.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "Shortcuts.h"
#include "StringGrid.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

#include <QShortcut>

using namespace form1;
using platform::SetAccessibleRole;

namespace {

void RunCommand(TForm1& form, const Shortcut& shortcut) {
    switch (shortcut.command) {
    case Command::ChooseSection:
        // As the pointer does on its way to the press: it lights the section's marker.
        form.MenuMouseMove(shortcut.section);
        form.MenuMouseDown(shortcut.section);
        return;
    case Command::NextTab:
    case Command::PreviousTab:
        // Tabs count from 1, so the 0 that means no reachable neighbour is false and the key does
        // nothing.
        if (const int tab = form.Navigation().NeighbourTab(shortcut.command == Command::NextTab)) {
            form.ppunktClick(tab);
        }
        return;
    case Command::ViewPicture:
        // The preview takes a click only while it is shown.
        if (!form.ImageShot->isHidden()) {
            form.ImageShotClick();
        }
        return;
    case Command::Close:
        form.Image5Click();
        return;
    }
}

// Reads the model's current row, which ShowSelectedItem keeps equal to the highlighted slot.
QString CurrentItemName(const TForm1& form) {
    const platform::ListModel& model = form.bsSkinStringGrid1->Model();
    return platform::WithoutAccelerators(model.Text(model.Row()));
}

} // namespace

void InstallShortcuts(TForm1& form) {
    for (const Shortcut& shortcut : Shortcuts) {
        auto* key = new QShortcut(QKeySequence(shortcut.keys), &form);
        const bool repeats =
            shortcut.command == Command::NextTab || shortcut.command == Command::PreviousTab;
        // Qt repeats a held shortcut by default; here holding the keys walks on through the tabs,
        // while any other command runs once per press.
        key->setAutoRepeat(repeats);
        // Capturing the loop's reference is sound because it names an element of the static
        // Shortcuts table, not a copy local to the loop.
        QObject::connect(key, &QShortcut::activated, &form, [&form, &shortcut] {
            platform::Guarded([&] { RunCommand(form, shortcut); });
        });
    }
}

void DescribeForScreenReaders(TForm1& form) {
    QList<QWidget*> controls;
    for (platform::TLabel* menu : form.Menus) {
        SetAccessibleRole(menu, QAccessible::PushButton);
        platform::SetAccessibleCurrent(menu, false); // one of the sections, of which one is current
        controls << menu;
    }

    // The tab bar stands for the list of page tabs that lie on it.
    SetAccessibleRole(form.Shape4, QAccessible::PageTabList);
    QList<QWidget*> tabs;
    for (platform::TLabel* tab : form.TabCaptions) {
        SetAccessibleRole(tab, QAccessible::PageTab);
        tabs << tab;
    }
    platform::SetAccessibleChildren(form.Shape4, tabs);
    platform::SetAccessibleCurrent(form.TabCaptions[0], true); // the design's active tab
    controls << form.Shape4;

    platform::TStringGrid* grid = form.bsSkinStringGrid1;
    grid->SetViews(form.Shape1, {form.Slots.begin(), form.Slots.end()});
    // Rows count from 0 and catalogue items from 1, hence row + 1. Before start-up the category is
    // 0, which has no list to ask, so the count is 0.
    grid->SetItemDetails(
        [&form] {
            const int category = form.CurrentCategory();
            return category < 1 ? 0 : form.Catalogue().Category(category).ItemCount;
        },
        [&form](int row) { return form.ItemDescription(row + 1); });
    // ActiveTab starts at 1 and changes only to a valid tab, so the index stays within 0 to 3.
    platform::SetAccessibleNameSource(grid, [&form] {
        return platform::WithoutAccelerators(
            form.TabCaptions[form.Navigation().ActiveTab() - 1]->Caption());
    });
    controls << grid << form.bsSkinScrollBar1;

    SetAccessibleRole(form.ImageShot, QAccessible::Graphic);
    platform::SetAccessibleNameSource(form.ImageShot, [&form] { return CurrentItemName(form); });
    // ShowSelectedItem hides the picture when the item has no preview file, and may show this
    // label in its place.
    platform::SetAccessibleStandIn(form.ImageShot, form.LabelPodScreenwotom);
    controls << form.ImageShot << form.LabelAboutText << form.LabelAbout;

    SetAccessibleRole(form.Image4, QAccessible::PushButton);
    form.Image4->setAccessibleName(QStringLiteral("Свернуть"));
    SetAccessibleRole(form.Image5, QAccessible::PushButton);
    form.Image5->setAccessibleName(QStringLiteral("Закрыть"));
    SetAccessibleRole(form.ImageLink, QAccessible::Link);
    platform::SetAccessibleNameSource(form.ImageLink, [&form] { return form.PublisherAddress(); });
    controls << form.Image4 << form.Image5 << form.ImageLink;

    platform::SetAccessibleChildren(&form, controls);
}

void DescribeViewerForScreenReaders(TForm2& viewer, const TForm1& form) {
    SetAccessibleRole(viewer.Image1, QAccessible::Graphic);
    // The viewer's name source refers to the form, so the form must still exist whenever the name
    // is asked for.
    platform::SetAccessibleNameSource(viewer.Image1, [&form] { return CurrentItemName(form); });
}
