#include "ui/win32/MainWindow.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "app/texts.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/HolderWindow.h"
#include "ui/win32/Layout.h"
#include "ui/win32/Text.h"

namespace tirn::win32ui {

namespace {

constexpr wchar_t kMainClass[] = L"TIRN.MainWindow";
constexpr wchar_t kContainerClass[] = L"TIRN.Container";
constexpr int kClientWidth = 482, kClientHeight = 230;
constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int kFontPixels = 12;
// A size smaller than the window's lets the longest outcome fit its 150 pixels.
constexpr int kStatusFontPixels = 11;
constexpr int kStatusPartEdges[3] = {200, 350, 450};
constexpr COLORREF kGreen = RGB(0, 128, 0), kRed = RGB(255, 0, 0);

using C = MainWindow::Control;

enum class Parent { Main, PortBar, LoaderPage, ErrorsGroup, TirnPage };

struct Design {
    const wchar_t* windowClass;
    std::wstring text;
    DWORD style;
    DWORD exStyle;
    Parent parent;
    Place place;  // in an error group's control: relative to the group
    std::wstring hint;
};

constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kTypedCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kLabel = SS_NOPREFIX;

const Design& design(C c) {
    static const Design kDesigns[] = {
        /* Pages */ {WC_TABCONTROLW, L"", WS_TABSTOP, 0, Parent::Main, {0, 32, 481, 180}, L""},
        /* LoaderPage */ {kContainerClass, L"", 0, WS_EX_CONTROLPARENT, Parent::Main, {}, L""},
        /* OpenFileButton */
        {WC_BUTTONW, wide(texts::kOpenFile), kPushButton, 0, Parent::LoaderPage, {200, 16, 129, 25},
         L"Выбрать файл для  выгрузки в TIRN"},
        /* FileNameEdit */
        {WC_EDITW, L"", kReadOnly, WS_EX_CLIENTEDGE, Parent::LoaderPage, {24, 16, 169, 24}, L"Имя файла"},
        /* SendButton */
        {WC_BUTTONW, wide(texts::kSend), kPushButton | WS_DISABLED, 0, Parent::LoaderPage, {352, 8, 113, 41},
         L"Выгрузить файл в TIRN"},
        /* StartAddressLabel */ {WC_STATICW, L"Начальный Адрес в ОЗУ:", kLabel, 0, Parent::LoaderPage, {24, 59}, L""},
        /* StartAddressBox */ {WC_COMBOBOXW, L"", kTypedCombo, 0, Parent::LoaderPage, {200, 56, 73, 24}, L""},
        /* BlockCountLabel */ {WC_STATICW, L"Количество Блоков:", kLabel, 0, Parent::LoaderPage, {56, 94}, L""},
        /* BlockCountEdit */
        {WC_EDITW, L"0", kReadOnly, WS_EX_CLIENTEDGE, Parent::LoaderPage, {200, 88, 49, 24},
         L"Количество выгружаемых Блоков"},
        /* ProgressBar */ {PROGRESS_CLASSW, L"", 0, 0, Parent::LoaderPage, {8, 120, 457, 17}, L""},
        /* ChecksumLabel */ {WC_STATICW, L"КС :", kLabel, 0, Parent::ErrorsGroup, {32, 20}, L""},
        /* ChecksumErrorsEdit */
        {WC_EDITW, L"0", kReadOnly, WS_EX_CLIENTEDGE, Parent::ErrorsGroup, {72, 16, 41, 24},
         L"Кол-во несовпадений контр. суммы за сеанс"},
        // Last on its page, so that it paints beneath the controls it frames.
        /* ErrorsGroup */ {WC_BUTTONW, L"Ошибки передачи", BS_GROUPBOX, 0, Parent::LoaderPage, {320, 64, 145, 49}, L""},
        /* TirnPage */ {kContainerClass, L"", 0, WS_EX_CONTROLPARENT, Parent::Main, {}, L""},
        /* ReservedLabel */ {WC_STATICW, L"Зарезервировано :)", kLabel, 0, Parent::TirnPage, {160, 64}, L""},
        /* PortBar */ {kContainerClass, L"", 0, WS_EX_CONTROLPARENT, Parent::Main, {0, 0, 481, 25}, L""},
        /* ComLabel */ {WC_STATICW, L"COM", kLabel, 0, Parent::PortBar, {53, 3}, L""},
        /* ComNumberEdit */
        {WC_EDITW, L"1", kReadOnly, WS_EX_CLIENTEDGE, Parent::PortBar, {88, 0, 25, 24}, wide(texts::kComNumberHint)},
        /* ComUpDown */
        {UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_TABSTOP, 0, Parent::PortBar,
         {113, 0, 24, 24}, L"Изменить номер СОМ-порта"},
        /* PortButton */
        {WC_BUTTONW, wide(texts::kOpen), kPushButton, 0, Parent::PortBar, {272, 0, 81, 25},
         L"Открыть/Закрыть СОМ-порт"},
        /* AboutButton */ {WC_BUTTONW, L"?", kPushButton, 0, Parent::PortBar, {456, 0, 25, 25}, L""},
        /* SpeedBox */ {WC_COMBOBOXW, L"", kTypedCombo, 0, Parent::PortBar, {152, 0, 105, 24}, L""},
        /* StatusBar */
        {STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, Parent::Main, {0, 211, 482, 19},
         L""},
    };
    static_assert(std::size(kDesigns) == std::size_t(C::Count));
    return kDesigns[std::size_t(c)];
}

constexpr const wchar_t* kSpeedItems[] = {L"br1200",  L"br2400",  L"br4800",  L"br9600",  L"br14400",
                                          L"br19200", L"br38400", L"br56000", L"br57600", L"br115200"};
constexpr int kSpeedRowsShown = 10;

RECT placeInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The bar across the top is raised, as a panel is.
void paintRaised(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    EndPaint(hwnd, &ps);
}

bool hasClass(HWND w, std::initializer_list<const wchar_t*> classes) {
    wchar_t name[32] = {};
    GetClassNameW(w, name, 32);
    for (const wchar_t* c : classes)
        if (lstrcmpiW(name, c) == 0) return true;
    return false;
}

// Paints a page with the themed tab body; false without visual styles.
bool paintPageBody(HWND page, HDC dc) {
    HTHEME theme = IsAppThemed() ? OpenThemeData(page, L"TAB") : nullptr;
    if (!theme) return false;
    RECT r;
    GetClientRect(page, &r);
    DrawThemeBackground(theme, dc, TABP_BODY, 0, &r, nullptr);
    CloseThemeData(theme);
    return true;
}

std::wstring comboItem(HWND combo, int item) {
    std::wstring text(std::size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(item), 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(item), LPARAM(text.data()))));
    return text;
}

}  // namespace

