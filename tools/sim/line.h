#pragma once
// The serial line the simulator serves: a pseudo-terminal of its own making,
// or a real device.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace tirn::sim {

struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Line {
public:
    // Both throw LineError.
    static std::unique_ptr<Line> createPty();
    static std::unique_ptr<Line> openDevice(const std::string& path, unsigned baud, unsigned replyGapUs);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    const std::string& path() const { return path_; }
    bool isPty() const { return peer_ >= 0; }

    // Waits up to timeoutMs (-1: no limit) for bytes from the PC; 0 when none came.
    std::size_t read(std::span<std::uint8_t> buf, int timeoutMs);
    // Writes one reply so that the PC's next read returns it alone. False when
    // the PC sent bytes before it had read what was already sent: the reply no
    // longer answers anything and has been dropped.
    bool writeReply(std::uint8_t b);
    // Waits until the PC has read every reply, up to limitMs. Closing a
    // pseudo-terminal hangs up its slave side and loses what is still unread.
    void settle(int limitMs);

private:
    Line(int fd, int peer, std::string path, unsigned replyGapUs);
    bool waitPeerDrained(int limitMs = -1);
    void writeByte(std::uint8_t b);

    int fd_;    // master side, or the device
    int peer_;  // our own descriptor of the slave side; -1 on a device
    std::string path_;
    unsigned replyGapUs_;
    bool lastWasReply_ = false;
};

// Sets any speed, standard or not. Lives apart: the kernel's termios2 clashes with <termios.h>.
bool setLineSpeed(int fd, unsigned baud);

}  // namespace tirn::sim
