// The window's rules while sending: the controls, the panels and the hints
// through a transfer, over a recording view and port.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/texts/adapter_note.h"
#include "app/texts/error_text.h"
#include "app/texts/notice_texts.h"
#include "app/texts/texts.h"
#include "serial/serial_error.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The controller's three answers. ENQ asks for a frame and ACK accepts the one just sent; 0xF4
// refuses it, which adds one to the error count and brings the frame again at the next ENQ.
constexpr std::uint8_t ENQ = 0x05, ACK = 0x06, kChecksumError = 0xF4;
// A read failure's second line in the error box.
const std::string kHungUp =
    "Линия оборвалась: отсоединён кабель или адаптер либо контроллер был сброшен. Подключите его снова или проверьте "
    "контроллер и отправьте файл ещё раз.";

// Both kinds of frame are 36 bytes long, so byte 1 tells them apart: 0 in a service frame, the
// number 1 to 8 in a data frame.
bool isService(const Bytes& f) { return f.size() == 36 && f[1] == 0; }

// Holds one window over a fake port. A test calls prepare() and start(), then feeds replies by
// hand; the window's writes collect in the rig until takeWrites() hands them over and empties the
// list, so a test sees what was sent since the last take.
struct Sending : ::testing::Test {
    Rig rig;
    // Bound while the fixture is built, so rig has to stay declared above it: members are
    // initialised in the order of their declaration.
    MainWindowLogic& f = *rig.logic;
    Bytes file;

    void prepare(std::size_t size) {
        file = patternBytes(size);
        rig.openPort();
        ASSERT_TRUE(rig.load(file));
    }
    // The three 0x55 bytes are the sync burst that precedes the first service frame. The whole
    // list of writes is compared, so a test that starts a second time must have drained the frames
    // of the first transfer.
    void start() {
        rig.startTransfer();
        ASSERT_EQ(rig.takeWrites(), (std::vector<Bytes>{{0x55, 0x55, 0x55}}));
    }
    // ENQ, then the frame it brings.
    Bytes enq() {
        // The checks are EXPECT and not ASSERT because the function returns a value. When nothing
        // was written it gives an empty frame, and runToEnd() leaves its loop on that.
        rig.reply(ENQ);
        auto w = rig.takeWrites();
        EXPECT_EQ(w.size(), 1u);
        return w.empty() ? Bytes{} : w[0];
    }
    // Plays a willing controller to the end; refuse() may answer a frame 0xF4.
    std::vector<Bytes> runToEnd(const std::function<bool(const Bytes&, int)>& refuse = nullptr) {
        std::vector<Bytes> frames;
        // One turn is one frame: ENQ brings it, the answer settles it. A refused frame comes again
        // in a turn of its own, so it stands twice in the list and moves the later indices up by
        // one. The guard ends a transfer that would go on for ever, such as one whose frames are
        // all refused.
        for (int guard = 0; f.session().active() && guard < 100000; ++guard) {
            Bytes frame = enq();
            if (frame.empty()) break;
            frames.push_back(frame);
            const bool bad = refuse && refuse(frame, int(frames.size()) - 1);
            rig.reply(bad ? kChecksumError : ACK);
        }
        return frames;
    }
};

TEST_F(Sending, OneBlockFile) {
    prepare(256);
    start();
    const auto frames = runToEnd();
    // 256 bytes are one block: a service frame and eight data frames of 32 bytes.
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_TRUE(isService(frames[0]));
    // The block's first 32 bytes go out as number 8 and the rest as 1 to 7, so the offset follows
    // the position and not the number: i = 1 checks number 1 against bytes 32 to 63.
    const int numbers[] = {8, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(frames[1 + i][1], numbers[i]);
        EXPECT_EQ(frames[1 + i][2], frames[0][35]) << "data frames carry the service frame's checksum";
        EXPECT_EQ(Bytes(frames[1 + i].begin() + 3, frames[1 + i].begin() + 35),
                  Bytes(file.begin() + 32 * i, file.begin() + 32 * i + 32));
    }
    EXPECT_EQ(rig.view.panels[1], texts::kSendDone);
    EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
    // The bar goes back to 0 after a completed transfer, as it does after a stop; an unexpected
    // reply leaves it where it was.
    EXPECT_EQ(rig.view.progressPos, 0);
    EXPECT_EQ(rig.view.colour(), StatusColour::Green);
    EXPECT_FALSE(f.session().active());
}

