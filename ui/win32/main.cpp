// Start-up of the window program: the three windows in their order, a file
// named on the command line, the message loop. The title,
// tirn::win32ui::kAppTitle, needs no setting up: it is the caption of every
// error box. `--screenshot FILE.png` saves the window as a picture and ends,
// for the documentation.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "app/texts/language.h"
#include "app/window/window_arguments.h"
#include "app/window/window_settings.h"
#include "serial/port_directory.h"
#include "serial/threaded_port.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MainWindow.h"
#include "ui/win32/MessageWindow.h"
#include "ui/win32/RegistrySettings.h"
#include "ui/win32/Screenshot.h"
#include "ui/win32/WindowDispatcher.h"
#include "win32/text.h"

namespace {

// A window program has no console of its own: it writes to the handles it was
// given, or else to the console of the program that started it. Started from
// the desktop (a shortcut, "Send to" with several files) it has neither, and
// says it in a box.
void tell(DWORD stream, const std::string& text) {
    HANDLE out = GetStdHandle(stream);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        AttachConsole(ATTACH_PARENT_PROCESS);
        out = GetStdHandle(stream);
    }
    DWORD mode = 0, written = 0;
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, tirn::win32::widen(text).c_str(), tirn::win32::widen(tirn::design::kAppTitle).c_str(),
                    stream == STD_ERROR_HANDLE ? MB_ICONSTOP : MB_ICONINFORMATION);
    } else if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = tirn::win32::widen(text);
        WriteConsoleW(out, wide.data(), DWORD(wide.size()), &written, nullptr);
    } else {
        WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr);
    }
}

// A note for whoever started the program from a console, and for nobody else:
// started from the desktop, the window does not stop for it.
void note(const std::string& line) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        err = GetStdHandle(STD_ERROR_HANDLE);
        if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    }
    tell(STD_ERROR_HANDLE, "tirn: " + line + "\n");
}

// The registry key the settings live under: the one TIRN_SETTINGS names, else the program's own.
std::string settingsKey() {
    const DWORD size = GetEnvironmentVariableW(tirn::win32::widen(tirn::kSettingsVariable).c_str(), nullptr, 0);
    if (size <= 1) return tirn::kSettingsKey;
    std::wstring named(size, L'\0');
    named.resize(GetEnvironmentVariableW(tirn::win32::widen(tirn::kSettingsVariable).c_str(), named.data(), size));
    return tirn::win32::narrow(named);
}

// The arguments as the core reads them, in UTF-8.
std::vector<std::string> commandLine() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(tirn::win32::narrow(argv[i]));
    LocalFree(argv);
    return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // Screen readers fetch the controls' names as COM objects.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // The system's dialogs already speak the user's language; the program's own texts follow it.
    const tirn::i18n::Catalogue catalogue(tirn::i18n::userLanguage());
    tirn::i18n::systemMessagesIn(std::string(catalogue.language()));
    tirn::WindowArguments args = tirn::parseWindowArguments(commandLine(), {}, catalogue);
    const tirn::PortDirectory ports;
    // Before the window shows: nothing is sent until it does.
    const tirn::OpenTrace trace = tirn::openWindowTrace(args, "tirn " TIRN_VERSION, catalogue, ports, note);
    switch (args.action) {
    case tirn::WindowArguments::Action::Help: tell(STD_OUTPUT_HANDLE, tirn::windowHelp(catalogue, {})); return 0;
    case tirn::WindowArguments::Action::Version: tell(STD_OUTPUT_HANDLE, "tirn " TIRN_VERSION "\n"); return 0;
    case tirn::WindowArguments::Action::Refuse:
        tell(STD_ERROR_HANDLE, "tirn: " + args.complaint + "\n" + tirn::windowUsageLine(catalogue, {}) + "\n");
        return 2;
    case tirn::WindowArguments::Action::ShowWindow: break;
    }

    tirn::win32ui::WindowDispatcher dispatcher;
    tirn::win32ui::RegistrySettings settings(settingsKey());
    tirn::win32ui::MainWindow mainWindow(
        catalogue,
        [&](int comNumber, int baud) { return std::make_unique<tirn::ThreadedPort>(ports, comNumber, baud, dispatcher); },
        [&](int comNumber) { return ports.describe(comNumber); });
    tirn::win32ui::AboutBox aboutBox(catalogue, mainWindow.hwnd());
    tirn::win32ui::MessageWindow messages;
    messages.serve(dispatcher);
    mainWindow.attach(aboutBox, messages);
    mainWindow.logic().traceTo(trace.writer.get());
    mainWindow.logic().rememberIn(settings, note);
    mainWindow.onClosed = [] { PostQuitMessage(0); };
    ShowWindow(mainWindow.hwnd(), args.screenshot.empty() ? showCommand : SW_SHOWNOACTIVATE);
    UpdateWindow(mainWindow.hwnd());
    // Told to a console that started it too: whoever typed the name is looking there.
    if (args.file)
        if (const std::string why = mainWindow.logic().openFile(*args.file); !why.empty()) note(why);

    if (!args.screenshot.empty())
        return tirn::win32ui::saveScreenshot(mainWindow.hwnd(), tirn::win32::widen(args.screenshot)) ? 0 : 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!mainWindow.preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return int(msg.wParam);
}
