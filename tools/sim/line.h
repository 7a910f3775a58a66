#pragma once
// The serial line the simulator serves: a pseudo-terminal of its own making,
// or a real device.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "app/texts/i18n.h"

namespace tirn::sim {

struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Line {
public:
    // Both throw LineError, as every call below does, saying in the catalogue's language what failed.
    static std::unique_ptr<Line> createPty(const i18n::Catalogue& catalogue);
    static std::unique_ptr<Line> openDevice(const std::string& path, unsigned baud, const i18n::Catalogue& catalogue);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    const std::string& path() const { return path_; }
    bool isPty() const { return peer_ >= 0; }
    // The speed the PC has set on the pseudo-terminal; 0 when unknown.
    unsigned pcSpeed() const;

    struct Input {
        std::size_t bytes = 0;  // read from the PC
        bool hungUp = false;    // instead, the PC closed the line (pseudo-terminal only)
        std::size_t unread = 0;  // with hungUp: replies it left unread, now discarded
    };
    // Waits up to timeoutMs (-1: no limit) for bytes from the PC or its hang-up;
    // nothing of either when the time ran out.
    Input read(std::span<std::uint8_t> buf, int timeoutMs);

    enum class Sent {
        Yes,
        Moot,  // the PC sent more before reading what was already sent: dropped
        NoPc,  // no PC has the line open, or it left while the write waited: dropped, or the next PC would get it
    };
    // Writes the bytes in one write call, without waiting for the PC to read.
    Sent writeReplies(std::span<const std::uint8_t> bytes);
    // Waits until the PC has read every reply or gone, up to limitMs. Closing a
    // pseudo-terminal hangs up its slave side and loses what is still unread.
    void settle(int limitMs);

private:
    Line(int fd, int peer, int watch, std::string path, const i18n::Catalogue& catalogue);
    [[noreturn]] void fail(const char* message) const;
    void watchPc();
    void pcGone(bool nobodyLeft);
    bool peerUnread();

    int fd_;     // master side, or the device
    int peer_;   // our own descriptor of the slave side; -1 on a device
    int watch_;  // inotify on the slave's node; -1 on a device
    std::string path_;
    const i18n::Catalogue& catalogue_;
    int pcOpens_ = 0;       // the PC's open descriptions of the slave
    bool hungUp_ = false;   // not yet reported by read()
    std::size_t unread_ = 0;
};

// Sets any speed, standard or not. Lives apart: the kernel's termios2 clashes with <termios.h>.
bool setLineSpeed(int fd, unsigned baud);
// The speed set on the line, in baud; 0 when it cannot be read.
unsigned lineSpeed(int fd);

}  // namespace tirn::sim
