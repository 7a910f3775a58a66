// What only the Win32 face has: the frame held at its size, the hidden
// message window, tooltips asked for as they are shown, the room its font leaves for
// the texts, a new scale, and the taskbar button.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/texts/texts.h"
#include "app/window/transfer_presenter.h"
#include "testkit/progress.h"
#include "ui/win32/Layout.h"
#include "win32/text.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

using namespace std::chrono_literals;
using tirn::test::progressOf;

TEST(Frame, HeldAtItsSizeFromBothSides) {
    Window w;
    RECT frame;
    GetWindowRect(w.mainWindow.hwnd(), &frame);
    MINMAXINFO limits{};
    SendMessageW(w.mainWindow.hwnd(), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    const POINT size{frame.right - frame.left, frame.bottom - frame.top};
    EXPECT_EQ(limits.ptMinTrackSize.x, size.x);
    EXPECT_EQ(limits.ptMinTrackSize.y, size.y);
    EXPECT_EQ(limits.ptMaxTrackSize.x, size.x);
    EXPECT_EQ(limits.ptMaxTrackSize.y, size.y);
    const LONG style = GetWindowLongW(w.mainWindow.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    // The first page shows; the other waits behind its tab.
    EXPECT_TRUE(IsWindowVisible(w.get(C::LoaderPage)));
    EXPECT_FALSE(IsWindowVisible(w.get(C::TirnPage)));
    EXPECT_EQ(HWND(SendMessageW(w.get(C::ComUpDown), UDM_GETBUDDY, 0, 0)), w.get(C::ComNumberEdit));
}

TEST(MessageWindow, HiddenWithTheFirstFilterChosen) {
    Window w;
    EXPECT_EQ(textOf(w.messages.hwnd()), design::kMessageWindowTitle);
    EXPECT_FALSE(IsWindowVisible(w.messages.hwnd()));
    EXPECT_FALSE(IsWindowVisible(w.aboutBox.hwnd()));
    EXPECT_EQ(w.mainWindow.fileChooser().filterIndex(), DWORD(design::kFirstFilter + 1));
}

// What the system sends when the window moves to a 150 % monitor.
void moveToA150PercentMonitor(Window& w) {
    RECT frame;
    GetWindowRect(w.mainWindow.hwnd(), &frame);
    RECT suggested = {frame.left, frame.top, frame.left + (frame.right - frame.left) * 3 / 2,
                      frame.top + (frame.bottom - frame.top) * 3 / 2};
    SendMessageW(w.mainWindow.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
    pump();
}

// The texts that do not fit their boxes as the window stands: none, when all is well.
std::vector<std::string> textsCut(Window& w) {
    std::vector<std::string> cut;
    auto check = [&](HWND control, const std::string& text, int room) {
        if (textExtent(control, win32::widen(text)).cx > room) cut.push_back(text);
    };
    HWND bar = w.get(C::StatusBar);
    for (const auto& [i, candidates] : tirn::test::textsEachPanelShows(w.catalogue)) {
        RECT part;
        SendMessageW(bar, SB_GETRECT, WPARAM(i), LPARAM(&part));
        // The bar draws a text a few pixels in from its part's edges.
        const int room = part.right - part.left - 2 * GetSystemMetrics(SM_CXEDGE) - 4;
        for (const std::string& text : candidates) check(bar, text, room);
    }
    for (const auto& [button, captions] : tirn::test::captionsEachButtonShows(w.catalogue)) {
        RECT r;
        GetClientRect(w.get(button), &r);
        for (const std::string& caption : captions) check(w.get(button), caption, r.right - scaled(8, w.mainWindow.dpi()));
    }
    RECT group;
    GetClientRect(w.get(C::ErrorsGroup), &group);
    check(w.get(C::ErrorsGroup), textOf(w.get(C::ErrorsGroup)), group.right - scaled(16, w.mainWindow.dpi()));
    for (const std::string& label : tirn::test::labelsOutOfPlace(w)) cut.push_back(label);

    RECT panel;
    GetWindowRect(w.aboutBox.part(AboutBox::Part::Panel), &panel);
    for (auto part : {AboutBox::Part::ProductName, AboutBox::Part::Version, AboutBox::Part::Comments,
                      AboutBox::Part::PurposeLine1, AboutBox::Part::PurposeLine2}) {
        RECT label;
        GetWindowRect(w.aboutBox.part(part), &label);
        if (label.right > panel.right - 2) cut.push_back(textOf(w.aboutBox.part(part)));
    }
    return cut;
}

// Longer texts the window shows later must not be cut off by their boxes, in
// any language and at 150 % as well: the font does not grow quite as the boxes do.
TEST(Texts, FitTheirBoxes) {
    for (const std::string& language : tirn::test::everyLanguage()) {
        Window w(nullptr, language);
        EXPECT_EQ(textsCut(w), std::vector<std::string>{}) << language << " at 96 DPI";
        moveToA150PercentMonitor(w);
        RECT suggested = {0, 0, 600, 500};
        SendMessageW(w.aboutBox.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
        EXPECT_EQ(textsCut(w), std::vector<std::string>{}) << language << " at 150 %";
    }
}

// How many of the pixels that the screen shows in a window's place are dark:
// a label's text is; the dialog's face behind it is not.
int darkPixelsShownIn(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    HDC screen = GetDC(nullptr);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) ++dark;
        }
    ReleaseDC(nullptr, screen);
    return dark;
}

// Each text of the box is drawn where it stands, not hidden by the panel around it.
TEST(AboutBox, ShowsItsTexts) {
    for (const std::string& language : tirn::test::everyLanguage()) {
        Window w(nullptr, language);
        std::vector<std::pair<std::string, int>> drawn;
        whenModal(w.mainWindow.hwnd(), [&](HWND box) {
            RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            pump(200);
            for (const auto& part : design::kAboutParts)
                if (part.inPanel && *part.text)
                    drawn.emplace_back(part.name, darkPixelsShownIn(w.aboutBox.part(part.id)));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        w.click(C::AboutButton);
        ASSERT_FALSE(drawn.empty()) << language;
        for (const auto& [name, dark] : drawn) EXPECT_GT(dark, 10) << name << " in " << language;
    }
}

TEST(AboutBox, GoesWhereTheSystemSuggestsForANewDpi) {
    Window w;
    HWND box = w.aboutBox.hwnd();
    RECT suggested = {200, 150, 700, 560};
    SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
    RECT frame, client;
    GetWindowRect(box, &frame);
    GetClientRect(box, &client);
    EXPECT_EQ(frame.left, 200);
    EXPECT_EQ(frame.top, 150);
    EXPECT_EQ(client.right, 447);
    EXPECT_EQ(client.bottom, 327);
}

// A list's field is heard on its own when it takes the focus: it has the list's name.
TEST(Accessibility, TheListsFieldsAreNamedAsTheirLists) {
    Window w;
    for (C list : {C::SpeedBox, C::StartAddressBox})
        EXPECT_EQ(accessibleNameOf(w.field(list)), design::control(list).accessibleName) << design::control(list).name;
}

// Long enough to break at the line's end rather than be cut.
TEST(ComNumberHint, BreaksAtTheLinesEnd) {
    Window w;
    EXPECT_GT(SendMessageW(w.mainWindow.tooltip(), TTM_GETMAXTIPWIDTH, 0, 0), 0);
}

// What the tooltip shows once the mouse rests on a control's middle, or "" when none shows.
std::string hintUnderMouse(const Window& w, C c) {
    HWND tip = w.mainWindow.tooltip();
    RECT r;
    GetWindowRect(w.get(c), &r);
    SetForegroundWindow(w.mainWindow.hwnd());
    SetCursorPos(0, 0);
    pump(50);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!waitUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3000)) return "";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    std::wstring text(1024, L'\0');
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, LPARAM(&tool));
    SendMessageW(tip, TTM_POP, 0, 0);
    return win32::narrow(text.c_str());
}

// A grey button still says what it is for: the send button is grey until a file is loaded.
TEST(Hints, ShowOverEnabledAndDisabledButtons) {
    Window w;
    ASSERT_FALSE(w.enabled(C::SendButton));
    EXPECT_EQ(hintUnderMouse(w, C::SendButton), "Выгрузить файл в TIRN");
    EXPECT_EQ(hintUnderMouse(w, C::OpenFileButton), "Выбрать файл для  выгрузки в TIRN");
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
    EXPECT_EQ(client.right, 723);
    EXPECT_EQ(client.bottom, 345);
    RECT send;
    GetWindowRect(w.get(C::SendButton), &send);
    MapWindowPoints(nullptr, w.get(C::LoaderPage), reinterpret_cast<POINT*>(&send), 2);
    EXPECT_EQ(send.left, 528);
    EXPECT_EQ(send.top, 12);
    EXPECT_EQ(send.right - send.left, 170);
    EXPECT_EQ(send.bottom - send.top, 62);
    int edges[3] = {};
    SendMessageW(w.get(C::StatusBar), SB_GETPARTS, 3, LPARAM(edges));
    EXPECT_EQ(edges[0], 300);
    EXPECT_EQ(edges[2], 675);
    // The font grows with it.
    LOGFONTW font{};
    GetObjectW(HFONT(SendMessageW(w.get(C::SendButton), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -18);
    // And the frame is held at the new size.
    MINMAXINFO limits{};
    SendMessageW(w.mainWindow.hwnd(), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    RECT frame;
    GetWindowRect(w.mainWindow.hwnd(), &frame);
    EXPECT_EQ(limits.ptMaxTrackSize.x, frame.right - frame.left);
    EXPECT_EQ(limits.ptMaxTrackSize.y, frame.bottom - frame.top);
}

// The shell's taskbar progress, red after a failure, and the button flashing
// when a long transfer ends unseen: under Wine the calls at least do not fail.
TEST(Taskbar, ProgressAndFlashingFailNothing) {
    Window w;
    TransferPresenter presenter(w.mainWindow, w.catalogue);
    presenter.started(progressOf(0, 1000));
    EXPECT_EQ(w.mainWindow.taskbarAnswer(), S_OK);
    presenter.progressed(progressOf(500, 1000, 5s));
    EXPECT_EQ(w.mainWindow.taskbarAnswer(), S_OK);
    w.workElsewhere();
    EXPECT_FALSE(w.mainWindow.windowActive());
    presenter.finished(TransferOutcome::UnexpectedReply, progressOf(500, 1000, 20s));
    EXPECT_EQ(w.mainWindow.taskbarAnswer(), S_OK);
    presenter.started(progressOf(0, 1000));
    presenter.finished(TransferOutcome::Sent, progressOf(1000, 1000, 5s));
    EXPECT_EQ(w.mainWindow.taskbarAnswer(), S_OK);
    pump();
    EXPECT_TRUE(w.errorBoxes.empty());
}

}  // namespace
}  // namespace tirn::win32ui::test
