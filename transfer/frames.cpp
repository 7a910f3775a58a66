// Building and sending the sync burst, service frames and data frames.
#include <algorithm>
#include <vector>

#include "form/form1.h"
#include "form/texts.h"
#include "image/codepage.h"

namespace tirn {

// Anything that is not a hex digit counts as 0, so a bad start page raises no error.
int TForm1::ChToInt(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

namespace {

std::uint8_t upcase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? std::uint8_t(c - 'a' + 'A') : c; }

// Bytes 3..13 of a first service frame: the 8.3 name, space-filled.
void putName(std::span<std::uint8_t> buf, const std::string& s) {
    const auto dot = s.find('.');
    // No dot: the base is empty and the name's first characters stand in the extension.
    const std::size_t p = dot == std::string::npos ? 0 : dot + 1;  // 1-based, 0 when absent
    // For "GAME.ROM" p is 5: four base characters, and the extension starts at s[5]. Longer parts
    // are cut to 8 and 3.
    const std::size_t baseLen = p == 0 ? 0 : std::min<std::size_t>(p - 1, 8);
    for (std::size_t i = 0; i < 8; ++i) buf[3 + i] = i < baseLen ? upcase(std::uint8_t(s[i])) : ' ';
    const std::size_t extLen = std::min<std::size_t>(s.size() - p, 3);
    for (std::size_t i = 0; i < 3; ++i) buf[11 + i] = i < extLen ? upcase(std::uint8_t(s[p + i])) : ' ';
}

}  // namespace

// Position 0 makes the first service frame, with name or length and start page. Later ones carry
// only seq, which is also their checksum because the other summed bytes are zero.
void TForm1::SPtoBuf(std::int32_t pos, std::uint8_t seq) {
    std::fill(Buf.begin() + 1, Buf.begin() + 37, 0);
    Buf[0] = 0xE6;
    if (pos != 0) {
        Buf[2] = seq;
        Buf[35] = seq;
    } else {
        if (DataSize == kImageMax) {
            putName(Buf, Utf8ToCp1251(view_.text(Edit::Edt_z_name)));
            Buf[33] = Buf[34] = std::uint8_t(DataSize >> 11);
        } else {
            // Counts 256-byte blocks in one byte, so 65536 bytes give 256, stored as 0.
            Buf[33] = Buf[34] = std::uint8_t(DataSize >> 8);
        }
        const std::string start = view_.text(Edit::StartBox);
        const int hi = start.size() > 0 ? ChToInt(std::uint8_t(start[0])) : 0;
        const int lo = start.size() > 1 ? ChToInt(std::uint8_t(start[1])) : 0;
        // Two hex digits: "A0" gives 16 * 10 + 0 = 160.
        Buf[32] = std::uint8_t(16 * hi + lo);
        unsigned sum = 0;
        for (int i = 2; i <= 34; ++i) sum += Buf[i];
        Buf[35] = std::uint8_t(sum);
        // The first frame's checksum becomes the number that its data frames carry and later
        // blocks count down from.
        SeqByte = Buf[35];
    }
    WrBuf(kFrameSize);
}

// Reads 32 bytes from pos, so the caller must keep that range inside FileBuf.
void TForm1::DPtoBuf(std::uint8_t seq, std::int32_t pos, std::uint8_t frameNo) {
    Buf[0] = 0xE6;
    Buf[2] = seq;
    // The first frame of a block goes out as 8, the rest as 1 to 7.
    Buf[1] = frameNo == 0 ? 8 : frameNo;
    unsigned sum = Buf[1] + Buf[2];
    for (int i = 0; i < 32; ++i) {
        Buf[3 + i] = FileBuf[pos + i];
        sum += Buf[3 + i];
    }
    Buf[35] = std::uint8_t(sum);
    WrBuf(kFrameSize);
}

void TForm1::WrBuf(std::uint8_t n) {
    const std::vector<std::uint8_t> bytes(Buf.begin(), Buf.begin() + n);
    if (Port)
        Port->Write(bytes);
    else
        view_.setPanelText(0, texts::kWriteNoPort);
}

}  // namespace tirn
