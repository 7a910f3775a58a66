/*
 * Runs the main window's logic against fakes and reads back what it would have shown: panel texts,
 * status colours, button captions, hints and titles. A test sets the view's inputs, such as the
 * address text, COM number or speed item, calls the handler for a user's action and then looks at
 * the record. The tests of a failing opener and of the port hint build the logic by hand, to pass
 * in functions of their own. Time moves by hand on two sources: the timer for the status colour,
 * the clock for the transfer's silence. Sending needs an open port and a loaded file, in either
 * order.
 */
#include <gtest/gtest.h>

#include "app/texts/line_trace.h"
#include "app/texts/notice_texts.h"
#include "app/texts/texts.h"
#include "app/window/window_design.h"
#include "serial/serial_error.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

// The text must be exactly five characters: two hex digits with capital letters, then "00h" with a
// small h. So "0a00h" and "0100H" fail on case alone, "0A00hh" on length, "0110h" on an address
// inside a page, and "ФФ00h" because its Cyrillic letters are no hex digits.
TEST(StartAddress, OnlyPagesWrittenXX00hPass) {
    const std::pair<const char*, bool> cases[] = {
        {"0100h", true}, {"FF00h", true},  {"3F00h", true},   {"0a00h", false}, {"01000", false},
        {"0100H", false}, {"", false},     {"0A00", false},   {"0A00hh", false}, {"G000h", false},
        {"0110h", false}, {"0101h", false}, {"00000h", false}, {"ФФ00h", false},
    };
    for (auto [text, valid] : cases) {
        // A new rig for each case, because the colours pile up in the view and the check below
        // compares the whole list.
        Rig rig;
        // The panel starts with a text, so a valid address is seen to clear it; had it started
        // empty, a handler that did nothing would pass too.
        rig.view.panels[1] = "before";
        rig.view.texts[Field::StartAddress] = text;
        rig.logic->startAddressChanged();
        EXPECT_EQ(rig.view.panels[1], valid ? "" : texts::kAddressError) << text;
        // A valid text never signals.
        EXPECT_EQ(rig.view.colours, valid ? std::vector<StatusColour>{} : std::vector{StatusColour::Red}) << text;
    }
}

// One rig serves all five steps, so the fifth must take away the error left by the fourth: "0",
// "0A", "0A0" and "0A00" warn, "0A00h" clears the panel.
TEST(StartAddress, TypingIntoAnEmptyBoxWarnsUntilComplete) {
    Rig rig;
    std::string typed;
    for (char c : std::string("0A00h")) {
        typed += c;
        rig.view.texts[Field::StartAddress] = typed;
        rig.logic->startAddressChanged();
        EXPECT_EQ(rig.view.panels[1], typed.size() < 5 ? texts::kAddressError : "") << typed;
    }
}

TEST(StatusSignal, ColourHoldsFiveSecondsAfterTheLastSignal) {
    Rig rig;
    auto tick = [&] { rig.logic->statusTimerElapsed(); };
    rig.logic->signalStatus(true);
    rig.timer.advance(3000, tick);
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    // A new signal restarts the five seconds. This one comes at 3000 ms, so green still holds at
    // 7999 ms, though five seconds from the red signal were over at 5000, and the colour returns
    // to normal at 8000.
    rig.logic->signalStatus(false);
    rig.timer.advance(4999, tick);
    EXPECT_EQ(rig.view.colour(), StatusColour::Green);
    rig.timer.advance(1, tick);
    EXPECT_EQ(rig.view.colour(), StatusColour::Normal);
    // The timer must be off once the colour is back, or it would go on ticking with nothing to do.
    EXPECT_FALSE(rig.timer.enabled);
}

TEST(PortControls, OpenAtTheChosenNumberAndSpeed) {
    // The first number is the item's place in the speed list, counted from 0, and the second the
    // baud rate the opener must be given.
    const std::pair<int, int> speeds[] = {{0, 1200}, {4, 14400}, {7, 56000}, {9, 115200}};
    for (auto [item, baud] : speeds) {
        Rig rig;
        rig.view.com = 12;
        rig.view.speed = item;
        rig.openPort();
        EXPECT_EQ(rig.openedComNumber, 12);
        EXPECT_EQ(rig.openedBaud, baud);
        EXPECT_EQ(rig.view.panels[0], texts::kPortOpened);
        EXPECT_EQ(rig.view.captions[Button::Port], texts::kClose);
        EXPECT_EQ(rig.view.colour(), StatusColour::Green);
        EXPECT_TRUE(rig.logic->portOpen());
    }
}

