// The port bar, the start-address box, the status signal, the error box and
// the About box, driven through either face's real controls.
#include <gtest/gtest.h>

#include "app/texts/adapter_note.h"
#include "serial/serial_error.h"
#include "testkit/controller_port.h"
#include "testkit/face_driver.h"
#include "testkit/fakes.h"

namespace tirn::test {
namespace {

// Of several items that begin with the typed text, the one with the lowest index wins: "br1"
// begins br1200, br19200 and br115200 and gives item 0, and "br5" gives br56000 at 7 rather than
// br57600 at 8. Case is ignored in the match but kept in the box, so "BR19" becomes "BR19200".
// Text that begins no item, such as "9600" without its prefix, stays as typed.
TEST(SpeedBox, TypedTextCompletesToTheItemItBegins) {
    const struct {
        const char* typed;
        const char* shown;
        // Index in the speed list, or -1 when the text is no item.
        int item;
    } cases[] = {
        {"br96", "br9600", 3},  {"br1", "br1200", 0},   {"br11", "br115200", 9},  {"br5", "br56000", 7},
        {"br57", "br57600", 8}, {"BR19", "BR19200", 5}, {"br9601", "br9601", -1}, {"9600", "9600", -1},
        {"", "", -1},
    };
    auto face = makeFace();
    // One face serves all the cases, so a miss after a hit also shows that the index falls back to
    // -1: "br9601" comes right after "BR19", which had selected 5.
    for (const auto& c : cases) {
        face->retype(Control::SpeedBox, c.typed);
        EXPECT_EQ(face->text(Control::SpeedBox), c.shown) << c.typed;
        EXPECT_EQ(face->view().speedIndex(), c.item) << c.typed;
    }
    // Deleting the completed part leaves what was typed.
    face->retype(Control::SpeedBox, "br96");
    // One backspace takes off both completed zeros, "br9600" to "br96", and must not set off a new
    // completion, or the user could never shorten the text.
    face->type(Control::SpeedBox, "\b");
    EXPECT_EQ(face->text(Control::SpeedBox), "br96");
    EXPECT_EQ(face->view().speedIndex(), -1);
}

TEST(SpeedBox, AnUnlistedSpeedKeepsThePortClosed) {
    auto face = makeFace();
    // The digits alone match no item, so the index is -1 and the click is turned down before any
    // port is opened.
    face->retype(Control::SpeedBox, "9600");
    face->click(Control::PortButton);
    EXPECT_TRUE(face->opened.empty());
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kSpeedNotListed);
    EXPECT_EQ(shownColour(*face), "red");
    EXPECT_EQ(face->text(Control::PortButton), texts::kOpen);

