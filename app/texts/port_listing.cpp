#include "app/texts/port_listing.h"

#include <algorithm>

#include "app/texts/adapter_note.h"
#include "app/texts/error_text.h"

namespace tirn::texts {

namespace {

// The columns a UTF-8 text takes: one per character, as the headers and
// descriptions of every language need.
std::size_t columns(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

std::string padded(std::string text, std::size_t width) {
    text.append(width - std::min(width, columns(text)), ' ');
    return text;
}

}  // namespace

std::vector<std::string> portListing(const i18n::Catalogue& c, const std::vector<PortInfo>& ports) {
    if (ports.empty()) return {c.text("No serial ports found.")};
    const auto dash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    // An adapter with a latency timer shows it beside what it is.
    const auto described = [&](const PortInfo& p) {
        const std::string what = portDescription(c, p);
        if (!p.latency) return dash(what);
        const std::string timer = latencyTimerText(c, *p.latency);
        return what.empty() ? timer : what + ", " + timer;  // i18n: keep
    };
    // The headers: the port's number, its device, its stable name under
    // /dev/serial/by-id, the system's description, and whether it may be opened.
    const std::string com = c.text("COM"), device = c.text("device"), stable = c.text("by-id"),
                      description = c.text("description"), mayOpen = c.text("may open");
    std::size_t comWidth = std::max<std::size_t>(columns(com) + 1, 6), deviceWidth = columns(device),
                stableWidth = columns(stable), descriptionWidth = columns(description);
    for (const auto& p : ports) {
        deviceWidth = std::max(deviceWidth, columns(p.device));
        stableWidth = std::max(stableWidth, columns(dash(p.stableName)));
        descriptionWidth = std::max(descriptionWidth, columns(described(p)));
    }
    std::vector<std::string> lines;
    const auto line = [&](const std::string& number, const std::string& dev, const std::string& id,
                          const std::string& what, const std::string& may) {
        lines.push_back(padded(number, comWidth) + padded(dev, deviceWidth) + "  " + padded(id, stableWidth) + "  " +
                        padded(what, descriptionWidth) + "  " + may);
    };
    line(com, device, stable, description, mayOpen);
    for (const auto& p : ports)
        line("COM" + std::to_string(p.comNumber), p.device, dash(p.stableName), described(p),
             p.mayOpen ? c.text("yes") : c.text("no"));
    for (const auto& p : ports)
        if (!p.mayOpen && p.refusedBy)
            if (const std::string why = serialErrorExplanation(c, *p.refusedBy, ReadIn::PortList); !why.empty())
                lines.push_back("COM" + std::to_string(p.comNumber) + ": " + why);  // i18n: keep
    return lines;
}

}  // namespace tirn::texts
