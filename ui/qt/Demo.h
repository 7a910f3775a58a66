#pragma once
// The window's --demo: the controller simulator, its folder, and the signals
// that end them from the terminal.
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/texts/i18n.h"

namespace tirn::ui {

using Say = std::function<void(const std::string& line)>;

// What --demo adds to the window: tirn-sim from beside this program, its
// pseudo-terminal made COM1, and a folder of this run's own for the sample,
// what the simulator receives and the demo's settings. Both end with the
// window: the simulator is ended before its QProcess goes, and the folder is
// removed unless the user asked to keep it.
class Demo {
public:
    // file: what the window loads; a sample written into the folder when none is given.
    // say: a line on the terminal.
    static std::unique_ptr<Demo> start(std::optional<std::string>& file, bool keep, const i18n::Catalogue& catalogue,
                                       Say say);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // The demo remembers in its folder: it starts on COM1, and leaves the user's settings alone.
    std::string settingsPath() const { return QFile::encodeName(folder_.filePath("tirn.conf")).toStdString(); }

private:
    Demo(bool keep, const i18n::Catalogue& catalogue, Say say);
    bool startSimulator(std::optional<std::string>& file);

    // A folder of this run's own: fixed names in /tmp would collide with another user's.
    QTemporaryDir folder_;
    QProcess sim_;
    const bool keep_;
    const i18n::Catalogue& catalogue_;
    const Say say_;
};

// Ctrl-C, a closed terminal or a plain kill end the demo as closing its
// window does, so that the simulator and the folder go with it. Caught from
// here on; the window's loop acts on them once it runs.
void catchEndingSignals();
// Closes the windows and ends the loop on a caught signal, noted in signalled;
// nothing when no signal is caught.
std::unique_ptr<QSocketNotifier> closeOnEndingSignal(int& signalled);

}  // namespace tirn::ui
