// ThreadedPort on pseudo-terminals: the line it sets up, what passes through it,
// how devices are named and refused, and how received bytes are delivered.
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "app/session/speeds.h"
#include "app/texts/error_text.h"
#include "pty.h"
#include "serial/platform.h"
#include "serial/serial_line.h"
#include "serial/termios2_linux.h"
#include "serial/threaded_port.h"
#include "testkit/queue_dispatcher.h"
#include "testkit/tempfile.h"
#include "testkit/terminal_settings.h"

namespace tirn::test {
namespace {

// The explanations in English, as the program words them there.
const i18n::Catalogue& english() {
    static const i18n::Catalogue catalogue("en");
    return catalogue;
}


std::vector<std::uint8_t> bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

// Sets TIRN_COM<n> for one test and removes it afterwards.
class ComVariable {
public:
    ComVariable(int n, const std::string& value) : name_("TIRN_COM" + std::to_string(n)) {
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ComVariable() { ::unsetenv(name_.c_str()); }

private:
    std::string name_;
};

struct Delivery {
    std::vector<std::uint8_t> data;
};

// An open port on a fresh pty pair, recording what it delivers.
class OpenPort : public ::testing::Test {
protected:
    void open(int baud = 115200) {
        port.emplace(pty.terminalPath(), baud, dispatcher);
        port->onReceive([this](std::span<const std::uint8_t> data) {
            deliveries.push_back({{data.begin(), data.end()}});
        });
        port->onError([this](const SerialError& e) { errors.push_back(serialErrorMessage(e)); });
    }
    std::size_t receivedCount() const {
        std::size_t n = 0;
        for (const auto& d : deliveries) n += d.data.size();
        return n;
    }
    std::vector<std::uint8_t> received() const {
        std::vector<std::uint8_t> all;
        for (const auto& d : deliveries) all.insert(all.end(), d.data.begin(), d.data.end());
        return all;
    }
    bool receiveAtLeast(std::size_t n) {
        return dispatcher.runUntil([&] { return receivedCount() >= n; });
    }

    Watchdog watchdog;
    PtyPair pty;
    CountingDispatcher dispatcher;
    std::optional<ThreadedPort> port;
    std::vector<Delivery> deliveries;
    std::vector<std::string> errors;
};

// --- the line ---

class LineSettings : public OpenPort, public ::testing::WithParamInterface<int> {};

TEST_P(LineSettings, RawEightNoneOneAtTheChosenRate) {
    // The terminal side starts cooked (echo, line editing, CR/LF mapping, XON/XOFF).
    open(GetParam());
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
    EXPECT_EQ(lineSpeed(pty.master()), unsigned(GetParam()));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllListedSpeeds, LineSettings, ::testing::ValuesIn(kSpeeds));

// A driver that cannot make a rate names the nearest one it can. A
// pseudo-terminal makes every rate exactly, so the rule is tried on its own.
TEST(NearestRate, IsTakenWithinTwoPercent) {
    const struct {
        unsigned actual;
        int baud;
        bool taken;
    } cases[] = {
        {9600, 9600, true},  {9792, 9600, true},  {9793, 9600, false}, {9408, 9600, true},
        {9407, 9600, false}, {0, 9600, false},    {115200, 115200, true},
        {115384, 115200, true},   // an FTDI adapter's 3 MHz divided by 26
        {57600, 56000, false},    // a 16550's nearest to 56000: 2.9 % off
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::posix::isCloseEnoughRate(c.actual, c.baud), c.taken) << c.actual << " for " << c.baud;
}

TEST_F(OpenPort, HardwareFlowControlStaysAsTheDeviceHadIt) {
    for (const bool rtscts : {true, false}) {
        termios t{};
        ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
        t.c_cflag = rtscts ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
        ASSERT_EQ(::tcsetattr(pty.master(), TCSANOW, &t), 0);
        open(9600);
        ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, rtscts);
        port.reset();
    }
}

TEST_F(OpenPort, ControlBytesPassBothWaysUnchanged) {
    const auto controlBytes = bytes({0x0A, 0x0D, 0x11, 0x13, 0x03, 0x7F, 0xFF, 0x00, 0x04, 0x1C});
    open();
    pty.send(controlBytes);
    ASSERT_TRUE(receiveAtLeast(controlBytes.size()));
    EXPECT_EQ(received(), controlBytes);

    port->write(controlBytes);
    EXPECT_EQ(pty.receive(controlBytes.size() + 1, 200ms), controlBytes);
}

TEST_F(OpenPort, WaitingBytesAreDiscardedOnOpen) {
    pty.send(bytes({0x55, 0x05}));
    open();
    pty.send(bytes({0x06}));
    ASSERT_TRUE(receiveAtLeast(1));
    EXPECT_EQ(received(), bytes({0x06}));
}

TEST_F(OpenPort, LargeWriteArrivesWholeAndInOrderThoughTheDriverTakesItInPieces) {
    // Far more than a terminal's queue holds, so the driver takes it piecemeal.
    const auto data = patternBytes(256 * 1024, 7);
    open();
    std::vector<std::uint8_t> got;
    std::thread reader([&] { got = pty.receive(data.size()); });
    port->write(data);
    reader.join();
    EXPECT_EQ(got, data);
}

TEST_F(OpenPort, AWriteTheLineNeverTakesFailsInsteadOfHanging) {
    // Nobody reads the far end: the terminal's queue fills and stays full.
    open();
    const auto start = std::chrono::steady_clock::now();
    try {
        port->write(patternBytes(1024 * 1024, 8));
        FAIL() << "the write went through";
    } catch (const SerialError& e) {
        EXPECT_EQ(serialErrorMessage(e), "Error writing port " + pty.terminalPath());
        EXPECT_EQ(e.kind(), SerialError::Kind::TimedOut);
    }
    // Not at once either: a line stopped for a moment by flow control goes on.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
}

// As tirn-send's signal handler stops its line.
TEST_F(OpenPort, AStoppedLinesWritesReturnAtOnceForAStoppingProgram) {
    SerialLine line(pty.terminalPath(), 9600);
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        line.stop();
    });
    EXPECT_NO_THROW(line.write(patternBytes(1024 * 1024, 8)));
    stopper.join();
    EXPECT_NO_THROW(line.write(patternBytes(1024 * 1024, 8)));  // and every later one
}

