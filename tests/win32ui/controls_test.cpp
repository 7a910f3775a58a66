// The port bar, the start-address box, the status signal, the error box, the
// About box, the hints and the scale, driven through the real controls.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/texts.h"
#include "serial/serial_error.h"
#include "testkit/fakes.h"
#include "files.h"
#include "win32/text.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

// A click on one of the up-down control's arrows, where the mouse would press.
void clickArrow(const Window& w, bool up) {
    // The up-down control is one window with both arrows drawn in it, so the press is aimed by
    // height: a quarter of the way down hits the up arrow, three quarters the down arrow. In a
    // control 24 high that is y 6 and y 18.
    HWND upDown = w.get(C::ComUpDown);
    RECT r;
    GetClientRect(upDown, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    SendMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(upDown, WM_LBUTTONUP, 0, at);
    pump();
}

void key(HWND target, UINT virtualKey) {
    SendMessageW(target, WM_KEYDOWN, virtualKey, 1);
    // A real key-up carries a repeat count of 1 with the two top bits set: the key was down, and
    // is now being released.
    SendMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
    pump();
}

// Gives the edit box inside a combo box. The keyboard talks to that child, not to the combo
// itself, so simulated keys have to be sent there.
HWND field(const Window& w, C combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(w.get(combo), &info);
    return info.hwndItem;
}

// Completion takes the first item in list order that begins with the typed text: "br1" gives
// br1200, item 0, though br14400, br19200 and br115200 begin so too. Case is ignored in the match,
// and the typed letters stay as typed. Text that begins no item is left alone and has index -1; so
// is an empty box.
TEST(SpeedBox, TypedTextCompletesToTheItemItBegins) {
    const struct {
        const wchar_t* typed;
        const char* shown;
        int item;
    } cases[] = {
        {L"br96", "br9600", 3},   {L"br1", "br1200", 0},     {L"br11", "br115200", 9}, {L"br5", "br56000", 7},
        {L"br57", "br57600", 8},  {L"BR19", "BR19200", 5},   {L"br9601", "br9601", -1}, {L"9600", "9600", -1},
        {L"", "", -1},
    };
    Window w;
    for (const auto& c : cases) {
        w.retype(C::SpeedBox, c.typed);
        EXPECT_EQ(w.text(C::SpeedBox), c.shown) << win32::narrow(c.typed);
        EXPECT_EQ(w.mainWindow.speedIndex(), c.item) << win32::narrow(c.typed);
    }
    // Deleting the completed part leaves what was typed.
    w.retype(C::SpeedBox, L"br96");
    // Backspace removes the completed "00" and must not set off a new completion, or the user
    // could never delete it.
    SendMessageW(field(w, C::SpeedBox), WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(w.text(C::SpeedBox), "br96");
    EXPECT_EQ(w.mainWindow.speedIndex(), -1);
}

TEST(SpeedBox, AnUnlistedSpeedKeepsThePortClosed) {
    Window w;
    // The items all begin with "br", so the bare number matches none of them.
    w.retype(C::SpeedBox, L"9600");
    w.click(C::PortButton);
    EXPECT_TRUE(w.opened.empty());
    EXPECT_EQ(w.panel(1), texts::kSpeedNotListed);
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_EQ(w.text(C::PortButton), texts::kOpen);

    w.retype(C::SpeedBox, L"br38");
    w.click(C::PortButton);
    ASSERT_EQ(w.opened.size(), 1u);
    // The pair is the COM number and the speed in bauds: "br38" was completed to br38400.
    EXPECT_EQ(w.opened[0], std::pair(1, 38400));
    EXPECT_EQ(w.panel(0), texts::kPortOpened);
    // Opening reports in panel 0 only, so the refusal from the first attempt is still in panel 1.
    EXPECT_EQ(w.panel(1), texts::kSpeedNotListed);
    EXPECT_EQ(w.statusColour(), kGreen);
}

TEST(PortNumber, TheArrowsStepItWithinOneToTwenty) {
    Window w;
    // The number starts at 1, so this step down has to do nothing rather than wrap round to 20.
    clickArrow(w, false);
    EXPECT_EQ(w.text(C::ComNumberEdit), "1");
    // Eleven steps from 1 make 12.
    for (int i = 0; i < 11; ++i) clickArrow(w, true);
    EXPECT_EQ(w.text(C::ComNumberEdit), "12");
    w.click(C::PortButton);
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], std::pair(12, 115200));

    SetFocus(w.get(C::ComUpDown));
    // Ten steps from 12 would reach 22; the number stops at 20.
    for (int i = 0; i < 10; ++i) key(w.get(C::ComUpDown), VK_UP);
    EXPECT_EQ(w.text(C::ComNumberEdit), "20");
    EXPECT_EQ(w.mainWindow.comNumber(), 20);
}