    // The same face goes on, so a refusal must leave the port bar usable. "br38" completes to
    // br38400, which reaches the opener as the number 38400.
    face->retype(Control::SpeedBox, "br38");
    face->click(Control::PortButton);
    ASSERT_EQ(face->opened.size(), 1u);
    EXPECT_EQ(face->opened[0], std::pair(1, 38400));
    EXPECT_EQ(face->panel(StatusPanel::Port), texts::kPortOpened);
    EXPECT_EQ(face->text(Control::PortButton), texts::kClose);
    EXPECT_EQ(shownColour(*face), "green");
}

TEST(PortNumber, TheArrowsAndKeysStepItWithinItsRange) {
    auto face = makeFace();
    // The number starts at 1, the low end, so a step down stays there and does not wrap round to
    // the last one.
    face->clickArrow(false);
    EXPECT_EQ(face->text(Control::ComNumberEdit), "1");
    // Eleven steps up from 1 give 12.
    for (int i = 0; i < 11; ++i) face->clickArrow(true);
    EXPECT_EQ(face->text(Control::ComNumberEdit), "12");
    face->click(Control::PortButton);
    ASSERT_EQ(face->opened.size(), 1u);
    // The speed was not touched in this test, so 115200 is what the box starts with.
    EXPECT_EQ(face->opened[0], std::pair(12, 115200));

    // Ten more steps from 12 would reach 22 if nothing stopped them; the number must stop at the
    // last one. The port opened above does not block the stepping.
    for (int i = 0; i < 10; ++i) face->arrowKey(Control::ComUpDown, true);
    EXPECT_EQ(face->text(Control::ComNumberEdit), std::to_string(design::kComLast));
    EXPECT_EQ(face->view().comNumber(), design::kComLast);

    // The box itself, where Tab lands and which a screen reader names, takes them too.
    face->arrowKey(Control::ComNumberEdit, false);
    face->arrowKey(Control::ComNumberEdit, false);
    EXPECT_EQ(face->text(Control::ComNumberEdit), std::to_string(design::kComLast - 2));
    face->arrowKey(Control::ComNumberEdit, true);
    EXPECT_EQ(face->view().comNumber(), design::kComLast - 1);
}

TEST(ComNumberHint, NamesTheDeviceTheNumberOpensWhenShown) {
    auto face = makeFace();
    // Only number 1 has a device. For the others the device name stays empty, which the hint words
    // as no device.
    face->describePort = [](int n) {
        PortInfo p;
        p.comNumber = n;
        if (n == 1) {
            p.device = "COM1-device";
            p.description = "USB Serial Port";
        }
        return p;
    };
    EXPECT_EQ(face->hint(Control::ComNumberEdit), std::string(texts::kComNumberHint) + "\nCOM1-device — USB Serial Port");
    face->clickArrow(true);
    EXPECT_EQ(face->text(Control::ComNumberEdit), "2");
    EXPECT_EQ(face->hint(Control::ComNumberEdit), "Номер СОМ-порта\nнет устройства");
}

// A screen reader hears the hint as the box's description, for the number
// shown and the port open, without the mouse resting on the box.
TEST(ComNumberHint, IsWhatAScreenReaderHearsAsItChanges) {
    auto face = makeFace();
    face->describePort = [](int n) {
        // With no description set, the hint line is the device name alone, without the dash that
        // the test above expects.
        PortInfo p;
        p.comNumber = n;
        if (n == 1) p.device = "COM1-device";
        return p;
    };
    const AdapterLatency ftdi{"ftdi_sio", 16, false, "/sys/class/tty/ttyUSB0/device/latency_timer"};
    face->openPort = [&](int, int) {
        auto port = std::make_unique<ControllerPort>(face->dispatcher(), &face->port);
        port->adapter = ftdi;
        return port;
    };
    const std::string one = std::string(texts::kComNumberHint) + "\nCOM1-device";
    // Away from 1 and back, so that the description is seen to change on each step and not just to
    // be right at the start.
    face->clickArrow(true);
    EXPECT_EQ(face->description(Control::ComNumberEdit), "Номер СОМ-порта\nнет устройства");
    face->clickArrow(false);
    EXPECT_EQ(face->description(Control::ComNumberEdit), one);
    face->click(Control::PortButton);
    std::string note;
    // Each line of the note goes on a line of its own below the device. The expected text is made
    // from the same adapter values that the port carries.
    for (const std::string& line : texts::slowAdapterNote(face->catalogue, "COM1", ftdi)) note += "\n" + line;
    EXPECT_EQ(face->description(Control::ComNumberEdit), one + note);
    // The second click closes the port, and the note about its adapter must go with it.
    face->click(Control::PortButton);
    EXPECT_EQ(face->description(Control::ComNumberEdit), one);
}

// The rules themselves are the core's; here, that each way of changing the text reaches them.
TEST(StartAddressBox, EveryKeystrokeIsChecked) {
    auto face = makeFace();
    face->retype(Control::StartAddressBox, "");
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kAddressError);
    const std::string address = "0A00h";
    for (std::size_t i = 0; i < address.size(); ++i) {
        // A marker put in before each keystroke, so that the text found afterwards, error or
        // empty, can only come from the check of that keystroke.
        face->view().setStatusText(StatusPanel::Outcome, "before");
        face->type(Control::StartAddressBox, address.substr(i, 1));
        // "0", "0A", "0A0" and "0A00" are still errors; only the fifth character, the "h" at index
        // 4, completes the address and clears the panel.
        EXPECT_EQ(face->panel(StatusPanel::Outcome), i < 4 ? texts::kAddressError : "") << i;
    }
    // No more than five characters go in.
    face->type(Control::StartAddressBox, "0");
    EXPECT_EQ(face->text(Control::StartAddressBox), address);
    EXPECT_EQ(face->view().startAddress(), address);
}

TEST(StartAddressBox, PickingFromTheListIsChecked) {
    auto face = makeFace();
    // Neither a valid address nor a list item, so the arrow key that follows lands on the first
    // item.
    face->retype(Control::StartAddressBox, "zz");
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kAddressError);
    face->arrowKey(Control::StartAddressBox, true);
    EXPECT_EQ(face->text(Control::StartAddressBox), design::kStartItems[0]);
    EXPECT_EQ(face->panel(StatusPanel::Outcome), "");
}

