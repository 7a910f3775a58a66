#pragma once
// What a transfer sends, settled once from a loaded file and the start
// address: the rules the window and tirn-send share.
#include <optional>
#include <string>
#include <string_view>

#include "image/loader.h"
#include "transfer/transfer.h"

namespace tirn {

// The name a loaded file goes by, as shown beside it and sent with a 256 KB
// image: its 8.3 short name in Windows-1251 bytes.
std::string shortNameOf(const std::string& path);

// The start address once a file of fileSize bytes is loaded, given the one
// typed: a file of exactly 256 KB is the whole store and goes as "0000h"; a
// shorter one keeps the page typed, even when padding makes it 256 KB.
std::string startAddressFor(long long fileSize, const std::string& typed);

// The plan for image, sent under shortName (Windows-1251) to startAddress as
// typed; nothing when the address is no page written as XX00h. 256 KB of data
// go with the name.
std::optional<TransferPlan> planTransfer(const LoadedImage& image, std::string_view shortName,
                                         std::string_view startAddress);

}  // namespace tirn