// What opening found of the adapter goes into the COM number's hint and, after
// each transfer through it, panel 1's hint; the panels' texts stay the
// original's. A timer of 2 ms or less, or no timer at all, is not told.
TEST(SlowAdapter, IsToldInTheHintsAndNotInThePanels) {
    const AdapterLatency ftdi{"ftdi_sio", 16, false, "/sys/class/tty/ttyUSB0/device/latency_timer"};
    AdapterLatency fast = ftdi, edge = ftdi, justAbove = ftdi;
    fast.timerMs = 1;
    edge.timerMs = 2;
    justAbove.timerMs = 3;
    const struct {
        const char* what;
        std::optional<AdapterLatency> adapter;
        bool told;
    } cases[] = {
        {"FTDI at 16 ms", ftdi, true}, {"FTDI at 3 ms", justAbove, true}, {"FTDI at 2 ms", edge, false},
        {"FTDI at 1 ms", fast, false}, {"no timer (CH340, a pseudo-terminal)", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.adapter = c.adapter;
        rig.view.com = 3;
        // Taken before the port opens, so it is the hint with no adapter in it. It serves for
        // number 4 further down as well, since the plain text is the same for both numbers.
        const std::string plainHint = rig.logic->comNumberHint(3);
        std::string note;
        // Each line gets a newline in front because the note follows the plain hint there. Panel
        // 1's hint holds the note alone, so that check drops the first newline with substr(1).
        if (c.told)
            for (const std::string& line : texts::slowAdapterNote(originalCatalogue(), "COM3", *c.adapter))
                note += "\n" + line;
        rig.openPort();
        EXPECT_EQ(rig.view.panels[0], texts::kPortOpened);
        EXPECT_EQ(rig.view.panels[1], "");
        EXPECT_EQ(rig.logic->comNumberHint(3), plainHint + note);
        EXPECT_EQ(rig.logic->comNumberHint(4), plainHint) << "another number's hint says nothing of this port";
        EXPECT_EQ(rig.view.hints[1], "") << "not before a transfer";
        ASSERT_TRUE(rig.load(patternBytes(32)));
        rig.startTransfer();
        for (int guard = 0; rig.logic->session().active() && guard < 100; ++guard) {
            rig.reply(ENQ);
            rig.reply(ACK);
        }
        EXPECT_EQ(rig.view.panels[1], texts::kSendDone);
        EXPECT_EQ(rig.view.hints[1], note.empty() ? "" : note.substr(1));
        rig.openPort();  // closes it
        EXPECT_EQ(rig.view.panels[0], texts::kPortClosed);
        EXPECT_EQ(rig.logic->comNumberHint(3), plainHint) << "a closed port's adapter is not told";
    }
}

// A slow line is told after the transfer whatever the adapter, in the
// summary's words: each frame's wait against the line's own time.
TEST(SlowLine, IsToldAfterATransferWhateverTheAdapter) {
    // No adapter is set on this rig, so the second round's hint can come from the measured waits
    // alone. With a wait of 0 the same transfer must leave the hint empty.
    for (const auto wait : {std::chrono::milliseconds(0), std::chrono::milliseconds(16)}) {
        SCOPED_TRACE(wait.count());
        Rig rig;
        rig.view.com = 3;
        rig.openPort();
        ASSERT_TRUE(rig.load(patternBytes(512)));
        rig.startTransfer();
        for (int guard = 0; rig.logic->session().active() && guard < 100; ++guard) {
            // The clock moves before ENQ and not before ACK, so the two answers to a frame take 16
            // ms together. That is the 16 the hint's first sentence has to show.
            rig.clock.advance(wait);
            rig.reply(ENQ);
            rig.reply(ACK);
        }
        ASSERT_EQ(rig.view.panels[1], texts::kSendDone);
        if (wait.count() == 0) {
            EXPECT_EQ(rig.view.hints[1], "");
            continue;
        }
        const std::string& hint = rig.view.hints[1];
        EXPECT_EQ(hint.rfind("Каждый кадр ждал ответов контроллера 16,", 0), 0u) << hint;
        EXPECT_NE(hint.find("их задерживал адаптер или контроллер"), std::string::npos) << hint;
        EXPECT_NE(hint.find("\n"), std::string::npos) << "and the mend: " << hint;
    }
}

// The note goes with what else the transfer met, and with the panel's text.
TEST(SlowAdapter, ItsNoteJoinsWhatTheTransferMetUntilThePanelChanges) {
    const AdapterLatency ftdi{"ftdi_sio", 16, false, "/sys/class/tty/ttyUSB0/device/latency_timer"};
    std::string note;
    for (const std::string& line : texts::slowAdapterNote(originalCatalogue(), "COM3", ftdi))
        note += (note.empty() ? "" : "\n") + line;
    // 0xF8 arrives right after the sync burst, where ENQ is due. The expected lines are built from
    // the same facts, and a blank line parts them from the adapter's note.
    UnexpectedReply due{.byte = 0xF8, .due = UnexpectedReply::Due::Enq};
    const auto reply = unexpectedReplyLines(originalCatalogue(), due);
    const struct {
        const char* what;
        std::function<void(Rig&)> end;
        const char* outcome;
        std::string hint;
    } cases[] = {
        {"an unexpected reply", [](Rig& rig) { rig.reply(0xF8); }, texts::kSendError,
         reply[0] + "\n" + reply[1] + "\n\n" + note},
        {"stopped while the controller is silent",
         [](Rig& rig) {
             // Four seconds of silence put the no-reply text on the panel but leave the transfer
             // running, so the click that follows is a stop. The silence adds nothing to the hint:
             // after the stop the adapter's note stands there alone.
             rig.clock.advance(std::chrono::seconds(4));
             ASSERT_EQ(rig.view.panels[1], texts::kNoReply);
             rig.logic->sendButtonClicked();
         },
         texts::kSendStopped, note},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.adapter = ftdi;
        rig.view.com = 3;
        rig.openPort();
        ASSERT_TRUE(rig.load(patternBytes(32)));
        rig.startTransfer();
        c.end(rig);
        EXPECT_EQ(rig.view.panels[1], c.outcome);
        EXPECT_EQ(rig.view.hints[1], c.hint);
        // A hint belongs to the text it came with. The file's text replaces the outcome, so the
        // note goes too, although the port with its slow adapter is still open.
        ASSERT_TRUE(rig.load(patternBytes(64)));
        EXPECT_EQ(rig.view.panels[1], texts::kFileRead);
        EXPECT_EQ(rig.view.hints[1], "");
    }
}

TEST_F(Sending, ThousandByteFileToRam) {
    prepare(1000);
    start();
    EXPECT_EQ(rig.view.panels[1], texts::kSending);
    EXPECT_EQ(rig.view.progressMax, 1024);
    const auto frames = runToEnd();
    // 1000 bytes need four blocks, 4 * 256 = 1024, which is also the bar's maximum. Each block is
    // a group of nine frames, 4 * 9 = 36, so i % 9 == 0 marks the service frames below.
    ASSERT_EQ(frames.size(), 36u);
    Bytes image;
    std::uint8_t seq = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bytes& fr = frames[i];
        if (i % 9 == 0) {
            ASSERT_TRUE(isService(fr)) << i;
            if (i == 0) {
                // Byte 32 is the high byte of the start address, 01 for the initial 0100h, and
                // byte 33 the number of blocks. Byte 35 is the frame's checksum, which the first
                // group's data frames then carry in byte 2 as their sequence.
                EXPECT_EQ(fr[32], 0x01);
                EXPECT_EQ(fr[33], 4);
                seq = fr[35];
            } else {
                // The cast matters: seq - 1 is computed as int, so after 0 it would be -1 and not
                // the 255 that a byte holds.
                EXPECT_EQ(fr[2], std::uint8_t(seq - 1)) << "each later group steps the sequence down";
                seq = fr[2];
            }
        } else {
            EXPECT_EQ(fr[2], seq);
            image.insert(image.end(), fr.begin() + 3, fr.begin() + 35);
        }
    }
    Bytes want = file;
    want.resize(1024, 0);
    EXPECT_EQ(image, want);
    EXPECT_EQ(rig.view.panels[1], texts::kSendDone);
}

