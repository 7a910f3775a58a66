#pragma once
// What a transfer sends, settled once from a loaded file and a start page:
// the rules the window and tirn-send share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/loader.h"
#include "transfer/transfer.h"

namespace tirn {

// The page a file goes to when nothing says otherwise: 0100h.
inline constexpr std::uint8_t kDefaultStartPage = 0x01;

// The name a loaded file goes by, as shown beside it and sent with a 256 KB
// image: its 8.3 short name in Windows-1251 bytes.
std::string shortNameOf(const std::string& path);

// The page a file loaded from path goes to of its own accord: 00 for the whole
// store (a file of exactly 256 KB; one that padding makes 256 KB is not) and
// for a .r0m program, which runs from 0000h. Nothing for any other file.
std::optional<std::uint8_t> ownStartPage(const LoadedImage& image, std::string_view path);

// Where tirn-send sends a file, given the page asked for, if any: the whole
// store always to 00; any other file to the page asked for, else to its own,
// else to 01.
std::uint8_t startPageFor(const LoadedImage& image, std::string_view path, std::optional<std::uint8_t> asked);

// The plan for image, sent under shortName (Windows-1251) to startPage. 256 KB
// of data go with the name.
TransferPlan planTransfer(const LoadedImage& image, std::string_view shortName, std::uint8_t startPage);

}  // namespace tirn
