#pragma once
// Hands calls from other threads to the main thread.
#include <functional>

namespace tirn {

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // Thread-safe. The call runs later on the main thread, in posting order.
    virtual void post(std::function<void()> call) = 0;
};

}  // namespace tirn
