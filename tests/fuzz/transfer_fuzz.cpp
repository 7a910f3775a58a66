// Drives the transfer with arbitrary deliveries interleaved with clicks, loads and
// port changes, checking after every step what the controller could ever see.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/texts/texts.h"
#include "app/window/main_window_logic.h"
#include "testkit/fakes.h"

namespace {

using namespace tirn;
using namespace tirn::test;

// Reads the fuzz input as a list of steps for a window logic built on a fake view, timer and
// clock: deliveries, clicks, file loads, passing time and typed addresses. The logic's answers are
// checked in two places: the port checks each frame as it is written, while the session still
// stands at that frame, and the loop checks the visible state after each step. A failed check or
// an escaped exception ends in an abort, which the fuzzer reports with its input.
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
void check(bool ok, const char* what) {
    if (!ok) broken(what);
}

// Checks each frame against the image at the moment it is written.
class CheckingPort : public RecordingPort {
public:
    explicit CheckingPort(const MainWindowLogic& logic) : logic_(logic) {}
    void write(std::span<const std::uint8_t> d) override {
        if (d.size() == 3) {
            check(d[0] == 0x55 && d[1] == 0x55 && d[2] == 0x55, "sync burst");
            return;
        }
        check(d.size() == 36 && d[0] == 0xE6, "frame shape");
        unsigned sum = 0;
        // The leading 0xE6 stays out of the sum, and only the low byte counts: a sum of 0x1FE must
        // be sent as 0xFE.
        for (int i = 1; i <= 34; ++i) sum += d[i];
        check(d[35] == std::uint8_t(sum), "checksum");
        if (d[1] != 0) {
            check(d[1] <= 8, "frame number");
            // Holds only if the session moves its position on after the write, not before it.
            const int pos = logic_.session().position();
            check(pos % 32 == 0 && pos + 32 <= logic_.dataSize(), "data frame inside the image");
            const auto& image = logic_.loadedImage().bytes;
            for (int i = 0; i < 32; ++i) check(d[3 + i] == image[std::size_t(pos + i)], "data frame bytes");
        }
    }

private:
    const MainWindowLogic& logic_;
};

// An exhausted input yields zeros, so a step cut short still completes; only the main loop asks
// whether more is left.
struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t next() { return n ? (--n, *p++) : 0; }
    bool more() const { return n > 0; }
};

std::string tempFile(const std::vector<std::uint8_t>& content) {
    // Made once per process and overwritten by each load, so a long run leaves one file, not
    // thousands.
    static const std::string path = [] {
        char t[] = "/tmp/tirn-fuzz-XXXXXX";
        const int fd = ::mkstemp(t);
        if (fd >= 0) ::close(fd);
        return std::string(t);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) broken("temp file");
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

// Codes below 10 pick sizes at the bounds, such as 261889, one byte past 1023 blocks of 256.
// Others give small sizes: code 12 with extra 5 is 2 * 37 + 5 = 79.
int fileSize(std::uint8_t code, std::uint8_t extra) {
    static const int sizes[] = {0, 1, 255, 256, 257, 1000, 65536, 261889, 262144, 262145};
    return code < 10 ? sizes[code] : (code - 10) * 37 + extra;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordingView view;
    FakeTimer timer;
    FakeClock clock;
    MainWindowLogic* logicPtr = nullptr;
    CheckingPort* port = nullptr;
    // The factory needs the logic that is still being constructed, so it captures the pointer by
    // reference and reads it only when a port is opened, after it has been set.
    MainWindowLogic logic(originalCatalogue(), view, timer, clock, [&](int, int) {
        auto p = std::make_unique<CheckingPort>(*logicPtr);
        port = p.get();
        return p;
    });
    logicPtr = &logic;
    clock.onWake = [&] { logic.transferTimeReached(); };
    Input in{data, size};
    bool stopInEvents = false;
    view.onProcessEvents = [&] {
        if (stopInEvents && logic.session().active()) logic.sendButtonClicked();
    };

    while (in.more()) {
        const std::uint8_t op = in.next();
        try {
            switch (op % 8) {
            case 0:
            case 1:
            case 2: {  // a delivery of 1..256 bytes, mostly meaningful ones
                // A first byte divisible by 8 lets the second set the length: 16 then 99 gives 100
                // bytes. Otherwise the delivery is one byte.
                std::vector<std::uint8_t> bytes(std::size_t(in.next() % 8 == 0 ? in.next() : 0) + 1);
                for (auto& b : bytes) {
                    const std::uint8_t r = in.next();
                    b = r < 0xE0 ? (r % 3 == 0 ? 0x05 : r % 3 == 1 ? 0x06 : 0xF4) : r;
                }
                if (logic.portOpen()) port->deliver(bytes);
                break;
            }
            case 3: logic.sendButtonClicked(); break;
            case 4: {
                const std::uint8_t code = in.next();
                const int n = fileSize(code % 40, in.next());
                std::vector<std::uint8_t> content(static_cast<std::size_t>(n));
                for (std::size_t i = 0; i < content.size(); ++i) content[i] = std::uint8_t(i * 7 + code);
                view.chosen = in.next() % 16 == 0 ? std::nullopt : std::optional(tempFile(content));
                logic.openFileClicked();
                // A file refused in the dialog is said in the box; nothing else is.
                check(view.errors.size() <= (view.chosen && !logic.fileLoaded() ? 1u : 0u), "a refused file's box");
                // Emptied here because the check after the step allows no error at all.
                view.errors.clear();
                break;
            }
            case 5:
                // The logic owns the port, so the raw pointer is dropped before the click that
                // closes it; an opening click sets it again through the factory.
                if (logic.portOpen()) port = nullptr;
                logic.portButtonClicked();
                break;
            case 6: {  // a choice for the pauses, and time passing
                // One byte serves both: 0x51 sets the choice by its low bit and advances the clock
                // by 40 ms.
                const std::uint8_t b = in.next();
                stopInEvents = b & 1;
                clock.advance(std::chrono::milliseconds(b >> 1));
                break;
            }
            case 7: view.texts[Field::StartAddress] = std::string(1, char(in.next())) + char(in.next()) + "00h"; break;
            }
        } catch (const std::exception&) {
            // A refused write ends the transfer inside the rules; nothing may escape.
            broken("unexpected exception");
        }
        const TransferSession& transfer = logic.session();
        check(transfer.position() % 32 == 0, "position on a frame bound");
        check(transfer.position() <= logic.dataSize() || !transfer.active(), "position inside the image");
        check(logic.dataSize() % 256 == 0 && logic.dataSize() <= kMaxFileSize, "data size");
        check(view.errors.empty(), "no error box");
        check(view.enabled[Button::Send] == (logic.fileLoaded() && logic.portOpen()), "send button follows the flags");
        check((view.captions[Button::Port] == texts::kClose) == logic.portOpen(), "port caption");
    }
    return 0;
}