TEST_F(Sending, ChecksumErrors) {
    prepare(512);
    start();
    // A first service frame twice, a later one twice, the 3rd data frame once.
    int firstRefused = 0, laterRefused = 0;
    bool dataRefused = false;
    const auto frames = runToEnd([&](const Bytes& fr, int index) {
        // The condition follows the repeats: index 0 is refused with the counter at 0, index 1
        // with the counter at 1, and the third copy passes. The comma counts first and then
        // returns true.
        if (isService(fr) && index == 0 + firstRefused && firstRefused < 2) return ++firstRefused, true;
        // Byte 2 is 0 in the first service frame, which tells it from a later group's. Without
        // this condition the third copy of the first one, accepted above, would be refused here.
        if (isService(fr) && fr[2] != 0 && laterRefused < 2) return ++laterRefused, true;
        if (!isService(fr) && fr[1] == 2 && !dataRefused) return dataRefused = true;
        return false;
    });
    // Three copies of the first service frame, eight data frames and one repeat, three copies of
    // the second service frame and eight data frames: 23.
    ASSERT_EQ(frames.size(), 3u + 8 + 1 + 3 + 8);
    // A first service frame is rebuilt unchanged.
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[1], frames[2]);
    const std::uint8_t seq1 = frames[2][35];
    // The refused data frame goes again unchanged.
    EXPECT_EQ(frames[5], frames[6]);
    // Data frames begin at index 3 with number 8, so index 5 is number 2 and index 6 its repeat.
    EXPECT_EQ(frames[6][1], 2);
    // The second group's service frame: refused twice, each retry one lower.
    const std::size_t later = 3 + 8 + 1;
    EXPECT_EQ(frames[later][2], std::uint8_t(seq1 - 1));
    EXPECT_EQ(frames[later + 1][2], std::uint8_t(seq1 - 2));
    EXPECT_EQ(frames[later + 2][2], std::uint8_t(seq1 - 3));
    // Data frames carry the sequence of the service frame that was accepted, hence seq1 - 3 and
    // not the seq1 - 1 of a run without refusals.
    for (std::size_t i = later + 3; i < frames.size(); ++i) EXPECT_EQ(frames[i][2], std::uint8_t(seq1 - 3));
    EXPECT_EQ(f.session().checksumErrors(), 5);
    EXPECT_EQ(rig.view.texts[Field::ChecksumErrors], "5");
    EXPECT_EQ(rig.view.panels[1], texts::kSendDone);
}

