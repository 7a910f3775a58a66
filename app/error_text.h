#pragma once
// The text of the application-wide error box.
#include <string>

namespace tirn {

// The message, with "." appended when its last byte sorts after "." (so a
// message already ending in ".", "!", ",", "-", ")" or a space keeps its end).
inline std::string errorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

}  // namespace tirn
