#pragma once
// The window's tooltip: one control that shows the hint of each tool it
// knows, a tool being a window or an area of one, named by its owner and an id.
#include <windows.h>

namespace tirn::win32ui::tooltip {

// A tooltip owned by the window, breaking lines at maxWidth pixels.
HWND create(HWND window, int maxWidth);
// A tool for a whole window (owner's child id) or for an area of owner (id given, place set).
// The text is the caller's and must outlive the tool; LPSTR_TEXTCALLBACKW asks for it as it shows.
void add(HWND tooltip, HWND owner, UINT_PTR id, UINT flags, const RECT& place, wchar_t* text);
void move(HWND tooltip, HWND owner, UINT_PTR id, const RECT& place);
void setText(HWND tooltip, HWND owner, UINT_PTR id, wchar_t* text);

}  // namespace tirn::win32ui::tooltip
