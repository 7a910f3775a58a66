// COM numbers on Linux, resolved over fixture trees that stand in for /dev and
// /sys: the environment, the user's ports file, real UARTs and USB adapters.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/texts/adapter_note.h"
#include "app/texts/error_text.h"
#include "app/texts/port_listing.h"
#include "pty.h"
#include "serial/port_directory.h"
#include "serial/serial_line.h"
#include "serial/threaded_port.h"
#include "testkit/queue_dispatcher.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

namespace fs = std::filesystem;

// A machine's serial devices as files: what the resolver reads and nothing more.
class Machine {
public:
    Machine() {
        fs::create_directories(dev());
        fs::create_directories(sys() + "/class/tty");
    }
    std::string dev() const { return root_.path() + "/dev"; }
    std::string sys() const { return root_.path() + "/sys"; }

    // A ttyS node; type 0 is the driver's word for "nothing fitted".
    void uart(int k, int type) {
        const std::string name = "ttyS" + std::to_string(k);
        fs::create_directories(sys() + "/class/tty/" + name);
        write(sys() + "/class/tty/" + name + "/type", std::to_string(type) + "\n");
        write(dev() + "/" + name, "");
    }
    // A USB adapter as the kernel shows it: the tty, its USB device's product
    // name, and a stable link in /dev/serial/by-id.
    void adapter(const std::string& name, const std::string& byId, const std::string& product) {
        const std::string usb = sys() + "/devices/usb-" + name;
        fs::create_directories(usb + "/1-1:1.0/" + name);
        write(usb + "/product", product + "\n");
        fs::create_directories(sys() + "/class/tty/" + name);
        fs::create_directory_symlink(usb + "/1-1:1.0/" + name, sys() + "/class/tty/" + name + "/device");
        write(dev() + "/" + name, "");
        if (!byId.empty()) {
            fs::create_directories(dev() + "/serial/by-id");
            fs::create_symlink("../../" + name, dev() + "/serial/by-id/" + byId);
        }
    }
    // The USB serial driver the kernel bound to an adapter; the FTDI one keeps
    // the chip's latency timer in a file beside the port.
    void driver(const std::string& name, const std::string& driver, const std::string& latencyTimer = "") {
        const std::string port = sys() + "/devices/usb-" + name + "/1-1:1.0/" + name;
        const std::string bound = sys() + "/bus/usb-serial/drivers/" + driver;
        fs::create_directories(bound);
        fs::create_directory_symlink(bound, port + "/driver");
        if (!latencyTimer.empty()) write(port + "/latency_timer", latencyTimer + "\n");
    }
    std::string timerFile(const std::string& name) const { return sys() + "/class/tty/" + name + "/device/latency_timer"; }
    void portsFile(const std::string& text) { write(ports(), text); }
    std::string ports() const { return root_.path() + "/ports.conf"; }

    std::string root() const { return root_.path(); }

    // withPortsFile false: found as the system finds it, from the environment.
    PortDirectory directory(bool withPortsFile = true) {
        SystemRoots roots;
        roots.dev = dev();
        roots.sys = sys();
        if (withPortsFile) roots.portsFile = ports();
        roots.environment = [this](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional(it->second);
        };
        // In English words, as the program says them there.
        roots.warn = [this](const PortsFileNote& note) { warnings.push_back(portsFileNoteText(english, note)); };
        return PortDirectory(roots);
    }

    std::map<std::string, std::string> env;
    std::vector<std::string> warnings;
    const i18n::Catalogue english{"en"};

    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

private:
    TempDir root_;
};

TEST(PortDirectory, OneAdapterAndNoUartIsCom1) {
    Machine m;
    m.uart(0, 0);  // the node every PC has, with nothing behind it
    m.adapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "FT232R USB UART");
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyUSB0");
    const PortInfo info = d.describe(1);
    EXPECT_EQ(info.description, "FT232R USB UART");
    EXPECT_EQ(info.stableName, m.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    ASSERT_EQ(d.list().size(), 1u);
    EXPECT_EQ(d.list()[0].comNumber, 1);
}

