#pragma once

#include "Catalogue.h"
#include "Sections.h"

namespace session {

enum class Layout { ListAndDetail, WideList };

// Where the user is in the main window: the section, its tabs, the category on show and the
// layout, with the rules of the section and tab tables. No widget: the window asks it what a
// press on a section or a tab means and applies the answer to its controls.
class Navigation {
  public:
    // The catalogue gives the tab captions; it must outlive the navigation.
    explicit Navigation(const catalogue::Catalogue& catalogue) : catalogue_(catalogue) {}

    [[nodiscard]] int CurrentSection() const { return section_; }   // 0 before start-up
    [[nodiscard]] int CurrentCategory() const { return category_; } // 0 before start-up
    [[nodiscard]] int ActiveTab() const { return activeTab_; }      // drawn in the active style
    [[nodiscard]] Layout CurrentLayout() const { return layout_; }

    // The start-up routine: section 1 and category 1; the design's tab and layout stay.
    void Start();

    // A press on section s (1 to 7): it becomes current with its first category. The window
    // puts up the section's tab captions and then runs the row's opening tab.
    const SectionRow& ChooseSection(int section);

    // A click on tab k (1 to 4) of the current section: the cell to carry out. A tab that shows
    // a category becomes the active tab and sets the category and the layout; a tab that opens
    // a folder changes none of them. Before start-up every tab is NoTab.
    const TabCell& ChooseTab(int tab);

    // The caption of tab k of the current section as the menu file gives it (empty for a tab
    // the section does not have).
    [[nodiscard]] const catalogue::Text& TabCaption(int tab) const;

    // A tab a user can reach: the section has it and its caption is not empty.
    [[nodiscard]] bool TabReachable(int tab) const;

    // The reachable tab after (forward) or before the tab chosen last, round the section's tabs;
    // 0 when there is none. A folder-opening tab counts as chosen, so the next step goes on
    // from it.
    [[nodiscard]] int NeighbourTab(bool forward) const;

  private:
    const catalogue::Catalogue& catalogue_;
    int section_ = 0;
    int category_ = 0;
    int activeTab_ = 1;
    int lastTab_ = 1;
    Layout layout_ = Layout::ListAndDetail;
};

} // namespace session
