#pragma once
// The About box: created hidden at start-up, shown modally over its owner,
// centred on the screen, with OK focused and default.
#include <windows.h>

#include <array>

#include "app/texts/i18n.h"
#include "app/window/window_design.h"

namespace tirn::win32ui {

class AboutBox {
public:
    using Part = design::AboutPart;

    // Its texts in the catalogue's language.
    AboutBox(const i18n::Catalogue& catalogue, HWND owner);
    ~AboutBox();
    AboutBox(const AboutBox&) = delete;
    AboutBox& operator=(const AboutBox&) = delete;

    // Returns when the box is closed: IDOK, or IDCANCEL when closed otherwise.
    int showModal();

    HWND hwnd() const { return hwnd_; }
    HWND part(Part p) const { return parts_.at(std::size_t(p)); }
    UINT dpi() const { return dpi_; }

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void createParts(const i18n::Catalogue& catalogue);
    void placeParts(UINT dpi);

    HWND hwnd_ = nullptr;
    std::array<HWND, std::size_t(Part::Count)> parts_{};
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    bool open_ = false;
    int result_ = 0;
};

}  // namespace tirn::win32ui
