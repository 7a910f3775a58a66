#include "ui/win32/ErrorBox.h"

#include "ui/win32/Text.h"

namespace tirn::win32ui {

void showErrorBox(HWND owner, const std::string& text) {
    MessageBoxW(owner, wide(text).c_str(), kAppTitle, MB_OK | MB_ICONSTOP);
}

}  // namespace tirn::win32ui
