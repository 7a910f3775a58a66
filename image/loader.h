#pragma once
// Loading a file into the image that a transfer sends.
#include <cstdint>
#include <string>
#include <vector>

#include "image/input_file.h"
#include "protocol/frames.h"

namespace tirn {

// The largest file that loads: the 256 KB image.
inline constexpr int kMaxFileSize = protocol::kImageSize;
// The largest file for the target's RAM: 256 blocks, as many as the service
// frame's one-byte block count can name (256 goes as 0).
inline constexpr int kMaxRamFileSize = 65536;

struct LoadedImage {
    std::vector<std::uint8_t> bytes;  // the file, zero-padded to whole 256-byte blocks
    int fileSize = 0;                 // the file's own length, before the padding
    int dataSize() const { return int(bytes.size()); }
};

enum class LoadFailure {
    None,
    NotAFile,   // missing, or not a regular file
    TooLong,    // more than kMaxFileSize bytes
    Empty,      // nothing to send
    TooLongForRam,  // rounds to more than kMaxRamFileSize, yet is no 256 KB image
    ReadError,  // opening, sizing, reading or closing failed
};

// A refusal as values; the program words it.
struct LoadResult {
    LoadFailure failure = LoadFailure::None;
    std::string path;        // the file asked for
    long long fileSize = 0;  // TooLongForRam: the file's length
    // NotAFile: the system's words, empty when the path is there but is no
    // regular file; ReadError: the system's words. Empty otherwise.
    std::string reason;
    FileStep failedStep{};  // ReadError: what was being done
    LoadedImage image;  // on success
    bool ok() const { return failure == LoadFailure::None; }
};

// Told what the loading does, so that a face can show it and stay responsive.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual void sized(long long fileSize) = 0;  // the file is open and this long
    virtual void read(int count) = 0;             // at every 256 bytes read
};

LoadResult loadImage(const std::string& path, LoadProgress& progress);
// The same, with no one watching.
LoadResult loadImage(const std::string& path);

}  // namespace tirn
