#include "protocol/short_name.h"

namespace tirn::protocol {

std::string shortName(std::string_view path) {
    // Windows paths as well: the controller's names are DOS names, in which "\\" cannot stand.
    std::string name(path.substr(path.find_last_of("/\\") + 1));
    const auto dot = name.find('.');
    if (dot != std::string::npos && dot > 8) name = name.substr(0, 8) + name.substr(dot);
    if (name.size() > 12) name.resize(12);
    return name;
}

}  // namespace tirn::protocol