// The digits and the closing "h" are checked by case: "0a00h" and "0100H" are both refused, and so
// is "01000", which has the right length but no "h".
TEST(StartAddressBox, TypedAddressesAreChecked) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"0a00h", false}, {L"01000", false}, {L"0100H", false}, {L"FF00h", true}, {L"", false}, {L"3F00h", true},
    };
    Window w;
    for (auto [typed, valid] : cases) {
        // A marker text shows that the check really wrote to the panel: a valid address empties
        // it, which could not be told from an untouched empty panel.
        w.mainWindow.setStatusText(StatusPanel::Outcome, "before");
        w.retype(C::StartAddressBox, typed);
        EXPECT_EQ(w.text(C::StartAddressBox), win32::narrow(typed));
        EXPECT_EQ(w.panel(1), valid ? "" : texts::kAddressError) << win32::narrow(typed);
    }
}

TEST(StartAddressBox, EveryKeystrokeIsChecked) {
    Window w;
    w.retype(C::StartAddressBox, L"");
    EXPECT_EQ(w.panel(1), texts::kAddressError);
    const std::wstring address = L"0A00h";
    for (std::size_t i = 0; i < address.size(); ++i) {
        w.mainWindow.setStatusText(StatusPanel::Outcome, "before");
        w.type(C::StartAddressBox, address.substr(i, 1));
        // The first four states, "0", "0A", "0A0" and "0A00", are incomplete and so are errors;
        // the fifth character makes the address valid and clears the message.
        EXPECT_EQ(w.panel(1), i < 4 ? texts::kAddressError : "") << i;
    }
    // No more than five characters go in.
    w.type(C::StartAddressBox, L"0");
    EXPECT_EQ(w.text(C::StartAddressBox), "0A00h");
    // A valid text never signals green.
    EXPECT_EQ(w.statusColour(), kRed);
}

TEST(StartAddressBox, PickingFromTheListIsChecked) {
    Window w;
    w.retype(C::StartAddressBox, L"zz");
    EXPECT_EQ(w.panel(1), texts::kAddressError);
    // The up arrow picks a list item without any typing, so the check has to follow selection
    // changes as well as edits.
    key(field(w, C::StartAddressBox), VK_UP);
    EXPECT_EQ(w.text(C::StartAddressBox), "0000h");
    EXPECT_EQ(w.panel(1), "");
}

TEST(StartAddressBox, TheProgramsOwnWritesAreNotChecked) {
    Window w;
    w.mainWindow.setStatusText(StatusPanel::Outcome, "before");
    w.mainWindow.setText(Field::StartAddress, "zz");
    // Messages still waiting are handled first, so a check set off late by the write would show up
    // below.
    pump();
    EXPECT_EQ(w.text(C::StartAddressBox), "zz");
    EXPECT_EQ(w.panel(1), "before");
    EXPECT_EQ(w.statusColour(), Window::normalColour());
}

TEST(StatusSignal, ColoursTheBarUntilTheTimersTick) {
    Window w;
    w.retype(C::StartAddressBox, L"x");  // a red signal
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_EQ(w.mainWindow.statusBarColour(), kRed);
    EXPECT_TRUE(w.holder.timerRunning());
    // The second signal replaces the colour at once and leaves the timer running, so green is not
    // cut short to no signal at all.
    w.click(C::PortButton);  // a green one, before the first has run out
    EXPECT_EQ(w.statusColour(), kGreen);
    EXPECT_TRUE(w.holder.timerRunning());

    // Its tick, as the system sends it to the holder window: the bar's own face again, the timer stopped.
    SendMessageW(w.holder.hwnd(), WM_TIMER, 1, 0);
    // The tick is sent by hand, so the test does not have to wait for the real interval.
    EXPECT_EQ(w.statusColour(), Window::normalColour());
    EXPECT_EQ(w.mainWindow.statusBarColour(), CLR_DEFAULT);
    EXPECT_FALSE(w.holder.timerRunning());
}

