// tirn-send.exe under Wine against tirn-sim on a pseudo-terminal. One Wine
// prefix serves the whole run: its registry names COM1 and COM12 after links
// in its folder, which each case points at its own simulator's terminal.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "serial/standard_speed_linux.h"
#include "testkit/hand_made_controller.h"
#include "testkit/process.h"
#include "testkit/sim.h"
#include "testkit/tempfile.h"
#include "testkit/watch_rounds.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

std::string firstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// The Wine prefix of this run, made on first use and ended with the run.
class Wine {
public:
    static Wine& get() {
        static Wine wine;
        return wine;
    }

    // Why the prefix cannot be had; empty when it is ready.
    const std::string& unusable() const { return unusable_; }
    const std::string& exe() const { return exe_; }

    // Wine gave the prefix a COM<n>: the two above, and one for each serial
    // port this machine has.
    bool hasPort(int com) const {
        std::error_code ec;
        return fs::is_symlink(fs::path(dir_) / "prefix/dosdevices" / ("com" + std::to_string(com)), ec);
    }

    // COM<n> is now device.
    void plug(int com, const std::string& device) const {
        const fs::path link = linkFor(com), fresh = link.string() + ".new";
        fs::remove(fresh);
        fs::create_symlink(device, fresh);
        fs::rename(fresh, link);  // atomically: never a moment without the link
    }

    // COM<n> is an FTDI adapter as its driver keeps it in the registry, with
    // the latency timer ms; none at all without ms. One not plugged in has
    // only its entry, which Windows keeps.
    void ftdiAdapter(int com, std::optional<int> ms, bool present = true) const {
        const std::string bus = "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS";
        shell("\"$0\" reg delete \"$1\" /f", {wine_, bus}, 60s);
        if (!ms) return;
        const std::string instance = bus + "\\VID_0403+PID_6001+TIRN0001A\\0000";
        const std::string parameters = instance + "\\Device Parameters";
        const bool added =
            shell("\"$0\" reg add \"$1\" /v PortName /t REG_SZ /d \"$2\" /f", {wine_, parameters, "COM" + std::to_string(com)},
                  60s) &&
            shell("\"$0\" reg add \"$1\" /v LatencyTimer /t REG_DWORD /d \"$2\" /f", {wine_, parameters, std::to_string(*ms)},
                  60s) &&
            (!present || shell("\"$0\" reg add \"$1\" /f", {wine_, instance + "\\Control"}, 60s));
        EXPECT_TRUE(added) << "wine reg add failed";
    }

    // Wine takes the user's interface language from the locale: Russian, as
    // most users' is, with UTF-8 for the Cyrillic names.
    static std::vector<std::string> locale(const std::string& lang = "ru_RU.UTF-8") { return {"LANG=" + lang}; }

