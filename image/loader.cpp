/*
 * Turns a file into a zero-padded image, or into a LoadResult that says why there is none. The
 * path is checked first; then the file is opened, its size told to the watcher, its bytes read and
 * the file closed. Only then is the length judged, by the bytes that were really read and not by
 * the size reported at the start. A FileError from any of these steps ends up in the result.
 */
#include "image/loader.h"

#include <algorithm>
#include <span>

#include "image/input_file.h"

namespace tirn {

using protocol::kBlockSize;

LoadResult loadImage(const std::string& path, LoadProgress& progress) {
    LoadResult result;
    result.path = path;
    if (auto why = InputFile::checkRegular(path)) {
        result.failure = LoadFailure::NotAFile;
        result.reason = std::move(*why);
        return result;
    }
    try {
        InputFile file(path);
        progress.sized(file.size());

        // One byte beyond the limit tells a longer file; it is never read further.
        std::vector<std::uint8_t> bytes(kMaxFileSize + 1);
        int count = 0;
        while (count < int(bytes.size())) {
            // Whole 256-byte steps keep the progress on block bounds.
            const int want = std::min(kBlockSize - count % kBlockSize, int(bytes.size()) - count);
            const std::size_t got = file.read(std::span(bytes).subspan(std::size_t(count), std::size_t(want)));
            if (got == 0) break;
            count += int(got);
            if (count % kBlockSize == 0) progress.read(count);
        }
        file.close();

        if (count > kMaxFileSize) {
            result.failure = LoadFailure::TooLong;
            return result;
        }
        if (count == 0) {
            result.failure = LoadFailure::Empty;
            return result;
        }
        // Rounds up to whole blocks: 300 bytes give 555 / 256 = 2 blocks, so 512.
        const int dataSize = (count + kBlockSize - 1) / kBlockSize * kBlockSize;
        // Lengths from 65537 to 261888 are refused; from 261889 on they round up to 262144 and
        // pass as the image.
        if (dataSize > kMaxRamFileSize && dataSize != protocol::kImageSize) {
            result.failure = LoadFailure::TooLongForRam;
            result.fileSize = count;
            return result;
        }
        // Nothing of an earlier, longer file pads this one: the padding is zeros.
        bytes.resize(std::size_t(dataSize));
        result.image.bytes = std::move(bytes);
        result.image.fileSize = count;
    } catch (const FileError& e) {
        result.failure = LoadFailure::ReadError;
        result.failedStep = e.step();
        result.reason = e.reason();
    }
    return result;
}

LoadResult loadImage(const std::string& path) {
    struct : LoadProgress {
        void sized(long long) override {}
        void read(int) override {}
    } unwatched;
    return loadImage(path, unwatched);
}

}  // namespace tirn
