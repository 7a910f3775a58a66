#pragma once
// A transfer's progress as the session would hand it to a face.
#include <chrono>
#include <optional>

#include "app/session/transfer_session.h"

namespace tirn::test {

// position of total bytes done, elapsed since the sync burst; silentFor once
// the controller's silence is worth telling.
inline TransferProgress progressOf(int position, int total, std::chrono::milliseconds elapsed = {},
                                   std::optional<std::chrono::seconds> silentFor = {}) {
    TransferProgress p;
    p.position = position;
    p.total = total;
    p.elapsed = elapsed;
    p.silentFor = silentFor;
    return p;
}

}  // namespace tirn::test
