#pragma once
// The window's --demo: the controller simulator and its folder.
#include <QFile>
#include <QProcess>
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

}  // namespace tirn::ui