TEST(PortDirectory, AdaptersTakeNumbersInTheOrderOfTheirStableNames) {
    Machine m;
    // ttyUSB1's stable name sorts first, so it is COM1 whichever was plugged first.
    m.adapter("ttyUSB0", "usb-Prolific_PL2303-if00-port0", "USB-Serial Controller");
    m.adapter("ttyUSB1", "usb-FTDI_FT232R_USB_UART_X-if00-port0", "FT232R USB UART");
    // No stable name: after those that have one, by their own names, in
    // neither the order they were made in nor its reverse.
    m.adapter("ttyUSB3", "", "");
    m.adapter("ttyACM0", "", "");
    m.adapter("ttyUSB2", "", "");
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyUSB1");
    EXPECT_EQ(d.devicePath(2), m.dev() + "/ttyUSB0");
    EXPECT_EQ(d.devicePath(3), m.dev() + "/ttyACM0");
    EXPECT_EQ(d.devicePath(4), m.dev() + "/ttyUSB2");
    EXPECT_EQ(d.devicePath(5), m.dev() + "/ttyUSB3");
}

// An adapter udev gives two stable names (by serial number and by path, or
// for two interfaces) goes by the lesser, whichever the folder lists first.
TEST(PortDirectory, AnAdapterWithTwoStableNamesGoesByTheLesser) {
    for (const bool lesserFirst : {true, false}) {
        SCOPED_TRACE(lesserFirst ? "the lesser made first" : "the lesser made last");
        Machine m;
        const std::vector<std::string> names = {"usb-FTDI_A-if00", "usb-FTDI_B-if00", "usb-FTDI_C-if00", "usb-FTDI_D-if00"};
        m.adapter("ttyUSB0", lesserFirst ? names.front() : names.back(), "FT232R USB UART");
        for (std::size_t i = 1; i < names.size(); ++i)
            fs::create_symlink("../../ttyUSB0", m.dev() + "/serial/by-id/" + names[lesserFirst ? i : names.size() - 1 - i]);
        EXPECT_EQ(m.directory().describe(1).stableName, m.dev() + "/serial/by-id/" + names.front());
    }
}

TEST(PortDirectory, ARealUartKeepsItsNumberAndAdaptersTakeTheFreeOnes) {
    Machine m;
    m.uart(0, 4);  // a 16550A
    m.uart(1, 0);
    m.uart(2, 99);  // a type the driver has no name for
    m.uart(19, 4);  // COM20
    m.uart(20, 4);  // would be COM21, which no one can choose
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");
    const PortDirectory d = m.directory();
    std::vector<int> listed;
    for (const auto& p : d.list()) listed.push_back(p.comNumber);
    EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 20}));
    EXPECT_EQ(d.devicePath(20), m.dev() + "/ttyS19");
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyS0");
    EXPECT_EQ(d.describe(1).description, "16550A");
    EXPECT_EQ(d.describe(1).uartType, 0);
    EXPECT_EQ(d.describe(3).description, "");
    EXPECT_EQ(d.describe(3).uartType, 99);
    EXPECT_EQ(d.devicePath(2), m.dev() + "/ttyUSB0");
    EXPECT_EQ(d.devicePath(3), m.dev() + "/ttyS2");
    // Nothing assigned: the standard name, which opening then judges.
    EXPECT_EQ(d.devicePath(7), m.dev() + "/ttyS6");
    EXPECT_EQ(d.describe(7).device, "");
}

