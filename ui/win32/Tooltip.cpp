/*
 * Wraps the messages of a Win32 tooltip control. tool() fills in the owner and id that name a
 * tool, and add, move and setText set the further fields their message needs. move and setText
 * must be given the same owner and id as add, or the control finds no such tool.
 */
#include "ui/win32/Tooltip.h"

#include <commctrl.h>

namespace tirn::win32ui::tooltip {

namespace {

TTTOOLINFOW tool(HWND owner, UINT_PTR id) {
    TTTOOLINFOW t{};
    t.cbSize = sizeof t;
    t.hwnd = owner;
    t.uId = id;
    return t;
}

}  // namespace

HWND create(HWND window, int maxWidth) {
    // TTS_ALWAYSTIP shows hints even while the window is inactive, and TTS_NOPREFIX keeps an
    // ampersand in the text from being stripped.
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    // Line breaks in a hint need a width to break at.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    return tooltip;
}

void add(HWND tooltip, HWND owner, UINT_PTR id, UINT flags, const RECT& place, wchar_t* text) {
    TTTOOLINFOW t = tool(owner, id);
    t.uFlags = flags;
    t.rect = place;
    t.lpszText = text;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, LPARAM(&t));
}

void move(HWND tooltip, HWND owner, UINT_PTR id, const RECT& place) {
    TTTOOLINFOW t = tool(owner, id);
    t.rect = place;
    SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, LPARAM(&t));
}

void setText(HWND tooltip, HWND owner, UINT_PTR id, wchar_t* text) {
    TTTOOLINFOW t = tool(owner, id);
    t.lpszText = text;
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, LPARAM(&t));
}

}  // namespace tirn::win32ui::tooltip