MainWindow::MainWindow(MainWindowLogic::PortOpener openPort, MainWindowLogic::PortDescriber describePort)
    : errorBox_([this](const std::string& text) { showErrorBox(hwnd_, text); }) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpfnWndProc = &MainWindow::windowProc;
        wc.lpszClassName = kMainClass;
        wc.hIcon = LoadIconW(wc.hInstance, L"TIRN");
        RegisterClassExW(&wc);
        wc.lpfnWndProc = &MainWindow::containerProc;
        wc.lpszClassName = kContainerClass;
        wc.hIcon = nullptr;
        RegisterClassExW(&wc);
        return true;
    }();
    (void)registered;

    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kMainClass, L"TIRN Вектор06Ц", kMainStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    dpi_ = GetDpiForWindow(hwnd_);
    createControls();
    placeControls();
    addHints();
    fitFrame(0, 0, SWP_NOMOVE);
    setStatusText(StatusPanel::Port, texts::kPortClosed);
    logic_ = std::make_unique<MainWindowLogic>(*this, statusTimer_, std::move(openPort), std::move(describePort));
}

// The logic goes first: its port may still hand deliveries to the controls.
MainWindow::~MainWindow() {
    logic_.reset();
    DestroyWindow(hwnd_);
    DeleteObject(font_);
    DeleteObject(statusFont_);
}

