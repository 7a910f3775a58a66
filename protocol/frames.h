#pragma once
// The bytes of the transfer protocol: the sync burst, service and data frames,
// and the controller's one-byte replies. Pure functions, no state.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tirn::protocol {

inline constexpr std::uint8_t kSync = 0x55;
inline constexpr std::size_t kSyncLength = 3;
inline constexpr std::uint8_t kFrameMarker = 0xE6;
inline constexpr std::size_t kFrameSize = 36;

// The controller's replies.
inline constexpr std::uint8_t kEnq = 0x05;            // ready: send the next frame
inline constexpr std::uint8_t kAck = 0x06;            // the last frame arrived intact
inline constexpr std::uint8_t kChecksumError = 0xF4;  // the last frame did not: send it again

// Where things stand in a frame.
inline constexpr std::size_t kNumberAt = 1;      // a data frame's number in its block; 0 in a service frame
inline constexpr std::size_t kSequenceAt = 2;    // the sequence byte
inline constexpr std::size_t kDataAt = 3;        // a data frame's 32 image bytes
inline constexpr std::size_t kNameAt = 3;        // the 256 KB image's 8.3 name: 8 bytes of base,
inline constexpr std::size_t kExtensionAt = 11;  // then 3 of extension
inline constexpr std::size_t kStartPageAt = 32;  // the first service frame's start page,
inline constexpr std::size_t kBlockCountAt = 33;  // then its block count, twice
inline constexpr std::size_t kChecksumAt = 35;

inline constexpr int kBlockSize = 256;         // image bytes behind one service frame
inline constexpr int kDataPerFrame = 32;       // image bytes in one data frame
inline constexpr int kFramesPerBlock = kBlockSize / kDataPerFrame;
inline constexpr int kImageSize = 262144;      // the 256 KB "КД" store, sent with its name
inline constexpr int kImageUnit = 2048;        // its block count counts 2 KB units

using Frame = std::array<std::uint8_t, kFrameSize>;
using SyncBurst = std::array<std::uint8_t, kSyncLength>;
// The 8.3 name as the first service frame carries it: upper-cased, space-filled.
inline constexpr std::size_t kBaseLength = 8, kExtensionLength = 3;
using NameField = std::array<std::uint8_t, kBaseLength + kExtensionLength>;

inline constexpr SyncBurst kSyncBurst = {kSync, kSync, kSync};

// Sum of bytes modulo 256.
std::uint8_t checksum(std::span<const std::uint8_t> bytes);

// The first service frame of a transfer: the start page, the block count twice
// and the name (all zeros for a file for RAM). Its checksum becomes the
// transfer's sequence byte.
Frame encodeFirstServiceFrame(std::uint8_t startPage, std::uint8_t blockCount, const NameField& name);
// The name fields of a short name (Windows-1251 bytes); only a to z are upper-cased.
NameField nameField(std::string_view shortName);
// A service frame before a later block: only the sequence byte, twice.
Frame encodeLaterServiceFrame(std::uint8_t sequence);
// The data frame carrying 32 image bytes; frameNumber 0 goes out as 8.
Frame encodeDataFrame(std::uint8_t sequence, std::span<const std::uint8_t, kDataPerFrame> data,
                      std::uint8_t frameNumber);

// The block count byte: 256-byte blocks, or 2 KB units for the 256 KB image.
std::uint8_t blockCount(int dataSize);

}  // namespace tirn::protocol
