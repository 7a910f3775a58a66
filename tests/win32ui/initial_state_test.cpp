// The windows as they stand after start-up.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/texts.h"
#include "ui/win32/Layout.h"
#include "win32/text.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

std::string className(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return win32::narrow(name);
}

// A window's rectangle in the client coordinates of another.
RECT placeIn(HWND w, HWND reference) {
    RECT r;
    GetWindowRect(w, &r);
    // The rectangle is handed over as two points; the null window stands for screen coordinates.
    MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Holds the whole design in one table and compares every control with its row, then checks what
// the table has no column for: list items, ranges, pages and the progress position. A change to
// the layout or to a caption has to be made here too.
TEST(InitialState, EveryControlAsDesigned) {
    struct Control {
        C control;
        const char* kind;
        C parent;  // the group box stands for the page it frames
        RECT place;  // left, top, width, height; width 0: sized by its text
        const char* text;
        const char* hint;
        bool enabled;
    };
    // C::Count names no control; as a parent it means the main window itself. In the places, the
    // rectangle's last two fields hold width and height, not right and bottom.
    const Control controls[] = {
        {C::PortBar, "TIRN.Container", C::Count, {0, 0, 481, 25}, "", "", true},
        {C::ComLabel, "Static", C::PortBar, {53, 3, 0, 0}, "COM", "", true},
        // The COM number's hint is made as it is shown, naming the device.
        {C::ComNumberEdit, "Edit", C::PortBar, {88, 0, 25, 24}, "1", "Номер СОМ-порта\nno device", true},
        {C::ComUpDown, "msctls_updown32", C::PortBar, {113, 0, 24, 24}, "", "Изменить номер СОМ-порта", true},
        {C::SpeedBox, "ComboBox", C::PortBar, {152, 0, 105, 24}, "br115200", "", true},
        {C::PortButton, "Button", C::PortBar, {272, 0, 81, 25}, "Открыть", "Открыть/Закрыть СОМ-порт", true},
        {C::AboutButton, "Button", C::PortBar, {456, 0, 25, 25}, "?", "", true},
        {C::Pages, "SysTabControl32", C::Count, {0, 32, 481, 180}, "", "", true},
        {C::FileNameEdit, "Edit", C::LoaderPage, {24, 16, 169, 24}, "", "Имя файла", true},
        {C::OpenFileButton, "Button", C::LoaderPage, {200, 16, 129, 25}, "Открыть файл",
         "Выбрать файл для  выгрузки в TIRN", true},
        {C::SendButton, "Button", C::LoaderPage, {352, 8, 113, 41}, "РС -> TIRN", "Выгрузить файл в TIRN", false},
        {C::StartAddressLabel, "Static", C::LoaderPage, {24, 59, 0, 0}, "Начальный Адрес в ОЗУ:", "", true},
        {C::StartAddressBox, "ComboBox", C::LoaderPage, {200, 56, 73, 24}, "0100h", "", true},
        {C::BlockCountLabel, "Static", C::LoaderPage, {56, 94, 0, 0}, "Количество Блоков:", "", true},
        {C::BlockCountEdit, "Edit", C::LoaderPage, {200, 88, 49, 24}, "0", "Количество выгружаемых Блоков", true},
        {C::ErrorsGroup, "Button", C::LoaderPage, {320, 64, 145, 49}, "Ошибки передачи", "", true},
        {C::ChecksumLabel, "Static", C::ErrorsGroup, {32, 20, 0, 0}, "КС :", "", true},
        {C::ChecksumErrorsEdit, "Edit", C::ErrorsGroup, {72, 16, 41, 24}, "0",
         "Кол-во несовпадений контр. суммы за сеанс", true},
        {C::ProgressBar, "msctls_progress32", C::LoaderPage, {8, 120, 457, 17}, "", "", true},
        {C::ReservedLabel, "Static", C::TirnPage, {160, 64, 0, 0}, "Зарезервировано :)", "", true},
        {C::StatusBar, "msctls_statusbar32", C::Count, {0, 211, 482, 19}, "СОМ-порт Закрыт.", "", true},
    };
    Window w;
    for (const auto& c : controls) {
        // Names the control in any failure message, since all rows share the same expectations.
        SCOPED_TRACE(controlName(c.control));
        HWND control = w.get(c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(className(control), c.kind);
        HWND reference = c.parent == C::Count ? w.mainWindow.hwnd() : w.get(c.parent);
        // Controls inside the group box are placed from its corner but are children of the page.
        // The checksum box at 72, 16 in the group at 320, 64 therefore stands at 392, 80 on the
        // page, and its parent window is the page.
        const C container = c.parent == C::ErrorsGroup ? C::LoaderPage : c.parent;
        EXPECT_EQ(GetParent(control), container == C::Count ? w.mainWindow.hwnd() : w.get(container));
        const RECT r = placeIn(control, reference);
        EXPECT_EQ(r.left, c.place.left);
        EXPECT_EQ(r.top, c.place.top);
        // Labels with width 0 take their size from the text and the font, so only their corner is
        // fixed.
        if (c.place.right > 0) {
            EXPECT_EQ(r.right - r.left, c.place.right);
            EXPECT_EQ(r.bottom - r.top, c.place.bottom);
        }
        if (c.control != C::ComUpDown) {
            EXPECT_EQ(textOf(control), c.text);
        }
        EXPECT_EQ(hintOf(w, control), c.hint);
        EXPECT_EQ(w.enabled(c.control), c.enabled);
        // This matches the plain edit boxes only. The boxes that accept typing are combo boxes and
        // have a class of their own.
        if (className(control) == "Edit") {
            EXPECT_TRUE(GetWindowLongW(control, GWL_STYLE) & ES_READONLY);
        }
    }

    HWND speed = w.get(C::SpeedBox);
    // Stops here on a wrong count, because the loop below reads ten items by index.
    ASSERT_EQ(SendMessageW(speed, CB_GETCOUNT, 0, 0), 10);
    const char* speeds[] = {"br1200",  "br2400",  "br4800",  "br9600",  "br14400",
                            "br19200", "br38400", "br56000", "br57600", "br115200"};
    for (int i = 0; i < 10; ++i) {
        wchar_t item[32] = {};
        // The list copies the item without being told the buffer's size; the longest item has 8
        // characters and fits easily.
        SendMessageW(speed, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
        EXPECT_EQ(win32::narrow(item), speeds[i]);
    }
    // Item 9 is br115200, the speed used when the user changes nothing. The window's own index has
    // to agree with the list's.
    EXPECT_EQ(SendMessageW(speed, CB_GETCURSEL, 0, 0), 9);
    // Ten visible lines show the whole list without scrolling.
    EXPECT_EQ(SendMessageW(speed, CB_GETMINVISIBLE, 0, 0), 10);
    EXPECT_EQ(w.mainWindow.speedIndex(), 9);

    HWND start = w.get(C::StartAddressBox);
    ASSERT_EQ(SendMessageW(start, CB_GETCOUNT, 0, 0), 2);
    // Item 1 is the "0100h" that the table expects in the box.
    EXPECT_EQ(SendMessageW(start, CB_GETCURSEL, 0, 0), 1);
    // The low two bits of the style hold the kind of combo box. The drop-down list kind would also
    // open a list but would allow no typing, and so no unlisted speed or address.
    for (HWND combo : {speed, start}) EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWN) << "typing allowed";

    HWND upDown = w.get(C::ComUpDown);
    int low = 0, high = 0;
    // The limits come back through the two pointers, not in the return value.
    SendMessageW(upDown, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 20);
    // The buddy is the box whose number the arrows change; it is read-only, so the arrows are the
    // user's way to change it.
    EXPECT_EQ(HWND(SendMessageW(upDown, UDM_GETBUDDY, 0, 0)), w.get(C::ComNumberEdit));
    EXPECT_EQ(w.mainWindow.comNumber(), 1);

    HWND pages = w.get(C::Pages);
    ASSERT_EQ(SendMessageW(pages, TCM_GETITEMCOUNT, 0, 0), 2);
    const char* pageNames[] = {"Загрузчик", "TIRN"};
    for (int i = 0; i < 2; ++i) {
        wchar_t name[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = name;
        // Tells the tab control how much room the buffer has.
        item.cchTextMax = 32;
        SendMessageW(pages, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
        EXPECT_EQ(win32::narrow(name), pageNames[i]);
    }
    EXPECT_EQ(SendMessageW(pages, TCM_GETCURSEL, 0, 0), 0);
    // Both pages exist from the start, and choosing a tab decides which one shows; exactly one may
    // be visible.
    EXPECT_TRUE(IsWindowVisible(w.get(C::LoaderPage)));
    EXPECT_FALSE(IsWindowVisible(w.get(C::TirnPage)));

    EXPECT_EQ(SendMessageW(w.get(C::ProgressBar), PBM_GETPOS, 0, 0), 0);
}

TEST(InitialState, WindowStatusBarAndHolder) {
    Window w;
    EXPECT_EQ(textOf(w.mainWindow.hwnd()), "TIRN Вектор06Ц");
    RECT client, frame;
    GetClientRect(w.mainWindow.hwnd(), &client);
    EXPECT_EQ(client.right, 482);
    // The status bar, 19 high at 211, ends exactly at this lower edge.
    EXPECT_EQ(client.bottom, 230);
    // The frame is held at its size from both sides.
    GetWindowRect(w.mainWindow.hwnd(), &frame);
    // Starts as zeros, so limits the window did not fill in would fail the comparisons below.
    MINMAXINFO limits{};
    SendMessageW(w.mainWindow.hwnd(), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    const POINT size{frame.right - frame.left, frame.bottom - frame.top};
    EXPECT_EQ(limits.ptMinTrackSize.x, size.x);
    EXPECT_EQ(limits.ptMinTrackSize.y, size.y);
    EXPECT_EQ(limits.ptMaxTrackSize.x, size.x);
    EXPECT_EQ(limits.ptMaxTrackSize.y, size.y);
    const LONG style = GetWindowLongW(w.mainWindow.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    // The button is there although the largest size equals the present one.
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);

    int edges[3] = {};
    // The reply is the number of parts, and the array receives their right edges.
    ASSERT_EQ(SendMessageW(w.get(C::StatusBar), SB_GETPARTS, 3, LPARAM(edges)), 3);
    EXPECT_EQ(edges[0], 200);
    // Edges add up from the left, so parts 200, 150 and 100 wide end at 200, 350 and 450.
    EXPECT_EQ(edges[1], 200 + 150);
    EXPECT_EQ(edges[2], 200 + 150 + 100);
    EXPECT_EQ(w.panel(0), "СОМ-порт Закрыт.");
    EXPECT_EQ(w.panel(1), "");
    EXPECT_EQ(w.panel(2), "");
    EXPECT_EQ(w.statusColour(), Window::normalColour());
    EXPECT_EQ(w.mainWindow.statusBarColour(), CLR_DEFAULT);

    EXPECT_EQ(textOf(w.holder.hwnd()), "Form2");
    EXPECT_FALSE(IsWindowVisible(w.holder.hwnd()));
    EXPECT_FALSE(w.holder.timerRunning());
    // Counted from 1, as the system's open dialog does: 2 is the second filter, for rom and com
    // files.
    EXPECT_EQ(w.holder.filterIndex(), 2u);
    EXPECT_FALSE(IsWindowVisible(w.aboutBox.hwnd()));
}

// The order does not follow the places on the screen: the open button comes before the file name
// box to its left, and the speed box comes last. The list ends with the pages again to show that
// the order goes round.
TEST(InitialState, KeyboardOrder) {
    Window w;
    // Disabled buttons are skipped; enable the send button to see its place.
    w.mainWindow.setEnabled(Button::Send, true);
    SetFocus(w.get(C::Pages));
    const std::vector<std::string> expected = {
        "pages",         "openFileButton", "fileNameEdit", "sendButton", "startAddressBox", "blockCountEdit",
        "checksumErrorsEdit", "comNumberEdit", "comUpDown", "portButton", "aboutButton",    "speedBox",
        "pages"};
    std::vector<std::string> seen = {focusedName(w)};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // The key as the program's loop receives it.
        MSG key{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        // Handed over directly, as the program's loop does before dispatching. Each Tab is
        // addressed to the control focused at that moment, so every step starts from the result of
        // the one before.
        w.mainWindow.preTranslate(key);
        pump();
        seen.push_back(focusedName(w));
    }
    EXPECT_EQ(seen, expected);
}

// Longer texts the window shows later must not be cut off by their boxes.
TEST(Texts, FitTheirBoxes) {
    Window w;
    // The number is the status bar panel. The size text is the one for a 256K image, the longest
    // size these tests load.
    const std::pair<int, std::vector<const char*>> panelTexts[] = {
        {0, {texts::kPortClosed, texts::kPortOpened, texts::kWriteNoPort}},
        {1,
         {texts::kSending, texts::kSendDone, texts::kSendError, texts::kSendStopped, texts::kFileRead,
          texts::kFileNotRead, texts::kSpeedNotListed, texts::kAddressError}},
        {2, {"262144 Байт.", texts::kFileEmpty, texts::kFileTooLongForRam}},
    };
    HWND bar = w.get(C::StatusBar);
    for (const auto& [i, candidates] : panelTexts) {
        RECT part;
        // Gives the part's own rectangle, measured at run time, so the check follows the real
        // widths.
        SendMessageW(bar, SB_GETRECT, WPARAM(i), LPARAM(&part));
        // The bar draws a text a few pixels in from its part's edges.
        const int room = part.right - part.left - 2 * GetSystemMetrics(SM_CXEDGE) - 4;
        for (const char* text : candidates) EXPECT_LE(textExtent(bar, win32::widen(text)).cx, room) << text;
    }
    const std::pair<C, std::vector<const char*>> captions[] = {
        {C::PortButton, {texts::kOpen, texts::kClose}},
        {C::OpenFileButton, {texts::kOpenFile}},
        {C::SendButton, {texts::kSend, texts::kStop}}};
    for (const auto& [button, shown] : captions) {
        RECT r;
        GetClientRect(w.get(button), &r);
        // A client rectangle begins at 0, so its right edge is the width; 8 pixels of it are kept
        // for the button's border.
        for (const char* caption : shown) EXPECT_LE(textExtent(w.get(button), win32::widen(caption)).cx, r.right - 8) << caption;
    }
    RECT group;
    GetClientRect(w.get(C::ErrorsGroup), &group);
    // The group's title is drawn into its frame, so 16 pixels are left for the line at the sides.
    EXPECT_LE(textExtent(w.get(C::ErrorsGroup), L"Ошибки передачи").cx, group.right - 16);

    RECT panel;
    GetWindowRect(w.aboutBox.part(AboutBox::Part::Panel), &panel);
    for (auto part : {AboutBox::Part::ProductName, AboutBox::Part::Version, AboutBox::Part::Comments,
                      AboutBox::Part::PurposeLine1, AboutBox::Part::PurposeLine2}) {
        RECT label;
        GetWindowRect(w.aboutBox.part(part), &label);
        // Both rectangles are in screen coordinates, so the right edges can be compared directly;
        // 2 pixels are left for the panel's edge.
        EXPECT_LE(label.right, panel.right - 2) << textOf(w.aboutBox.part(part));
    }
}

}  // namespace
}  // namespace tirn::win32ui::test