// The client area is fixed; the frame around it is the system's. The frame
// is measured as drawn, for a system that scales it otherwise than it says.
void MainWindow::fitFrame(int x, int y, UINT flags) {
    fitClientArea(hwnd_, kClientWidth, kClientHeight, dpi_, x, y, flags, frame_);
}

void MainWindow::createControls() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Design& d = design(C(i));
        HWND parent = hwnd_;
        switch (d.parent) {
        case Parent::Main: break;
        case Parent::PortBar: parent = control(C::PortBar); break;
        case Parent::LoaderPage:
        case Parent::ErrorsGroup: parent = control(C::LoaderPage); break;
        case Parent::TirnPage: parent = control(C::TirnPage); break;
        }
        controls_[i] = createControl(parent, d.windowClass, d.text, d.style, controlId(C(i)), d.exStyle);
    }

    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    const wchar_t* pageNames[] = {L"Загрузчик", L"TIRN"};
    for (int i = 0; i < 2; ++i) {
        tab.pszText = const_cast<wchar_t*>(pageNames[i]);
        SendMessageW(control(C::Pages), TCM_INSERTITEMW, WPARAM(i), LPARAM(&tab));
    }
    showPage(0);

    HWND speed = control(C::SpeedBox);
    for (const wchar_t* item : kSpeedItems) SendMessageW(speed, CB_ADDSTRING, 0, LPARAM(item));
    SendMessageW(speed, CB_SETCURSEL, kDefaultSpeedItem, 0);
    SendMessageW(speed, CB_SETMINVISIBLE, kSpeedRowsShown, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(speed, &info)) SetWindowSubclass(info.hwndItem, &MainWindow::speedEditProc, 1, DWORD_PTR(this));

    HWND start = control(C::StartAddressBox);
    for (const char* item : {texts::kStartOfImage, texts::kDefaultStart})
        SendMessageW(start, CB_ADDSTRING, 0, LPARAM(wide(item).c_str()));
    SendMessageW(start, CB_SETCURSEL, 1, 0);
    SendMessageW(start, CB_LIMITTEXT, 5, 0);

    HWND upDown = control(C::ComUpDown);
    SendMessageW(upDown, UDM_SETBUDDY, WPARAM(control(C::ComNumberEdit)), 0);
    SendMessageW(upDown, UDM_SETRANGE32, 1, kMaxComNumber);
    SendMessageW(upDown, UDM_SETPOS32, 0, 1);

    SendMessageW(control(C::ProgressBar), PBM_SETRANGE32, 0, 100);
    // The themed status bar ignores a background colour; the plain one shows the signal.
    SetWindowTheme(control(C::StatusBar), L" ", L" ");
}

