#include "serial/terminals_linux.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tirn::platform::posix {

TerminalKind terminalKind(dev_t device) {
    // Each line: driver, node prefix, major, minor or first-last, type.
    std::ifstream drivers("/proc/tty/drivers");
    if (!drivers) return TerminalKind::Unknown;
    const unsigned major = ::major(device), minor = ::minor(device);
    for (std::string line; std::getline(drivers, line);) {
        std::istringstream fields(line);
        std::string driver, node, minors, type;
        unsigned driverMajor = 0;
        // A row with fewer than five fields, or a major that is no number, is skipped.
        if (!(fields >> driver >> node >> driverMajor >> minors >> type) || driverMajor != major) continue;
        unsigned first = 0, last = 0;
        char dash = 0;
        std::istringstream range(minors);
        range >> first;
        // "64-95" gives 64 to 95; a lone "5" fails at the dash, so the range is 5 to 5.
        last = (range >> dash >> last && dash == '-') ? last : first;
        if (minor < first || minor > last) continue;
        // "system", "system:/dev/tty", "system:console", "system:vtmaster"
        return type.rfind("system", 0) == 0 ? TerminalKind::StandIn : TerminalKind::Line;
    }
    // The list was opened but no row matched, unlike Unknown above.
    return TerminalKind::NotATerminal;
}

}  // namespace tirn::platform::posix
