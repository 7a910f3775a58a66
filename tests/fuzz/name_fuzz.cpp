// Arbitrary paths through the short name and into a first service frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocol/codepage.h"
#include "protocol/frames.h"
#include "protocol/short_name.h"

using namespace tirn::protocol;

// Each input is taken as a UTF-8 path, cut to a short name in code page 1251, turned to UTF-8 and
// back, and put into a service frame; a broken rule aborts, which the fuzzer counts as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string name = shortName(utf8ToCp1251(path));
    if (name.size() > 12) std::abort();
    const std::string shown = cp1251ToUtf8(name);
    if (utf8ToCp1251(shown) != name) std::abort();  // the frame must see what loading derived

    const Frame frame = encodeFirstServiceFrame(0, blockCount(kImageSize), nameField(utf8ToCp1251(shown)));
    if (frame[0] != 0xE6 || frame[1] != 0 || frame[2] != 0) std::abort();
    for (int i = 14; i <= 32; ++i)
        if (frame[i] != 0) std::abort();
    // A zero byte in the input can reach this field through the name, so a zero counts as wrong
    // only when the name has none.
    for (int i = 3; i <= 13; ++i)
        if (frame[i] == 0 && name.find('\0') == std::string::npos) std::abort();  // space-filled
    if (frame[33] != 0x80 || frame[34] != 0x80) std::abort();
    return 0;
}