TEST_F(Sending, ErrorCountShownOnlyWhenCounted) {
    prepare(256);
    // The 7 stands for a number left from before. Starting sets the session's count to 0 but
    // leaves the field alone until an error is counted.
    rig.view.texts[Field::ChecksumErrors] = "7";
    start();
    EXPECT_EQ(f.session().checksumErrors(), 0);
    EXPECT_EQ(rig.view.texts[Field::ChecksumErrors], "7");
}

// The panel keeps the original's words; its hint says what came where, and why
// that happens, until the panel says something else.
TEST_F(Sending, UnexpectedReplyInEachStateEndsWithError) {
    struct Case {
        const char* where;
        std::vector<std::uint8_t> before;  // replies that bring the machine to the state
        std::uint8_t bad;
        const char* hint;  // its first sentence
    };
    const Case cases[] = {
        {"waiting ENQ for a service frame", {}, 0x00, "Получен байт 0x00 вместо ENQ в ответ на синхропосылку."},
        {"waiting ENQ to send a refused service frame again", {ENQ, kChecksumError}, ACK,
         "Получен байт 0x06 (ACK) вместо ENQ перед служебным кадром 1 из 2."},
        {"waiting reply to a service frame", {ENQ}, ENQ,
         "Получен байт 0x05 (ENQ) вместо ACK или 0xF4 в ответ на служебный кадр 1 из 2."},
        {"waiting ENQ for a data frame", {ENQ, ACK}, kChecksumError,
         "Получен байт 0xF4 вместо ENQ перед кадром данных 1 из 16."},
        {"waiting reply to a data frame", {ENQ, ACK, ENQ, ACK, ENQ}, 0x00,
         "Получен байт 0x00 вместо ACK или 0xF4 в ответ на кадр данных 2 из 16."},
        {"any other byte", {ENQ, ACK, ENQ}, 0x15, "Получен байт 0x15 вместо ACK или 0xF4 в ответ на кадр данных 1 из 16."},
    };
    const std::string why =
        "\nЧаще всего скорость порта не совпадает со скоростью контроллера: выберите скорость контроллера и отправьте "
        "снова. Иначе на линии может быть второе устройство: отключите его.";
    prepare(512);
    // The cases share one window, so each start also has to recover from the error before it. 512
    // bytes are 2 blocks and 16 data frames, the totals named in the hints.
    for (const auto& c : cases) {
        start();
        EXPECT_EQ(rig.view.hints[1], "") << c.where << ": the last transfer's goes with its outcome";
        for (auto b : c.before) rig.reply(b);
        // Both the bar and the writes are taken before the bad byte: the bar must stay where it
        // was, and with the list drained the last check sees just what the bad byte brought, which
        // must be nothing.
        const int progress = rig.view.progressPos;
        rig.takeWrites();
        rig.reply(c.bad);
        EXPECT_EQ(rig.view.panels[1], texts::kSendError) << c.where;
        EXPECT_EQ(rig.view.hints[1], c.hint + why) << c.where;
        EXPECT_EQ(rig.view.colour(), StatusColour::Red) << c.where;
        EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend) << c.where;
        EXPECT_EQ(rig.view.progressPos, progress) << c.where;
        EXPECT_FALSE(f.session().active()) << c.where;
        EXPECT_TRUE(rig.takeWrites().empty()) << c.where;
    }
    ASSERT_TRUE(rig.load(file));
    EXPECT_EQ(rig.view.hints[1], "") << "a file read says nothing of the transfer";
}

TEST_F(Sending, StopEndsAtOnceAndLaterRepliesAreIgnored) {
    prepare(512);
    start();
    enq();
    rig.reply(ACK);
    enq();
    rig.reply(ACK);
    f.sendButtonClicked();
    EXPECT_FALSE(f.session().active());
    EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
    EXPECT_EQ(rig.view.panels[1], texts::kSendStopped);
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    EXPECT_EQ(rig.view.progressPos, 0);
    rig.reply(ENQ);
    EXPECT_TRUE(rig.takeWrites().empty());
}

