/*
 * Drives the real main window for tests by sending it the messages a user or the system would
 * cause, and reads its state back from the Win32 controls. Each window keeps its settings under a
 * registry key made for the test, and error texts go to a list instead of a box. Input helpers
 * mostly send a message and then pump the queue, so that posted work is done before the test
 * looks. Modal boxes block their caller, so a timer set beforehand inspects and closes them from
 * inside their own message loop.
 */
#include "window.h"

#include <commctrl.h>
#include <oleacc.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ui/win32/Layout.h"
#include "win32/text.h"

namespace tirn::test {
std::unique_ptr<FaceDriver> makeFace(std::string_view language, StoreBefore store) {
    // The window shares this key, so it starts from whatever is prepared below, and the registry
    // tree is deleted only when the last holder lets go.
    auto key = std::make_shared<win32ui::test::SettingsKey>();
    HKEY h = nullptr;
    switch (store) {
    case StoreBefore::Nothing: break;
    case StoreBefore::NotTheWindows: {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(key->name).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                            nullptr) != ERROR_SUCCESS)
            ADD_FAILURE() << "cannot make " << key->name;
        const std::wstring file = L"C:\\notes\\cable.txt";
        // The size of a REG_SZ counts bytes with the closing NUL: 18 characters take (18 + 1) * 2
        // = 38.
        RegSetValueExW(h, L"LastFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                       DWORD((file.size() + 1) * sizeof(wchar_t)));
        const DWORD speed = 9600;
        RegSetValueExW(h, L"speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&speed), sizeof speed);
        RegCloseKey(h);
        break;
    }
    case StoreBefore::Unwritable:
        // No lasting key can be made under one that ends with the session.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(key->name).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
            ADD_FAILURE() << "cannot make " << key->name;
        RegCloseKey(h);
        // Only the window's key moves down a level. The name stays that of the volatile parent, so
        // the destructor still removes the whole tree.
        key->windowKey = key->name + "\\TIRN";
        break;
    }
    return std::make_unique<win32ui::test::Window>(key, language);
}

std::unique_ptr<FaceDriver> restartFace(std::unique_ptr<FaceDriver> face) {
    auto& window = static_cast<win32ui::test::Window&>(*face);
    window.closeWindow();
    // The key and the language are copied before the old window goes. Without this second owner
    // the key could be deleted along with the window, and the new one would find no settings.
    const auto settingsKey = window.settingsKey;
    const std::string language(window.catalogue.language());
    face.reset();
    return std::make_unique<win32ui::test::Window>(settingsKey, language);
}
}  // namespace tirn::test