    // The command line that runs tirn-send.exe with args.
    std::vector<std::string> command(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {wine_, exe_};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    void end() {
        if (dir_.empty()) return;
        shell("exec \"$0\" -k", {wineserver_}, 60s);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        dir_.clear();
    }

private:
    Wine() {
        const char* bin = std::getenv("TIRN_WINDOWS_BIN");
        if (!bin || !*bin) {
            unusable_ = "TIRN_WINDOWS_BIN is not set: scripts/test.sh sets it to the cross build's bin folder";
            return;
        }
        exe_ = std::string(bin) + "/tirn-send.exe";
        wine_ = firstExisting({"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"});
        wineserver_ = firstExisting({"/usr/lib/wine/wineserver", "/usr/bin/wineserver"});
        if (::access(exe_.c_str(), R_OK) != 0) unusable_ = exe_ + " is missing";
        if (wine_.empty() || wineserver_.empty()) unusable_ = "Wine is not installed (scripts/deps.sh installs it)";
        if (unusable_.empty()) unusable_ = make();
    }
    ~Wine() { end(); }

    fs::path linkFor(int com) const { return fs::path(dir_) / ("com" + std::to_string(com)); }

    // Runs a shell line with its output kept from the test's pipes: Wine's
    // services outlive the command and would hold them open.
    static bool shell(const std::string& line, std::vector<std::string> args, std::chrono::milliseconds limit) {
        std::vector<std::string> argv = {"/bin/sh", "-c", "{ " + line + "; } >/dev/null 2>&1 </dev/null"};
        argv.insert(argv.end(), args.begin(), args.end());
        Process p(argv, locale());
        return p.wait(limit) == 0;
    }

    std::string make() {
        std::string tmpl = (fs::temp_directory_path() / "tirn-wine-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return "cannot make a folder for the Wine prefix";
        dir_ = tmpl;
        // For every Wine process of the run; no menu entries are left on the machine.
        ::setenv("WINEPREFIX", (dir_ + "/prefix").c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);

        const std::string reg = dir_ + "/ports.reg";
        std::ofstream(reg) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n"
                           << "\"COM1\"=\"" << linkFor(1).string() << "\"\n"
                           << "\"COM12\"=\"" << linkFor(12).string() << "\"\n";
        if (!shell("exec \"$0\" wineboot --init", {wine_}, 180s)) return "wineboot --init failed";
        if (!shell("exec \"$0\" regedit /S \"$1\"", {wine_, reg}, 60s)) return "regedit could not name the ports";
        // The ports are read when Wine's services start: restart them, and
        // keep the server up for the run, so that no case pays for a start.
        if (!shell("\"$0\" -k; \"$0\" -w", {wineserver_}, 60s)) return "wineserver -k failed";
        if (!shell("\"$0\" -p && exec \"$1\" wineboot", {wineserver_, wine_}, 120s)) return "Wine did not restart";
        std::error_code ec;
        const fs::path com1 = fs::read_symlink(fs::path(dir_) / "prefix/dosdevices/com1", ec);
        if (ec || com1 != linkFor(1)) return "Wine did not take the registry's COM1";
        return {};
    }

    std::string dir_, exe_, wine_, wineserver_, unusable_;
};

// Ends the prefix's server before the process goes, failing tests or not.
class WineEnvironment : public ::testing::Environment {
    void TearDown() override { Wine::get().end(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

struct SendResult {
    std::optional<int> status;
    std::string out, err;  // line ends as on Linux: a Windows program ends its lines with CR LF
};

std::string withoutCarriageReturns(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

SendResult finished(Process& p, std::chrono::milliseconds limit) {
    SendResult r;
    r.status = p.wait(limit);
    r.out = withoutCarriageReturns(p.out());
    r.err = withoutCarriageReturns(p.err());
    return r;
}

// A path as a Windows program is given it: Wine shows / as drive Z:.
std::string windowsPath(const std::string& path) {
    std::string out = "Z:" + path;
    for (auto& c : out)
        if (c == '/') c = '\\';
    return out;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

class WineSend : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Wine::get().unusable().empty()) GTEST_SKIP() << Wine::get().unusable();
    }

    static SendResult send(const std::vector<std::string>& args, std::chrono::milliseconds limit = 180s) {
        Process p(Wine::get().command(args), Wine::locale());
        return finished(p, limit);
    }

    TempDir dir;
};

// A transfer on COM1 the controller has taken three frames of: the sender
// waits for the next ENQ when the test steps in.
struct MidTransfer {
    MidTransfer() { controller.answer(3); }

    HandMadeController controller;
    bool plugged = (Wine::get().plug(1, controller.path), true);
    TempDir files;
    Process send{Wine::get().command({"-p", "1", windowsPath(files.write("f.rom", patternBytes(4096)))}), Wine::locale()};
};

TEST_F(WineSend, FilesArriveIntact) {
    struct Case {
        const char* file;
        Bytes content;
        const char* nameAtController;  // the simulator's rendering of the name's Windows-1251 bytes
    };
    const Case cases[] = {
        {"ram.com", patternBytes(1000, 2), "-"},
        // A Cyrillic name goes through the wide command line and the file system.
        {"игра.edd", patternBytes(262144, 5), "\\xE8\\xE3\\xF0\\xE0.EDD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = dir.write(c.file, c.content);
        const std::string image = dir.path() + "/received.bin";
        Sim sim({"--once", "-o", image});
        Wine::get().plug(1, sim.device);
        const auto r = send({"-p", "1", windowsPath(file)});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out, "Отправка Завершена. КС: 0\n");
        const auto s = sim.summary();
        EXPECT_EQ(s.at("name"), c.nameAtController);
        EXPECT_EQ(s.at("violations"), "0");
        ASSERT_EQ(sim.proc.wait(10s), 0);
        EXPECT_EQ(readFile(image), padded(c.content));
    }
}

TEST_F(WineSend, ChecksumErrorsAreResent) {
    const Bytes content = patternBytes(8192, 6);
    const std::string file = dir.write("noisy.rom", content);
    const std::string image = dir.path() + "/received.bin";
    Sim sim({"--once", "-o", image, "--checksum-errors", "0.3", "--seed", "11"});
    Wine::get().plug(1, sim.device);
    const auto r = send({"-p", "1", windowsPath(file)});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = sim.summary();
    EXPECT_NE(s.at("checksum-errors"), "0");
    EXPECT_EQ(r.out, "Отправка Завершена. КС: " + s.at("checksum-errors") + "\n");
    ASSERT_EQ(sim.proc.wait(10s), 0);
    EXPECT_EQ(readFile(image), padded(content));
}

// The trace under a Windows path: written as it goes, with the outcome last;
// one that cannot be written, or the file to send, is refused before the port opens.
TEST_F(WineSend, TraceOfTheLine) {
    const std::string file = dir.write("f.rom", patternBytes(600));
    const std::string trace = dir.path() + "/trace.txt";
    Sim sim({"--once", "--checksum-errors", "0.2", "--seed", "3"});
    Wine::get().plug(1, sim.device);
    const auto r = send({"-p", "1", "--trace", windowsPath(trace), windowsPath(file)});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = sim.summary();
    std::ifstream in(trace, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.rfind("== tirn-send ", 0), 0u) << text;
    EXPECT_TRUE(contains(text, ": f.rom, 768 bytes to page 0x01, over COM1")) << text;
    EXPECT_TRUE(contains(text, "  PC>    55 55 55  sync burst\n")) << text;
    EXPECT_TRUE(contains(text, "  <TIRN  F4")) << text;
    EXPECT_TRUE(contains(text, "  end    sent: 768 of 768 bytes acknowledged, " + s.at("checksum-errors") +
                                   " checksum errors\n"))
        << text;
    EXPECT_FALSE(contains(text, "\r")) << "the same bytes as on Linux";

    for (const std::string& bad : {windowsPath(dir.path()), windowsPath(file)}) {
        const auto refused = send({"-p", "12", "--trace", bad, windowsPath(file)});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_TRUE(contains(refused.err, "tirn-send: ") && contains(refused.err, "журнал")) << refused.err;
    }
    EXPECT_EQ(readFile(file), patternBytes(600));
}

TEST_F(WineSend, ControllerFailures) {
    const std::string file = windowsPath(dir.write("f.rom", patternBytes(4096)));
    struct Case {
        const char* what;
        std::vector<std::string> simArgs, sendArgs;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {"unexpected reply", {"--bad-reply", "0x15", "--bad-reply-at", "data"}, {}, 1, "Ошибка при отправке! КС: 0\n",
         "Получен байт 0x15 вместо ENQ перед кадром данных 1 из 128.\nЧаще всего скорость порта"},
        {"silent controller", {"--silent-after-frames", "3"}, {"--timeout", "1"}, 4, "Нет ответа от контроллера! КС: 0\n",
         "Контроллер не подтвердил ни одного кадра за 1 с."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim(c.simArgs);
        Wine::get().plug(1, sim.device);
        std::vector<std::string> args = {"-p", "1"};
        args.insert(args.end(), c.sendArgs.begin(), c.sendArgs.end());
        args.push_back(file);
        const auto r = send(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    }
}

// However it is named, a port is COMn in messages, and a missing one says
// where to look.
TEST_F(WineSend, MissingPortIsNamedAsTheUserKnowsIt) {
    if (Wine::get().hasPort(7)) GTEST_SKIP() << "this machine has so many serial ports that Wine made a COM7";
    const std::string file = windowsPath(dir.write("f.rom", patternBytes(256)));
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{"-p", "7"}, {"--device", "COM7"}, {"--device", "com7"}, {"--device", "\\\\.\\COM7"}}) {
        SCOPED_TRACE(how.back());
        std::vector<std::string> args = how;
        args.push_back(file);
        const auto r = send(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.rfind("Error opening port COM7\nCOM7: ", 0) == 0) << r.err;
        EXPECT_TRUE(contains(r.err, "диспетчере устройств")) << r.err;
    }
}

// The user's interface language decides, which Wine takes from the locale.
TEST_F(WineSend, SpeaksEnglishToOthers) {
    for (const auto& [lang, said] :
         {std::pair{"ru_RU.UTF-8", "tirn-send: номер порта — число от 1 до 20\n"},
          std::pair{"en_US.UTF-8", "tirn-send: the port is a number from 1 to 20\n"}}) {
        SCOPED_TRACE(lang);
        Process p(Wine::get().command({"-p", "99", "f.rom"}), Wine::locale(lang));
        const SendResult r = finished(p, 180s);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, said);
    }
}

// Windows sends no SIGTERM: its help names what does interrupt the program there.
TEST_F(WineSend, TheHelpSaysWhatInterruptsItOnWindows) {
    for (const auto& [lang, said] : {std::pair{"ru_RU.UTF-8", "130 прервано клавишами Ctrl+C или Ctrl+Break"},
                                     std::pair{"en_US.UTF-8", "130 interrupted by\nCtrl+C or Ctrl+Break"}}) {
        SCOPED_TRACE(lang);
        Process p(Wine::get().command({"--help"}), Wine::locale(lang));
        const SendResult r = finished(p, 180s);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("SIGTERM"), std::string::npos) << r.out;
    }
}

// Every option is checked, wherever it stands; an empty device is no COM1.
TEST_F(WineSend, BadArgumentsAreRefusedWhereverTheyStand) {
    const std::string file = windowsPath(dir.write("f.rom", patternBytes(256)));
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--device", "", file}, "пустой путь к устройству"},
        {{"--list-ports", "-p", "99"}, "номер порта — число от 1 до 20"},
        {{"-p", "2", "--device", "COM12", file}, "либо --port, либо --device"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = send(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, message)) << r.err;
    }
}

// A device name or a file that is no serial port is told so, whatever the
// system's own word for it.
TEST_F(WineSend, WhatIsNoSerialPortIsToldSo) {
    const std::string file = windowsPath(dir.write("f.rom", patternBytes(256)));
    for (const std::string& device : {std::string("NUL"), std::string("CON"), file}) {
        SCOPED_TRACE(device);
        const auto r = send({"--device", device, file});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "Error opening port " + device + "\n" + device + ": это не последовательный порт\n");
    }
}