// --- names and refusals ---

TEST(ComPortName, IsComAndTheNumberInEveryMessage) {
    Watchdog watchdog;
    PtyPair pty;
    QueueDispatcher dispatcher;
    ComVariable com10(10, pty.terminalPath());
    ThreadedPort port(PortDirectory(), 10, 9600, dispatcher);
    EXPECT_EQ(port.name(), "COM10");

    ComVariable com7(7, "/nonexistent/tty");
    try {
        ThreadedPort missing(PortDirectory(), 7, 9600, dispatcher);
        FAIL() << "opened a missing device";
    } catch (const SerialError& e) {
        EXPECT_EQ(serialErrorMessage(e), "Error opening port COM7");
        EXPECT_EQ(e.kind(), SerialError::Kind::NotFound);
        // Setting the variable is no advice when it is set already.
        EXPECT_EQ(serialErrorExplanation(english(), e),
                  "/nonexistent/tty: No such file or directory. TIRN_COM7 names a device that is not there: set it to "
                  "the adapter's device, or unset it");
    }
}

struct Refusal {
    const char* what;
    std::function<std::string(const TempDir&)> make;
    SerialError::Kind kind;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class NonTerminal : public ::testing::TestWithParam<Refusal> {};

std::string makeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
    return path;
}

std::string makeSocket(const std::string& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind: " << std::strerror(errno);
    ::close(s);
    return path;
}

