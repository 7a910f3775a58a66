#include "e2e.h"

#include <sstream>

namespace tirn::test {

namespace {
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

Sim::Sim(std::vector<std::string> args) : proc(concat({binPath("tirn-sim")}, args)) {
    device = proc.readLine().value_or("");
    if (device.empty()) ADD_FAILURE() << "tirn-sim printed no device: " << proc.err();
}

std::map<std::string, std::string> Sim::summary(std::chrono::milliseconds timeout) {
    std::map<std::string, std::string> fields;
    while (auto line = proc.readLine(timeout)) {
        if (line->rfind("complete ", 0) != 0) continue;
        std::istringstream words(*line);
        for (std::string w; words >> w;)
            if (const auto eq = w.find('='); eq != std::string::npos) fields[w.substr(0, eq)] = w.substr(eq + 1);
        break;
    }
    return fields;
}

SendResult runSend(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   std::chrono::milliseconds timeout) {
    Process p(concat({binPath("tirn-send")}, args), env);
    SendResult r;
    r.status = p.wait(timeout);
    r.out = p.out();
    r.err = p.err();
    return r;
}

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content) {
    content.resize((content.size() + 255) / 256 * 256, 0);
    return content;
}

}  // namespace tirn::test
