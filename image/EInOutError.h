#pragma once
#include <stdexcept>
#include <string>

namespace tirn {

// A file that exists could not be opened, sized, read or closed.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tirn