TEST(PortDirectory, TheEnvironmentComesFirstAndTheAdapterMovesUp) {
    Machine m;
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");
    m.env["TIRN_COM1"] = "/dev/pts/7";
    m.env["TIRN_COM11"] = "";  // empty: not set
    m.env["TIRN_COM20"] = "/dev/pts/8";
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), "/dev/pts/7");
    EXPECT_EQ(d.devicePath(2), m.dev() + "/ttyUSB0");
    EXPECT_EQ(d.devicePath(11), m.dev() + "/ttyS10");  // TIRN_COM1 answers for COM1 only
    EXPECT_EQ(d.devicePath(20), "/dev/pts/8");
}

TEST(PortDirectory, AnAdapterNamedThroughAChainOfLinksIsNotNumberedTwice) {
    Machine m;
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");
    const std::string link = m.root() + "/my-adapter";
    fs::create_symlink(m.dev() + "/serial/by-id/usb-FTDI-port0", link);
    m.env["TIRN_COM7"] = link;
    const PortDirectory d = m.directory();
    const auto all = d.list();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].comNumber, 7);
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyS0");
}

TEST(PortDirectory, ARelativeConfigHomeIsIgnored) {
    Machine m;
    const std::string home = m.root() + "/home", xdg = m.root() + "/xdg";
    fs::create_directories(home + "/.config/tirn");
    fs::create_directories(xdg + "/tirn");
    Machine::write(home + "/.config/tirn/ports.conf", "COM5=/dev/from-home\n");
    Machine::write(xdg + "/tirn/ports.conf", "COM5=/dev/from-xdg\n");
    // A relative one that would be found from the working folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(m.root());
    const struct {
        std::string configHome;
        std::string device;
    } cases[] = {{xdg, "/dev/from-xdg"}, {"xdg", "/dev/from-home"}, {"", "/dev/from-home"}};
    for (const auto& c : cases) {
        m.env = {{"HOME", home}, {"XDG_CONFIG_HOME", c.configHome}};
        EXPECT_EQ(m.directory(false).devicePath(5), c.device) << "XDG_CONFIG_HOME=" << c.configHome;
    }
    fs::current_path(cwd);
}

TEST(PortDirectory, TheUsersPortsFileNamesAnAdapterByItsStableName) {
    Machine m;
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");
    m.adapter("ttyUSB1", "usb-Prolific-port0", "USB-Serial Controller");
    m.portsFile("# my adapters\n\nCOM3=" + m.dev() + "/serial/by-id/usb-FTDI-port0\n");
    m.env["TIRN_COM4"] = m.dev() + "/ttyUSB1";
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(3), m.dev() + "/serial/by-id/usb-FTDI-port0");
    EXPECT_EQ(d.devicePath(4), m.dev() + "/ttyUSB1");
    // Both adapters have a number of their own already: none is given a second.
    EXPECT_EQ(d.list().size(), 2u);
    EXPECT_TRUE(m.warnings.empty());
    // The environment wins over the file.
    m.env["TIRN_COM3"] = "/dev/pts/9";
    EXPECT_EQ(m.directory().devicePath(3), "/dev/pts/9");
}

TEST(PortDirectory, AMalformedLineIsToldOnceWithItsNumberAndTheRestStillCounts) {
    Machine m;
    m.portsFile("COM2=/dev/ttyUSB5\nCOM21=/dev/ttyUSB6\nthis is no line\nCOM3 = /dev/ttyACM1\n");
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(2), "/dev/ttyUSB5");
    EXPECT_EQ(d.devicePath(3), "/dev/ttyACM1");
    d.list();  // read again
    ASSERT_EQ(m.warnings.size(), 2u);
    EXPECT_NE(m.warnings[0].find("ports.conf:2:"), std::string::npos) << m.warnings[0];
    EXPECT_NE(m.warnings[1].find("ports.conf:3:"), std::string::npos) << m.warnings[1];
}

// What each ports file's line means: the COM number it gives, or a warning
// with its line number. Nothing may throw or crash, however odd the line.
struct PortsFileCase {
    const char* what;
    std::string text;
    std::map<int, std::string> devices;  // COM number to device; others unset
    std::vector<std::string> warnings;   // what follows "ports.conf" in each, in order
};

