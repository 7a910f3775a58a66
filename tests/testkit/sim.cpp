/*
 * Starts tirn-sim, takes its first line as the device path, and later turns its summary lines into
 * fields.
 */
#include "testkit/sim.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tirn::test {

namespace {
std::vector<std::string> withProgram(std::vector<std::string> args) {
    args.insert(args.begin(), binPath("tirn-sim"));
    return args;
}
}  // namespace

Sim::Sim(std::vector<std::string> args) : proc(withProgram(std::move(args))) {
    device = proc.readLine().value_or("");
    if (device.empty()) ADD_FAILURE() << "tirn-sim printed no device: " << proc.err();
}

std::map<std::string, std::string> Sim::summary(std::chrono::milliseconds timeout) {
    std::map<std::string, std::string> fields;
    // The time-out applies to each line anew, not to the whole search.
    while (auto line = proc.readLine(timeout)) {
        if (line->rfind("complete ", 0) != 0) continue;
        std::istringstream words(*line);
        // From "complete violations=0" the first word has no '=' and is dropped, and the second
        // gives violations the value "0".
        for (std::string w; words >> w;)
            if (const auto eq = w.find('='); eq != std::string::npos) fields[w.substr(0, eq)] = w.substr(eq + 1);
        break;
    }
    return fields;
}

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content) {
    // Rounds up to a multiple of 256 with zeros: 1000 bytes become 1024, 300 become 512, and empty
    // content stays empty.
    content.resize((content.size() + 255) / 256 * 256, 0);
    return content;
}

}  // namespace tirn::test