TEST(PortControls, UnlistedSpeedThenAListedOne) {
    Rig rig;
    rig.view.speed = -1;
    rig.openPort();
    // The speed is checked before the opener is called, so no port was made at all.
    EXPECT_EQ(rig.port, nullptr);
    EXPECT_EQ(rig.view.panels[1], texts::kSpeedNotListed);
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    EXPECT_EQ(rig.view.captions[Button::Port], texts::kOpen);
    rig.view.speed = 9;
    rig.openPort();
    EXPECT_EQ(rig.view.panels[0], texts::kPortOpened);
    // A successful opening writes panel 0 only: the complaint about the speed stays in panel 1,
    // even though the colour has turned green.
    EXPECT_EQ(rig.view.panels[1], texts::kSpeedNotListed);
    EXPECT_EQ(rig.view.colour(), StatusColour::Green);
}

// Sending takes both an open port and a loaded file. Closing the port drops only the first, so
// opening it again enables the button without another load.
TEST(PortControls, SendButtonFollowsBothFlags) {
    Rig rig;
    rig.openPort();
    EXPECT_FALSE(rig.view.enabled[Button::Send]);
    ASSERT_TRUE(rig.load(std::vector<std::uint8_t>(10, 1)));
    EXPECT_TRUE(rig.view.enabled[Button::Send]);
    rig.logic->portButtonClicked();  // close
    EXPECT_FALSE(rig.view.enabled[Button::Send]);
    EXPECT_EQ(rig.view.panels[0], texts::kPortClosed);
    EXPECT_EQ(rig.view.captions[Button::Port], texts::kOpen);
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    EXPECT_FALSE(rig.logic->portOpen());
    rig.openPort();
    EXPECT_TRUE(rig.view.enabled[Button::Send]);
}

TEST(PortControls, ClosingMidTransferKeepsTheTransfer) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(std::vector<std::uint8_t>(512, 1)));
    rig.startTransfer();
    rig.logic->portButtonClicked();
    // The button is disabled yet still reads as the stop button, and the transfer stays in the
    // state it was in: closing the port neither ends nor resets it.
    EXPECT_FALSE(rig.view.enabled[Button::Send]);
    EXPECT_EQ(rig.view.captions[Button::Send], texts::kStop);
    EXPECT_EQ(rig.state(), Transfer::State::AwaitEnqForService);
}

