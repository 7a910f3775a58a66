#include "ui/win32/AboutBox.h"

#include "ui/win32/Layout.h"

namespace tirn::win32ui {

namespace {

constexpr int kClientWidth = 298, kClientHeight = 218;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The designed 11 pixels were of a narrow bitmap font; the system's face at
// that height keeps the version line inside its panel.
constexpr int kFontPixels = 11;

struct PartDesign {
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
    Place place;  // the panel's contents relative to the panel
    bool inPanel;
};

const PartDesign kParts[] = {
    {L"Static", L"", SS_SUNKEN, {8, 8, 281, 161}, false},
    {L"Static", L"", SS_ICON | SS_CENTERIMAGE, {8, 8, 65, 57}, true},
    {L"Static", L"Product Name: TIRN Вектор06Ц.", SS_NOPREFIX, {88, 16}, true},
    {L"Static", L"Version: Загрузчик ОЗУ, КД (256КБ)", SS_NOPREFIX, {88, 40}, true},
    {L"Static", L"Copyright", SS_NOPREFIX, {8, 80}, true},
    {L"Static", L"Comments:", SS_NOPREFIX | SS_LEFT, {8, 104}, true},
    {L"Static", L"Передача файла через СОМ-порт", SS_NOPREFIX, {80, 104}, true},
    {L"Static", L"на Контроллер TIRN Вектора06Ц.", SS_NOPREFIX, {80, 120}, true},
    {L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, {120, 178, 65, 33}, false},
};
static_assert(std::size(kParts) == std::size_t(AboutBox::Part::Count));

// An empty dialog: the parts are placed in pixels, not dialog units.
struct EmptyTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
};

}  // namespace

AboutBox::AboutBox(HWND owner) {
    // DWORD-aligned, as the dialog manager wants it.
    static const EmptyTemplate kTemplate = {{kStyle, 0, 0, 0, 0, 0, 0}, 0, 0, 0};
    hwnd_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &kTemplate.dialog, owner, &AboutBox::dialogProc,
                                       reinterpret_cast<LPARAM>(this));
    SetWindowTextW(hwnd_, L"О прграмме");  // the original's own spelling, kept as it is
    dpi_ = GetDpiForWindow(hwnd_);
    createParts();
    placeParts(dpi_);
}

AboutBox::~AboutBox() {
    DestroyWindow(hwnd_);
    DeleteObject(font_);
}

void AboutBox::createParts() {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const PartDesign& d = kParts[i];
        const int id = Part(i) == Part::Ok ? IDOK : -1;  // -1: no id of its own, as a static in a dialog
        parts_[i] = createControl(hwnd_, d.windowClass, d.text, d.style, id);
    }
}

void AboutBox::placeParts(UINT dpi) {
    dpi_ = dpi;
    HFONT old = font_;
    font_ = dialogFont(dpi, kFontPixels);
    for (HWND part : parts_) SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    DeleteObject(old);
    const Place& panel = kParts[std::size_t(Part::Panel)].place;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        Place p = kParts[i].place;
        if (kParts[i].inPanel) {
            p.x += panel.x;
            p.y += panel.y;
        }
        placeControl(parts_[i], p, dpi);
    }
    POINT frame;
    fitClientArea(hwnd_, kClientWidth, kClientHeight, dpi, 0, 0, SWP_NOMOVE, frame);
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