void MainWindow::placeControls() {
    HFONT oldFont = font_, oldStatusFont = statusFont_;
    font_ = dialogFont(dpi_, kFontPixels);
    statusFont_ = dialogFont(dpi_, kStatusFontPixels);
    for (std::size_t i = 0; i < controls_.size(); ++i)
        SendMessageW(controls_[i], WM_SETFONT, WPARAM(C(i) == C::StatusBar ? statusFont_ : font_), FALSE);
    DeleteObject(oldFont);
    DeleteObject(oldStatusFont);

    const Place group = design(C::ErrorsGroup).place;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Design& d = design(C(i));
        if (C(i) == C::LoaderPage || C(i) == C::TirnPage) continue;
        Place p = d.place;
        if (d.parent == Parent::ErrorsGroup) {
            p.x += group.x;
            p.y += group.y;
        }
        if (d.windowClass == std::wstring_view(WC_COMBOBOXW)) {
            // The height given is the dropped list's.
            Place dropped = p;
            dropped.height = p.height * (kSpeedRowsShown + 1);
            placeControl(controls_[i], dropped, dpi_);
            // The field takes its height from its item height, counted differently by each
            // system's combo box: step to the height drawn.
            const int target = scaled(p.height, dpi_);
            int request = int(SendMessageW(controls_[i], CB_GETITEMHEIGHT, WPARAM(-1), 0));
            for (int pass = 0; pass < 3; ++pass) {
                RECT field;
                GetWindowRect(controls_[i], &field);
                const int error = target - (field.bottom - field.top);
                if (error == 0) break;
                request += error;
                SendMessageW(controls_[i], CB_SETITEMHEIGHT, WPARAM(-1), request);
            }
            continue;
        }
        placeControl(controls_[i], p, dpi_);
    }

    // The pages fill the tab control's display area. The tab control comes
    // first in the keyboard order and so lies above them: it gives up that
    // area, in painting and to the mouse.
    HWND tabs = control(C::Pages);
    RECT area, whole;
    GetClientRect(tabs, &whole);
    area = whole;
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    HRGN outside = CreateRectRgnIndirect(&whole), inside = CreateRectRgnIndirect(&area);
    CombineRgn(outside, outside, inside, RGN_DIFF);
    DeleteObject(inside);
    SetWindowRgn(tabs, outside, TRUE);
    MapWindowPoints(tabs, hwnd_, reinterpret_cast<POINT*>(&area), 2);
    for (C page : {C::LoaderPage, C::TirnPage})
        SetWindowPos(control(page), nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);

    int edges[3];
    for (int i = 0; i < 3; ++i) edges[i] = scaled(kStatusPartEdges[i], dpi_);
    SendMessageW(control(C::StatusBar), SB_SETPARTS, 3, LPARAM(edges));
    if (tooltip_) {
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi_));
        moveHints();
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::addHints() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    // Line breaks in a hint need a width to break at.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi_));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Design& d = design(C(i));
        if (d.hint.empty()) continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = GetParent(controls_[i]);
        tool.uId = UINT_PTR(controls_[i]);
        // The COM number's hint is made when it is shown: the device a number opens changes.
        tool.lpszText = C(i) == C::ComNumberEdit ? LPSTR_TEXTCALLBACKW : const_cast<wchar_t*>(d.hint.c_str());
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
        // A disabled control gets no mouse messages; its container does, over the same area.
        tool.uFlags = TTF_SUBCLASS;
        tool.uId = UINT_PTR(controlId(C(i)));
        tool.rect = placeInParent(controls_[i]);
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    }
}

void MainWindow::moveHints() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (design(C(i)).hint.empty()) continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = GetParent(controls_[i]);
        tool.uId = UINT_PTR(controlId(C(i)));
        tool.rect = placeInParent(controls_[i]);
        SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, LPARAM(&tool));
    }
}

void MainWindow::attach(AboutBox& aboutBox, HolderWindow& holder) {
    aboutBox_ = &aboutBox;
    holder_ = &holder;
    statusTimer_.holder = &holder;
    holder.onTimer = [this] { logic_->statusTimerElapsed(); };
}