TEST(StartAddressBox, TheProgramsOwnWritesAreNotChecked) {
    auto face = makeFace();
    face->view().setStatusText(StatusPanel::Outcome, "before");
    face->view().setText(Field::StartAddress, "zz");
    // A check that was only queued by the write would run here; without this the expectations
    // below could pass too early.
    face->letEventsRun();
    EXPECT_EQ(face->text(Control::StartAddressBox), "zz");
    EXPECT_EQ(face->panel(StatusPanel::Outcome), "before");
    EXPECT_EQ(shownColour(*face), "resting");
}

TEST(StatusSignal, ColoursTheBarUntilTheTimersTick) {
    auto face = makeFace();
    face->retype(Control::StartAddressBox, "x");  // a red signal
    EXPECT_EQ(shownColour(*face), "red");
    EXPECT_TRUE(face->statusTimerRunning());
    // The second signal takes over the colour at once, and a single tick then ends both: the bar
    // rests and the timer stops.
    face->click(Control::PortButton);  // a green one, before the first has run out
    EXPECT_EQ(shownColour(*face), "green");
    EXPECT_TRUE(face->statusTimerRunning());
    EXPECT_EQ(face->statusTimerInterval(), kStatusSignalMs);

    face->tickStatusTimer();
    EXPECT_EQ(shownColour(*face), "resting");
    EXPECT_FALSE(face->statusTimerRunning());
}

TEST(ErrorBox, AFailedOpeningShowsTheMessageInTheStopBoxAndChangesNothing) {
    auto face = makeFace();
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the opener.
    face->openPort = [](int comNumber, int) -> std::unique_ptr<Port> {
        throw SerialError(SerialStep::OpeningDevice, "COM" + std::to_string(comNumber));
    };
    face->clickArrow(true);
    // Taken after the step to port 2, so that the comparison covers the failed opening alone.
    const std::vector<std::string> before = state(*face);
    const auto shown = face->withRealErrorBox([&] { face->click(Control::PortButton); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->caption, design::kAppTitle);
    EXPECT_EQ(shown->text, "Error opening port COM2.");
    EXPECT_EQ(shown->buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(shown->stopIcon);
    EXPECT_EQ(state(*face), before);
    EXPECT_FALSE(face->logic().portOpen());
}

TEST(ErrorBox, AWriteRefusedAtTheStartIsShown) {
    auto face = makeFace();
    face->openPort = [](int, int) {
        auto port = std::make_unique<RecordingPort>();
        // The opening itself succeeds; the failure comes only with the first write of the
        // transfer.
        port->refuseWrites = true;
        return port;
    };
    face->click(Control::PortButton);
    face->pickFile(face->writeFile("a.rom", {1, 2, 3}));
    face->click(Control::SendButton);
    // The sync burst waits for the line to be quiet.
    ASSERT_TRUE(face->waitUntil([&] { return !face->errorBoxes.empty(); }));
    // The whole list is compared, so a second box for the same failure would fail the test too.
    EXPECT_EQ(face->errorBoxes, std::vector<std::string>{"Error writing port COM1."});
    // The transfer has failed and the port is closed: nothing is left half-started.
    EXPECT_EQ(face->text(Control::SendButton), texts::kSend);
    EXPECT_EQ(face->text(Control::PortButton), texts::kOpen);
}

TEST(ErrorBox, AReceiverFailureIsShownAndClosesThePort) {
    auto face = makeFace();
    face->click(Control::PortButton);
    ASSERT_NE(face->port, nullptr);
    // Fails the open port from the receiving side with no transfer running. The message names the
    // step and the port, then the reason on a second line.
    face->port->receiverFailed(SerialStep::Reading);
    EXPECT_EQ(face->errorBoxes, std::vector<std::string>{"Error reading port COM1.\n" + kHungUp});
    EXPECT_EQ(face->text(Control::PortButton), texts::kOpen);
}

TEST(AboutBox, ShownModallyFromTheQuestionMarkCentredWithOkFocused) {
    auto face = makeFace();
    const AboutBoxSeen seen = face->showAbout();
    EXPECT_EQ(seen.title, design::kAboutTitle);
    EXPECT_EQ(seen.width, design::kAboutWidth);
    EXPECT_EQ(seen.height, design::kAboutHeight);
    // The expected texts come from the design table in its order, so a part added or moved there
    // must show up in the box in the same place.
    std::vector<std::string> texts;
    for (const auto& part : design::kAboutParts) texts.push_back(part.text);
    EXPECT_EQ(seen.texts, texts);
    EXPECT_TRUE(seen.ownerDisabled) << "modal";
    EXPECT_TRUE(seen.okFocused);
    EXPECT_TRUE(seen.okDefault);
    EXPECT_TRUE(seen.centred);
    EXPECT_TRUE(seen.closedByEnter);
}

}  // namespace
}  // namespace tirn::test
