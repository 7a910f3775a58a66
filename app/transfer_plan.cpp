/*
 * Settles what a transfer carries: its bytes, first page, block count and, for a full 256 KB, the
 * name.
 */
#include "app/transfer_plan.h"

#include "app/start_address.h"
#include "app/texts.h"
#include "image/input_file.h"
#include "protocol/codepage.h"
#include "protocol/short_name.h"

namespace tirn {

// The conversion comes before the shortening, which works on Windows-1251 bytes, one to a letter.
std::string shortNameOf(const std::string& path) { return protocol::shortName(protocol::utf8ToCp1251(fileNameOf(path))); }

std::string startAddressFor(long long fileSize, const std::string& typed) {
    // With "0100h" typed, 262144 bytes go to "0000h", while 262143 stay at "0100h".
    return fileSize == kMaxFileSize ? texts::kStartOfImage : typed;
}

std::optional<TransferPlan> planTransfer(const LoadedImage& image, std::string_view shortName,
                                         std::string_view startAddress) {
    // A page that cannot be read would load the file at the wrong place.
    if (!isValidStartAddress(startAddress)) return std::nullopt;
    TransferPlan plan;
    plan.bytes = image.bytes;
    const bool wholeStore = image.dataSize() == protocol::kImageSize;
    plan.startPage = startPage(startAddress);
    plan.blockCount = protocol::blockCount(image.dataSize());
    // Below 256 KB the plan's name keeps its default.
    if (wholeStore) plan.name = protocol::nameField(shortName);
    return plan;
}

}  // namespace tirn
