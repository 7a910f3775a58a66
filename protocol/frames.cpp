/*
 * Builds the transfer's fixed-size frames and the values that go into them. Each encoder starts
 * from a zeroed frame that holds only the marker, then fills in its fields. The checksum comes
 * last because it covers those fields; the marker stays outside it.
 */
#include "protocol/frames.h"

#include <algorithm>


namespace tirn::protocol {

namespace {

std::uint8_t upcase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? std::uint8_t(c - 'a' + 'A') : c; }

Frame emptyFrame() {
    Frame f{};
    f[0] = kFrameMarker;
    return f;
}

}  // namespace

NameField nameField(std::string_view s) {
    NameField field;
    const auto dot = s.find('.');
    // No dot: the base is empty and the name's first characters stand in the extension.
    const std::size_t p = dot == std::string_view::npos ? 0 : dot + 1;  // 1-based, 0 when absent
    // For "game.edd" the dot is at index 4 and p is 5: the base takes 4 characters and the
    // extension starts at s[5].
    const std::size_t baseLen = p == 0 ? 0 : std::min(p - 1, kBaseLength);
    for (std::size_t i = 0; i < kBaseLength; ++i) field[i] = i < baseLen ? upcase(std::uint8_t(s[i])) : ' ';
    // p is at most s.size(), so the difference cannot wrap; a name that ends in its dot gets three
    // spaces.
    const std::size_t extLen = std::min(s.size() - p, kExtensionLength);
    for (std::size_t i = 0; i < kExtensionLength; ++i)
        field[kBaseLength + i] = i < extLen ? upcase(std::uint8_t(s[p + i])) : ' ';
    return field;
}

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return std::uint8_t(sum);
}

std::uint8_t blockCount(int dataSize) {
    // The image gives 262144 / 2048 = 128. Otherwise 512 bytes give 2, and 65536 give 256, which
    // narrows to 0. The division drops a remainder, so dataSize must already be padded to whole
    // blocks.
    return dataSize == kImageSize ? std::uint8_t(dataSize / kImageUnit) : std::uint8_t(dataSize / kBlockSize);
}

Frame encodeFirstServiceFrame(std::uint8_t startPage, std::uint8_t blockCount, const NameField& name) {
    Frame f = emptyFrame();
    std::copy(name.begin(), name.end(), f.begin() + kNameAt);
    f[kStartPageAt] = startPage;
    f[kBlockCountAt] = f[kBlockCountAt + 1] = blockCount;
    f[kChecksumAt] = checksum(std::span(f).subspan(kSequenceAt, kChecksumAt - kSequenceAt));
    return f;
}

Frame encodeLaterServiceFrame(std::uint8_t sequence) {
    Frame f = emptyFrame();
    f[kSequenceAt] = sequence;
    // The other bytes that a service frame's checksum covers are zero here, so the sum is the
    // sequence byte itself.
    f[kChecksumAt] = sequence;
    return f;
}

Frame encodeDataFrame(std::uint8_t sequence, std::span<const std::uint8_t, kDataPerFrame> data,
                      std::uint8_t frameNumber) {
    Frame f = emptyFrame();
    f[kNumberAt] = frameNumber == 0 ? kFramesPerBlock : frameNumber;
    f[kSequenceAt] = sequence;
    std::copy(data.begin(), data.end(), f.begin() + kDataAt);
    // The sum starts one byte earlier than in a service frame, so that it covers the frame number
    // too.
    f[kChecksumAt] = checksum(std::span(f).subspan(kNumberAt, kChecksumAt - kNumberAt));
    return f;
}

}  // namespace tirn::protocol
