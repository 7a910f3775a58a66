/*
 * Shows a modal message box, converting text and caption to UTF-16, and returns once the user
 * dismisses it.
 */
#include "ui/win32/ErrorBox.h"

#include "app/window/window_design.h"
#include "win32/text.h"

namespace tirn::win32ui {

void showErrorBox(HWND owner, const i18n::Catalogue& catalogue, const std::string& text) {
    MessageBoxW(owner, win32::widen(text).c_str(), win32::widen(catalogue.text(design::kAppTitle)).c_str(),
                MB_OK | MB_ICONSTOP);
}

}  // namespace tirn::win32ui