// Finds the message box's parts as the system builds them.
struct MessageBoxParts {
    // Reads everything at construction, because the box and its children are gone once it has been
    // answered.
    explicit MessageBoxParts(HWND box) {
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t kind[32] = {};
            GetClassNameW(child, kind, 32);
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            if (lstrcmpiW(kind, L"Button") == 0) buttons.push_back(textOf(child));
            // The icon and the message are both Static controls; only the type bits of the style
            // tell them apart. An empty Static is passed over.
            if (lstrcmpiW(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
                icon = HICON(SendMessageW(child, STM_GETICON, 0, 0));
            else if (lstrcmpiW(kind, L"Static") == 0 && !textOf(child).empty())
                text = textOf(child);
        }
        caption = textOf(box);
    }
    std::string caption, text;
    std::vector<std::string> buttons;
    // Stays null when the box has no icon, so a comparison with the stop icon then fails.
    HICON icon = nullptr;
};

TEST(ErrorBox, AFailedOpeningShowsTheMessageInTheStopBoxAndChangesNothing) {
    Window w;
    // Opening reports failure by throwing; the program has to catch it and turn it into the error
    // box.
    w.openPort = [](int comNumber, int) -> std::unique_ptr<Port> {
        throw SerialError("Error opening port COM" + std::to_string(comNumber));
    };
    // The real box this time: modal, with the period added.
    w.mainWindow.setErrorBox([&w](const std::string& text) { showErrorBox(w.mainWindow.hwnd(), text); });
    // Moves to COM2, so the number in the message must come from the control and not from the
    // starting value.
    clickArrow(w, true);
    // Taken after the arrow click, so that the failed opening alone is measured.
    const std::vector<std::string> before = w.state();
    // Remains null if no box appears, which the assertion after the click reports before anything
    // is read through it.
    std::unique_ptr<MessageBoxParts> shown;
    // Has to be arranged before the click: the click does not return until the modal box has been
    // closed, and this call is what closes it.
    whenModal(w.mainWindow.hwnd(), [&](HWND box) {
        shown = std::make_unique<MessageBoxParts>(box);
        SendMessageW(box, WM_COMMAND, IDOK, 0);
    });
    w.click(C::PortButton);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->caption, "TIRN");
    EXPECT_EQ(shown->text, "Error opening port COM2.");
    EXPECT_EQ(shown->buttons, std::vector<std::string>{"OK"});
    // System icons are shared, so loading the same one again gives the same handle and the handles
    // can be compared.
    EXPECT_EQ(shown->icon, LoadIconW(nullptr, IDI_HAND));
    EXPECT_EQ(w.state(), before);
    EXPECT_FALSE(w.mainWindow.logic().portOpen());
}

TEST(ErrorBox, AWriteRefusedAtTheStartIsShown) {
    Window w;
    w.openPort = [](int, int) {
        auto port = std::make_unique<tirn::test::RecordingPort>();
        // The port opens normally and fails only when written to, which first happens when the
        // transfer starts.
        port->refuseWrites = true;
        return port;
    };
    w.click(C::PortButton);
    TempDir dir;
    w.load(dir.write("a.rom", {1, 2, 3}));
    w.click(C::SendButton);
    EXPECT_EQ(w.errorBoxes, std::vector<std::string>{"Error writing port COM1."});
    // The refused write does not put the button back: it still reads as during a transfer.
    EXPECT_EQ(w.text(C::SendButton), texts::kStop);
}

TEST(ErrorBox, ReceiverFailureIsShown) {
    Window w;
    w.click(C::PortButton);
    ASSERT_NE(w.port, nullptr);
    w.port->receiverFailed("Error reading port COM1");
    EXPECT_EQ(w.errorBoxes, std::vector<std::string>{"Error reading port COM1."});
    // A failed receiver also closes the port, so the button offers to open it again.
    EXPECT_EQ(w.text(C::PortButton), texts::kOpen);
}

