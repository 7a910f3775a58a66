// The driver's low-latency flag, asked for while the line is held and given
// back when it is let go, over a driver the test plays: no pseudo-terminal has
// the flag.
#include <gtest/gtest.h>
#include <linux/serial.h>

#include "serial/low_latency_linux.h"

namespace tirn::test {
namespace {

using platform::posix::askLowLatency;
using platform::posix::DriverFlags;
using platform::posix::giveBackLowLatency;

class Driver final : public DriverFlags {
public:
    std::optional<int> flags;   // nothing: a line with no serial flags
    bool takesLowLatency = true;
    int writes = 0;

    std::optional<int> read(int) const override { return flags; }
    void write(int, int wanted) const override {
        auto& self = const_cast<Driver&>(*this);
        ++self.writes;
        if (takesLowLatency || !(wanted & ASYNC_LOW_LATENCY)) self.flags = wanted;
    }
};

TEST(LowLatency, AskedForAndGivenBackAsItWas) {
    constexpr int kOther = ASYNC_SKIP_TEST;  // a flag of the driver's that must stay as it is
    const struct {
        const char* what;
        std::optional<int> before;
        bool takes;
        LowLatency result;
        std::optional<int> held, after;  // the flags while held, and once let go
    } cases[] = {
        {"a driver that takes it", kOther, true, LowLatency::Granted, kOther | ASYNC_LOW_LATENCY, kOther},
        {"a driver that keeps its flags", kOther, false, LowLatency::Refused, kOther, kOther},
        {"set already, by the user", kOther | ASYNC_LOW_LATENCY, true, LowLatency::Granted, kOther | ASYNC_LOW_LATENCY,
         kOther | ASYNC_LOW_LATENCY},
        {"a line with no flags", std::nullopt, true, LowLatency::NotAsked, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        driver.flags = c.before;
        driver.takesLowLatency = c.takes;
        const auto asked = askLowLatency(3, driver);
        EXPECT_EQ(asked.result, c.result);
        EXPECT_EQ(driver.flags, c.held);
        if (asked.set) giveBackLowLatency(3, driver);
        EXPECT_EQ(driver.flags, c.after);
        if (!c.before) {
            EXPECT_EQ(driver.writes, 0) << "nothing asked of a line with no flags";
        }
    }
}

}  // namespace
}  // namespace tirn::test
