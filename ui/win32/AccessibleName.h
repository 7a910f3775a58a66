#pragma once
// The name a screen reader speaks for a control where Windows would find none,
// or not the one meant: the control answers WM_GETOBJECT with an accessible
// object that gives the name and hands every other question to the one the
// system makes for it.
#include <windows.h>

#include <string>

namespace tirn::win32ui {

// The control keeps the name until it is destroyed.
void setAccessibleName(HWND control, const std::wstring& name);

}  // namespace tirn::win32ui