TEST_F(Sending, AnEnqInTheSameReadAsTheReplyToAFrameIsTheNextReply) {
    struct Case {
        const char* what;
        Bytes before;    // replies after the first data frame went out
        Bytes delivery;  // then this one read
        int framesSent;
        int frameNumber;  // byte 1 of the frame sent, when one was
    };
    // In the first four rows data frame 8 is out and unanswered, so ACK with ENQ brings number 1
    // and 0xF4 with ENQ brings 8 again. In the last row it was acknowledged before, and the first
    // ENQ is the one that asks.
    const Case cases[] = {
        {"ACK then ENQ: the next data frame at once", {}, {ACK, ENQ}, 1, 1},
        {"0xF4 then ENQ: the same frame again at once", {}, {kChecksumError, ENQ}, 1, 8},
        {"only one ENQ is taken", {}, {ACK, ENQ, ENQ}, 1, 1},
        {"bytes after the second are noise", {}, {ACK, ENQ, 0x15}, 1, 1},
        {"an ENQ behind an ENQ is no reply to a frame", {ACK}, {ENQ, ENQ}, 1, 1},
    };
    prepare(512);
    for (const auto& c : cases) {
        start();
        enq();
        rig.reply(ACK);
        enq();
        for (auto b : c.before) rig.reply(b);
        rig.port->deliver(c.delivery);
        const auto frames = rig.takeWrites();
        ASSERT_EQ(int(frames.size()), c.framesSent) << c.what;
        if (c.framesSent > 0) {
            EXPECT_EQ(frames[0][1], c.frameNumber) << c.what;
        }
        // An ENQ read as the answer to the frame just sent would end the transfer with an error,
        // so this shows that the bytes left over were dropped.
        EXPECT_NE(rig.view.panels[1], texts::kSendError) << c.what;
        f.sendButtonClicked();  // stop
    }
}

TEST_F(Sending, SendingAgainFromTheSameWindowIsAWholeNewTransfer) {
    prepare(512);
    start();
    const std::vector<Bytes> whole = runToEnd();
    // Each first transfer counts one checksum error and ends with a data frame acknowledged.
    auto toTheFirstDataFrame = [&] {
        // The refused service frame comes again, so the replies run ENQ and 0xF4, ENQ and ACK for
        // it, then ENQ and ACK for data frame 8.
        rig.reply(ENQ);
        rig.reply(kChecksumError);
        for (auto b : {ENQ, ACK, ENQ, ACK}) rig.reply(b);
    };
    struct Case {
        const char* after;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"a completed transfer", [&] { runToEnd([](const Bytes&, int index) { return index == 0; }); }},
        {"СТОП", [&] { toTheFirstDataFrame(), f.sendButtonClicked(); }},
        {"an unexpected reply", [&] { toTheFirstDataFrame(), rig.reply(0x15); }},
    };
    for (const auto& c : cases) {
        start();
        c.end();
        ASSERT_FALSE(f.session().active()) << c.after;
        ASSERT_EQ(rig.view.texts[Field::ChecksumErrors], "1") << c.after;
        rig.takeWrites();
        start();
        EXPECT_EQ(f.session().checksumErrors(), 0) << c.after;
        EXPECT_EQ(rig.view.texts[Field::ChecksumErrors], "1") << c.after << ": the number shown waits for the next error";
        // Its first frame refused once: counted from zero again.
        std::vector<Bytes> frames = runToEnd([](const Bytes&, int index) { return index == 0; });
        // A count that went on from the earlier transfer would read 2.
        EXPECT_EQ(rig.view.texts[Field::ChecksumErrors], "1") << c.after;
        // The list begins with the refused service frame and its repeat. With one of them taken
        // off it must equal the clean run byte for byte, sequence bytes included, so a sequence
        // carried over from the earlier transfer would show here.
        if (!frames.empty()) frames.erase(frames.begin());
        EXPECT_EQ(frames, whole) << c.after;
        EXPECT_EQ(rig.view.panels[1], texts::kSendDone) << c.after;
    }
}

TEST_F(Sending, AMeaninglessReplyBehindTheReplyToAFrameEndsTheTransfer) {
    // In a read of its own it would end the transfer; in the same read as the ACK it must too.
    prepare(512);
    start();
    enq();
    // Behind an ACK the next thing due is ENQ, and 0x15 is not that. In {ACK, ENQ, 0x15} the ENQ
    // was taken first, and there the byte behind it is dropped.
    rig.port->deliver({ACK, 0x15});
    EXPECT_FALSE(f.session().active());
    EXPECT_EQ(rig.view.panels[1], texts::kSendError);
    EXPECT_TRUE(rig.takeWrites().empty());
}