TEST(AboutBox, ShownModallyFromTheQuestionMarkCentredWithOkFocused) {
    Window w;
    // The expectations below sit in a callback; without this flag the test would pass if the box
    // never appeared.
    bool checked = false;
    whenModal(w.mainWindow.hwnd(), [&](HWND modal) {
        checked = true;
        EXPECT_EQ(modal, w.aboutBox.hwnd());
        EXPECT_EQ(textOf(modal), "О прграмме");
        RECT client;
        GetClientRect(modal, &client);
        EXPECT_EQ(client.right, 298);
        EXPECT_EQ(client.bottom, 218);
        EXPECT_FALSE(IsWindowEnabled(w.mainWindow.hwnd())) << "modal";
        EXPECT_EQ(GetFocus(), w.aboutBox.part(AboutBox::Part::Ok));
        // The low word of the reply is the default button's id; the high word only says that there
        // is one.
        EXPECT_EQ(LOWORD(SendMessageW(modal, DM_GETDEFID, 0, 0)), IDOK);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(modal, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT frame;
        GetWindowRect(modal, &frame);
        // Each sum of two edges is twice a centre, so a difference of 2 allows the box to be one
        // pixel off, as halving an odd size may require. The work area leaves out the taskbar.
        EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 2);
        EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 2);
        const std::pair<AboutBox::Part, const char*> labels[] = {
            {AboutBox::Part::ProductName, "Product Name: TIRN Вектор06Ц."},
            {AboutBox::Part::Version, "Version: Загрузчик ОЗУ, КД (256КБ)"},
            {AboutBox::Part::Comments, "Comments:"},
            {AboutBox::Part::PurposeLine1, "Передача файла через СОМ-порт"},
            {AboutBox::Part::PurposeLine2, "на Контроллер TIRN Вектора06Ц."},
        };
        for (auto [part, text] : labels) EXPECT_EQ(textOf(w.aboutBox.part(part)), text);
        // Enter presses the default button, through the box's own loop.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    });
    w.click(C::AboutButton);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(IsWindowVisible(w.aboutBox.hwnd()));
    // The main window was disabled while the box was up and has to be usable again afterwards.
    EXPECT_TRUE(IsWindowEnabled(w.mainWindow.hwnd()));
}

TEST(AboutBox, GoesWhereTheSystemSuggestsForANewDpi) {
    Window w;
    HWND box = w.aboutBox.hwnd();
    RECT suggested = {200, 150, 700, 560};
    // Both halves of the first parameter carry the new dpi; 144 is one and a half times the usual
    // 96.
    SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
    RECT frame, client;
    GetWindowRect(box, &frame);
    GetClientRect(box, &client);
    EXPECT_EQ(frame.left, 200);
    EXPECT_EQ(frame.top, 150);
    // The designed client area of 298 by 218, times 1.5.
    EXPECT_EQ(client.right, 447);
    EXPECT_EQ(client.bottom, 327);
}

TEST(ComNumberHint, NamesTheDeviceTheNumberOpensWhenShown) {
    Window w;
    // Only COM1 is given a device, so stepping to 2 must change the hint's second line to "no
    // device". A text kept from the first showing would be caught here.
    w.describePort = [](int n) {
        PortInfo p;
        p.comNumber = n;
        if (n == 1) {
            p.device = "\\\\.\\COM1";
            p.description = "USB Serial Port";
        }
        return p;
    };
    auto hintShown = [&] { return hintOf(w, w.get(C::ComNumberEdit)); };
    EXPECT_EQ(hintShown(), "Номер СОМ-порта\n\\\\.\\COM1 — USB Serial Port");
    clickArrow(w, true);
    EXPECT_EQ(w.text(C::ComNumberEdit), "2");
    EXPECT_EQ(hintShown(), "Номер СОМ-порта\nno device");
    // Long enough to break at the line's end rather than be cut.
    EXPECT_GT(SendMessageW(w.mainWindow.tooltip(), TTM_GETMAXTIPWIDTH, 0, 0), 0);
}

// What the system sends when the window moves to a 150 % monitor.
void moveToA150PercentMonitor(Window& w) {
    RECT frame;
    GetWindowRect(w.mainWindow.hwnd(), &frame);
    // The frame grows by half from its top left corner, as 144 dpi is to 96.
    RECT suggested = {frame.left, frame.top, frame.left + (frame.right - frame.left) * 3 / 2,
                      frame.top + (frame.bottom - frame.top) * 3 / 2};
    SendMessageW(w.mainWindow.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
    pump();
}

// What the tooltip shows once the mouse rests on a control's middle, or "" when none shows.
std::string hintUnderMouse(const Window& w, C c) {
    HWND tip = w.mainWindow.tooltip();
    RECT r;
    GetWindowRect(w.get(c), &r);
    SetForegroundWindow(w.mainWindow.hwnd());
    // The cursor first leaves for the corner, so that coming to the control is a real movement and
    // the hover starts afresh, even if it was resting there already.
    SetCursorPos(0, 0);
    pump(50);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The tooltip appears only after the hover delay, hence the generous limit of three seconds.
    if (!waitUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3000)) return "";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tooltip is not told how long the buffer is, so it is made far longer than the hints.
    std::wstring text(1024, L'\0');
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, LPARAM(&tool));
    // Hidden again, or the next call could find this hint still up and take it for its own.
    SendMessageW(tip, TTM_POP, 0, 0);
    // Converted from the C string, because the buffer keeps its full 1024 characters whatever the
    // hint's length.
    return win32::narrow(text.c_str());
}

