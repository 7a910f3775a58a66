/*
 * Turns sizes designed at 96 DPI into real pixels, and creates, measures and places windows
 * accordingly. createControl makes a child with no size; it should get its font before
 * placeControl, which measures the text in that font when the place has no width. fitClientArea
 * sizes an outer window by trying a frame and measuring what client area results.
 */
#include "ui/win32/Layout.h"

namespace tirn::win32ui {

HFONT dialogFont(UINT dpi, int pixelHeight) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        font = metrics.lfMessageFont;
    else
        lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);  // i18n: keep (a font's name)
    // The system's face, at a height every Russian text of the window fits.
    font.lfHeight = -scaled(pixelHeight, dpi);
    // Zero lets the font mapper choose a width to match the new height instead of keeping the
    // system font's own.
    font.lfWidth = 0;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    // The caller owns the font and must delete it once no control uses it.
    return CreateFontIndirectW(&font);
}

SIZE textExtent(HWND window, const std::wstring& text) {
    SIZE size{};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

std::wstring windowText(HWND hwnd) {
    // The reported length may exceed the real one, so the buffer takes it plus the NUL and is then
    // cut to the count copied.
    std::wstring text(std::size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

std::wstring comboItem(HWND combo, int item) {
    std::wstring text(std::size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(item), 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(item), LPARAM(text.data()))));
    return text;
}

void placeControl(HWND control, const Place& place, UINT dpi) {
    int width = scaled(place.width, dpi), height = scaled(place.height, dpi);
    // The measured extent is already in device pixels and is not scaled again; the place's height
    // is ignored too.
    if (place.width == 0) {
        const SIZE extent = textExtent(control, windowText(control));
        width = extent.cx;
        height = extent.cy;
    }
    SetWindowPos(control, nullptr, scaled(place.x, dpi), scaled(place.y, dpi), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void fitClientArea(HWND window, int width, int height, UINT dpi, int x, int y, UINT flags, POINT& frame) {
    const SIZE wanted{scaled(width, dpi), scaled(height, dpi)};
    RECT r{0, 0, wanted.cx, wanted.cy};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
    // Set before SetWindowPos, which can send WM_GETMINMAXINFO while it runs to a window that
    // reads frame there.
    frame = {r.right - r.left, r.bottom - r.top};
    for (int pass = 0; pass < 2; ++pass) {
        SetWindowPos(window, nullptr, x, y, frame.x, frame.y, SWP_NOZORDER | SWP_NOACTIVATE | flags);
        RECT client;
        GetClientRect(window, &client);
        // With 400 pixels wanted and 398 measured, missing is 2: the frame grows by 2 and the
        // second pass applies it.
        const POINT missing{wanted.cx - client.right, wanted.cy - client.bottom};
        if (missing.x == 0 && missing.y == 0) break;
        frame.x += missing.x;
        frame.y += missing.y;
    }
}

HWND createControl(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style, int id,
                   DWORD exStyle) {
    // For a child window the menu argument carries the control's id.
    return CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0,
                           0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace tirn::win32ui
