#include "protocol/frames.h"

#include <algorithm>

#include "protocol/start_address.h"

namespace tirn::protocol {

namespace {

std::uint8_t upcase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? std::uint8_t(c - 'a' + 'A') : c; }

// Bytes 3..13: the 8.3 name, space-filled.
void putName(Frame& frame, std::string_view s) {
    const auto dot = s.find('.');
    // No dot: the base is empty and the name's first characters stand in the extension.
    const std::size_t p = dot == std::string_view::npos ? 0 : dot + 1;  // 1-based, 0 when absent
    const std::size_t baseLen = p == 0 ? 0 : std::min<std::size_t>(p - 1, 8);
    for (std::size_t i = 0; i < 8; ++i) frame[3 + i] = i < baseLen ? upcase(std::uint8_t(s[i])) : ' ';
    const std::size_t extLen = std::min<std::size_t>(s.size() - p, 3);
    for (std::size_t i = 0; i < 3; ++i) frame[11 + i] = i < extLen ? upcase(std::uint8_t(s[p + i])) : ' ';
}

Frame emptyFrame() {
    Frame f{};
    f[0] = kFrameMarker;
    return f;
}

}  // namespace

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return std::uint8_t(sum);
}

std::uint8_t blockCount(int dataSize) {
    return dataSize == kImageSize ? std::uint8_t(dataSize / kImageUnit) : std::uint8_t(dataSize / kBlockSize);
}

Frame encodeFirstServiceFrame(int dataSize, std::string_view startAddress, std::string_view shortName) {
    Frame f = emptyFrame();
    if (dataSize == kImageSize) putName(f, shortName);
    f[32] = startPage(startAddress);
    f[33] = f[34] = blockCount(dataSize);
    f[35] = checksum(std::span(f).subspan(2, 33));
    return f;
}

Frame encodeLaterServiceFrame(std::uint8_t sequence) {
    Frame f = emptyFrame();
    f[2] = sequence;
    f[35] = sequence;
    return f;
}

Frame encodeDataFrame(std::uint8_t sequence, std::span<const std::uint8_t, kDataPerFrame> data,
                      std::uint8_t frameNumber) {
    Frame f = emptyFrame();
    f[1] = frameNumber == 0 ? kFramesPerBlock : frameNumber;
    f[2] = sequence;
    std::copy(data.begin(), data.end(), f.begin() + 3);
    f[35] = checksum(std::span(f).subspan(1, 34));
    return f;
}

}  // namespace tirn::protocol
