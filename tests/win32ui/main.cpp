// GoogleTest over the Win32 windows, with the common controls the program uses.
// The window program, when a test starts it, keeps its settings under a
// registry key of this run's own.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

int main(int argc, char** argv) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // As the program does, for the controls' accessible objects.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring settings = L"Software\\TIRN-test-" + std::to_wstring(GetCurrentProcessId()) + L"-programs";
    SetEnvironmentVariableW(L"TIRN_SETTINGS", settings.c_str());
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    RegDeleteTreeW(HKEY_CURRENT_USER, settings.c_str());
    return status;
}