TEST_P(NonTerminal, IsRefusedAndLeftUntouched) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    struct stat before {};
    const bool exists = ::stat(path.c_str(), &before) == 0;
    const bool regular = exists && S_ISREG(before.st_mode);
    const auto content = regular ? readFile(path) : std::vector<std::uint8_t>{};
    QueueDispatcher dispatcher;
    try {
        ThreadedPort port(path, 9600, dispatcher);
        FAIL() << "opened " << path;
    } catch (const SerialError& e) {
        EXPECT_EQ(serialErrorMessage(e), "Error opening port " + path);
        EXPECT_EQ(e.kind(), GetParam().kind);
        // In words, not the system's talk of ioctls.
        if (GetParam().kind == SerialError::Kind::NoHardware) {
            EXPECT_EQ(serialErrorExplanation(english(), e), path + ": not a serial port");
        }
    }
    struct stat after {};
    if (exists) {
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (regular) {
            EXPECT_EQ(readFile(path), content);
        }
    } else {
        EXPECT_NE(::stat(path.c_str(), &after), 0) << "created " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NonTerminal,
    ::testing::Values(Refusal{"RegularFile", [](const TempDir& d) { return d.write("image.rom", patternBytes(100)); }, SerialError::Kind::NoHardware},
                      Refusal{"EmptyFile", [](const TempDir& d) { return d.write("empty", {}); }, SerialError::Kind::NoHardware},
                      Refusal{"Directory", [](const TempDir& d) { return d.path(); }, SerialError::Kind::NoHardware},
                      Refusal{"CharacterDeviceNotATerminal", [](const TempDir&) { return std::string("/dev/null"); }, SerialError::Kind::NoHardware},
                      Refusal{"DevZero", [](const TempDir&) { return std::string("/dev/zero"); }, SerialError::Kind::NoHardware},
                      Refusal{"DevRandom", [](const TempDir&) { return std::string("/dev/random"); }, SerialError::Kind::NoHardware},
                      Refusal{"Fifo", [](const TempDir& d) { return makeFifo(d.path() + "/fifo"); }, SerialError::Kind::NoHardware},
                      Refusal{"Socket", [](const TempDir& d) { return makeSocket(d.path() + "/socket"); }, SerialError::Kind::NoHardware},
                      // The user's own terminal, and the node that makes new ones.
                      Refusal{"ControllingTerminal", [](const TempDir&) { return std::string("/dev/tty"); }, SerialError::Kind::NoHardware},
                      Refusal{"PseudoTerminalMultiplexer", [](const TempDir&) { return std::string("/dev/ptmx"); }, SerialError::Kind::NoHardware},
                      Refusal{"Missing", [](const TempDir& d) { return d.path() + "/ttyUSB9"; }, SerialError::Kind::NotFound}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Exclusive, ASecondOpeningIsRefusedUntilTheFirstCloses) {
    Watchdog watchdog;
    PtyPair pty;
    QueueDispatcher dispatcher;
    ComVariable com3(3, pty.terminalPath());
    // The terminal side's own flags show only through a descriptor of that side.
    const int terminal = ::open(pty.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    const auto exclusive = [&] {
        int flag = -1;
        EXPECT_EQ(::ioctl(terminal, TIOCGEXCL, &flag), 0);
        return flag;
    };
    auto first = std::make_unique<ThreadedPort>(PortDirectory(), 3, 9600, dispatcher);
    EXPECT_EQ(exclusive(), 1);
    try {
        ThreadedPort second(PortDirectory(), 3, 9600, dispatcher);
        FAIL() << "opened a busy device";
    } catch (const SerialError& e) {
        EXPECT_EQ(serialErrorMessage(e), "Error opening port COM3");
        EXPECT_EQ(e.kind(), SerialError::Kind::Busy);
    }
    // The refused opener leaves the first one's hold as it was.
    EXPECT_EQ(exclusive(), 1);
    first.reset();
    // The exclusive flag outlives the descriptor on a pty unless it is cleared.
    EXPECT_EQ(exclusive(), 0);
    ::close(terminal);
    EXPECT_NO_THROW(ThreadedPort again(PortDirectory(), 3, 9600, dispatcher));
}

TEST(Settings, TheLineIsGivenBackAsItWasWhenThePortLetsItGo) {
    Watchdog watchdog;
    PtyPair pty;
    QueueDispatcher dispatcher;
    termios cooked{};
    ASSERT_EQ(::tcgetattr(pty.master(), &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_oflag |= OPOST;
    cooked.c_cflag |= HUPCL;
    ASSERT_EQ(::cfsetspeed(&cooked, B4800), 0);
    ASSERT_EQ(::tcsetattr(pty.master(), TCSANOW, &cooked), 0);
    const auto before = settingsOf(pty.master());
    // Let go after a whole life, and after a refusal half-way through the set-up.
    for (const int baud : {115200, 0}) {
        try {
            ThreadedPort port(pty.terminalPath(), baud, dispatcher);
            EXPECT_NE(settingsOf(pty.master()), before);
        } catch (const SerialError& e) {
            EXPECT_EQ(serialErrorMessage(e), "Error setting port " + pty.terminalPath() + " state");
        }
        EXPECT_EQ(settingsOf(pty.master()), before) << baud;
    }
}

TEST(Settings, ARefusedRateFailsWithTheStateMessageAndLeavesNothingOpen) {
    Watchdog watchdog;
    PtyPair pty;
    QueueDispatcher dispatcher;
    ComVariable com2(2, pty.terminalPath());
    for (const int baud : {0, -9600}) {
        try {
            ThreadedPort port(PortDirectory(), 2, baud, dispatcher);
            FAIL() << "opened at " << baud;
        } catch (const SerialError& e) {
            EXPECT_EQ(serialErrorMessage(e), "Error setting port COM2 state");
            EXPECT_EQ(e.kind(), SerialError::Kind::UnsupportedSetting);
        }
    }
    EXPECT_NO_THROW(ThreadedPort port(PortDirectory(), 2, 9600, dispatcher));
}

// The error a system's code becomes on the way up, as the port makes it.
SerialError failedWith(int code, const std::string& device) {
    return platform::errorOf(platform::failure(SerialStep::OpeningDevice, code), "COM1", device);
}

TEST(Explanation, GivesTheReasonAndTheRemedy) {
    EXPECT_EQ(serialErrorExplanation(english(), failedWith(0, "/dev/ttyS0")), "");
    const SerialError missingError = failedWith(ENOENT, "/dev/ttyUSB0");
    EXPECT_EQ(serialErrorMessage(missingError), "Error opening port COM1");
    // A path given as such is not found through a COM number: no variable helps.
    const std::string given = serialErrorExplanation(english(), missingError);
    EXPECT_EQ(given.rfind("/dev/ttyUSB0: No such file", 0), 0u) << given;
    EXPECT_EQ(given.find("TIRN_COM"), std::string::npos) << given;
    SerialError::Facts found;
    found.comNumber = 1;
    const std::string missing = serialErrorExplanation(english(), missingError.withOrigin(found));
    EXPECT_NE(missing.find("TIRN_COM1=/dev/ttyUSB0"), std::string::npos) << missing;

    // The fixes every platform words alike.
    const std::pair<int, const char*> alike[] = {
        {EBUSY, "Another program has the port open"},
        {EIO, "still plugged in"},
        {ETIMEDOUT, "flow control"},
        {EINVAL, "choose another"},
    };
    for (auto [code, fix] : alike) {
        const std::string text = serialErrorExplanation(english(), failedWith(code, "/dev/ttyUSB0"));
        EXPECT_EQ(text.rfind("/dev/ttyUSB0: ", 0), 0u) << text;
        EXPECT_NE(text.find(fix), std::string::npos) << text;
    }

    // /dev/null belongs to root's group: joining that is no remedy to offer.
    const std::string rootOwned = serialErrorExplanation(english(), failedWith(EACCES, "/dev/null"));
    EXPECT_NE(rootOwned.find("Permission denied"), std::string::npos);
    EXPECT_EQ(rootOwned.find("group root"), std::string::npos) << rootOwned;
    EXPECT_EQ(rootOwned.find("usermod"), std::string::npos) << rootOwned;
}

TEST(Explanation, NamesTheGroupToJoin) {
    TempDir dir;
    const std::string device = dir.write("ttyFake", {});
    // A file we make is our group's; as root, give it to an ordinary group.
    std::string groupName;
    if (::geteuid() == 0) {
        const ::group* g = ::getgrnam("dialout");
        if (!g) GTEST_SKIP() << "no group dialout to give the file to";
        ASSERT_EQ(::chown(device.c_str(), uid_t(-1), g->gr_gid), 0);
        groupName = g->gr_name;
    } else {
        const ::group* g = ::getgrgid(::getegid());
        ASSERT_NE(g, nullptr);
        groupName = g->gr_name;
    }
    const std::string denied = serialErrorExplanation(english(), failedWith(EACCES, device));
    EXPECT_NE(denied.find("usermod -aG " + groupName + " "), std::string::npos) << denied;
}

// --- deliveries ---

TEST_F(OpenPort, OneByteIsOneDeliveryFromTheReceiver) {
    open();
    pty.send(bytes({0x05}));
    ASSERT_TRUE(receiveAtLeast(1));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].data, bytes({0x05}));
}

TEST_F(OpenPort, ABurstArrivesWholeAndInOrderInDeliveriesOfAtMost256) {
    open();
    const auto burst = patternBytes(600, 3);
    // Queued before anything is handed over, so more than 256 wait at once.
    pty.send(burst);
    ASSERT_TRUE(receiveAtLeast(burst.size()));
    EXPECT_EQ(received(), burst);
    EXPECT_GE(deliveries.size(), 3u);
    for (const auto& d : deliveries) {
        EXPECT_GE(d.data.size(), 1u);
        EXPECT_LE(d.data.size(), 256u);
    }
}

// The receiver posts each read and reads on, whatever the main thread is
// doing: a window that runs its events inside a delivery gets the next one
// there, in order.
TEST_F(OpenPort, TheReceiverReadsOnWithoutWaitingForTheMainThread) {
    open();
    pty.send(bytes({0x06}));
    ASSERT_TRUE(dispatcher.waitPosted(1));
    pty.send(bytes({0x05}));
    ASSERT_TRUE(dispatcher.waitPosted(2)) << "a receiver in lock-step waits until the first has run";
    EXPECT_EQ(dispatcher.runPending(), 2);
    EXPECT_EQ(received(), bytes({0x06, 0x05}));
    EXPECT_EQ(deliveries.size(), 2u);
}

TEST_F(OpenPort, ADeliveryWithoutAHandlerIsDroppedAndTheNextStillArrives) {
    open();
    port->onReceive(nullptr);
    pty.send(bytes({0x05}));
    ASSERT_TRUE(dispatcher.waitPosted(1));
    EXPECT_EQ(dispatcher.runPending(), 1);
    port->onReceive([this](std::span<const std::uint8_t> d) { deliveries.push_back({{d.begin(), d.end()}}); });
    pty.send(bytes({0x06}));
    ASSERT_TRUE(receiveAtLeast(1));
    EXPECT_EQ(received(), bytes({0x06}));
}

}  // namespace
}  // namespace tirn::test
