#include "ui/win32/MainWindow.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/texts/texts.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/AccessibleName.h"
#include "ui/win32/ContainerPainting.h"
#include "ui/win32/Layout.h"
#include "ui/win32/MessageWindow.h"
#include "ui/win32/Tooltip.h"
#include "win32/text.h"

namespace tirn::win32ui {

namespace {

constexpr wchar_t kMainClass[] = L"TIRN.MainWindow";
constexpr wchar_t kContainerClass[] = L"TIRN.Container";
constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr UINT_PTR kTransferTimerId = 1;

using C = MainWindow::Control;
using design::Kind;

// The window class, styles and extended styles a kind of control is made of.
struct Mapping {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

Mapping mapping(Kind kind) {
    switch (kind) {
    case Kind::Pages: return {WC_TABCONTROLW, 0, 0};
    case Kind::Page:
    case Kind::Bar: return {kContainerClass, 0, WS_EX_CONTROLPARENT};
    case Kind::Label: return {WC_STATICW, SS_NOPREFIX, 0};
    case Kind::ReadOnlyEdit: return {WC_EDITW, ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::Button: return {WC_BUTTONW, BS_PUSHBUTTON, 0};
    case Kind::TypedCombo: return {WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0};
    case Kind::UpDown: return {UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0};
    case Kind::ProgressBar: return {PROGRESS_CLASSW, 0, 0};
    case Kind::GroupBox: return {WC_BUTTONW, BS_GROUPBOX, 0};
    case Kind::StatusBar: return {STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0};
    }
    return {};
}

COLORREF colour(design::Rgb c) { return RGB(c.red, c.green, c.blue); }

// A group box's controls are the page's; their places are the group's plus their own.
Place placeOnContainer(const design::ControlDesign& d) {
    Place p = d.place;
    if (d.parent != design::kWindow && design::control(d.parent).kind == Kind::GroupBox) {
        p.x += design::control(d.parent).place.x;
        p.y += design::control(d.parent).place.y;
    }
    return p;
}

RECT placeInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

MainWindow::MainWindow(const i18n::Catalogue& catalogue, MainWindowLogic::PortOpener openPort,
                       MainWindowLogic::PortDescriber describePort)
    : catalogue_(catalogue), fileChooser_(catalogue), errorBox_([this](const std::string& text) { showErrorBox(hwnd_, catalogue_, text); }) {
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

    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kMainClass, translated(design::kWindowTitle).c_str(), kMainStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    dpi_ = GetDpiForWindow(hwnd_);
    DragAcceptFiles(hwnd_, TRUE);
    createControls();
    placeControls();
    addHints();
    fitFrame(0, 0, SWP_NOMOVE);
    setStatusText(StatusPanel::Port, catalogue_.text(texts::kPortClosed));
    transferTimer_.window = hwnd_;
    logic_ = std::make_unique<MainWindowLogic>(catalogue_, *this, statusTimer_, transferTimer_, std::move(openPort),
                                               std::move(describePort));
    comNumberHintChanged();
}

std::wstring MainWindow::translated(const char* text) const { return win32::widen(catalogue_.text(text)); }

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
    fitClientArea(hwnd_, design::kClientWidth, design::kClientHeight, dpi_, x, y, flags, frame_);
}

void MainWindow::createControls() {
    for (const auto& d : design::kControls) {
        // The pages lie on the window beside the tab control; a group box's controls on its page.
        C container = d.parent;
        while (container != design::kWindow &&
               (design::control(container).kind == Kind::GroupBox || d.kind == Kind::Page))
            container = design::control(container).parent;
        HWND parent = container == design::kWindow ? hwnd_ : control(container);
        const Mapping m = mapping(d.kind);
        const DWORD style = m.style | (d.tabStop ? WS_TABSTOP : 0) | (d.enabled ? 0 : WS_DISABLED);
        // A combo box's text comes from its list; a page's names its tab.
        const bool ownText = d.kind != Kind::TypedCombo && d.kind != Kind::Page;
        controls_[std::size_t(d.id)] =
            createControl(parent, m.windowClass, ownText ? translated(d.text) : L"", style, controlId(d.id), m.exStyle);
    }
    // A group box paints beneath the controls it frames.
    for (const auto& d : design::kControls)
        if (d.kind == Kind::GroupBox)
            SetWindowPos(control(d.id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    int page = 0;
    for (const auto& d : design::kControls) {
        if (d.kind != Kind::Page) continue;
        std::wstring name = translated(d.text);
        tab.pszText = name.data();
        SendMessageW(control(d.parent), TCM_INSERTITEMW, WPARAM(page++), LPARAM(&tab));
    }
    showPage(0);

    HWND speed = control(C::SpeedBox);
    for (const std::string& item : design::speedItems())
        SendMessageW(speed, CB_ADDSTRING, 0, LPARAM(win32::widen(item).c_str()));
    SendMessageW(speed, CB_SETCURSEL, kDefaultSpeedItem, 0);
    SendMessageW(speed, CB_SETMINVISIBLE, design::kSpeedRowsShown, 0);
    speedCompletion_.attach(speed);

    HWND start = control(C::StartAddressBox);
    for (const char* item : design::kStartItems) SendMessageW(start, CB_ADDSTRING, 0, LPARAM(win32::widen(item).c_str()));
    SendMessageW(start, CB_SETCURSEL, design::kDefaultStartItem, 0);
    SendMessageW(start, CB_LIMITTEXT, design::kStartAddressLength, 0);

    HWND upDown = control(C::ComUpDown);
    SendMessageW(upDown, UDM_SETBUDDY, WPARAM(control(C::ComNumberEdit)), 0);
    SendMessageW(upDown, UDM_SETRANGE32, design::kComFirst, design::kComLast);
    SendMessageW(upDown, UDM_SETPOS32, 0, design::kComFirst);

    // Names for screen readers where Windows finds none in a label before the control,
    // and for a list's field, which is heard on its own when it takes the focus.
    for (const auto& d : design::kControls) {
        if (!*d.accessibleName) continue;
        const std::wstring name = translated(d.accessibleName);
        setAccessibleName(control(d.id), name);
        COMBOBOXINFO field{};
        field.cbSize = sizeof field;
        if (d.kind == Kind::TypedCombo && GetComboBoxInfo(control(d.id), &field)) setAccessibleName(field.hwndItem, name);
    }

    SendMessageW(control(C::ProgressBar), PBM_SETRANGE32, 0, 100);
    // The themed status bar ignores a background colour; the plain one shows the signal.
    SetWindowTheme(control(C::StatusBar), L" ", L" ");
}

void MainWindow::placeControls() {
    HFONT oldFont = font_, oldStatusFont = statusFont_;
    font_ = dialogFont(dpi_, design::kFontPixels);
    statusFont_ = dialogFont(dpi_, design::kStatusFontPixels);
    for (std::size_t i = 0; i < controls_.size(); ++i)
        SendMessageW(controls_[i], WM_SETFONT, WPARAM(C(i) == C::StatusBar ? statusFont_ : font_), FALSE);
    DeleteObject(oldFont);
    DeleteObject(oldStatusFont);

    for (const auto& d : design::kControls) {
        const std::size_t i = std::size_t(d.id);
        if (d.kind == Kind::Page) continue;
        const Place p = placeOnContainer(d);
        if (d.kind == Kind::TypedCombo) {
            // The height given is the dropped list's.
            Place dropped = p;
            dropped.height = p.height * (design::kSpeedRowsShown + 1);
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

    int edges[3], edge = 0;
    for (std::size_t i = 0; i < 3; ++i) edges[i] = scaled(edge += design::kStatusPanelWidths[i], dpi_);
    SendMessageW(control(C::StatusBar), SB_SETPARTS, 3, LPARAM(edges));
    if (tooltip_) {
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi_));
        moveHints();
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::addHints() {
    tooltip_ = tooltip::create(hwnd_, scaled(400, dpi_));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const design::ControlDesign& d = design::kControls[i];
        if (!*d.hint) continue;
        HWND container = GetParent(controls_[i]);
        // The COM number's hint is made when it is shown: the device a number opens changes.
        hints_[i] = translated(d.hint);
        wchar_t* text = C(i) == C::ComNumberEdit ? LPSTR_TEXTCALLBACKW : hints_[i].data();
        tooltip::add(tooltip_, container, UINT_PTR(controls_[i]), TTF_IDISHWND | TTF_SUBCLASS, {}, text);
        // A disabled control gets no mouse messages; its container does, over the same area.
        tooltip::add(tooltip_, container, UINT_PTR(controlId(C(i))), TTF_SUBCLASS, placeInParent(controls_[i]), text);
    }
    // The status panels' hints, empty (and so not shown) until there is something to say.
    for (std::size_t i = 0; i < statusHints_.size(); ++i)
        tooltip::add(tooltip_, control(C::StatusBar), statusHintId(StatusPanel(i)), TTF_SUBCLASS,
                     statusPanelPlace(StatusPanel(i)), statusHints_[i].data());
}

RECT MainWindow::statusPanelPlace(StatusPanel p) const {
    RECT r{};
    SendMessageW(control(C::StatusBar), SB_GETRECT, WPARAM(p), LPARAM(&r));
    return r;
}

void MainWindow::moveHints() {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (*design::kControls[i].hint)
            tooltip::move(tooltip_, GetParent(controls_[i]), UINT_PTR(controlId(C(i))), placeInParent(controls_[i]));
    for (std::size_t i = 0; i < statusHints_.size(); ++i)
        tooltip::move(tooltip_, control(C::StatusBar), statusHintId(StatusPanel(i)), statusPanelPlace(StatusPanel(i)));
}

void MainWindow::attach(AboutBox& aboutBox, MessageWindow& messages) {
    aboutBox_ = &aboutBox;
    statusTimer_.window = &messages;
    messages.onTimer = [this] { logic_->statusTimerElapsed(); };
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
        if (page)
            if (HBRUSH brush = seeThroughOnPage(HWND(lParam), HDC(wParam))) return LRESULT(brush);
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
    case WM_DROPFILES:
        onDropFiles(HDROP(wParam));
        return 0;
    case WM_CLOSE:
        logic_->windowClosing();
        if (onClosed) onClosed();
        return 0;
    case WM_ENDSESSION:
        // The session ends without closing the window first.
        if (wParam) logic_->windowClosing();
        break;
    case WM_TIMER:
        if (wParam != kTransferTimerId) break;
        // Once, as asked.
        KillTimer(hwnd_, kTransferTimerId);
        logic_->transferTimeReached();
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
    if (c == C::SpeedBox && code == CBN_EDITCHANGE) speedCompletion_.textChanged();
    if (c == C::ComNumberEdit && code == EN_CHANGE) comNumberHintChanged();
}

// What a screen reader hears of the COM number box follows the number shown
// and the port opened; the tooltip asks for its text as it shows.
void MainWindow::comNumberHintChanged() {
    if (logic_)
        setAccessibleDescription(control(C::ComNumberEdit), CHILDID_SELF,
                                 win32::widen(logic_->comNumberHint(comNumber())));
}

// Plain WM_DROPFILES has no say at the pointer about what is dropped: the
// shell shows several files or a folder as taken. A drop the window's rules
// refuse is let go here unseen.
void MainWindow::onDropFiles(HDROP drop) {
    std::vector<DroppedItem> items(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0));
    for (UINT i = 0; i < items.size(); ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), UINT(path.size())));
        items[i].localPath = win32::narrow(path);
    }
    DragFinish(drop);
    logic_->filesDropped(items);
}

LRESULT MainWindow::onNotify(NMHDR& header) {
    if (header.hwndFrom == control(C::Pages) && header.code == TCN_SELCHANGE) {
        showPage(int(SendMessageW(control(C::Pages), TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (header.hwndFrom == tooltip_ && header.code == TTN_GETDISPINFOW &&
        (HWND(header.idFrom) == control(C::ComNumberEdit) || header.idFrom == UINT_PTR(controlId(C::ComNumberEdit)))) {
        comNumberHint_ = win32::widen(logic_->comNumberHint(comNumber()));
        reinterpret_cast<NMTTDISPINFOW&>(header).lpszText = comNumberHint_.data();
        return 0;
    }
    return 0;
}

void MainWindow::StatusBeat::start() {
    if (window) window->startTimer();
}

void MainWindow::StatusBeat::stop() {
    if (window) window->stopTimer();
}

void MainWindow::TransferTimer::wakeAt(TimePoint when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now()).count();
    // The same id replaces the timer running; the system waits at least 10 ms.
    SetTimer(window, kTransferTimerId, UINT(std::clamp<long long>(left, 0, 0x7FFFFFFF)), nullptr);
}

void MainWindow::TransferTimer::cancelWake() { KillTimer(window, kTransferTimerId); }

MainWindow::Control MainWindow::controlOf(Button b) {
    switch (b) {
    case Button::Port: return C::PortButton;
    case Button::OpenFile: return C::OpenFileButton;
    case Button::Send: return C::SendButton;
    }
    return C::SendButton;
}

HWND MainWindow::button(Button b) const { return control(controlOf(b)); }

void MainWindow::setStatusText(StatusPanel panel, const std::string& text) {
    SendMessageW(control(C::StatusBar), SB_SETTEXTW, WPARAM(panel), LPARAM(win32::widen(text).c_str()));
}

void MainWindow::setCaption(Button b, const std::string& caption) { SetWindowTextW(button(b), win32::widen(caption).c_str()); }

// Both of the button's tools (itself, and its area of the container for when
// it is disabled), and what a screen reader says of it.
void MainWindow::setHint(Button b, const std::string& hint) {
    const HWND handle = button(b);
    const std::size_t i = std::size_t(controlOf(b));
    hints_[i] = win32::widen(hint);
    tooltip::setText(tooltip_, GetParent(handle), UINT_PTR(handle), hints_[i].data());
    tooltip::setText(tooltip_, GetParent(handle), UINT_PTR(controlId(C(i))), hints_[i].data());
    setAccessibleDescription(handle, CHILDID_SELF, hints_[i]);
}

void MainWindow::setEnabled(Button b, bool enabled) {
    HWND target = button(b);
    // A button that goes grey passes the keyboard focus on rather than lose it.
    if (!enabled && GetFocus() == target) SetFocus(GetNextDlgTabItem(hwnd_, target, FALSE));
    EnableWindow(target, enabled);
    // A file may be dropped exactly when one may be opened: refused at the
    // pointer while a file is sent or read.
    if (b == Button::OpenFile) DragAcceptFiles(hwnd_, enabled);
}

void MainWindow::setText(Field f, const std::string& text) {
    switch (f) {
    case Field::FileName: SetWindowTextW(control(C::FileNameEdit), win32::widen(text).c_str()); return;
    case Field::BlockCount: SetWindowTextW(control(C::BlockCountEdit), win32::widen(text).c_str()); return;
    case Field::ChecksumErrors: SetWindowTextW(control(C::ChecksumErrorsEdit), win32::widen(text).c_str()); return;
    case Field::StartAddress:
        // Only the user's changes are checked, not the program's own.
        writingStartAddress_ = true;
        SetWindowTextW(control(C::StartAddressBox), win32::widen(text).c_str());
        writingStartAddress_ = false;
        return;
    }
}

std::string MainWindow::startAddress() const { return win32::narrow(windowText(control(C::StartAddressBox))); }

void MainWindow::setProgressMax(int max) { SendMessageW(control(C::ProgressBar), PBM_SETRANGE32, 0, std::max(max, 1)); }

void MainWindow::setProgressPos(int pos) { SendMessageW(control(C::ProgressBar), PBM_SETPOS, WPARAM(pos), 0); }

void MainWindow::setStatusColour(StatusColour c) {
    const COLORREF background = c == StatusColour::Normal  ? CLR_DEFAULT
                                : c == StatusColour::Green ? colour(design::kSignalGreen)
                                                           : colour(design::kSignalRed);
    SendMessageW(control(C::StatusBar), SB_SETBKCOLOR, 0, LPARAM(background));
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

std::optional<std::string> MainWindow::chooseFile() { return fileChooser_.chooseFile(hwnd_); }

int MainWindow::comNumber() const { return int(SendMessageW(control(C::ComUpDown), UDM_GETPOS32, 0, 0)); }

int MainWindow::speedIndex() const {
    // The item whose text is shown, in any case, as completion or the list left it; none for other texts.
    const std::wstring shown = windowText(control(C::SpeedBox));
    if (shown.empty()) return -1;
    const LRESULT item = SendMessageW(control(C::SpeedBox), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(shown.c_str()));
    return item == CB_ERR ? -1 : int(item);
}

void MainWindow::showError(const std::string& text) { errorBox_(text); }

void MainWindow::setComNumber(int comNumber) {
    // The up-down writes the number into its buddy.
    SendMessageW(control(C::ComUpDown), UDM_SETPOS32, 0, comNumber);
}

void MainWindow::setSpeedIndex(int item) { SendMessageW(control(C::SpeedBox), CB_SETCURSEL, WPARAM(item), 0); }

std::optional<DialogStart> MainWindow::dialogStart() const { return fileChooser_.dialogStart(); }

void MainWindow::setDialogStart(const DialogStart& start) { fileChooser_.setDialogStart(start); }

void MainWindow::setWindowTitle(const std::string& title) { SetWindowTextW(hwnd_, win32::widen(title).c_str()); }

void MainWindow::setStatusHint(StatusPanel panel, const std::string& hint) {
    const std::size_t i = std::size_t(panel);
    statusHints_[i] = win32::widen(hint);
    tooltip::setText(tooltip_, control(C::StatusBar), statusHintId(panel), statusHints_[i].data());
    // A status bar's parts are its accessible children, counted from 1.
    setAccessibleDescription(control(C::StatusBar), long(i) + 1, statusHints_[i]);
}

void MainWindow::setTaskbarProgress(TaskbarProgress state, double fraction) {
    taskbarButton_.showProgress(hwnd_, state, fraction);
}

// The window itself, or a box it owns (the About box, an error box).
bool MainWindow::windowActive() const {
    HWND active = GetForegroundWindow();
    return active && (active == hwnd_ || GetAncestor(active, GA_ROOTOWNER) == hwnd_);
}

// The taskbar button flashes until the window is activated.
void MainWindow::callAttention(const std::string&, const std::string&) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = hwnd_;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

}  // namespace tirn::win32ui
