/*
 * Extends the text typed into a combo box to a matching item of its list. attach subclasses the
 * box's edit field to notice deletions, and textChanged looks up the typed beginning and appends
 * the rest of the item. The two share deleting_, which stops a completion from undoing a deletion.
 */
#include "ui/win32/SpeedCompletion.h"

#include <commctrl.h>

#include <string>

#include "ui/win32/Layout.h"

namespace tirn::win32ui {

void SpeedCompletion::attach(HWND box) {
    box_ = box;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(box, &info)) SetWindowSubclass(info.hwndItem, &SpeedCompletion::fieldProc, 1, DWORD_PTR(this));
}

// Notes a deletion, so that the box does not complete what was just removed.
LRESULT CALLBACK SpeedCompletion::fieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
    auto* completion = reinterpret_cast<SpeedCompletion*>(self);
    const bool deleting = (message == WM_CHAR && wParam == VK_BACK) || (message == WM_KEYDOWN && wParam == VK_DELETE);
    if (deleting) completion->deleting_ = true;
    // The field reports its change from within this call, so the flag must be set before it and
    // cleared after it.
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (deleting) completion->deleting_ = false;
    return result;
}

void SpeedCompletion::textChanged() {
    if (deleting_ || !box_) return;
    const std::wstring typed = windowText(box_);
    if (typed.empty()) return;
    const LRESULT item = SendMessageW(box_, CB_FINDSTRING, WPARAM(-1), LPARAM(typed.c_str()));
    if (item == CB_ERR) return;
    const std::wstring full = comboItem(box_, int(item));
    if (full.size() <= typed.size()) return;
    // CB_FINDSTRING ignores case, so the typed characters are kept and just the remainder is taken
    // from the item.
    SetWindowTextW(box_, (typed + full.substr(typed.size())).c_str());
    SendMessageW(box_, CB_SETEDITSEL, 0, MAKELPARAM(typed.size(), -1));
}

}  // namespace tirn::win32ui
