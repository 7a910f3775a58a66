#pragma once
// Windows names each serial adapter for people, with its COM number at the
// end: "USB Serial Port (COM3)". Kept free of the system so that it is tested
// anywhere.
#include <optional>
#include <string_view>

namespace tirn {

// The COM number a device's friendly name (UTF-8) ends with, or nothing.
std::optional<int> comNumberInFriendlyName(std::string_view name);

}  // namespace tirn
