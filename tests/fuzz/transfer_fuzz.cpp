// Drives the transfer with arbitrary deliveries interleaved with clicks, loads and
// port changes, checking after every step what the controller could ever see.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "form/form1.h"
#include "form/texts.h"
#include "testkit/fakes.h"

namespace {

using namespace tirn;
using namespace tirn::test;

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
    explicit CheckingPort(const TForm1& form) : form_(form) {}
    void Write(std::span<const std::uint8_t> d) override {
        if (d.size() == 3) {
            check(d[0] == 0x55 && d[1] == 0x55 && d[2] == 0x55, "sync burst");
            return;
        }
        check(d.size() == 36 && d[0] == 0xE6, "frame shape");
        unsigned sum = 0;
        for (int i = 1; i <= 34; ++i) sum += d[i];
        check(d[35] == std::uint8_t(sum), "checksum");
        if (d[1] != 0) {
            check(d[1] <= 8, "frame number");
            check(form_.SendPos % 32 == 0 && form_.SendPos + 32 <= form_.DataSize, "data frame inside the image");
            for (int i = 0; i < 32; ++i) check(d[3 + i] == form_.FileBuf[form_.SendPos + i], "data frame bytes");
        }
    }

private:
    const TForm1& form_;
};

struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t next() { return n ? (--n, *p++) : 0; }
    bool more() const { return n > 0; }
};

std::string tempFile(const std::vector<std::uint8_t>& content) {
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

int fileSize(std::uint8_t code, std::uint8_t extra) {
    static const int sizes[] = {0, 1, 255, 256, 257, 1000, 65536, 261889, 262144, 262145};
    return code < 10 ? sizes[code] : (code - 10) * 37 + extra;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordingView view;
    FakeTimer timer;
    TForm1* formPtr = nullptr;
    CheckingPort* port = nullptr;
    TForm1 form(view, timer, [&](int, int) {
        auto p = std::make_unique<CheckingPort>(*formPtr);
        port = p.get();
        return p;
    });
    formPtr = &form;
    Input in{data, size};
    bool stopInEvents = false;
    view.onProcessEvents = [&] {
        if (stopInEvents && form.SendState != 0) form.Btn_z_tirnClick();
    };

    while (in.more()) {
        const std::uint8_t op = in.next();
        try {
            switch (op % 8) {
            case 0:
            case 1:
            case 2: {  // a delivery of 1..256 bytes, mostly meaningful ones
                std::vector<std::uint8_t> bytes(std::size_t(in.next() % 8 == 0 ? in.next() : 0) + 1);
                for (auto& b : bytes) {
                    const std::uint8_t r = in.next();
                    b = r < 0xE0 ? (r % 3 == 0 ? 0x05 : r % 3 == 1 ? 0x06 : 0xF4) : r;
                }
                if (form.Port) port->deliver(bytes);
                break;
            }
            case 3: form.Btn_z_tirnClick(); break;
            case 4: {
                const std::uint8_t code = in.next();
                const int n = fileSize(code % 40, in.next());
                std::vector<std::uint8_t> content(static_cast<std::size_t>(n));
                for (std::size_t i = 0; i < content.size(); ++i) content[i] = std::uint8_t(i * 7 + code);
                view.chosen = in.next() % 16 == 0 ? std::nullopt : std::optional(tempFile(content));
                form.FileOpen1Execute();
                break;
            }
            case 5:
                if (form.Port) port = nullptr;
                form.BtnComClick();
                break;
            case 6: stopInEvents = in.next() & 1; break;
            case 7: view.texts[Edit::StartBox] = std::string(1, char(in.next())) + char(in.next()) + "00h"; break;
            }
        } catch (const std::exception&) {
            // Only a refused write may escape, and recording ports never refuse.
            broken("unexpected exception");
        }
        check(form.SendPos % 32 == 0, "SendPos on a frame bound");
        check(form.SendPos <= form.DataSize || form.SendState == 0, "SendPos inside the image");
        check(form.DataSize % 256 == 0 && form.DataSize <= kImageMax, "DataSize");
        check(form.SendState <= 5, "state");
        check(view.enabled[Button::Btn_z_tirn] == (form.FileLoaded && form.PortOpened), "send button follows the flags");
        check((view.captions[Button::BtnCom] == texts::kClose) == (form.Port != nullptr), "port caption");
    }
    return 0;
}
