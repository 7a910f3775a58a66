#pragma once
// The name a screen reader speaks for a control where Windows would find none,
// or not the one meant, and descriptions read beside its parts' texts: the
// control answers WM_GETOBJECT with an accessible object that gives them and
// hands every other question to the one the system makes for it.
#include <windows.h>

#include <string>

namespace tirn::win32ui {

// The control keeps the name until it is destroyed.
void setAccessibleName(HWND control, const std::wstring& name);
// What a screen reader reads for a child (a status bar's part, counted from 1)
// beside its text; empty for the system's own.
void setAccessibleDescription(HWND control, long child, const std::wstring& description);

}  // namespace tirn::win32ui
