#pragma once
// The application-wide error box and the program's title.
#include <windows.h>

#include <functional>
#include <string>

#include "app/texts/i18n.h"

namespace tirn::win32ui {

// Stop icon, one OK button, the program's name in the catalogue's language as
// caption; the UTF-8 text as given.
void showErrorBox(HWND owner, const i18n::Catalogue& catalogue, const std::string& text);

// Shows a text in the error box; tests replace it to see the text without a modal loop.
using ErrorBoxHook = std::function<void(const std::string& text)>;

}  // namespace tirn::win32ui
