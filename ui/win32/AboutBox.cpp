#include "ui/win32/AboutBox.h"

#include <commctrl.h>

#include "ui/win32/Layout.h"
#include "win32/text.h"

namespace tirn::win32ui {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

DWORD styleOf(design::AboutPart part) {
    switch (part) {
    case design::AboutPart::Panel: return SS_SUNKEN;
    case design::AboutPart::Icon: return SS_ICON | SS_CENTERIMAGE;
    case design::AboutPart::Ok: return BS_DEFPUSHBUTTON | WS_TABSTOP;
    default: return SS_NOPREFIX;
    }
}

// An empty dialog: the parts are placed in pixels, not dialog units.
struct EmptyTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
};

}  // namespace

AboutBox::AboutBox(const i18n::Catalogue& catalogue, HWND owner) {
    // DWORD-aligned, as the dialog manager wants it.
    static const EmptyTemplate kTemplate = {{kStyle, 0, 0, 0, 0, 0, 0}, 0, 0, 0};
    hwnd_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &kTemplate.dialog, owner, &AboutBox::dialogProc,
                                       reinterpret_cast<LPARAM>(this));
    SetWindowTextW(hwnd_, win32::widen(catalogue.text(design::kAboutTitle)).c_str());
    dpi_ = GetDpiForWindow(hwnd_);
    createParts(catalogue);
    placeParts(dpi_);
}

AboutBox::~AboutBox() {
    DestroyWindow(hwnd_);
    DeleteObject(font_);
}

void AboutBox::createParts(const i18n::Catalogue& catalogue) {
    for (const auto& d : design::kAboutParts) {
        const bool ok = d.id == Part::Ok;
        const int id = ok ? IDOK : -1;  // -1: no id of its own, as a static in a dialog
        parts_[std::size_t(d.id)] =
            createControl(hwnd_, ok ? WC_BUTTONW : WC_STATICW, win32::widen(catalogue.text(d.text)), styleOf(d.id), id);
    }
    // The first child made is the top of its siblings' order, and would paint
    // its face over the labels it frames: the panel goes beneath them.
    SetWindowPos(part(Part::Panel), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void AboutBox::placeParts(UINT dpi) {
    dpi_ = dpi;
    HFONT old = font_;
    // The system's face at the designed height keeps the version line inside its panel.
    font_ = dialogFont(dpi, design::kAboutFontPixels);
    for (HWND part : parts_) SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    DeleteObject(old);
    const Place& panel = design::aboutPart(Part::Panel).place;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        Place p = design::kAboutParts[i].place;
        if (design::kAboutParts[i].inPanel) {
            p.x += panel.x;
            p.y += panel.y;
        }
        placeControl(parts_[i], p, dpi);
    }
    POINT frame;
    fitClientArea(hwnd_, design::kAboutWidth, design::kAboutHeight, dpi, 0, 0, SWP_NOMOVE, frame);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int AboutBox::showModal() {
    // Centred on the screen the owner is on.
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    const RECT& area = monitor.rcWork;
    SetWindowPos(hwnd_, HWND_TOP, (area.left + area.right - (frame.right - frame.left)) / 2,
                 (area.top + area.bottom - (frame.bottom - frame.top)) / 2, 0, 0, SWP_NOSIZE);

    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(part(Part::Ok)), TRUE);
    open_ = true;
    result_ = IDCANCEL;
    MSG msg;
    while (open_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the quit goes on to the main loop.
            if (got == 0) PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    open_ = false;
    // The owner first, so that it, not another program, becomes active.
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    return result_;
}

INT_PTR CALLBACK AboutBox::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        return FALSE;
    }
    auto* self = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            self->result_ = LOWORD(wParam);
            self->open_ = false;
            return TRUE;
        }
        break;
    case WM_DPICHANGED: {
        self->placeParts(HIWORD(wParam));
        const RECT& suggested = *reinterpret_cast<RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace tirn::win32ui