// A grey button still says what it is for: the send button is grey until a file is loaded.
TEST(Hints, ShowOverEnabledAndDisabledButtons) {
    Window w;
    ASSERT_FALSE(w.enabled(C::SendButton));
    EXPECT_EQ(hintUnderMouse(w, C::SendButton), "Выгрузить файл в TIRN");
    EXPECT_EQ(hintUnderMouse(w, C::OpenFileButton), "Выбрать файл для  выгрузки в TIRN");
    // Windows gives a disabled control no mouse messages, so its hint cannot depend on the control
    // receiving them.
    EnableWindow(w.get(C::OpenFileButton), FALSE);
    EXPECT_EQ(hintUnderMouse(w, C::OpenFileButton), "Выбрать файл для  выгрузки в TIRN");

    // The grey button's hint moves with it when the window is laid out for a new scale.
    moveToA150PercentMonitor(w);
    EXPECT_EQ(hintUnderMouse(w, C::SendButton), "Выгрузить файл в TIRN");
}

TEST(Scale, TheWindowLaysItselfOutAgainForANewDpi) {
    Window w;
    moveToA150PercentMonitor(w);
    EXPECT_EQ(w.mainWindow.dpi(), 144u);
    RECT client;
    GetClientRect(w.mainWindow.hwnd(), &client);
    // The 482 by 230 client area of 96 dpi, times 1.5.
    EXPECT_EQ(client.right, 723);
    EXPECT_EQ(client.bottom, 345);
    RECT send;
    GetWindowRect(w.get(C::SendButton), &send);
    // A rectangle is passed as two points, which turns screen coordinates into those of the page.
    MapWindowPoints(nullptr, w.get(C::LoaderPage), reinterpret_cast<POINT*>(&send), 2);
    EXPECT_EQ(send.left, 528);
    EXPECT_EQ(send.top, 12);
    // Halves are rounded up: 113 by 41 becomes 169.5 by 61.5, and so 170 by 62.
    EXPECT_EQ(send.right - send.left, 170);
    EXPECT_EQ(send.bottom - send.top, 62);
    int edges[3] = {};
    SendMessageW(w.get(C::StatusBar), SB_GETPARTS, 3, LPARAM(edges));
    // The status bar's parts scale too: edges at 200 and 450 move to 300 and 675.
    EXPECT_EQ(edges[0], 300);
    EXPECT_EQ(edges[2], 675);
    // The font grows with it.
    LOGFONTW font{};
    GetObjectW(HFONT(SendMessageW(w.get(C::SendButton), WM_GETFONT, 0, 0)), sizeof font, &font);
    // A negative height gives the size of the characters without the leading: 18 pixels, which is
    // 9 points at 144 dpi.
    EXPECT_EQ(font.lfHeight, -18);
    // And the frame is held at the new size.
    MINMAXINFO limits{};
    SendMessageW(w.mainWindow.hwnd(), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    RECT frame;
    GetWindowRect(w.mainWindow.hwnd(), &frame);
    // Limits kept from the old scale would force the window back to its smaller size.
    EXPECT_EQ(limits.ptMaxTrackSize.x, frame.right - frame.left);
    EXPECT_EQ(limits.ptMaxTrackSize.y, frame.bottom - frame.top);
}

}  // namespace
}  // namespace tirn::win32ui::test
