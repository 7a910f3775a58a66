/*
 * Starts the sender as a child process and gathers its status and output.
 */
#include "e2e.h"

namespace tirn::test {

SendResult runSend(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   std::chrono::milliseconds timeout) {
    // The program's path goes first, so callers pass only what follows it.
    std::vector<std::string> argv = {binPath("tirn-send")};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p(argv, env);
    SendResult r;
    r.status = p.wait(timeout);
    r.out = p.out();
    r.err = p.err();
    return r;
}

}  // namespace tirn::test
