#pragma once

#include <array>
#include <string_view>

// The seven sections and their tabs: what each shows and how. Kept apart from the windows so that
// the rules can be read against the design and tested as tables.
namespace session {

inline constexpr int SectionCount = 7;
inline constexpr int TabCount = 4;

struct SectionRow {
    int captionLine;                    // menu line of the section caption
    std::array<int, TabCount> tabLines; // menu line per tab; 0: the section has no such tab
    bool showsAboutText;                // the manual about text over the preview frame
    int firstCategory;
    int openingTab;
};

inline constexpr std::array<SectionRow, SectionCount> Sections{{
    {1, {2, 3, 4, 5}, false, 1, 1},
    {7, {8, 9, 10, 11}, false, 4, 1},
    {13, {14, 15, 16, 0}, false, 8, 2},
    {19, {20, 21, 22, 23}, false, 10, 2},
    {25, {26, 27, 0, 0}, true, 12, 1},
    {31, {32, 33, 34, 0}, false, 14, 1},
    {37, {38, 39, 40, 0}, false, 16, 1},
}};

// How the preview picture is drawn: tab 1 switches it, the other tabs leave it as it is.
enum class PreviewDisplay { Keep, ShrinkToFit, Fit, Natural };

inline constexpr std::string_view NoScreenshot = "Нет скриншота";
inline constexpr std::string_view NoPicture = "Нет изображения";

struct TabCell {
    int category; // 0: no such tab (its caption is empty and it cannot be clicked)
    bool wideList;
    PreviewDisplay display;
    std::string_view placeholder; // empty: the layout's own caption
    bool hidesPlaceholder;
    bool emptiesPicture;
    std::string_view opensFolder; // not empty: the tab opens this folder and changes nothing else
};

inline constexpr TabCell NoTab{0, false, PreviewDisplay::Keep, {}, false, false, {}};

// Section x tab: what each tab shows and how.
inline constexpr std::array<std::array<TabCell, TabCount>, SectionCount> Tabs{{
    {{{1, false, PreviewDisplay::Natural, {}, false, false, {}},
      {2, false, PreviewDisplay::Keep, {}, false, false, {}},
      {3, true, PreviewDisplay::Keep, {}, false, false, {}},
      {3, false, PreviewDisplay::Keep, {}, false, true, {}}}},
    {{{4, false, PreviewDisplay::Fit, NoPicture, false, false, {}},
      {5, false, PreviewDisplay::Keep, NoPicture, false, false, {}},
      {6, false, PreviewDisplay::Keep, {}, false, false, {}},
      {7, true, PreviewDisplay::Keep, {}, false, true, {}}}},
    {{{0, false, PreviewDisplay::Natural, {}, false, false, ".\\Data\\Pictures\\"},
      {8, false, PreviewDisplay::Keep, {}, false, false, {}},
      {9, true, PreviewDisplay::Keep, {}, false, false, {}},
      NoTab}},
    {{{0, false, PreviewDisplay::Natural, {}, false, false, ".\\Data\\Video\\"},
      {10, false, PreviewDisplay::Keep, {}, false, false, {}},
      {11, true, PreviewDisplay::Keep, {}, false, false, {}},
      {11, false, PreviewDisplay::Keep, {}, false, true, {}}}},
    {{{12, false, PreviewDisplay::Natural, {}, true, false, {}},
      {13, false, PreviewDisplay::Keep, {}, false, false, {}},
      NoTab,
      NoTab}},
    {{{14, false, PreviewDisplay::Natural, {}, false, false, {}},
      {19, false, PreviewDisplay::Keep, {}, false, false, {}},
      {15, true, PreviewDisplay::Keep, {}, false, false, {}},
      NoTab}},
    {{{16, false, PreviewDisplay::Natural, {}, false, false, {}},
      {17, false, PreviewDisplay::Keep, {}, false, false, {}},
      {18, true, PreviewDisplay::Keep, {}, false, false, {}},
      NoTab}},
}};

} // namespace session
