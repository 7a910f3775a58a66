// tirn.exe as a user runs it: started on its own, with tirn-sim's
// pseudo-terminal as COM1, a file chosen in the system's open dialog or named
// on the command line, and sent.
#include <windows.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "app/texts/texts.h"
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
    // Arguments go quoted, as a shell passes a file's name with its spaces.
    // Started as the desktop starts it, the program has no console and no
    // standard handles; else what it prints goes to pipes.
    explicit Program(const std::string& exe, const std::vector<std::string>& args = {}, bool fromDesktop = false) {
        std::wstring command = L"\"" + win32::widen(exe) + L"\"";
        for (const auto& arg : args) command += L" \"" + win32::widen(arg) + L"\"";
        if (fromDesktop) {
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                                     nullptr, &startup, &process) != FALSE;
            return;
        }
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE outWrite = nullptr, errWrite = nullptr;
        CreatePipe(&out, &outWrite, &inherited, 1 << 16);
        CreatePipe(&err, &errWrite, &inherited, 1 << 16);
        SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(err, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = outWrite;
        startup.hStdError = errWrite;
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process) != FALSE;
        CloseHandle(outWrite);
        CloseHandle(errWrite);
    }
    ~Program() {
        if (out) CloseHandle(out);
        if (err) CloseHandle(err);
        if (!started) return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // The exit code, once it has ended within the limit.
    std::optional<DWORD> exitCode(DWORD limitMs = 20000) const {
        if (WaitForSingleObject(process.hProcess, limitMs) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
    // All it wrote to a pipe; only once it has ended.
    static std::string drain(HANDLE pipe) {
        std::string text;
        char buffer[4096];
        for (DWORD n = 0; ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0;) text.append(buffer, n);
        return text;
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
    HANDLE out = nullptr, err = nullptr;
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

// A status bar part of another program: its text is copied into memory of
// that program, which the message does not carry across by itself.
std::string panel(const Program& program, HWND mainWindow, int part) {
    HWND bar = GetDlgItem(mainWindow, MainWindow::controlId(C::StatusBar));
    constexpr SIZE_T kBytes = 512 * sizeof(wchar_t);
    void* remote = VirtualAllocEx(program.process.hProcess, nullptr, kBytes, MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return "(no memory in the program)";
    const LRESULT length = SendMessageW(bar, SB_GETTEXTW, WPARAM(part), LPARAM(remote));
    wchar_t text[512] = {};
    ReadProcessMemory(program.process.hProcess, remote, text, kBytes - sizeof(wchar_t), nullptr);
    VirtualFreeEx(program.process.hProcess, remote, 0, MEM_RELEASE);
    return win32::narrow(std::wstring_view(text, std::min<std::size_t>(LOWORD(length), 511)));
}

// Opens COM1 in the program's window, sends what it has loaded, and checks
// that the controller received content; then closes the window.
void sendLoadedFile(Program& tirn, HWND main, Sim& sim, const std::string& received,
                    const std::vector<std::uint8_t>& content) {
    // Another program's controls take clicks as messages.
    SendMessageW(control(main, C::PortBar, C::PortButton), BM_CLICK, 0, 0);
    EXPECT_EQ(text(control(main, C::PortBar, C::PortButton)), texts::kClose);
    HWND send = control(main, C::LoaderPage, C::SendButton);
    ASSERT_TRUE(waitForWindow([&] { return IsWindowEnabled(send) ? send : nullptr; }));
    PostMessageW(send, BM_CLICK, 0, 0);

    const auto summary = sim.summary(std::chrono::seconds(60));
    EXPECT_EQ(summary.count("blocks") ? summary.at("blocks") : "", std::to_string(padded(content).size() / 256))
        << sim.errors();
    EXPECT_EQ(readFile(received), padded(content));
    // The window says so too, once its last delivery is handled.
    EXPECT_TRUE(waitForWindow([&] { return text(send) == texts::kSend ? send : nullptr; }));

    // Closing the window ends the program.
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(tirn.exitCode(10000), std::optional<DWORD>(0));
}

// The window speaks the user's interface language, which Wine takes from LANG;
// the runner of this test says which it set.
TEST(Program, SpeaksTheUsersLanguage) {
    const char* expected = std::getenv("TIRN_EXPECT_LANGUAGE");
    if (!expected) GTEST_SKIP() << "TIRN_EXPECT_LANGUAGE is not set";
    const i18n::Catalogue catalogue(expected);
    Program tirn(std::string("Z:") + TIRN_EXE);
    ASSERT_TRUE(tirn.started);
    HWND main = waitForWindow([&] { return tirn.window(L"TIRN.MainWindow"); });
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text(main), catalogue.text(design::kWindowTitle));
    EXPECT_EQ(text(control(main, C::PortBar, C::PortButton)), catalogue.text(texts::kOpen));
    EXPECT_EQ(panel(tirn, main, 0), catalogue.text(texts::kPortClosed));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(tirn.exitCode(10000), std::optional<DWORD>(0));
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

    // A modal dialog's opening must not hold this program: the click goes by post.
    PostMessageW(control(main, C::LoaderPage, C::OpenFileButton), BM_CLICK, 0, 0);
    HWND dialog = waitForWindow([&] { return tirn.window(L"#32770"); });
    ASSERT_NE(dialog, nullptr) << "the open dialog did not come up";
    const std::wstring typed = win32::widen(file);
    SendMessageW(GetDlgItem(dialog, edt1) ? GetDlgItem(dialog, edt1) : GetDlgItem(dialog, cmb13), WM_SETTEXT, 0,
                 LPARAM(typed.c_str()));
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);

    const std::string loaded = texts::kFileRead;
    ASSERT_TRUE(waitForWindow([&] { return panel(tirn, main, 1) == loaded ? main : nullptr; }));
    EXPECT_EQ(text(control(main, C::LoaderPage, C::FileNameEdit)), "прог.rom");
    sendLoadedFile(tirn, main, sim, dir.path() + "\\received.bin", content);
}

// tirn.exe FILE: the window, once up, shows what the dialog's choice of FILE
// shows in a window of this test; a file that loads then goes out as usual.
TEST(Program, LoadsTheFileItIsNamedWithAsTheOpenDialogWould) {
    SKIP_WITHOUT_SIM();
    TempDir dir("папка с пробелом");
    const std::vector<std::uint8_t> content = patternBytes(5000);
    const std::string files[] = {dir.write("пуст.rom", {}), dir.write("long.bin", patternBytes(70000)),
                                 dir.write("прог.rom", content)};
    Sim sim(1, {"--once", "-o", dir.unixPath() + "/received.bin"});
    ASSERT_TRUE(sim.running()) << sim.errors();
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        Window chosen;
        chosen.pickFile(file);

        Program tirn(std::string("Z:") + TIRN_EXE, {file});
        ASSERT_TRUE(tirn.started);
        HWND main = waitForWindow([&] { return tirn.window(L"TIRN.MainWindow"); });
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(waitForWindow([&] { return panel(tirn, main, 1) == chosen.panel(StatusPanel::Outcome) ? main : nullptr; }))
            << panel(tirn, main, 1);
        for (int part : {1, 2}) EXPECT_EQ(panel(tirn, main, part), chosen.panel(StatusPanel(part))) << part;
        for (C field : {C::FileNameEdit, C::BlockCountEdit})
            EXPECT_EQ(text(control(main, C::LoaderPage, field)), chosen.text(field));
        if (file == files[std::size(files) - 1])
            sendLoadedFile(tirn, main, sim, dir.path() + "\\received.bin", content);
    }
}

// Nothing but a word on the console, and no window, when the command line is
// wrong; in the user's language, as the runner of this test set it.
TEST(Program, AnswersOnTheConsoleWhatNeedsNoWindow) {
    const char* language = std::getenv("TIRN_EXPECT_LANGUAGE");
    if (!language) GTEST_SKIP() << "TIRN_EXPECT_LANGUAGE is not set";
    const bool russian = std::string(language) == "ru";
    const std::string usage = russian ? "\nИспользование: tirn [--trace ЖУРНАЛ] [--screenshot ФАЙЛ.png] [ФАЙЛ]\n"
                                      : "\nUsage: tirn [--trace TRACE] [--screenshot FILE.png] [FILE]\n";
    const struct {
        std::vector<std::string> args;
        DWORD code;
        bool onError;
        std::string ends;
        std::string starts = "";
    } cases[] = {
        {{"a.rom", "b.rom"}, 2, true, usage},
        {{"--bogus"}, 2, true, (russian ? "tirn: неизвестный ключ --bogus" : "tirn: unknown option --bogus") + usage},
        // The simulator is Linux's: no demo here.
        {{"--demo"}, 2, true, usage},
        // A trace that cannot be written: a folder.
        {{"--trace", "Z:\\tmp"}, 2, true, usage,
         russian ? "tirn: не удалось записать журнал обмена в Z:\\tmp: " : "tirn: cannot write the trace to Z:\\tmp: "},
        {{"--version"}, 0, false, "tirn " TIRN_VERSION "\n"},
        {{"--help"}, 0, false, russian ? "      --version      версия программы\n" : "      --version      the program's version\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        Program tirn(std::string("Z:") + TIRN_EXE, c.args);
        ASSERT_TRUE(tirn.started);
        EXPECT_EQ(tirn.exitCode(), std::optional<DWORD>(c.code));
        const std::string out = Program::drain(tirn.out), err = Program::drain(tirn.err);
        EXPECT_TRUE((c.onError ? err : out).ends_with(c.ends)) << "out: " << out << "err: " << err;
        EXPECT_TRUE((c.onError ? err : out).starts_with(c.starts)) << "out: " << out << "err: " << err;
        EXPECT_EQ(c.onError ? out : err, "");
    }
}

// From the desktop ("Send to" with two files), with no console to write to, it says so in a box.
TEST(Program, WithoutAConsoleRefusesInABox) {
    Program tirn(std::string("Z:") + TIRN_EXE, {"a.rom", "b.rom"}, true);
    ASSERT_TRUE(tirn.started);
    HWND box = waitForWindow([&] { return tirn.window(L"#32770"); });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(text(box), "TIRN");
    std::string said;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) said += text(child) + "|";
    EXPECT_NE(said.find("tirn: только один файл за раз, а даны два: a.rom и b.rom\nИспользование: tirn"), std::string::npos)
        << said;
    PostMessageW(box, WM_CLOSE, 0, 0);
    EXPECT_EQ(tirn.exitCode(), std::optional<DWORD>(2));
}

// The key TIRN_SETTINGS names for the programs the tests start, emptied when
// the object goes, so that no other test starts with what one left there.
struct ProgramsSettings {
    ProgramsSettings() {
        wchar_t named[256] = {};
        GetEnvironmentVariableW(L"TIRN_SETTINGS", named, 256);
        key = named;
    }
    ~ProgramsSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
    std::wstring key;
};

// A value the window cannot use is one line on stderr, and the window starts;
// what it shows when closed is there at the next start.
TEST(Program, RemembersAndSaysOnceWhatItCannotUse) {
    ProgramsSettings settings;
    ASSERT_FALSE(settings.key.empty());
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, settings.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const BYTE spoilt[] = {1, 2, 3};
    RegSetValueExW(h, L"speed", 0, REG_BINARY, spoilt, sizeof spoilt);
    RegCloseKey(h);
    {
        Program tirn(std::string("Z:") + TIRN_EXE);
        ASSERT_TRUE(tirn.started);
        HWND main = waitForWindow([&] { return tirn.window(L"TIRN.MainWindow"); });
        ASSERT_NE(main, nullptr);
        SendMessageW(control(main, C::PortBar, C::ComUpDown), UDM_SETPOS32, 0, 5);
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(tirn.exitCode(10000), std::optional<DWORD>(0));
        // In the system's language, as the runner of this test set it.
        if (const char* language = std::getenv("TIRN_EXPECT_LANGUAGE")) {
            const std::string place = "HKEY_CURRENT_USER\\" + win32::narrow(settings.key);
            const std::string said =
                std::string(language) == "ru"
                    ? "tirn: в настройках окна в " + place +
                          " есть непригодные значения (speed — не скорость из списка); вместо них используются начальные\n"
                    : "tirn: the window's settings in " + place +
                          " hold what it cannot use (speed is not one of the listed speeds); it starts with its initial "
                          "values for that\n";
            EXPECT_EQ(Program::drain(tirn.err), said);
        }
    }
    DWORD speed = 0, size = sizeof speed;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings.key.c_str(), L"speed", RRF_RT_REG_DWORD, nullptr, &speed, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(speed, 115200u) << "mended at the close";

    Program again(std::string("Z:") + TIRN_EXE);
    ASSERT_TRUE(again.started);
    HWND main = waitForWindow([&] { return again.window(L"TIRN.MainWindow"); });
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text(control(main, C::PortBar, C::ComNumberEdit)), "5");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(again.exitCode(10000), std::optional<DWORD>(0));
    EXPECT_EQ(Program::drain(again.err), "");
}

}  // namespace
}  // namespace tirn::win32ui::test