TEST_F(Sending, CompletesWhenEveryReplyComesWithTheNextEnq) {
    prepare(1000);
    start();
    Bytes image;
    Bytes frame = enq();
    int guard = 0;
    // Each delivery accepts one frame and asks for the next, so every turn gets one frame. The
    // last ACK ends the transfer, the ENQ behind it brings no write, and the empty list ends the
    // loop.
    while (f.session().active() && ++guard < 1000) {
        if (frame[1] != 0) image.insert(image.end(), frame.begin() + 3, frame.begin() + 35);
        rig.port->deliver({ACK, ENQ});
        const auto w = rig.takeWrites();
        if (w.empty()) break;
        frame = w[0];
    }
    EXPECT_EQ(rig.view.panels[1], texts::kSendDone);
    file.resize(1024, 0);
    EXPECT_EQ(image, file);
}

TEST_F(Sending, LongDeliveryWhileIdleIsIgnored) {
    prepare(256);
    // The burst begins with ENQ, which during a transfer would bring a frame; with none running it
    // must not.
    Bytes burst(256, 0x77);
    burst[0] = ENQ;
    rig.port->deliver(burst);
    EXPECT_TRUE(rig.takeWrites().empty());
    EXPECT_FALSE(f.session().active());
    rig.port->deliver({});  // an empty delivery runs no step either
    EXPECT_TRUE(rig.takeWrites().empty());
}

TEST_F(Sending, AnEmptyFileIsNeverSent) {
    // It could never complete: refused at load, it leaves nothing to start.
    rig.openPort();
    ASSERT_FALSE(rig.load({}));
    EXPECT_FALSE(rig.view.enabled[Button::Send]);
}

TEST_F(Sending, AnInvalidStartAddressStartsNothing) {
    prepare(256);
    // Counting the colours shows that a refused start signals once: red, with no other colour
    // before it.
    const auto colours = rig.view.colours.size();
    rig.view.texts[Field::StartAddress] = "zz00h";
    f.sendButtonClicked();
    EXPECT_TRUE(rig.takeWrites().empty());
    EXPECT_FALSE(f.session().active());
    EXPECT_EQ(rig.view.panels[1], texts::kAddressError);
    EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
    EXPECT_EQ(rig.view.colours.size(), colours + 1);
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    rig.view.texts[Field::StartAddress] = "3F00h";
    start();
    EXPECT_EQ(enq()[32], 0x3F);
}

TEST_F(Sending, TheAddressIsTakenAsItWasWhenTheTransferStarted) {
    // The controller asks for the first frame some time after the click; what is
    // typed meanwhile waits for the next start, while the box still checks it.
    const std::pair<const char*, bool> typedMeanwhile[] = {{"zz00h", false}, {"4", false}, {"2000h", true}};
    prepare(256);
    // The rows are text that is no address, text cut short in the typing, and another good
    // address. The panel follows what the box holds now, while byte 32 keeps the 3F of the start.
    for (auto [typed, valid] : typedMeanwhile) {
        rig.view.texts[Field::StartAddress] = "3F00h";
        start();
        rig.view.texts[Field::StartAddress] = typed;
        f.startAddressChanged();
        EXPECT_EQ(rig.view.panels[1], valid ? "" : texts::kAddressError) << typed;
        EXPECT_EQ(enq()[32], 0x3F) << typed;
        f.sendButtonClicked();  // stop
    }
    // The box still holds 2000h from the last row, and this start is the first to take it.
    start();
    EXPECT_EQ(enq()[32], 0x20);
}

TEST_F(Sending, AReceiverThatDiesEndsTheTransferAndClosesThePort) {
    prepare(512);
    start();
    enq();
    rig.port->error(SerialError(SerialStep::Reading, "COM1"));
    EXPECT_FALSE(f.session().active());
    EXPECT_EQ(rig.view.panels[1], texts::kSendError);
    EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
    EXPECT_EQ(rig.view.colour(), StatusColour::Red);
    EXPECT_FALSE(f.portOpen());
    EXPECT_EQ(rig.view.panels[0], texts::kPortClosed);
    EXPECT_EQ(rig.view.captions[Button::Port], texts::kOpen);
    EXPECT_FALSE(rig.view.enabled[Button::Send]);
    EXPECT_TRUE(rig.view.enabled[Button::OpenFile]);
    EXPECT_EQ(rig.view.errors, std::vector<std::string>{"Error reading port COM1.\n" + kHungUp});
}

TEST_F(Sending, StopDuringPendingEventsWins) {
    prepare(512);
    start();
    enq();
    rig.reply(ACK);
    enq();
    rig.view.onProcessEvents = [&] {
        rig.view.onProcessEvents = nullptr;
        f.sendButtonClicked();
    };
    // The events run inside the handling of this ACK, and the click comes from within them. When
    // control returns the transfer is over, so the rest of the step must not move the bar off 0 or
    // put another text over the stopped one.
    rig.reply(ACK);
    EXPECT_FALSE(f.session().active());
    EXPECT_EQ(rig.view.panels[1], texts::kSendStopped);
    EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
    EXPECT_EQ(rig.view.progressPos, 0);
    rig.reply(ENQ);
    EXPECT_TRUE(rig.takeWrites().empty());
}

