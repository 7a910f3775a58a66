// The core's rules where Linux's own files and error texts show them: a
// regular file that cannot be read, one no one may open, and the reason and
// remedy Linux's errors get in the error box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/texts/texts.h"
#include "image/loader.h"
#include "serial/serial_error.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

TEST(Loading, ReadFailureDropsTheLoadAndSaysWhy) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(300), "first.com"));
    // A regular file whose read fails at offset 0.
    rig.view.chosen = "/proc/self/mem";
    rig.logic->openFileClicked();
    ASSERT_EQ(rig.view.errors.size(), 1u);
    const std::string& text = rig.view.errors[0];
    EXPECT_NE(text.find("Не удалось прочитать файл /proc/self/mem: "), std::string::npos) << text;
    EXPECT_EQ(text.back(), '.') << text;
    // Nothing is loaded any more: a send would have nothing to send.
    EXPECT_EQ(rig.logic->dataSize(), 0);
    EXPECT_FALSE(rig.logic->fileLoaded());
    EXPECT_FALSE(rig.view.enabled[Button::Send]);
    EXPECT_EQ(rig.view.panels[1], texts::kFileNotRead);
    EXPECT_EQ(rig.view.panels[2], "");
    EXPECT_EQ(rig.view.texts[Field::BlockCount], "0");
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    EXPECT_EQ(rig.view.texts[Field::FileName], "");
    EXPECT_TRUE(rig.view.enabled[Button::OpenFile]);
    EXPECT_FALSE(rig.logic->loading());
}

TEST(Loading, UnopenableFileShowsItsName) {
    TempDir dir;
    std::string p = dir.write("locked.rom", {1, 2, 3});
    ::chmod(p.c_str(), 0);
    // Permissions do not bind root, but this write-only sysctl file stays unreadable even for root.
    if (::geteuid() == 0) p = "/proc/sys/vm/drop_caches";
    if (::access(p.c_str(), F_OK) != 0) GTEST_SKIP() << p << " is not here";
    Rig rig;
    rig.view.chosen = p;
    rig.logic->openFileClicked();
    ASSERT_EQ(rig.view.errors.size(), 1u);
    EXPECT_NE(rig.view.errors[0].find("Не удалось открыть файл " + p + ": "), std::string::npos) << rig.view.errors[0];
}

TEST(LoadImage, LinuxFailuresSayWhy) {
    TempDir dir;
    const struct {
        std::string path;
        LoadFailure failure;
        const char* reason;
    } cases[] = {
        {dir.path() + "/none.rom", LoadFailure::NotAFile, "No such file or directory"},
        // A regular file whose read fails at offset 0.
        {"/proc/self/mem", LoadFailure::ReadError, "Error reading file"},
    };
    for (const auto& c : cases) expectRefused(c.path, c.failure, c.reason);
}

TEST(PortControls, TheErrorBoxSaysWhyOnASecondLine) {
    SerialError::Facts ownedByRoot;
    ownedByRoot.group = "root";
    SerialError::Facts emptyNode;
    emptyNode.emptyNode = "/dev/ttyS0";
    SerialError::Facts com1;  // as the port opener finds it
    com1.comNumber = 1;
    com1.portsFile = "/home/u/.config/tirn/ports.conf";
    using Kind = SerialError::Kind;
    constexpr auto opening = SerialStep::OpeningDevice;
    const struct {
        const char* what;
        SerialError error;
        std::string shown;
    } cases[] = {
        {"a device that is not there",
         SerialError(opening, "COM1", Kind::NotFound, "/dev/ttyUSB0", "No such file or directory", com1),
         "Error opening port COM1.\n/dev/ttyUSB0: No such file or directory. See which COM number the adapter has "
         "with tirn-send --list-ports, or give COM1 a device with a line such as COM1=/dev/ttyUSB0 in "
         "/home/u/.config/tirn/ports.conf or with TIRN_COM1=/dev/ttyUSB0 in the environment."},
        {"a device only root may open",
         SerialError(opening, "COM1", Kind::PermissionDenied, "/dev/null", "Permission denied", ownedByRoot),
         "Error opening port COM1.\n/dev/null: Permission denied. Only root may use it: a udev rule can give it to a "
         "group such as dialout."},
        {"nothing behind the device", SerialError(opening, "COM1", Kind::NoHardware, "/dev/ttyS0", "", emptyNode),
         "Error opening port COM1.\nno serial hardware behind /dev/ttyS0."},
        {"no reason known", SerialError(opening, "COM1"), "Error opening port COM1."},
    };
    const i18n::Catalogue english("en");
    for (const auto& c : cases) {
        RecordingView view;
        FakeTimer timer;
        FakeClock clock;
        MainWindowLogic logic(english, view, timer, clock, [&](int, int) -> std::unique_ptr<Port> { throw c.error; });
        logic.portButtonClicked();
        EXPECT_EQ(view.errors, std::vector<std::string>{c.shown}) << c.what;
    }
}

// In the original's language the fix is Russian, the step's line the original's English.
TEST(PortControls, TheSecondLineInTheOriginalsLanguage) {
    RecordingView view;
    FakeTimer timer;
    FakeClock clock;
    MainWindowLogic logic(originalCatalogue(), view, timer, clock, [&](int, int) -> std::unique_ptr<Port> {
        throw SerialError(SerialStep::OpeningDevice, "COM2", SerialError::Kind::Busy, "/dev/ttyUSB0", "Device or resource busy");
    });
    logic.portButtonClicked();
    EXPECT_EQ(view.errors, std::vector<std::string>{"Error opening port COM2.\n/dev/ttyUSB0: Device or resource busy. Порт "
                                                    "занят другой программой: закройте её и попробуйте снова."});
}

}  // namespace
}  // namespace tirn::test
