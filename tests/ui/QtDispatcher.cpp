#include "QtDispatcher.h"

#include <QtGlobal>
#include <exception>

namespace tirn::ui {

void QtDispatcher::post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        &context_,
        [call = std::move(call)] {
            // An exception must not unwind through Qt's event loop.
            try {
                call();
            } catch (const std::exception& e) {
                qWarning("tirn: posted call failed: %s", e.what());
            }
        },
        Qt::QueuedConnection);
}

}  // namespace tirn::ui