// A reply that the window's events bring while they run after an
// acknowledged data frame waits its turn: it is answered once they have run.
TEST_F(Sending, AReplyThatComesWhileTheWindowsEventsRunIsAnswered) {
    prepare(512);
    start();
    enq();
    rig.reply(ACK);
    enq();
    rig.view.onProcessEvents = [&] {
        rig.view.onProcessEvents = nullptr;
        rig.reply(ENQ);
    };
    // The ENQ arrives from inside the handling of this ACK. Answered there it would be a step
    // within a step, and dropped it would leave the controller waiting; a single frame with number
    // 1 shows that it was held and answered once.
    rig.reply(ACK);
    const auto frames = rig.takeWrites();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][1], 1) << "the second data frame";
    EXPECT_TRUE(f.session().active());
}

// The controller may still be taking in a stopped transfer's frame when the
// next one starts; its answer to it, and the ENQ behind, are the old transfer's.
TEST_F(Sending, AStoppedTransfersLateAnswerIsNotTheNewOnes) {
    prepare(512);
    start();
    enq();
    rig.reply(ACK);
    enq();
    f.sendButtonClicked();  // stop
    f.sendButtonClicked();  // and at once again
    // After 5 ms the line does not yet count as quiet. Taken for the new transfer, the ACK and ENQ
    // that come now would ask for a frame before its sync burst had gone out.
    rig.clock.advance(std::chrono::milliseconds(5));
    rig.port->deliver({ACK, ENQ});
    EXPECT_TRUE(rig.takeWrites().empty()) << "no sync burst before the line is quiet";
    rig.passQuietTime();
    ASSERT_EQ(rig.takeWrites(), (std::vector<Bytes>{{0x55, 0x55, 0x55}}));
    const Bytes first = enq();
    ASSERT_TRUE(isService(first));
    EXPECT_EQ(first[32], 0x01) << "the first service frame";
    EXPECT_EQ(rig.view.panels[1], texts::kSending);
}

// A 256 KB image and a .r0m program put 0000h in the start-address box, which
// keeps it for later files until another address is typed; a transfer goes
// where the box says when it starts.
TEST_F(Sending, TheBoxSaysWhereEachFileGoes) {
    rig.openPort();
    // The rows run in order on one window, so a row's box can come from the row before: b.rom goes
    // to the 0000h that prog.r0m put there. The last size is 1023 * 256 + 1 = 261889, which pads
    // to 262144, yet the typed 0100h stays: the file's own size counts, not the padded one.
    const struct {
        const char* what;
        const char* file;
        std::size_t size;
        const char* typed;  // after loading
        const char* box;
        std::uint8_t page;
    } steps[] = {
        {"a file for RAM", "a.rom", 300, nullptr, "0100h", 0x01},
        {"a .r0m program", "prog.r0m", 300, nullptr, "0000h", 0x00},
        {"kept for the next file", "b.rom", 300, nullptr, "0000h", 0x00},
        {"typed after loading wins", "PROG.R0M", 300, "3F00h", "3F00h", 0x3F},
        {"and is kept in turn", "c.rom", 300, nullptr, "3F00h", 0x3F},
        {"the whole store", "game.edd", 262144, nullptr, "0000h", 0x00},
        {"typed after loading it wins too", "game.edd", 262144, "0100h", "0100h", 0x01},
        {"padded to 256 KB is no store", "almost.edd", 261889, nullptr, "0100h", 0x01},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(rig.load(patternBytes(s.size), s.file));
        if (s.typed) {
            rig.view.texts[Field::StartAddress] = s.typed;
            f.startAddressChanged();
        }
        EXPECT_EQ(rig.view.texts[Field::StartAddress], s.box);
        EXPECT_EQ(rig.view.panels[1], s.typed ? "" : texts::kFileRead) << "no warning";
        start();
        EXPECT_EQ(enq()[32], s.page);
        f.sendButtonClicked();  // stop
    }
}

