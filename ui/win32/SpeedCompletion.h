#pragma once
// The speed box completes what is typed: the beginning of an item's text
// becomes that item, the added part selected so that typing on replaces it.
#include <windows.h>

namespace tirn::win32ui {

class SpeedCompletion {
public:
    SpeedCompletion() = default;
    SpeedCompletion(const SpeedCompletion&) = delete;
    SpeedCompletion& operator=(const SpeedCompletion&) = delete;

    // Watches the field of a combo box with a list of speeds.
    void attach(HWND box);
    // On each change of the field's text (CBN_EDITCHANGE).
    void textChanged();

private:
    static LRESULT CALLBACK fieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);

    HWND box_ = nullptr;
    bool deleting_ = false;
};

}  // namespace tirn::win32ui
