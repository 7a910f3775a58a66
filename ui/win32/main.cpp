// Start-up of the window program: the title, the three windows in their
// order, the message loop. `--screenshot FILE.png` saves the window as a
// picture and ends, for the documentation.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "serial/port_directory.h"
#include "serial/serial_port.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/HolderWindow.h"
#include "ui/win32/MainWindow.h"
#include "ui/win32/Screenshot.h"
#include "ui/win32/WindowDispatcher.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // Screen readers fetch the controls' names as COM objects.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring screenshot = argc == 3 && std::wstring(argv[1]) == L"--screenshot" ? argv[2] : L"";
    LocalFree(argv);

    tirn::win32ui::WindowDispatcher dispatcher;
    const tirn::PortDirectory ports;
    tirn::win32ui::MainWindow mainWindow(
        [&](int comNumber, int baud) { return std::make_unique<tirn::SerialPort>(ports, comNumber, baud, dispatcher); },
        [&](int comNumber) { return ports.describe(comNumber); });
    tirn::win32ui::AboutBox aboutBox(mainWindow.hwnd());
    tirn::win32ui::HolderWindow holder;
    holder.serve(dispatcher);
    mainWindow.attach(aboutBox, holder);
    mainWindow.onClosed = [] { PostQuitMessage(0); };
    ShowWindow(mainWindow.hwnd(), screenshot.empty() ? showCommand : SW_SHOWNOACTIVATE);
    UpdateWindow(mainWindow.hwnd());

    if (!screenshot.empty()) return tirn::win32ui::saveScreenshot(mainWindow.hwnd(), screenshot) ? 0 : 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!mainWindow.preTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return int(msg.wParam);
}
