#pragma once
// Controls sit at the places they were drawn at, in pixels at 96 DPI, scaled to
// the window's DPI; labels are as wide as their text.
#include <windows.h>

#include <string>

#include "app/window/window_design.h"

namespace tirn::win32ui {

inline constexpr UINT kDesignDpi = 96;

inline int scaled(int pixels, UINT dpi) { return MulDiv(pixels, int(dpi), int(kDesignDpi)); }

using design::Place;

// The face of the system's dialog font at a given pixel height (at 96 DPI).
HFONT dialogFont(UINT dpi, int pixelHeight);

// Moves and sizes a control to its place at dpi; a place without a size takes
// its text's extent in the control's font.
void placeControl(HWND control, const Place& place, UINT dpi);

// Sizes a window so that its client area is width × height design pixels at
// dpi, measured after the move: the frame a system draws need not be the one
// it computes. x and y as SetWindowPos takes them with flags. frame, the
// window's whole size, is kept current as it is tried, for a window that holds
// itself to it on WM_GETMINMAXINFO.
void fitClientArea(HWND window, int width, int height, UINT dpi, int x, int y, UINT flags, POINT& frame);

// The extent of a text in a window's font.
SIZE textExtent(HWND window, const std::wstring& text);

// A window's text, as GetWindowTextW gives it.
std::wstring windowText(HWND hwnd);
// The text of a combo box's list item.
std::wstring comboItem(HWND combo, int item);

// Creates a child control with an id; its text is UTF-16.
HWND createControl(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style, int id,
                   DWORD exStyle = 0);

}  // namespace tirn::win32ui