void MainWindow::showPage(int page) {
    SendMessageW(control(C::Pages), TCM_SETCURSEL, WPARAM(page), 0);
    ShowWindow(control(C::LoaderPage), page == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(control(C::TirnPage), page == 1 ? SW_SHOW : SW_HIDE);
}

void MainWindow::showAbout() {
    if (aboutBox_) aboutBox_->showModal();
}

bool MainWindow::preTranslate(MSG& msg) { return IsDialogMessageW(hwnd_, &msg); }

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

// The bar and the pages hand their controls' notifications to the window.
LRESULT CALLBACK MainWindow::containerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(GetAncestor(hwnd, GA_ROOT), GWLP_USERDATA));
    const bool page = self && (hwnd == self->control(C::LoaderPage) || hwnd == self->control(C::TirnPage));
    switch (message) {
    case WM_ERASEBKGND:
        // With visual styles a page wears the tab control's body, as a dialog's tab page does.
        if (page && paintPageBody(hwnd, HDC(wParam))) return 1;
        break;
    case WM_CTLCOLORSTATIC:
        // Labels and the group box's title show the page through them; read-only edits keep their own face.
        if (page && IsAppThemed() && hasClass(HWND(lParam), {WC_STATICW, WC_BUTTONW})) {
            SetBkMode(HDC(wParam), TRANSPARENT);
            DrawThemeParentBackground(HWND(lParam), HDC(wParam), nullptr);
            return LRESULT(GetStockObject(NULL_BRUSH));
        }
        [[fallthrough]];
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    case WM_PAINT:
        if (self && hwnd == self->control(C::PortBar)) {
            paintRaised(hwnd);
            return 0;
        }
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Notes a deletion, so that the speed box does not complete what was just removed.
LRESULT CALLBACK MainWindow::speedEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) {
    auto* window = reinterpret_cast<MainWindow*>(self);
    const bool deleting = (message == WM_CHAR && wParam == VK_BACK) || (message == WM_KEYDOWN && wParam == VK_DELETE);
    if (deleting) window->speedDeleting_ = true;
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (deleting) window->speedDeleting_ = false;
    return result;
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (lParam) onCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_GETMINMAXINFO: {
        const POINT size = frame_;
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMinTrackSize = limits.ptMaxTrackSize = limits.ptMaxSize = size;
        return 0;
    }
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        placeControls();
        // Where the system suggests, at the size the client area needs.
        const RECT& suggested = *reinterpret_cast<RECT*>(lParam);
        fitFrame(suggested.left, suggested.top, 0);
        return 0;
    }
    case WM_CLOSE:
        if (onClosed) onClosed();
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::onCommand(int id, int code) {
    const C c = C(id - controlId(C(0)));
    if (code == BN_CLICKED) {
        switch (c) {
        case C::PortButton: return logic_->portButtonClicked();
        case C::OpenFileButton: return logic_->openFileClicked();
        case C::SendButton: return logic_->sendButtonClicked();
        case C::AboutButton: return showAbout();
        default: return;
        }
    }
    if (c == C::StartAddressBox && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
        if (writingStartAddress_) return;
        // The list's pick is not yet in the field when this arrives; put it there to be checked.
        if (code == CBN_SELCHANGE) {
            HWND box = control(C::StartAddressBox);
            const LRESULT item = SendMessageW(box, CB_GETCURSEL, 0, 0);
            if (item != CB_ERR) SetWindowTextW(box, comboItem(box, int(item)).c_str());
        }
        return logic_->startAddressChanged();
    }
    if (c == C::SpeedBox && code == CBN_EDITCHANGE && !speedDeleting_) completeSpeed();
}

// Typing the beginning of an item's text completes it to that item, the added
// part selected so that typing on replaces it.
void MainWindow::completeSpeed() {
    HWND box = control(C::SpeedBox);
    const std::wstring typed = windowText(box);
    if (typed.empty()) return;
    const LRESULT item = SendMessageW(box, CB_FINDSTRING, WPARAM(-1), LPARAM(typed.c_str()));
    if (item == CB_ERR) return;
    const std::wstring full = comboItem(box, int(item));
    if (full.size() <= typed.size()) return;
    SetWindowTextW(box, (typed + full.substr(typed.size())).c_str());
    SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(typed.size(), -1));
}

