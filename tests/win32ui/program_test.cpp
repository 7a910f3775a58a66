// tirn.exe as a user runs it: started on its own, with tirn-sim's
// pseudo-terminal as COM1, a file chosen in the system's open dialog and sent.
#include <windows.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include "app/texts.h"
#include "files.h"
#include "sim.h"
#include "ui/win32/MainWindow.h"
#include "win32/text.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

// Waits for a window of another program, asking find every few milliseconds.
HWND waitForWindow(const std::function<HWND()>& find, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 20) {
        if (HWND w = find()) return w;
        Sleep(20);
    }
    return nullptr;
}

struct Program {
    explicit Program(const std::string& exe) {
        std::wstring command = L"\"" + win32::widen(exe) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process) != FALSE;
    }
    ~Program() {
        if (!started) return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // One of the program's top-level windows of a class, shown.
    HWND window(const wchar_t* windowClass) const {
        struct Search {
            DWORD pid;
            const wchar_t* windowClass;
            HWND found;
        } search{process.dwProcessId, windowClass, nullptr};
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(p);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                wchar_t name[64] = {};
                GetClassNameW(w, name, 64);
                if (pid != s.pid || !IsWindowVisible(w) || lstrcmpW(name, s.windowClass) != 0) return TRUE;
                s.found = w;
                return FALSE;
            },
            LPARAM(&search));
        return search.found;
    }
    bool started = false;
    PROCESS_INFORMATION process{};
};

// Another program's controls are read and written by message: the window
// text calls do not reach into another process's controls.
std::string text(HWND w) {
    wchar_t buffer[512] = {};
    SendMessageW(w, WM_GETTEXT, std::size(buffer), LPARAM(buffer));
    return win32::narrow(buffer);
}

HWND control(HWND mainWindow, MainWindow::Control container, MainWindow::Control c) {
    return GetDlgItem(GetDlgItem(mainWindow, MainWindow::controlId(container)), MainWindow::controlId(c));
}

TEST(Program, SendsAFileChosenInItsWindowToTheSimulatorOnCom1) {
    SKIP_WITHOUT_SIM();
    TempDir dir;
    const std::vector<std::uint8_t> content = patternBytes(5000);
    const std::string file = dir.write("прог.rom", content);
    Sim sim(1, {"--once", "-o", dir.unixPath() + "/received.bin"});
    ASSERT_TRUE(sim.running()) << sim.errors();

    Program tirn(std::string("Z:") + TIRN_EXE);
    ASSERT_TRUE(tirn.started);
    HWND main = waitForWindow([&] { return tirn.window(L"TIRN.MainWindow"); });
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text(main), "TIRN Вектор06Ц");

    // Another program's controls take clicks as messages; a modal dialog's
    // opening must not hold this one, so those go by post.
    SendMessageW(control(main, C::PortBar, C::PortButton), BM_CLICK, 0, 0);
    EXPECT_EQ(text(control(main, C::PortBar, C::PortButton)), texts::kClose);
    PostMessageW(control(main, C::LoaderPage, C::OpenFileButton), BM_CLICK, 0, 0);
    HWND dialog = waitForWindow([&] { return tirn.window(L"#32770"); });
    ASSERT_NE(dialog, nullptr) << "the open dialog did not come up";
    const std::wstring typed = win32::widen(file);
    SendMessageW(GetDlgItem(dialog, edt1) ? GetDlgItem(dialog, edt1) : GetDlgItem(dialog, cmb13), WM_SETTEXT, 0,
                 LPARAM(typed.c_str()));
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);

    HWND send = control(main, C::LoaderPage, C::SendButton);
    ASSERT_TRUE(waitForWindow([&] { return IsWindowEnabled(send) ? send : nullptr; }));
    EXPECT_EQ(text(control(main, C::LoaderPage, C::FileNameEdit)), "прог.rom");
    PostMessageW(send, BM_CLICK, 0, 0);

    const auto summary = sim.summary(std::chrono::seconds(60));
    EXPECT_EQ(summary.count("blocks") ? summary.at("blocks") : "", "20") << sim.errors();
    EXPECT_EQ(readFile(dir.path() + "\\received.bin"), padded(content));
    // The window says so too, once its last delivery is handled.
    EXPECT_TRUE(waitForWindow([&] { return text(send) == texts::kSend ? send : nullptr; }));

    // Closing the window ends the program.
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(tirn.process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(tirn.process.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace tirn::win32ui::test
