#pragma once
// Ctrl-C, a closed terminal or a plain kill end the window as closing it
// does: a transfer stops, the settings are kept, the trace gets its end line,
// and the demo's simulator and folder go. A trace's reader that went away is
// told as a failure to write it, never an end of the program (SIGPIPE).
#include <QSocketNotifier>
#include <memory>

namespace tirn::ui {

// Caught from here on; the window's loop acts on them once it runs.
void catchEndingSignals();
// Closes the windows and ends the loop on a caught signal, noted in signalled;
// nothing when catching could not be set up.
std::unique_ptr<QSocketNotifier> closeOnEndingSignal(int& signalled);

}  // namespace tirn::ui