LRESULT MainWindow::onNotify(NMHDR& header) {
    if (header.hwndFrom == control(C::Pages) && header.code == TCN_SELCHANGE) {
        showPage(int(SendMessageW(control(C::Pages), TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (header.hwndFrom == tooltip_ && header.code == TTN_GETDISPINFOW &&
        (HWND(header.idFrom) == control(C::ComNumberEdit) || header.idFrom == UINT_PTR(controlId(C::ComNumberEdit)))) {
        comNumberHint_ = wide(logic_->comNumberHint(comNumber()));
        reinterpret_cast<NMTTDISPINFOW&>(header).lpszText = comNumberHint_.data();
        return 0;
    }
    return 0;
}

void MainWindow::TimerOnHolder::start() {
    if (holder) holder->startTimer();
}

void MainWindow::TimerOnHolder::stop() {
    if (holder) holder->stopTimer();
}

HWND MainWindow::button(Button b) const {
    switch (b) {
    case Button::Port: return control(C::PortButton);
    case Button::OpenFile: return control(C::OpenFileButton);
    case Button::Send: return control(C::SendButton);
    }
    return nullptr;
}

void MainWindow::setStatusText(StatusPanel panel, const std::string& text) {
    SendMessageW(control(C::StatusBar), SB_SETTEXTW, WPARAM(panel), LPARAM(wide(text).c_str()));
}

void MainWindow::setCaption(Button b, const std::string& caption) { SetWindowTextW(button(b), wide(caption).c_str()); }

void MainWindow::setEnabled(Button b, bool enabled) {
    HWND target = button(b);
    // A button that goes grey passes the keyboard focus on rather than lose it.
    if (!enabled && GetFocus() == target) SetFocus(GetNextDlgTabItem(hwnd_, target, FALSE));
    EnableWindow(target, enabled);
}

void MainWindow::setText(Field f, const std::string& text) {
    switch (f) {
    case Field::FileName: SetWindowTextW(control(C::FileNameEdit), wide(text).c_str()); return;
    case Field::BlockCount: SetWindowTextW(control(C::BlockCountEdit), wide(text).c_str()); return;
    case Field::ChecksumErrors: SetWindowTextW(control(C::ChecksumErrorsEdit), wide(text).c_str()); return;
    case Field::StartAddress:
        // Only the user's changes are checked, not the program's own.
        writingStartAddress_ = true;
        SetWindowTextW(control(C::StartAddressBox), wide(text).c_str());
        writingStartAddress_ = false;
        return;
    }
}

std::string MainWindow::startAddress() const { return narrow(windowText(control(C::StartAddressBox))); }

void MainWindow::setProgressMax(int max) { SendMessageW(control(C::ProgressBar), PBM_SETRANGE32, 0, std::max(max, 1)); }

void MainWindow::setProgressPos(int pos) { SendMessageW(control(C::ProgressBar), PBM_SETPOS, WPARAM(pos), 0); }

void MainWindow::setStatusColour(StatusColour c) {
    statusBarColour_ = c == StatusColour::Normal ? CLR_DEFAULT : c == StatusColour::Green ? kGreen : kRed;
    SendMessageW(control(C::StatusBar), SB_SETBKCOLOR, 0, LPARAM(statusBarColour_));
    InvalidateRect(control(C::StatusBar), nullptr, TRUE);
}

void MainWindow::processEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the loop that owns it.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        if (!preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

std::optional<std::string> MainWindow::chooseFile() {
    return holder_ ? holder_->chooseFile(hwnd_) : std::nullopt;
}

int MainWindow::comNumber() const { return int(SendMessageW(control(C::ComUpDown), UDM_GETPOS32, 0, 0)); }

int MainWindow::speedIndex() const {
    // The item whose text is shown, in any case, as completion or the list left it; none for other texts.
    const std::wstring shown = windowText(control(C::SpeedBox));
    if (shown.empty()) return -1;
    const LRESULT item = SendMessageW(control(C::SpeedBox), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(shown.c_str()));
    return item == CB_ERR ? -1 : int(item);
}

void MainWindow::showError(const std::string& text) { errorBox_(text); }

}  // namespace tirn::win32ui
