#pragma once
// How the window's containers look: the bar across the top raised, and with
// visual styles the pages in the tab control's body, as a dialog's tab pages are.
#include <windows.h>

namespace tirn::win32ui {

// Answers WM_PAINT for the bar across the top.
void paintRaised(HWND bar);
// Paints a page with the themed tab body, for WM_ERASEBKGND; false without visual styles.
bool paintPageBody(HWND page, HDC dc);
// For WM_CTLCOLORSTATIC on a page: labels and a group box's title show the page
// through them, read-only edits keep their own face. Null where the control is
// left to its default.
HBRUSH seeThroughOnPage(HWND control, HDC dc);

}  // namespace tirn::win32ui
