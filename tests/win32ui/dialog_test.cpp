// The system's own open dialog, driven as a user would: the filter list, the
// filter remembered from the last chosen file, a typed name of a missing file
// accepted (and then refused by loading), and a folder with a Cyrillic name.
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include "app/texts/texts.h"
#include "files.h"
#include "win32/text.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

std::vector<std::string> comboItems(HWND combo) {
    std::vector<std::string> items;
    for (int i = 0; i < int(SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i) {
        std::wstring item(std::size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        item.resize(std::size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()))));
        items.push_back(win32::narrow(item));
    }
    return items;
}

struct Choice {
    int expectedFilter;     // the filter the dialog opens with, counted from 0
    int pickFilter;         // the filter chosen in it
    std::string name;       // typed as the file's name; empty: cancelled
};

struct OpenDialog : ::testing::Test {
    // Opens the dialog with the button and answers it; false when it never showed.
    bool choose(const Choice& c) {
        bool shown = false;
        whenModal(w.mainWindow.hwnd(), [&](HWND dialog) {
            shown = true;
            HWND types = GetDlgItem(dialog, cmb1);
            HWND name = GetDlgItem(dialog, edt1);
            if (!name) name = GetDlgItem(dialog, cmb13);  // a combo box on some systems
            EXPECT_NE(types, nullptr);
            EXPECT_NE(name, nullptr);
            EXPECT_EQ(comboItems(types),
                      (std::vector<std::string>{"All (*.*)", "rom, com (*.rom;*.com)", "r0m, bin (*.r0m;*.bin)",
                                                "EDD (*.edd)"}));
            EXPECT_EQ(SendMessageW(types, CB_GETCURSEL, 0, 0), c.expectedFilter);
            EXPECT_EQ(textOf(name), "") << "the last name is not kept";
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, chx1))) << "the read-only box is hidden";
            SendMessageW(types, CB_SETCURSEL, WPARAM(c.pickFilter), 0);
            // What a pick in the list tells the dialog.
            for (WORD note : {CBN_SELCHANGE, CBN_SELENDOK}) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, note), LPARAM(types));
            if (c.name.empty()) {
                SendMessageW(dialog, WM_COMMAND, IDCANCEL, LPARAM(GetDlgItem(dialog, IDCANCEL)));
                return;
            }
            SetWindowTextW(name, win32::widen(c.name).c_str());
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        });
        w.click(C::OpenFileButton);
        pump();
        return shown;
    }

    TempDir dir{"tirn-Тест"};
    Window w;
};

TEST_F(OpenDialog, FiltersTypedNamesAndWidePaths) {
    const std::string game = dir.write("game.edd", patternBytes(300));
    if (!choose({1, 3, game})) GTEST_SKIP() << "Wine showed no open dialog to drive";
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kFileRead);
    EXPECT_EQ(w.text(C::FileNameEdit), "game.edd");
    EXPECT_EQ(w.mainWindow.logic().dataSize(), 512);
    EXPECT_EQ(w.mainWindow.fileChooser().filterIndex(), 4u);

    // Cancelled: the filter stays as it was when a file was last chosen.
    ASSERT_TRUE(choose({3, 0, ""}));
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kFileNotRead);

    ASSERT_TRUE(choose({3, 0, dir.path() + "\\missing.rom"}));
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kFileNotRead);
    EXPECT_EQ(w.text(C::FileNameEdit), "") << "nothing is loaded now";
    EXPECT_EQ(w.mainWindow.fileChooser().filterIndex(), 1u);
}

}  // namespace
}  // namespace tirn::win32ui::test