// Each transfer's trace names the port it goes over, as it was opened.
TEST(PortControls, TheTraceNamesThePortOfEachTransfer) {
    Rig rig;
    std::vector<std::string> lines;
    TraceWriter trace("tirn", [&](std::string_view line) { lines.emplace_back(line); });
    rig.logic->traceTo(&trace);
    rig.view.com = 3;
    rig.openPort();
    ASSERT_TRUE(rig.load(std::vector<std::uint8_t>(10, 1)));
    rig.startTransfer();
    ASSERT_EQ(lines.size(), 2u);
    // The header gives 256 bytes although the file loaded has 10.
    EXPECT_EQ(lines[0].rfind("== tirn, transfer 1: file.rom, 256 bytes to page ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(", over COM3 at "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("sync burst"), std::string::npos) << lines[1];
    rig.logic->sendButtonClicked();  // stop
    rig.logic->portButtonClicked();  // close
    rig.view.com = 4;
    rig.openPort();
    rig.startTransfer();
    ASSERT_GE(lines.size(), 4u);
    // Counted from the end, because stopping the first transfer may add lines of its own between
    // the two; the last two are again the header and the sync burst.
    EXPECT_NE(lines[lines.size() - 2].find("transfer 2: file.rom, 256 bytes to page "), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find(", over COM4 at "), std::string::npos) << lines[lines.size() - 2];
}

TEST(PortControls, FailedOpeningChangesNothing) {
    RecordingView view;
    FakeTimer timer;
    FakeClock clock;
    // The opener throws as a missing device would. The logic must catch this and turn it into an
    // error box; the tests below find no trace of it in the panels, caption or colours.
    MainWindowLogic logic(originalCatalogue(), view, timer, clock, [](int n, int) -> std::unique_ptr<Port> {
        throw SerialError(SerialStep::OpeningDevice, "COM" + std::to_string(n));
    });
    view.com = 3;
    const auto panels = view.panels;
    logic.portButtonClicked();
    EXPECT_EQ(view.errors, std::vector<std::string>{"Error opening port COM3."});
    EXPECT_FALSE(logic.portOpen());
    EXPECT_EQ(view.captions[Button::Port], texts::kOpen);
    EXPECT_EQ(view.panels, panels);
    EXPECT_TRUE(view.colours.empty());
}

TEST(PortControls, ReceiverFailureReachesTheErrorBox) {
    Rig rig;
    rig.openPort();
    // Plays the receiver reporting a failed read on a port already open. Unlike a failed opening,
    // the message carries a second line of advice.
    rig.port->error(SerialError(SerialStep::Reading, "COM1"));
    EXPECT_EQ(rig.view.errors,
              std::vector<std::string>{"Error reading port COM1.\nЛиния оборвалась: отсоединён кабель или адаптер либо "
                                       "контроллер был сброшен. Подключите его снова или проверьте контроллер и "
                                       "отправьте файл ещё раз."});
    // Nothing more can arrive through it: closed, as "Закрыть" would.
    EXPECT_FALSE(rig.logic->portOpen());
    EXPECT_EQ(rig.view.panels[0], texts::kPortClosed);
    EXPECT_EQ(rig.view.captions[Button::Port], texts::kOpen);
}

TEST(PortControls, TheComNumbersHintNamesTheDeviceItOpensNow) {
    RecordingView view;
    FakeTimer timer;
    FakeClock clock;
    PortInfo now{1, "/dev/ttyUSB0", "", "FT232R USB UART", true, {}, 0, {}};
    // The lookup reads "now" by reference, so changing it between calls shows that the hint is
    // made afresh each time and not remembered.
    MainWindowLogic logic(originalCatalogue(), view, timer, clock, nullptr, [&](int n) {
        PortInfo p = now;
        p.comNumber = n;
        return p;
    });
    EXPECT_EQ(logic.comNumberHint(1), "Номер СОМ-порта\n/dev/ttyUSB0 — FT232R USB UART");
    now.description.clear();
    EXPECT_EQ(logic.comNumberHint(1), "Номер СОМ-порта\n/dev/ttyUSB0");
    now.uartType = 31;  // a UART the driver has no name for
    EXPECT_EQ(logic.comNumberHint(1), "Номер СОМ-порта\n/dev/ttyUSB0 — UART типа 31");
    // An empty device name outweighs the rest: the UART type is still 31 here, but the hint says
    // only that there is no device.
    now.device.clear();
    EXPECT_EQ(logic.comNumberHint(2), "Номер СОМ-порта\nнет устройства");
    MainWindowLogic withoutDirectory(originalCatalogue(), view, timer, clock, nullptr);
    EXPECT_EQ(withoutDirectory.comNumberHint(1), "Номер СОМ-порта");
}

// Which drops the window takes, over a file loaded before: a taken one loads
// as the dialog would (an empty file is taken and then refused by loading),
// any other leaves everything as it was.
TEST(Drop, OnlyOneRegularFileOnThisComputer) {
    TempDir dir;
    const std::string game = dir.write("game.rom", patternBytes(300)), empty = dir.write("empty.rom", {});
    // Left empty on purpose: an item without a local path is how a dropped URL reaches the logic.
    const std::optional<std::string> remote;
    const struct {
        const char* what;
        std::vector<std::optional<std::string>> items;
        const char* outcome;  // nullptr: refused
    } cases[] = {
        {"one file", {game}, texts::kFileRead},
        {"an empty file", {empty}, texts::kFileNotRead},
        {"nothing", {}, nullptr},
        {"two files", {game, game}, nullptr},
        {"a folder", {dir.path()}, nullptr},
        {"a missing file", {dir.path() + "/missing.rom"}, nullptr},
        {"a URL", {remote}, nullptr},
        {"a file and a URL", {game, remote}, nullptr},
    };
    for (const auto& c : cases) {
        Rig rig;
        // A file loaded beforehand gives a refused drop something to spoil.
        ASSERT_TRUE(rig.load(patternBytes(10), "before.rom"));
        std::vector<DroppedItem> items;
        for (const auto& item : c.items) items.push_back({item});
        const auto panels = rig.view.panels;
        const auto colours = rig.view.colours.size();

        // droppedFile only answers which path would be taken; filesDropped below acts on it. The
        // empty file shows the difference: its path is returned, yet loading it fails and leaves
        // the name box empty.
        EXPECT_EQ(rig.logic->droppedFile(items), c.outcome ? c.items[0] : std::nullopt) << c.what;
        rig.logic->filesDropped(items);
        if (c.outcome) {
            EXPECT_EQ(rig.view.panels[1], c.outcome) << c.what;
            EXPECT_EQ(rig.view.texts[Field::FileName], std::string(c.outcome) == texts::kFileRead ? "game.rom" : "")
                << c.what;
        } else {
            EXPECT_EQ(rig.view.panels, panels) << c.what;
            // Only the number of signals is compared, since the first load may already have left
            // some.
            EXPECT_EQ(rig.view.colours.size(), colours) << c.what;
            EXPECT_TRUE(rig.logic->fileLoaded()) << c.what;
        }
    }
}

TEST(Drop, NoneWhileAFileIsReadOrSent) {
    TempDir dir;
    const std::vector<DroppedItem> game{{dir.write("game.rom", patternBytes(300))}};
    Rig rig;
    std::vector<std::optional<std::string>> duringLoad;
    // The logic lets the window process events while it loads, and a drop could arrive just then;
    // the hook asks at each of those moments.
    rig.view.onProcessEvents = [&] { duringLoad.push_back(rig.logic->droppedFile(game)); };
    ASSERT_TRUE(rig.load(patternBytes(1024)));
    // Without this check the next one would pass on two empty lists if the hook had never run.
    ASSERT_FALSE(duringLoad.empty());
    EXPECT_EQ(duringLoad, std::vector<std::optional<std::string>>(duringLoad.size(), std::nullopt));
    rig.view.onProcessEvents = nullptr;

    rig.openPort();
    // No clock time passes after the click, so a drop is refused from the very start of the
    // transfer.
    rig.logic->sendButtonClicked();
    ASSERT_TRUE(rig.logic->session().active());
    EXPECT_EQ(rig.logic->droppedFile(game), std::nullopt);
    rig.logic->sendButtonClicked();  // stop
    EXPECT_EQ(rig.logic->droppedFile(game), game[0].localPath);
}

// The window waits as long as the controller keeps silent, and says so after a
// while; the first reply takes it back to sending.
TEST(Silence, StatusPanelSaysWhenNothingAnswers) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(std::vector<std::uint8_t>(512, 1)));
    rig.startTransfer();
    const auto outcome = [&] { return rig.view.panels[std::size_t(StatusPanel::Outcome)]; };
    const auto hint = [&] { return rig.view.hints[std::size_t(StatusPanel::Outcome)]; };
    rig.clock.advance(std::chrono::milliseconds(2900));
    EXPECT_EQ(outcome(), texts::kSending);
    // 2900 + 200 = 3100 ms without a reply, just past the three seconds after which silence is
    // told.
    rig.clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(outcome(), texts::kNoReply);
    EXPECT_EQ(hint(), texts::kNoReplyHint);
    EXPECT_EQ(rig.state(), Transfer::State::AwaitEnqForService) << "still waiting, as ever";
    // 0x05 is ENQ, the controller asking for a frame. Being a reply, it clears both the notice and
    // its hint, and the count of silence begins again.
    rig.reply(0x05);
    EXPECT_EQ(outcome(), texts::kSending);
    EXPECT_EQ(hint(), "");
    // Silent again after the service frame: told again, three seconds on.
    rig.clock.advance(std::chrono::milliseconds(3100));
    EXPECT_EQ(outcome(), texts::kNoReply);
    // Stopped while the notice is showing, so the hint must go with it and not linger beside the
    // new outcome.
    rig.logic->sendButtonClicked();
    EXPECT_EQ(outcome(), texts::kSendStopped);
    EXPECT_EQ(hint(), "");
}

