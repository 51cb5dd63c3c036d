#pragma once

class TForm1;
class TForm2;

// The main window for a user without a mouse or without sight, wired from the outside of its
// event handlers, which the keys and a screen reader's actions run as a click would.

// The keys of Shortcuts.h, active while the main window is.
void InstallShortcuts(TForm1& form);

// The tree a screen reader walks: the window (named by the program's display name), the seven
// section buttons, the page tabs, the item list with its scroll bar, the preview, the two texts,
// minimise, close and the web link.
void DescribeForScreenReaders(TForm1& form);

// The viewer's picture, named after the item whose picture the main window has it show.
void DescribeViewerForScreenReaders(TForm2& viewer, const TForm1& form);
