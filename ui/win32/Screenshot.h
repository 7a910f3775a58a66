#pragma once
// A picture of a window as a PNG file, for the documentation.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tirn::win32ui {

// Renders the window, frame and all, and writes it to path; false on failure.
bool saveScreenshot(HWND window, const std::wstring& path);

// A PNG file of 8-bit RGB rows, top to bottom, three bytes a pixel.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace tirn::win32ui
