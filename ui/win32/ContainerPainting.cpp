/*
 * Draws container backgrounds with GDI and, where visual styles are on, with the theme API.
 * Without styles the two page functions draw nothing and say so by false or null, so the caller
 * can fall back to default painting.
 */
#include "ui/win32/ContainerPainting.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <initializer_list>

namespace tirn::win32ui {

namespace {

bool hasClass(HWND w, std::initializer_list<const wchar_t*> classes) {
    wchar_t name[32] = {};
    GetClassNameW(w, name, 32);
    for (const wchar_t* c : classes)
        if (lstrcmpiW(name, c) == 0) return true;
    return false;
}

}  // namespace

void paintRaised(HWND bar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    RECT r;
    GetClientRect(bar, &r);
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    EndPaint(bar, &ps);
}

bool paintPageBody(HWND page, HDC dc) {
    HTHEME theme = IsAppThemed() ? OpenThemeData(page, L"TAB") : nullptr;
    if (!theme) return false;
    RECT r;
    GetClientRect(page, &r);
    DrawThemeBackground(theme, dc, TABP_BODY, 0, &r, nullptr);
    CloseThemeData(theme);
    return true;
}

HBRUSH seeThroughOnPage(HWND control, HDC dc) {
    if (!IsAppThemed() || !hasClass(control, {WC_STATICW, WC_BUTTONW})) return nullptr;
    SetBkMode(dc, TRANSPARENT);
    DrawThemeParentBackground(control, dc, nullptr);
    // The parent's background is already in dc, and a real brush would paint over it. Being a
    // stock object, it needs no deleting.
    return HBRUSH(GetStockObject(NULL_BRUSH));
}

}  // namespace tirn::win32ui
