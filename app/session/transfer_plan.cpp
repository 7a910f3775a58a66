/*
 * Settles the name, start page and block count of a transfer before anything is sent. The page
 * rules look at the file's size and extension, while the plan itself looks at the data's size.
 */
#include "app/session/transfer_plan.h"

#include "image/input_file.h"
#include "protocol/codepage.h"
#include "protocol/short_name.h"

namespace tirn {

namespace {

bool isWholeStore(const LoadedImage& image) { return image.fileSize == protocol::kImageSize; }

bool isR0mProgram(std::string_view path) {
    constexpr std::string_view kExtension = ".r0m";
    if (path.size() < kExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // Folds ASCII capitals only, so ".R0M" matches too and the locale plays no part.
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != kExtension[i]) return false;
    }
    return true;
}

}  // namespace

// The directory is dropped first, then the name is converted to Windows-1251, so that shortening
// works on the bytes that are sent.
std::string shortNameOf(const std::string& path) { return protocol::shortName(protocol::utf8ToCp1251(fileNameOf(path))); }

std::optional<std::uint8_t> ownStartPage(const LoadedImage& image, std::string_view path) {
    if (isWholeStore(image) || isR0mProgram(path)) return 0x00;
    return std::nullopt;
}

std::uint8_t startPageFor(const LoadedImage& image, std::string_view path, std::optional<std::uint8_t> asked) {
    // Comes before the page asked for, which therefore cannot move a whole store.
    if (isWholeStore(image)) return 0x00;
    if (asked) return *asked;
    return ownStartPage(image, path).value_or(kDefaultStartPage);
}

TransferPlan planTransfer(const LoadedImage& image, std::string_view shortName, std::uint8_t startPage) {
    TransferPlan plan;
    plan.bytes = image.bytes;
    plan.startPage = startPage;
    plan.blockCount = protocol::blockCount(image.dataSize());
    // Tests the data, not the file as isWholeStore() does: a file padded to 256 KB carries the
    // name yet is not forced to page 00.
    if (image.dataSize() == protocol::kImageSize) plan.name = protocol::nameField(shortName);
    return plan;
}

}  // namespace tirn