// The last acknowledgement has brought the whole file: a stop pressed, or the
// line hanging up, while the window's events run after it leaves it sent. The
// hang-up is then told as at any moment with no transfer: after the outcome.
TEST(SendingTheLastFrame, WhatTheWindowsEventsBringAfterItsAcknowledgementLeavesItSent) {
    const struct {
        const char* what;
        std::function<void(Rig&)> inThePause;
        std::vector<StatusColour> signals;  // from the start on
        std::vector<std::string> errors;
    } cases[] = {
        {"СТОП", [](Rig& rig) { rig.logic->sendButtonClicked(); }, {StatusColour::Green}, {}},
        {"the line hangs up", [](Rig& rig) { rig.port->error(SerialError(SerialStep::Reading, "COM1")); },
         {StatusColour::Green, StatusColour::Red}, {"Error reading port COM1.\n" + kHungUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.openPort();
        ASSERT_TRUE(rig.load(patternBytes(256)));
        rig.startTransfer();
        // Colours given before the start, such as the open port's, are skipped, so that signals
        // lists what the transfer and the pause brought.
        const std::size_t signalled = rig.view.colours.size();
        int acked = 0;
        rig.view.onProcessEvents = [&] {
            // Events run after the ACK of a data frame but not after the service frame's. 256
            // bytes have eight data frames, so the eighth run is the one inside the last ACK.
            if (++acked == 8) c.inThePause(rig);
        };
        // The service frame and eight data frames.
        for (int frame = 0; frame < 9 && rig.logic->session().active(); ++frame) {
            rig.reply(ENQ);
            rig.reply(ACK);
        }
        EXPECT_FALSE(rig.logic->session().active());
        EXPECT_EQ(acked, 8);
        EXPECT_EQ(rig.view.panels[1], texts::kSendDone);
        EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
        EXPECT_EQ(rig.view.progressPos, 0);
        EXPECT_EQ(std::vector(rig.view.colours.begin() + std::ptrdiff_t(signalled), rig.view.colours.end()), c.signals);
        EXPECT_EQ(rig.view.errors, c.errors);
        // The row with an error text is the hang-up, which closes the port. The click in the other
        // row finds the file already sent: it leaves the port open and starts no new transfer.
        EXPECT_EQ(rig.logic->portOpen(), c.errors.empty());
    }
}

TEST_F(Sending, PendingEventsRunAfterEachAcknowledgedDataFrame) {
    prepare(512);
    const int before = rig.view.processEventsCalls;
    start();
    runToEnd();
    // 512 / 32 = 16 data frames. If the ACKs of the two service frames ran events too, the count
    // would be 18.
    EXPECT_EQ(rig.view.processEventsCalls - before, 16);
}

TEST_F(Sending, ARefusedWriteEndsTheTransferAtOnceAndClosesThePort) {
    struct Case {
        const char* where;
        std::vector<std::uint8_t> before;  // replies before the write that fails
        std::uint8_t reply;                // the reply whose answer is refused; 0: the start itself
    };
    const Case cases[] = {
        {"the sync burst", {}, 0},
        {"a service frame", {}, ENQ},
        {"a data frame", {ENQ, ACK}, ENQ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Each row gets a rig of its own in place of the fixture's, since it ends with the port
        // closed and refusing writes.
        Rig rig;
        rig.openPort();
        ASSERT_TRUE(rig.load(patternBytes(256)));
        // With reply 0 the sync burst itself has to fail, so the start comes after refuseWrites is
        // set. The other rows start on a working port and fail at the frame their reply asks for.
        if (c.reply != 0) {
            rig.startTransfer();
            for (auto b : c.before) rig.reply(b);
        }
        rig.port->refuseWrites = true;
        if (c.reply != 0)
            rig.reply(c.reply);
        else
            rig.startTransfer();
        EXPECT_FALSE(rig.logic->session().active());
        EXPECT_EQ(rig.view.panels[1], texts::kSendError);
        EXPECT_EQ(rig.view.captions[Button::Send], texts::kSend);
        EXPECT_EQ(rig.view.colour(), StatusColour::Red);
        EXPECT_FALSE(rig.logic->portOpen());
        EXPECT_EQ(rig.view.panels[0], texts::kPortClosed);
        EXPECT_FALSE(rig.view.enabled[Button::Send]);
        EXPECT_TRUE(rig.view.enabled[Button::OpenFile]);
        EXPECT_EQ(rig.view.errors, std::vector<std::string>{"Error writing port COM1."});
    }
}

TEST_F(Sending, ClosedPortReportsAndTheMachineGoesOn) {
    prepare(256);
    start();
    f.portButtonClicked();  // close
    rig.port = nullptr;
    // With the port closed the byte is handed to the window directly. The frame cannot be written,
    // which panel 0 reports, but the machine moves on to wait for its answer.
    f.received(std::vector<std::uint8_t>{ENQ});
    EXPECT_EQ(rig.view.panels[0], texts::kWriteNoPort);
    EXPECT_EQ(rig.state(), Transfer::State::AwaitServiceReply);
    // Reopening continues where it stood.
    rig.openPort();
    rig.reply(ACK);
    // The ACK was taken as the answer to that service frame, so the next ENQ brings the group's
    // first data frame, number 8.
    EXPECT_EQ(enq()[1], 8);
}

}  // namespace
}  // namespace tirn::test