// The bare name reaches COM1..COM9 only.
TEST_F(WineSend, PortAboveNineOpens) {
    const Bytes content = patternBytes(700, 7);
    const std::string file = windowsPath(dir.write("twelve.rom", content));
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{"-p", "12"}, {"--device", "COM12"}, {"--device", "\\\\.\\COM12"}}) {
        SCOPED_TRACE(how.back());
        Sim sim({"--once"});
        Wine::get().plug(12, sim.device);
        std::vector<std::string> args = how;
        args.push_back(file);
        const auto r = send(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sim.summary().at("bytes"), std::to_string(padded(content).size()));
    }
}

// The listing shows the ports Windows has now, by the paths that open them.
TEST_F(WineSend, PortsAreListed) {
    const auto r = send({"--list-ports"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\nCOM1  \\\\.\\COM1 ")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nCOM12 \\\\.\\COM12 ")) << r.out;
}

// An FTDI adapter whose driver holds replies for more than 2 ms is told once
// it opens, with the mend on Windows, and listed with its timer.
TEST_F(WineSend, AnFtdiAdapterWithAHighTimerIsToldAtOpening) {
    const std::string file = windowsPath(dir.write("f.rom", patternBytes(256)));
    const struct {
        int timer;
        std::vector<std::string> options;
        bool told;
    } cases[] = {{16, {}, true}, {1, {}, false}, {16, {"-q"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.timer) + (c.options.empty() ? "" : " -q"));
        Wine::get().ftdiAdapter(1, c.timer);
        Sim sim({"--once"});
        Wine::get().plug(1, sim.device);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-p", "1", file});
        const auto r = send(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(contains(r.err, "COM1 — адаптер FTDI с таймером задержки 16 мс: каждый ответ контроллера адаптер "
                                  "придерживает на это время"),
                  c.told)
            << r.err;
        EXPECT_EQ(contains(r.err, "Диспетчер устройств → порт → Свойства → Параметры порта → Дополнительно → Latency "
                                  "Timer (msec) = 1; для этого нужны права администратора"),
                  c.told)
            << r.err;
        const auto listed = send({"--list-ports"});
        EXPECT_TRUE(contains(listed.out, "таймер задержки " + std::to_string(c.timer) + " мс")) << listed.out;
    }
    Wine::get().ftdiAdapter(1, 16, false);
    EXPECT_FALSE(contains(send({"--list-ports"}).out, "таймер задержки")) << "an adapter not plugged in is no adapter";
    Wine::get().ftdiAdapter(1, std::nullopt);
    EXPECT_FALSE(contains(send({"--list-ports"}).out, "таймер задержки")) << "no adapter, no timer";
}

TEST_F(WineSend, FileNotLoaded) {
    struct Case {
        const char* what;
        std::string path, err;
    };
    const std::string folder = windowsPath(dir.path());
    const std::string missing = windowsPath(dir.path() + "/none.rom");
    const Case cases[] = {
        {"folder", folder, folder + ": это не обычный файл"},
        {"device name", "NUL", "NUL: это не обычный файл"},
        {"missing file", missing, missing + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = send({"-p", "1", c.path});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "Файл НЕ прочитан!\n");
        EXPECT_TRUE(r.err.rfind(c.err, 0) == 0) << r.err;
    }
}

TEST_F(WineSend, InterruptStopsLikeTheStopButton) {
    MidTransfer t;
    // Wine turns SIGINT into the console's Ctrl-C event.
    t.send.signal(SIGINT);
    const auto r = finished(t.send, 10s);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.out, "Отправка Остановлена! КС: 0\n");
}