void PrintTo(const PortsFileCase& c, std::ostream* os) { *os << c.what; }

class PortsFileLines : public ::testing::TestWithParam<PortsFileCase> {};

TEST_P(PortsFileLines, GiveTheirNumbersOrAreToldWithTheirLineNumber) {
    Machine m;
    m.portsFile(GetParam().text);
    const PortDirectory d = m.directory();
    std::map<int, std::string> devices;
    ASSERT_NO_THROW(for (const auto& p : d.list()) devices[p.comNumber] = p.device);
    EXPECT_EQ(devices, GetParam().devices);
    ASSERT_EQ(m.warnings.size(), GetParam().warnings.size()) << ::testing::PrintToString(m.warnings);
    for (std::size_t i = 0; i < m.warnings.size(); ++i)
        EXPECT_EQ(m.warnings[i].rfind(m.ports() + GetParam().warnings[i], 0), 0u) << m.warnings[i];
}

const std::string kNotALine = ": not a line COMn=DEVICE with n from 1 to 20; ignored";

INSTANTIATE_TEST_SUITE_P(
    Lines, PortsFileLines,
    ::testing::Values(
        PortsFileCase{"TheHighestNumber", "COM20=/dev/ttyUSB5\n", {{20, "/dev/ttyUSB5"}}, {}},
        PortsFileCase{"BlanksAndCarriageReturns", " \tCOM3 =\t/dev/ttyACM1 \r\n\r\n  # note\n", {{3, "/dev/ttyACM1"}}, {}},
        PortsFileCase{"NoFinalNewline", "COM1=/dev/ttyUSB0", {{1, "/dev/ttyUSB0"}}, {}},
        PortsFileCase{"Zero", "COM0=/dev/x\n", {}, {":1" + kNotALine}},
        PortsFileCase{"AboveTwenty", "\nCOM21=/dev/x\n", {}, {":2" + kNotALine}},
        // Leading zeros are refused however many there are: COM04 and COM004 alike.
        PortsFileCase{"OneLeadingZero", "COM04=/dev/x\n", {}, {":1" + kNotALine}},
        PortsFileCase{"TwoLeadingZeros", "COM007=/dev/x\n", {}, {":1" + kNotALine}},
        PortsFileCase{"ANumberNoIntHolds", "COM99999999999=/dev/x\n", {}, {":1" + kNotALine}},
        PortsFileCase{"BlankInTheDevice", "COM1=/dev/tty USB0\n", {}, {":1" + kNotALine}},
        PortsFileCase{"NoDevice", "COM1=\n", {}, {":1" + kNotALine}},
        PortsFileCase{"ARepeatedNumberIsToldAndTheFirstStays",
                      "COM3=/dev/ttyUSB0\nCOM3=/dev/ttyUSB1\nCOM4=/dev/ttyUSB2\nCOM3=/dev/ttyUSB3\n",
                      {{3, "/dev/ttyUSB0"}, {4, "/dev/ttyUSB2"}},
                      {":2: COM3 is already given on line 1", ":4: COM3 is already given on line 1"}},
        // Lines far longer than any device path, between good ones that still count.
        PortsFileCase{"AVeryLongLine",
                      "COM1=/dev/ttyUSB0\nCOM2=" + std::string(50000, 'a') + "\nCOM3=/dev/ttyUSB1\n",
                      {{1, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB1"}},
                      {":2: the device path is longer than 4095 bytes; ignored"}},
        PortsFileCase{"TheLongestDevicePath", "COM2=/" + std::string(4094, 'a') + "\n",
                      {{2, "/" + std::string(4094, 'a')}}, {}},
        PortsFileCase{"ADevicePathOneByteLonger", "COM2=/" + std::string(4095, 'a') + "\n", {},
                      {":1: the device path is longer than 4095 bytes; ignored"}},
        // As large as a ports file may be.
        PortsFileCase{"AFileOfExactly64Kb", "COM1=/dev/ttyUSB9\n" + std::string(64 * 1024 - 18, '#'),
                      {{1, "/dev/ttyUSB9"}}, {}},
        PortsFileCase{"AVeryLongBlankLine", std::string(60000, ' ') + "x\nCOM3=/dev/ttyUSB1\n",
                      {{3, "/dev/ttyUSB1"}}, {":1" + kNotALine}}),
    [](const auto& info) { return std::string(info.param.what); });

// A ports file that is there but cannot be used is told once, with the
// reason, and never holds the program or fills its memory.
struct UnusableFile {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::string reason;
};

void PrintTo(const UnusableFile& c, std::ostream* os) { *os << c.what; }

class UnusablePortsFile : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(UnusablePortsFile, IsToldOnceAndIgnored) {
    Watchdog watchdog;
    Machine m;
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");
    GetParam().make(m.ports());
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyUSB0");
    d.list();
    ASSERT_EQ(m.warnings.size(), 1u) << ::testing::PrintToString(m.warnings);
    EXPECT_EQ(m.warnings[0], m.ports() + ": " + GetParam().reason + "; the file is ignored");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusablePortsFile,
    ::testing::Values(
        UnusableFile{"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        UnusableFile{"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        UnusableFile{"Directory", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
        UnusableFile{"Socket",
                     [](const std::string& p) {
                         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         sockaddr_un a{};
                         a.sun_family = AF_UNIX;
                         ASSERT_LT(p.size(), sizeof a.sun_path);
                         p.copy(a.sun_path, p.size());
                         ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
                         ::close(s);
                     },
                     "not a regular file"},
        UnusableFile{"LinkLoop", [](const std::string& p) { fs::create_symlink(p, p); }, "Too many levels of symbolic links"},
        UnusableFile{"LinkToNothing", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, "No such file or directory"},
        UnusableFile{"TooBig",
                     [](const std::string& p) { Machine::write(p, "COM1=/dev/ttyUSB9\n" + std::string(64 * 1024, '#')); },
                     "larger than 64 KB"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PortDirectory, AnUnreadablePortsFileIsToldOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Machine m;
    m.portsFile("COM1=/dev/ttyUSB0\n");
    ASSERT_EQ(::chmod(m.ports().c_str(), 0), 0);
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.describe(1).device, "");
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0], m.ports() + ": Permission denied; the file is ignored");
}

TEST(PortDirectory, OddDeviceNamesNeverThrow) {
    Machine m;
    fs::create_directories(m.sys() + "/class/tty/ttyS99999999999");
    Machine::write(m.sys() + "/class/tty/ttyS99999999999/type", "4\n");
    fs::create_directories(m.sys() + "/class/tty/ttySx");
    EXPECT_NO_THROW(m.directory().list());
    EXPECT_TRUE(m.directory().list().empty());
}

// "may open" means that opening has a chance: a terminal line this user may use.
TEST(PortDirectory, MayOpenOnlyATerminalLine) {
    PtyPair pty;
    TempDir dir;
    const struct {
        std::string device;
        bool mayOpen;
        std::string hint;
    } cases[] = {
        {pty.terminalPath(), true, ""},
        {"/dev/null", false, "/dev/null: not a serial port"},
        {"/dev/ptmx", false, "/dev/ptmx: not a serial port"},
        {dir.write("ttyFile", {}), false, dir.path() + "/ttyFile: not a serial port"},
        {dir.path() + "/ttyNone", false, dir.path() + "/ttyNone: No such file or directory"},
    };
    for (const auto& c : cases) {
        Machine m;
        m.env["TIRN_COM1"] = c.device;
        const PortInfo info = m.directory().describe(1);
        EXPECT_EQ(info.mayOpen, c.mayOpen) << c.device;
        EXPECT_EQ(info.refusedBy.has_value(), !c.mayOpen) << c.device;
        const std::string hint = info.refusedBy ? serialErrorExplanation(m.english, *info.refusedBy) : "";
        EXPECT_EQ(hint.rfind(c.hint, 0), 0u) << hint;
    }
}

// A missing device is mended where it was named: its variable, up to the last
// COM number, or its line of the ports file; a number nothing named is given
// a device, in the ports file the directory reads. Opening says it, and so
// does the list, without sending its reader to itself.
TEST(PortDirectory, AMissingDeviceIsToldWhereItWasNamed) {
    Machine m;
    const std::string none = m.root() + "/none";
    m.env["TIRN_COM3"] = none;
    m.env["TIRN_COM20"] = none;
    m.portsFile("# mine\nCOM5=" + none + "\n");
    // A fitted UART the system found, whose node is gone.
    fs::create_directories(m.sys() + "/class/tty/ttyS10");
    Machine::write(m.sys() + "/class/tty/ttyS10/type", "4\n");
    const std::string missing = none + ": No such file or directory. ";
    const auto give = [&](const std::string& n) {
        return "COM" + n + " a device with a line such as COM" + n + "=/dev/ttyUSB0 in " + m.ports() +
               " or with TIRN_COM" + n + "=/dev/ttyUSB0 in the environment";
    };
    const struct {
        int com;
        std::string opening, listed;  // listed: empty when the list has no such number
    } cases[] = {
        {3, missing + "TIRN_COM3 names a device that is not there: set it to the adapter's device, or unset it",
         missing + "TIRN_COM3 names a device that is not there: set it to the adapter's device, or unset it"},
        {20, missing + "TIRN_COM20 names a device that is not there: set it to the adapter's device, or unset it",
         missing + "TIRN_COM20 names a device that is not there: set it to the adapter's device, or unset it"},
        {5, missing + "Line 2 of " + m.ports() + " gives COM5 a device that is not there: change it to the adapter's "
                      "device, or remove it",
         missing + "Line 2 of " + m.ports() + " gives COM5 a device that is not there: change it to the adapter's "
                      "device, or remove it"},
        {7, m.dev() + "/ttyS6: No such file or directory. See which COM number the adapter has with tirn-send "
                      "--list-ports, or give " + give("7"),
         ""},
        {11, m.dev() + "/ttyS10: No such file or directory. See which COM number the adapter has with tirn-send "
                       "--list-ports, or give " + give("11"),
         m.dev() + "/ttyS10: No such file or directory. Give " + give("11")},
    };
    const PortDirectory d = m.directory();
    QueueDispatcher dispatcher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        try {
            ThreadedPort port(d, c.com, 9600, dispatcher);
            ADD_FAILURE() << "opened COM" << c.com;
        } catch (const SerialError& e) {
            EXPECT_EQ(serialErrorExplanation(m.english, e), c.opening);
        }
        const PortInfo info = d.describe(c.com);
        const std::string listed =
            info.refusedBy ? serialErrorExplanation(m.english, *info.refusedBy, ReadIn::PortList) : "";
        EXPECT_EQ(listed, c.listed);
    }
    EXPECT_TRUE(m.warnings.empty());
}

TEST(PortDirectory, APhantomUartIsRefusedUnopened) {
    Machine m;
    m.uart(0, 4);
    m.uart(1, 0);
    m.uart(2, 0);
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");  // takes COM2, the phantom's number
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.emptyNode(m.dev() + "/ttyS1"), m.dev() + "/ttyS1");
    EXPECT_EQ(d.emptyNode(m.dev() + "/ttyS0"), std::nullopt);
    EXPECT_EQ(d.emptyNode(m.dev() + "/ttyUSB0"), std::nullopt);

    // COM3 and COM5 find nothing and fall back to ttyS2 and ttyS4. ttyS2 is
    // there but empty: the program's reason. ttyS4 is not there: the system's.
    QueueDispatcher dispatcher;
    const struct {
        int com;
        std::string why;
    } cases[] = {{3, "no serial hardware behind " + m.dev() + "/ttyS2"}, {5, m.dev() + "/ttyS4: No such file"}};
    for (const auto& c : cases) {
        try {
            ThreadedPort port(d, c.com, 9600, dispatcher);
            FAIL() << "opened COM" << c.com;
        } catch (const SerialError& e) {
            EXPECT_EQ(serialErrorMessage(e), "Error opening port COM" + std::to_string(c.com));
            const std::string why = serialErrorExplanation(m.english, e);
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        }
    }
    // By path, too.
    EXPECT_THROW(ThreadedPort(m.dev() + "/ttyS1", 9600, dispatcher, &d), SerialError);
}

// The adapter's latency timer, as opening a port finds it after asking for
// low latency, and as the program tells it in both languages.
TEST(AdapterLatency, FoundBesideTheFtdiDriverAndTold) {
    const struct {
        const char* what;
        const char* driver;  // nullptr: a device with no USB adapter behind it
        const char* timer;
        LowLatency request;
        std::optional<int> found;
        bool refused;
        const char* english;  // the first line told; nullptr: nothing told
        const char* russian;
    } cases[] = {
        {"FTDI at 16 ms", "ftdi_sio", "16", LowLatency::Granted, 16, false,
         "COM1 is an FTDI adapter whose latency timer is 16 ms: the adapter holds each reply of the controller that "
         "long, and a transfer may take several times as long as the line needs.",
         "COM1 — адаптер FTDI с таймером задержки 16 мс: каждый ответ контроллера адаптер придерживает на это время, "
         "и передача может идти в несколько раз дольше, чем нужно линии."},
        {"FTDI at 1 ms", "ftdi_sio", "1", LowLatency::Granted, 1, false, nullptr, nullptr},
        {"FTDI whose driver refused low latency", "ftdi_sio", "16", LowLatency::Refused, 16, true,
         "COM1 is an FTDI adapter whose latency timer is 16 ms, and its driver refused the request for 1 ms: the "
         "adapter holds each reply of the controller that long, and a transfer may take several times as long as the "
         "line needs.",
         "COM1 — адаптер FTDI с таймером задержки 16 мс, а драйвер не дал поставить 1 мс: каждый ответ контроллера "
         "адаптер придерживает на это время, и передача может идти в несколько раз дольше, чем нужно линии."},
        {"FTDI whose timer cannot be read", "ftdi_sio", "", LowLatency::Granted, std::nullopt, false, nullptr, nullptr},
        {"CH340, which has no timer", "ch341-uart", "", LowLatency::Refused, std::nullopt, false, nullptr, nullptr},
        {"a pseudo-terminal", nullptr, "", LowLatency::NotAsked, std::nullopt, false, nullptr, nullptr},
    };
    const i18n::Catalogue russian("ru");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        if (c.driver) {
            m.adapter("ttyUSB0", "", "USB Serial");
            m.driver("ttyUSB0", c.driver, c.timer);
        } else {
            m.env["TIRN_COM1"] = "/dev/pts/3";
        }
        const PortDirectory d = m.directory();
        const auto latency = d.adapterLatency(d.devicePath(1), c.request);
        ASSERT_EQ(latency.has_value(), c.found.has_value());
        EXPECT_EQ(texts::holdsReplies(latency), c.english != nullptr);
        if (!latency) continue;
        EXPECT_EQ(latency->timerMs, *c.found);
        EXPECT_EQ(latency->requestRefused, c.refused);
        EXPECT_EQ(latency->timerFile, m.timerFile("ttyUSB0"));
        if (!c.english) continue;
        const std::string rule =
            R"(ACTION=="add", SUBSYSTEM=="usb-serial", DRIVER=="ftdi_sio", ATTR{latency_timer}="1")";
        EXPECT_EQ(texts::slowAdapterNote(m.english, "COM1", *latency),
                  (std::vector<std::string>{c.english, "To set it to 1 ms until the adapter is unplugged: echo 1 | sudo "
                                                       "tee " + m.timerFile("ttyUSB0") +
                                                           "; to set it each time the adapter is plugged in, a line in "
                                                           "/etc/udev/rules.d/99-ftdi-latency.rules: " + rule}));
        EXPECT_EQ(texts::slowAdapterNote(russian, "COM1", *latency),
                  (std::vector<std::string>{c.russian, "Поставить 1 мс до отключения адаптера: echo 1 | sudo tee " +
                                                           m.timerFile("ttyUSB0") +
                                                           "; ставить при каждом подключении — строкой в "
                                                           "/etc/udev/rules.d/99-ftdi-latency.rules: " + rule}));
    }
}

