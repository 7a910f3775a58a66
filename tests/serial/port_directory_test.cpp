// COM numbers on Linux, resolved over fixture trees that stand in for /dev and
// /sys: the environment, the user's ports file, real UARTs and USB adapters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "runtime/dispatcher.h"
#include "serial/port_directory.h"
#include "serial/serial_port.h"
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
    void portsFile(const std::string& text) { write(ports(), text); }
    std::string ports() const { return root_.path() + "/ports.conf"; }

    PortDirectory directory() {
        SystemRoots roots;
        roots.dev = dev();
        roots.sys = sys();
        roots.portsFile = ports();
        roots.environment = [this](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional(it->second);
        };
        roots.warn = [this](const std::string& w) { warnings.push_back(w); };
        return PortDirectory(roots);
    }

    std::map<std::string, std::string> env;
    std::vector<std::string> warnings;

private:
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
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
    m.adapter("ttyACM0", "", "");  // no stable name: after those that have one
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyUSB1");
    EXPECT_EQ(d.devicePath(2), m.dev() + "/ttyUSB0");
    EXPECT_EQ(d.devicePath(3), m.dev() + "/ttyACM0");
}

TEST(PortDirectory, ARealUartKeepsItsNumberAndAdaptersTakeTheFreeOnes) {
    Machine m;
    m.uart(0, 4);  // a 16550A
    m.uart(1, 0);
    m.uart(2, 4);
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), m.dev() + "/ttyS0");
    EXPECT_EQ(d.describe(1).description, "16550A");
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
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.devicePath(1), "/dev/pts/7");
    EXPECT_EQ(d.devicePath(2), m.dev() + "/ttyUSB0");
    EXPECT_EQ(d.devicePath(11), m.dev() + "/ttyS10");  // TIRN_COM1 answers for COM1 only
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

TEST(PortDirectory, APhantomUartIsRefusedUnopened) {
    Machine m;
    m.uart(0, 4);
    m.uart(1, 0);
    m.uart(2, 0);
    m.adapter("ttyUSB0", "usb-FTDI-port0", "FT232R USB UART");  // takes COM2, the phantom's number
    const PortDirectory d = m.directory();
    EXPECT_EQ(d.refusal(m.dev() + "/ttyS1"), "no serial hardware behind " + m.dev() + "/ttyS1");
    EXPECT_EQ(d.refusal(m.dev() + "/ttyS0"), std::nullopt);
    EXPECT_EQ(d.refusal(m.dev() + "/ttyUSB0"), std::nullopt);

    // COM3 and COM5 find nothing and fall back to ttyS2 and ttyS4. ttyS2 is
    // there but empty: the program's reason. ttyS4 is not there: the system's.
    QueueDispatcher dispatcher;
    const struct {
        int com;
        std::string why;
    } cases[] = {{3, "no serial hardware behind " + m.dev() + "/ttyS2"}, {5, m.dev() + "/ttyS4: No such file"}};
    for (const auto& c : cases) {
        try {
            SerialPort port(d, c.com, 9600, dispatcher);
            FAIL() << "opened COM" << c.com;
        } catch (const SerialError& e) {
            EXPECT_EQ(std::string(e.what()), "Error opening port COM" + std::to_string(c.com));
            EXPECT_EQ(explainSerialError(e).rfind(c.why, 0), 0u) << explainSerialError(e);
        }
    }
    // By path, too.
    EXPECT_THROW(SerialPort(m.dev() + "/ttyS1", 9600, dispatcher, &d), SerialError);
}

}  // namespace
}  // namespace tirn::test