// While sending, the title shows the share done; otherwise it is the window's own.
TEST(Silence, TitleShowsTheShareDoneWhileSending) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(std::vector<std::uint8_t>(256, 1)));
    rig.startTransfer();
    // The first ENQ and ACK (0x06) are for the service frame, which carries none of the file. Each
    // later pair acknowledges one data frame: eight make up the 256 bytes, 32 apiece, so four give
    // 128 / 256 = 50 %.
    rig.reply(0x05);
    rig.reply(0x06);
    for (int frame = 0; frame < 4; ++frame) {
        rig.reply(0x05);
        rig.reply(0x06);
    }
    ASSERT_FALSE(rig.view.titles.empty());
    // rfind from position 0 tests the beginning alone: the share must come first in the title,
    // whatever follows it.
    EXPECT_EQ(rig.view.titles.back().rfind("50 % ", 0), 0u) << rig.view.titles.back();
    for (int frame = 0; frame < 4; ++frame) {
        rig.reply(0x05);
        rig.reply(0x06);
    }
    EXPECT_EQ(rig.view.panels[std::size_t(StatusPanel::Outcome)], texts::kSendDone);
    EXPECT_EQ(rig.view.titles.back(), design::kWindowTitle);
}

}  // namespace
}  // namespace tirn::test