// Most users name an adapter by its stable link, in the ports file, in
// TIRN_COMn or with --device: the timer is the one of the device it leads to.
TEST(AdapterLatency, FoundThroughTheLinksUsersName) {
    Machine m;
    m.adapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1-if00-port0", "FT232R USB UART");
    m.driver("ttyUSB0", "ftdi_sio", "16");
    const std::string byId = m.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    const std::string own = m.root() + "/my-adapter";
    fs::create_symlink(byId, own);
    m.portsFile("COM3=" + byId + "\n");
    m.env["TIRN_COM4"] = own;
    const PortDirectory d = m.directory();
    for (const std::string& path : {byId, own, d.devicePath(3), d.devicePath(4)}) {
        SCOPED_TRACE(path);
        const auto latency = d.adapterLatency(path, LowLatency::Granted);
        ASSERT_TRUE(latency.has_value());
        EXPECT_EQ(latency->timerMs, 16);
        EXPECT_EQ(latency->timerFile, m.timerFile("ttyUSB0"));
    }
}

// Opening a real line that is no adapter finds no timer, and asks nothing of it.
TEST(AdapterLatency, APseudoTerminalHasNone) {
    PtyPair pty;
    SerialLine line(pty.terminalPath(), 115200);
    EXPECT_EQ(line.latency(), std::nullopt);
}

