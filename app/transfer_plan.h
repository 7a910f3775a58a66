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

// The plan for image, sent under shortName (Windows-1251) to startAddress as
// typed; nothing when the address is no page written as XX00h. A 256 KB image
// goes with its name and to page 0, whatever page is typed.
std::optional<TransferPlan> planTransfer(const LoadedImage& image, std::string_view shortName,
                                         std::string_view startAddress);

}  // namespace tirn