namespace tirn::win32ui::test {

namespace {

design::Rgb rgb(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

void key(HWND target, UINT virtualKey) {
    SendMessageW(target, WM_KEYDOWN, virtualKey, 1);
    // Bits 30 and 31 mark a key that was down and is now released; the low 1 is the repeat count.
    SendMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
    pump();
}

// A window's rectangle in the client coordinates of another.
RECT placeIn(HWND w, HWND reference) {
    RECT r;
    GetWindowRect(w, &r);
    // A RECT is passed as its two corner points; the null source window means screen coordinates.
    MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

std::string textOf(HWND window) { return win32::narrow(windowText(window)); }

SettingsKey::SettingsKey() {
    static int made = 0;
    // The process id keeps test programs running side by side apart, and the counter does so for
    // the keys within one process.
    name = "Software\\TIRN-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    windowKey = name;
}

SettingsKey::~SettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, win32::widen(name).c_str()); }

Window::Window(std::shared_ptr<SettingsKey> key, std::string_view language)
    : FaceDriver(language),
      settingsKey(key ? std::move(key) : std::make_shared<SettingsKey>()),
      settings(settingsKey->windowKey),
      mainWindow(
          catalogue,
          [this](int comNumber, int baud) -> std::unique_ptr<Port> {
              // Noted before the port is made, so an attempt that fails is listed too.
              opened.emplace_back(comNumber, baud);
              if (openPort) return openPort(comNumber, baud);
              return std::make_unique<ControllerPort>(windowDispatcher, &port);
          },
          [this](int comNumber) {
              // Without a describePort the answer carries the number and otherwise only the
              // defaults of PortInfo.
              PortInfo nothing;
              nothing.comNumber = comNumber;
              return describePort ? describePort(comNumber) : nothing;
          }),
      aboutBox(catalogue, mainWindow.hwnd()),
      messages() {
    messages.serve(windowDispatcher);
    mainWindow.attach(aboutBox, messages);
    // A real box would wait for a user; the text is kept for the test to compare.
    // withRealErrorBox() swaps this out for a while.
    mainWindow.setErrorBox([this](const std::string& text) { errorBoxes.push_back(text); });
    mainWindow.logic().rememberIn(settings, [this](const std::string& line) { settingsWarnings.push_back(line); });
    ShowWindow(mainWindow.hwnd(), SW_SHOW);
    SetForegroundWindow(mainWindow.hwnd());
    UpdateWindow(mainWindow.hwnd());
    pump();
}

std::string Window::settingsContents() const { return keyContents(settingsKey->windowKey); }

std::string keyContents(const std::string& key) {
    HKEY h = nullptr;
    // A missing key reads "(none)", while a key that exists but is empty gives an empty string.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win32::widen(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "(none)";
    std::string all;
    wchar_t name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        // The sizes go in as room and come back as lengths used, so they must be set again on each
        // pass.
        DWORD length = 256, type = 0, size = sizeof data;
        if (RegEnumValueW(h, i, name, &length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        all += win32::narrow(std::wstring(name, length)) + " " + std::to_string(type) + ":";
        // Data is written as decimal bytes, lowest address first: the REG_DWORD speed of 9600
        // (0x2580) becomes "speed 4: 128 37 0 0".
        for (DWORD b = 0; b < size; ++b) all += " " + std::to_string(data[b]);
        all += "\n";
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(h, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // Subkeys are listed by name alone; their values are not read.
        all += "[" + win32::narrow(std::wstring(name, length)) + "]\n";
    }
    RegCloseKey(h);
    return all;
}

Window::~Window() {
    if (elsewhere) DestroyWindow(elsewhere);
}

HWND Window::field(C combo) const {
    COMBOBOXINFO info{};
    // The system checks cbSize to know the structure, so it must be set before the call.
    info.cbSize = sizeof info;
    GetComboBoxInfo(get(combo), &info);
    return info.hwndItem;
}

void Window::click(C c) {
    if (!enabled(c)) return;
    // Sent, not posted: the click returns when its handler has finished. For a button that opens a
    // modal box, that is after the box has closed.
    SendMessageW(get(c), BM_CLICK, 0, 0);
}

// Where the mouse would press on one of the up-down control's arrows.
void Window::clickArrow(bool up) {
    HWND upDown = get(C::ComUpDown);
    RECT r;
    GetClientRect(upDown, &r);
    // The arrows share the height, so the point lies in the middle of one half: in a control 20
    // high, y is 5 for up and 15 for down.
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    SendMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The release follows before any message is pumped, so the control's repeat timer has no turn
    // and the press counts once.
    SendMessageW(upDown, WM_LBUTTONUP, 0, at);
    pump();
}

void Window::arrowKey(C c, bool up) {
    // In a typed combo the inner edit holds the focus and receives the keys, not the combo itself.
    HWND target = design::control(c).kind == design::Kind::TypedCombo ? field(c) : get(c);
    SetFocus(target);
    key(target, up ? VK_UP : VK_DOWN);
}

void Window::type(C combo, const std::string& text) {
    HWND edit = field(combo);
    SetFocus(edit);
    for (wchar_t ch : win32::widen(text)) SendMessageW(edit, WM_CHAR, WPARAM(ch == L'\b' ? VK_BACK : ch), 1);
    pump();
}

void Window::retype(C combo, const std::string& text) {
    // Selecting from 0 to -1 takes the whole text, and the backspace then erases it, so the new
    // text is typed into an empty field.
    SendMessageW(field(combo), EM_SETSEL, 0, -1);
    SendMessageW(field(combo), WM_CHAR, VK_BACK, 1);
    type(combo, text);
}

void Window::focusFirst() {
    for (const auto& d : design::kControls)
        if (d.tabStop) {
            // The order of kControls decides which tab stop counts as first.
            SetFocus(get(d.id));
            return;
        }
}

void Window::pressTab() {
    // The key as the program's loop receives it.
    MSG key{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // The message is not dispatched afterwards, so a change of focus comes from preTranslate
    // alone.
    mainWindow.preTranslate(key);
    pump();
}

void Window::pickFile(std::optional<std::string> path) {
    // The path is captured by value because the chooser stays set after this call has returned.
    mainWindow.fileChooser().setChooser([path] { return path; });
    // Even a click that reaches a grey button does nothing.
    SendMessageW(get(C::OpenFileButton), BM_CLICK, 0, 0);
    pump();
}

void Window::pickFileUnder(int filter, const std::string& path) {
    mainWindow.fileChooser().setChooser([this, filter, path] {
        FileChooser& chooser = mainWindow.fileChooser();
        // Set while the chooser runs, as a user changes the filter inside an open dialog; the
        // folder is kept as it was.
        chooser.setDialogStart({chooser.dialogStart().folder, filter});
        return std::optional(path);
    });
    SendMessageW(get(C::OpenFileButton), BM_CLICK, 0, 0);
    pump();
}

// As the frame's close button does.
void Window::closeWindow() {
    SendMessageW(mainWindow.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
}

void Window::workElsewhere() {
    elsewhere = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(elsewhere);
    pump();
}

std::optional<bool> Window::drop(const std::vector<std::string>& items) {
    // The shell drops nothing on a window that does not take files.
    if (!(GetWindowLongPtrW(mainWindow.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return false;
    // Two items "a" and "b" become a, NUL, b, NUL, NUL.
    std::wstring list;
    for (const std::string& item : items) list += win32::widen(item) + L'\0';
    list += L'\0';
    // The block as the shell makes it: the header, then the wide names, each
    // ended by a NUL and the whole by another. The window frees it.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // The offset from the start of the block to the names, which follow the header directly.
    header->pFiles = sizeof(DROPFILES);
    header->pt = {20, 20};
    header->fWide = TRUE;
    std::memcpy(header + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    // Once posted, the block belongs to the receiver and must not be touched here. The pump below
    // delivers the message before the return.
    PostMessageW(mainWindow.hwnd(), WM_DROPFILES, WPARAM(block), 0);
    pump();
    return std::nullopt;
}

tirn::test::AboutBoxSeen Window::showAbout() {
    tirn::test::AboutBoxSeen seen;
    // Must be set before the click below, which does not return while the box is open. The check
    // runs from a timer inside the box's loop.
    whenModal(mainWindow.hwnd(), [&](HWND modal) {
        if (modal != aboutBox.hwnd()) return;
        seen.title = textOf(modal);
        RECT client;
        GetClientRect(modal, &client);
        seen.width = client.right;
        seen.height = client.bottom;
        for (const auto& part : design::kAboutParts) seen.texts.push_back(textOf(aboutBox.part(part.id)));
        seen.ownerDisabled = !IsWindowEnabled(mainWindow.hwnd());
        seen.okFocused = GetFocus() == aboutBox.part(AboutBox::Part::Ok);
        seen.okDefault = LOWORD(SendMessageW(modal, DM_GETDEFID, 0, 0)) == IDOK;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(modal, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT frame;
        GetWindowRect(modal, &frame);
        // Sums of opposite edges are compared, which are twice the centres, so no half pixel is
        // lost. A frame from 100 to 500 on a work area from 0 to 602 gives 600 against 602: one
        // pixel off centre, still accepted.
        seen.centred = std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)) <= 2 &&
                       std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)) <= 2;
        // Enter presses the default button, through the box's own loop.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    });
    click(C::AboutButton);
    // The click is over, so the box must be hidden again and its owner usable.
    seen.closedByEnter = !IsWindowVisible(aboutBox.hwnd()) && IsWindowEnabled(mainWindow.hwnd());
    return seen;
}

std::optional<tirn::test::ErrorBoxSeen> Window::withRealErrorBox(const std::function<void()>& action) {
    std::optional<tirn::test::ErrorBoxSeen> seen;
    mainWindow.setErrorBox([this](const std::string& text) { showErrorBox(mainWindow.hwnd(), catalogue, text); });
    whenModal(mainWindow.hwnd(), [&](HWND box) {
        // Filled only when a box appears; if the action raises none, the caller gets nullopt.
        seen.emplace();
        // The message box's parts as the system builds them.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t kind[32] = {};
            GetClassNameW(child, kind, 32);
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            // The OK button is known by its id and noted under a fixed name, since its caption
            // follows the system's language.
            if (lstrcmpiW(kind, L"Button") == 0)
                seen->buttons.push_back(GetDlgCtrlID(child) == IDOK ? "OK" : textOf(child));
            // The type is only the low bits of the style, so the other bits are masked off before
            // comparing.
            if (lstrcmpiW(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
                seen->stopIcon = HICON(SendMessageW(child, STM_GETICON, 0, 0)) == LoadIconW(nullptr, IDI_HAND);
            else if (lstrcmpiW(kind, L"Static") == 0 && !textOf(child).empty())
                seen->text = textOf(child);
        }
        seen->caption = textOf(box);
        SendMessageW(box, WM_COMMAND, IDOK, 0);
    });
    action();
    // Back to collecting texts, so that a later error does not stop the test with a real box.
    mainWindow.setErrorBox([this](const std::string& text) { errorBoxes.push_back(text); });
    return seen;
}

std::string Window::text(C c) const {
    const auto& d = design::control(c);
    if (d.kind == design::Kind::Page) {
        // A page's caption belongs to its tab, whose index is the number of pages listed before it
        // in kControls: the second page has index 1.
        int index = 0;
        for (const auto& other : design::kControls) {
            if (other.id == c) break;
            if (other.kind == design::Kind::Page) ++index;
        }
        wchar_t name[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = name;
        item.cchTextMax = 64;
        SendMessageW(get(d.parent), TCM_GETITEMW, WPARAM(index), LPARAM(&item));
        return win32::narrow(name);
    }
    // The up-down control has no text of its own.
    if (d.kind == design::Kind::UpDown) return "";
    return textOf(get(c));
}

std::string accessibleNameOf(HWND window) {
    IAccessible* object = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    if (FAILED(found)) {
        char why[64];
        // The failure is returned as text, so a comparison in a test shows the reason in place of
        // the name.
        std::snprintf(why, sizeof why, "(no accessible object: 0x%08lx)", static_cast<unsigned long>(found));
        return why;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string result;
    // An object without a name may answer with a success code and a null string, so both are
    // checked.
    if (SUCCEEDED(object->get_accName(self, &name)) && name) result = win32::narrow(name);
    SysFreeString(name);
    object->Release();
    return result;
}

std::string accessibleDescriptionOf(HWND window, long child) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
        return "(no accessible object)";
    VARIANT part{};
    part.vt = VT_I4;
    // CHILDID_SELF asks about the window as a whole; other numbers pick a part of it, counted from
    // 1.
    part.lVal = child;
    BSTR description = nullptr;
    std::string result;
    if (SUCCEEDED(object->get_accDescription(part, &description)) && description) result = win32::narrow(description);
    SysFreeString(description);
    object->Release();
    return result;
}

std::string Window::accessibleName(C c) const { return accessibleNameOf(get(c)); }

std::string Window::hint(C c) const { return hintOf(*this, get(c)); }

design::Place Window::place(C c) const {
    const auto& d = design::control(c);
    // Measured from the control's parent in the design, which may be a page rather than the main
    // window.
    const RECT r = placeIn(get(c), d.parent == design::kWindow ? mainWindow.hwnd() : get(d.parent));
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::vector<std::string> Window::items(C combo) const {
    std::vector<std::string> items;
    HWND box = get(combo);
    for (int i = 0; i < int(SendMessageW(box, CB_GETCOUNT, 0, 0)); ++i) {
        // The length leaves out the closing NUL, so one more character is reserved; the resize
        // below drops it again.
        std::wstring item(std::size_t(SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        item.resize(std::size_t(SendMessageW(box, CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()))));
        items.push_back(win32::narrow(item));
    }
    return items;
}

C Window::focused() const {
    // The focus may sit in a child that is not in kControls, such as a combo's edit, so the walk
    // goes up until a known control is met. C::Count means none was.
    for (HWND f = GetFocus(); f; f = GetParent(f))
        for (const auto& d : design::kControls)
            if (get(d.id) == f) return d.id;
    return C::Count;
}

std::string Window::panel(StatusPanel p) const {
    HWND bar = get(C::StatusBar);
    // The low word is the length; the high word tells how the part is drawn and must not be
    // counted.
    std::wstring text(std::size_t(LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, WPARAM(p), 0))) + 1, L'\0');
    text.resize(LOWORD(SendMessageW(bar, SB_GETTEXTW, WPARAM(p), LPARAM(text.data()))));
    return win32::narrow(text);
}

std::string Window::panelHint(StatusPanel p) const {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = get(C::StatusBar);
    // The tooltip finds a tool by its window and id together, so both must match those it was
    // registered with.
    tool.uId = MainWindow::statusHintId(p);
    std::wstring text(1024, L'\0');
    tool.lpszText = text.data();
    SendMessageW(mainWindow.tooltip(), TTM_GETTEXTW, text.size(), LPARAM(&tool));
    return win32::narrow(text.c_str());
}

std::string Window::description(C c) const { return accessibleDescriptionOf(get(c), CHILDID_SELF); }

// The bar's accessible children count from 1, so panel 0 is child 1.
std::string Window::panelDescription(StatusPanel p) const { return accessibleDescriptionOf(get(C::StatusBar), long(p) + 1); }

std::pair<int, int> Window::panelSpan(StatusPanel p) const {
    int edges[3] = {};
    SendMessageW(get(C::StatusBar), SB_GETPARTS, 3, LPARAM(edges));
    const int i = int(p);
    // SB_GETPARTS gives right edges only, so a panel starts where the one before it ends. With
    // edges 200, 300 and 450, panel 1 is {200, 100}.
    const int left = i == 0 ? 0 : edges[i - 1];
    return {left, edges[i] - left};
}

int Window::progress() const { return int(SendMessageW(get(C::ProgressBar), PBM_GETPOS, 0, 0)); }

std::pair<int, int> Window::clientSize() const {
    RECT client;
    GetClientRect(mainWindow.hwnd(), &client);
    return {client.right, client.bottom};
}

design::Rgb Window::statusPixel() const {
    HWND bar = get(C::StatusBar);
    // Painted at once, so the pixel read below has the present colour and not one from before a
    // pending repaint.
    RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT r;
    GetClientRect(bar, &r);
    HDC dc = GetDC(bar);
    // Right of the last panel, where nothing but the bar's own face shows.
    const COLORREF c = GetPixel(dc, r.right - 10, r.bottom / 2);
    ReleaseDC(bar, dc);
    return rgb(c);
}

design::Rgb Window::restingFace() const { return rgb(GetSysColor(COLOR_BTNFACE)); }

// As the system delivers the tick to the message window.
void Window::tickStatusTimer() { SendMessageW(messages.hwnd(), WM_TIMER, 1, 0); }

void Window::letEventsRun() { pump(); }

bool Window::waitUntil(const std::function<bool()>& done, int limitMs) { return test::waitUntil(done, limitMs); }

std::string hintOf(const Window& w, HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(control);
    // A control's tool has the control's handle as its id and the parent as its window, unlike the
    // numbered tools of the status panels.
    tool.uId = UINT_PTR(control);
    std::wstring text(1024, L'\0');
    tool.lpszText = text.data();
    SendMessageW(w.mainWindow.tooltip(), TTM_GETTEXTW, text.size(), LPARAM(&tool));
    return win32::narrow(text.c_str());
}

void pump(int ms) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    do {
        MSG msg;
        // The inner loop empties the queue at least once, even with ms at 0, and messages posted
        // by a handler meanwhile are taken too.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until input arrives or 5 ms pass, so a longer pump does not keep the processor
        // busy.
        if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount64() < end);
}

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(limitMs);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0. Pumping between tests lets the window handle what the condition waits for.
    while (!done()) {
        if (GetTickCount64() > end) return false;
        pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

namespace {

struct ModalWatch {
    HWND owner = nullptr;
    std::function<void(HWND)> check;
    UINT_PTR timer = 0;
};
// A timer callback carries no data of the caller's, so the watch is kept here, one at a time.
ModalWatch watch;

BOOL CALLBACK findModal(HWND hwnd, LPARAM found) {
    // A box that has opened a modal box of its own is disabled and so does not match; the owner
    // must be the very window given to whenModal().
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && GetWindow(hwnd, GW_OWNER) == watch.owner) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK pollModal(HWND, UINT, UINT_PTR, DWORD) {
    HWND modal = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findModal, LPARAM(&modal));
    // Active too: until then the focus it sets is not yet its own.
    if (!modal || GetActiveWindow() != modal) return;
    KillTimer(nullptr, watch.timer);
    // The check is moved out and the watch cleared before it runs, because it may pump messages or
    // set a new watch, which a later reset would wipe out.
    auto check = std::move(watch.check);
    watch = {};
    check(modal);
}

}  // namespace

void whenModal(HWND owner, std::function<void(HWND modal)> check) {
    watch.owner = owner;
    watch.check = std::move(check);
    // With no window the timer's messages go to this thread's queue, so whichever loop is running,
    // a modal box's included, calls pollModal. The system picks the id, which is kept for
    // KillTimer.
    watch.timer = SetTimer(nullptr, 0, 20, &pollModal);
}

}  // namespace tirn::win32ui::test
