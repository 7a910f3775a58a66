// The floor a sender is measured against: the least one can do. One thread,
// blocking reads of one byte, a frame written for every ENQ, no checks
// beyond the reply expected. Usage: tirn-floor-sender DEVICE FILE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "protocol/frames.h"

using namespace tirn::protocol;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) return 3;
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return 3;
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    image.resize((image.size() + kBlockSize - 1) / kBlockSize * kBlockSize);

    auto send = [fd](std::span<const std::uint8_t> bytes) { return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()); };
    auto replyIs = [fd](std::uint8_t want) {
        std::uint8_t b = 0;
        return ::read(fd, &b, 1) == 1 && b == want;
    };
    // The frame for an ENQ, then its ACK.
    auto exchange = [&](const Frame& frame) { return replyIs(kEnq) && send(frame) && replyIs(kAck); };

    if (!send(kSyncBurst)) return 3;
    std::uint8_t sequence = 0;
    for (std::size_t pos = 0; pos < image.size(); pos += kBlockSize) {
        const Frame service = pos == 0 ? encodeFirstServiceFrame(1, blockCount(int(image.size())), {})
                                       : encodeLaterServiceFrame(--sequence);
        if (pos == 0) sequence = service[kChecksumAt];
        if (!exchange(service)) return 1;
        for (int n = 0; n < kFramesPerBlock; ++n) {
            const auto data = std::span(image).subspan(pos + std::size_t(n) * kDataPerFrame).first<kDataPerFrame>();
            if (!exchange(encodeDataFrame(sequence, data, std::uint8_t(n)))) return 1;
        }
    }
    return 0;
}
