#pragma once
// tirn-send --list-ports: the COM numbers with a device, as a table in the
// catalogue's language, then what stands in the way of opening each refused one.
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "serial/port_directory.h"

namespace tirn::texts {

// The listing's lines, UTF-8, without newlines.
std::vector<std::string> portListing(const i18n::Catalogue& c, const std::vector<PortInfo>& ports);

}  // namespace tirn::texts