// The next line of a Windows program's output, without its CR LF.
std::string nextLine(Process& p) {
    std::string line = p.readLine(60s).value_or("(no line: " + p.err() + ")");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// ReadDirectoryChangesW follows the file written in place and replaced by a
// rename; COM1 stays open from round to round; Ctrl-C ends the wait.
TEST_F(WineSend, WatchSendsEveryNewVersionUntilInterrupted) {
    const WatchRounds rounds(dir);
    const std::string file = rounds.file(), image = dir.path() + "/received.bin";
    Sim sim({"-o", image});
    Wine::get().plug(1, sim.device);
    Process send(Wine::get().command({"--watch", "-p", "1", windowsPath(file)}), Wine::locale());
    rounds.play(sim, image, windowsPath(file), [&] { return nextLine(send); });
    if (HasFatalFailure()) return;

    // Wine turns SIGINT into the console's Ctrl-C event.
    send.signal(SIGINT);
    const auto r = finished(send, 10s);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(contains(r.err, windowsPath(file) + ": файл пуст\n")) << r.err;
}

// Deleted or renamed, the folder no longer holds the file the user named;
// Windows would follow a renamed one silently.
TEST_F(WineSend, WatchEndsWhenItsFolderIsNoLongerAtThePath) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> change;
    };
    const Case cases[] = {
        {"deleted", [](const fs::path& folder) { fs::remove_all(folder); }},
        {"moved", [](const fs::path& folder) { fs::rename(folder, folder.string() + "-moved"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() + "/ww";
        fs::create_directory(folder);
        const std::string file = (folder / "f.rom").string();
        std::ofstream(file) << "first";
        Sim sim({});
        Wine::get().plug(1, sim.device);
        Process send(Wine::get().command({"--watch", "-p", "1", windowsPath(file)}), Wine::locale());
        ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
        c.change(folder);
        const auto r = finished(send, 20s);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "Отправка Завершена. КС: 0\n");
        EXPECT_TRUE(contains(r.err, windowsPath(folder.string()) + ": папка перемещена или удалена")) << r.err;
    }
}

TEST_F(WineSend, VanishedControllerEndsWithTheReadError) {
    MidTransfer t;
    t.controller.vanish();
    if (const auto status = t.send.wait(5s)) {
        EXPECT_EQ(status, 3) << t.send.err();
        EXPECT_TRUE(contains(t.send.err(), "port COM1")) << t.send.err();
        return;
    }
    t.send.signal(SIGINT);
    GTEST_SKIP() << "Wine reports nothing when the far end of a pseudo-terminal closes: its serial wait gives up "
                    "every millisecond without an event and the queue reads empty, so a closed line looks quiet";
}

TEST_F(WineSend, SecondOpenerIsRefused) {
    MidTransfer t;
    const auto r = send({"-p", "1", "--timeout", "2", windowsPath(dir.write("f.rom", patternBytes(256)))});
    t.send.signal(SIGINT);
    if (r.err.rfind("Error opening port COM1\n", 0) == 0) {
        EXPECT_EQ(r.status, 3);
        EXPECT_TRUE(r.err.rfind("Error opening port COM1\nCOM1: ", 0) == 0) << r.err;
        EXPECT_TRUE(contains(r.err, "Порт занят другой программой")) << r.err;
        return;
    }
    GTEST_SKIP() << "Wine opens a serial port a second time although the first opener shares it with no one; "
                    "the second sender went on and ended with " << r.status.value_or(-1) << ": " << r.err;
}

// The rate set reaches the line: the pseudo-terminal shows it.
using platform::posix::standardSpeed;

class WineSpeed : public WineSend, public ::testing::WithParamInterface<int> {};

TEST_P(WineSpeed, ReachesTheLine) {
    const int baud = GetParam();
    if (standardSpeed(baud) == B0)
        GTEST_SKIP() << baud << " baud: Wine sets a terminal only to the standard rates and makes this one 38400";
    Sim sim({});
    Wine::get().plug(1, sim.device);
    const auto r = send({"-p", "1", "-s", std::to_string(baud), windowsPath(dir.write("f.rom", patternBytes(300)))});
    ASSERT_EQ(r.status, 0) << r.err;
    // The terminal keeps its settings while the simulator holds the other end.
    const int fd = ::open(sim.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), standardSpeed(baud));
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
}

INSTANTIATE_TEST_SUITE_P(Rates, WineSpeed,
                         ::testing::Values(1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200));

}  // namespace
}  // namespace tirn::test