// The listing shows each FTDI adapter's timer beside its description, and
// nothing beside the others.
TEST(AdapterLatency, IsListedBesideEachFtdiAdapter) {
    Machine m;
    m.uart(0, 4);
    m.adapter("ttyUSB0", "usb-1a86_USB_Serial-if00-port0", "USB Serial");
    m.driver("ttyUSB0", "ch341-uart");
    m.adapter("ttyUSB1", "usb-FTDI_FT232R_USB_UART_A1-if00-port0", "FT232R USB UART");
    m.driver("ttyUSB1", "ftdi_sio", "16");
    m.adapter("ttyUSB2", "usb-FTDI_FT232R_USB_UART_B2-if00-port0", "");
    m.driver("ttyUSB2", "ftdi_sio", "1");
    const auto ports = m.directory().list();
    ASSERT_EQ(ports.size(), 4u);
    const struct {
        const i18n::Catalogue& catalogue;
        std::vector<std::string> described;  // COM1..COM4, in the listing's third column
    } cases[] = {
        {m.english, {"16550A", "USB Serial", "FT232R USB UART, latency timer 16 ms", "latency timer 1 ms"}},
        {i18n::Catalogue("ru"), {"16550A", "USB Serial", "FT232R USB UART, таймер задержки 16 мс", "таймер задержки 1 мс"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.catalogue.language()));
        const auto lines = texts::portListing(c.catalogue, ports);
        ASSERT_GE(lines.size(), 5u);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string& line = lines[i + 1];
            EXPECT_EQ(line.rfind("COM" + std::to_string(i + 1), 0), 0u) << line;
            EXPECT_NE(line.find("  " + c.described[i] + "  "), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace tirn::test
