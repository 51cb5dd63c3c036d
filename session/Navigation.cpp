/*
 * Moves the current position through the constant section and tab tables and returns the row or
 * cell found there. Section and tab numbers count from 1, table indexes from 0. The caption and
 * reachability queries depend on the section set by Start or ChooseSection, and NeighbourTab
 * builds on them.
 */
#include "Navigation.h"

namespace session {

namespace {

[[nodiscard]] bool ValidSection(int section) {
    return section >= 1 && section <= SectionCount;
}

[[nodiscard]] bool ValidTab(int tab) {
    return tab >= 1 && tab <= TabCount;
}

} // namespace

void Navigation::Start() {
    section_ = 1;
    category_ = 1;
}

// Indexes the table unchecked, so the section must be 1 to 7. Both tab fields keep their old
// values until ChooseTab runs.
const SectionRow& Navigation::ChooseSection(int section) {
    const SectionRow& row = Sections[section - 1];
    section_ = section;
    layout_ = Layout::ListAndDetail;
    category_ = row.firstCategory;
    return row;
}

const TabCell& Navigation::ChooseTab(int tab) {
    if (!ValidSection(section_) || !ValidTab(tab)) {
        return NoTab; // before start-up the tabs show their design captions and lead nowhere
    }
    const TabCell& cell = Tabs[section_ - 1][tab - 1];
    if (!cell.opensFolder.empty()) {
        lastTab_ = tab;
    } else if (cell.category != 0) {
        lastTab_ = tab;
        activeTab_ = tab;
        category_ = cell.category;
        layout_ = cell.wideList ? Layout::WideList : Layout::ListAndDetail;
    }
    return cell;
}

const catalogue::Text& Navigation::TabCaption(int tab) const {
    // Static, because callers receive a reference to it.
    static const catalogue::Text none;
    if (!ValidSection(section_) || !ValidTab(tab)) {
        return none;
    }
    const int line = Sections[section_ - 1].tabLines[tab - 1];
    return line == 0 ? none : catalogue_.MenuLine(line);
}

bool Navigation::TabReachable(int tab) const {
    if (!ValidSection(section_) || !ValidTab(tab)) {
        return false;
    }
    const TabCell& cell = Tabs[section_ - 1][tab - 1];
    const bool leadsSomewhere = cell.category != 0 || !cell.opensFolder.empty();
    return leadsSomewhere && !TabCaption(tab).empty();
}

int Navigation::NeighbourTab(bool forward) const {
    // Stepping back adds 3, which is -1 modulo 4 without a negative operand: from tab 1, (0 + 3) %
    // 4 + 1 gives 4.
    const int step = forward ? 1 : TabCount - 1;
    for (int k = 1; k <= TabCount; ++k) {
        const int tab = (lastTab_ - 1 + step * k) % TabCount + 1;
        if (tab != lastTab_ && TabReachable(tab)) {
            return tab;
        }
    }
    return 0;
}

} // namespace session
