/*
 * Copies a window's rectangle off the screen and stores it as a PNG, using an encoder of its own.
 * saveScreenshot handles messages until none has come for a while, blits the pixels into a bitmap,
 * reorders them to RGB and hands them to encodePng. That puts a filter byte before each row, has
 * zlibCompress pack the rows, and wraps the result in chunks. Within the compressor, match and
 * literalOrLength choose the codes and BitWriter packs them into bytes.
 */
#include "ui/win32/Screenshot.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace tirn::win32ui {

namespace {

// CRC-32 as PNG uses it, taking a byte at a time through a table built at the first call. As crc
// is inverted on entry and on return, an earlier result can be passed in to continue over further
// data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Writes a deflate stream's bits, least significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            // used_ is the number of bits taken in the last byte, so 0 means a new byte is due.
            // Starting fresh, bits(1, 1) and then bits(1, 2) leave 0x03. Unfilled high bits stay
            // zero, which pads the stream to a whole byte.
            if (used_ == 0) out_.push_back(0);
            out_.back() |= std::uint8_t(((value >> i) & 1) << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    // Huffman codes go most significant bit first.
    void code(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits((value >> i) & 1, 1);
    }

private:
    // The caller's own vector: nothing else may be appended to it until the block is finished,
    // because bits() goes on filling its last byte.
    std::vector<std::uint8_t>& out_;
    int used_ = 0;
};

// Deflate's fixed code, where the symbol's range decides the code's length. 'A' is 65, so it is
// written as 0x71 in 8 bits; the end mark 256 is seven zero bits.
void literalOrLength(BitWriter& w, int symbol) {
    if (symbol < 144) w.code(0x30 + symbol, 8);
    else if (symbol < 256) w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.code(symbol - 256, 7);
    else w.code(0xC0 + symbol - 280, 8);
}

// For each of deflate's length symbols from 257 on, the shortest length it stands for;
// kLengthExtra tells how many further bits hold the difference.
constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Takes the largest base not above each value and writes the remainder as extra bits. Length 20
// gives l = 12, symbol 269 and remainder 1 in 2 bits; distance 100 gives d = 13 and remainder 3 in
// 5 bits. Length must be at least 3 and distance at least 1, or the searches would run off the
// front of the tables.
void match(BitWriter& w, int length, int distance) {
    int l = 28;
    while (kLengthBase[l] > length) --l;
    literalOrLength(w, 257 + l);
    w.bits(std::uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    w.code(std::uint32_t(d), 5);
    w.bits(std::uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One block with the fixed codes and greedy matches: a window's flat colours
// shrink well enough without tables of its own.
std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data) {
    // The zlib header for deflate with a 32K window, the same reach as kWindow. Read as one
    // big-endian number the two bytes must be a multiple of 31: 30721 is 31 times 991.
    std::vector<std::uint8_t> out = {0x78, 0x01};
    BitWriter w(out);
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed codes
    constexpr int kWindow = 32768, kMaxLength = 258, kHashSize = 1 << 15;
    // The latest position at which a three-byte sequence with each hash began, or -1 for none.
    std::vector<int> lastAt(kHashSize, -1);
    // Reads three bytes from i on, so each use first checks that they exist.
    auto hash = [&](std::size_t i) { return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (kHashSize - 1); };
    std::size_t i = 0;
    while (i < data.size()) {
        int length = 0, distance = 0;
        if (i + 3 <= data.size()) {
            const int h = hash(i);
            const int candidate = lastAt[std::size_t(h)];
            lastAt[std::size_t(h)] = int(i);
            if (candidate >= 0 && int(i) - candidate <= kWindow) {
                const std::size_t limit = std::min<std::size_t>(kMaxLength, data.size() - i);
                // Different sequences can share a hash, so the bytes themselves are compared. The
                // match may run past i into the bytes it is describing: in a long run of zeros,
                // distance 1 serves for a length of 258.
                std::size_t n = 0;
                while (n < limit && data[std::size_t(candidate) + n] == data[i + n]) ++n;
                if (n >= 3) {
                    length = int(n);
                    distance = int(i) - candidate;
                }
            }
        }
        if (length) {
            match(w, length, distance);
            // Positions inside the match are entered too, so that later data can refer back to
            // them; i itself was entered above.
            for (std::size_t k = i + 1; k < i + std::size_t(length) && k + 3 <= data.size(); ++k)
                lastAt[std::size_t(hash(k))] = int(k);
            i += std::size_t(length);
        } else {
            literalOrLength(w, data[i++]);
        }
    }
    // Symbol 256 ends the block; without it a decoder would read on into the checksum.
    literalOrLength(w, 256);
    // Adler-32 over the uncompressed bytes, which zlib wants at the end, high byte first. A single
    // byte of 1 gives a = 2 and b = 2, so 0x00020002.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
    return out;
}

void bigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    bigEndian(png, std::uint32_t(data.size()));
    // Taken after the length is written, because a chunk's CRC covers its type and data but not
    // its length.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    bigEndian(png, crc32(png.data() + start, png.size() - start));
}

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    bigEndian(header, std::uint32_t(width));
    bigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    std::vector<std::uint8_t> rows;
    // The rows in rgb follow each other without padding, so it must hold width * height * 3 bytes.
    const std::size_t stride = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), rgb.begin() + std::ptrdiff_t(stride * std::size_t(y)),
                    rgb.begin() + std::ptrdiff_t(stride * std::size_t(y + 1)));
    }
    chunk(png, "IDAT", zlibCompress(rows));
    chunk(png, "IEND", {});
    return png;
}

bool saveScreenshot(HWND window, const std::wstring& path) {
    // What the screen shows once every control has painted itself.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Each message handled starts the 300 ms wait again. The unsigned subtraction stays right when
    // the tick count wraps round to zero.
    for (DWORD quietSince = GetTickCount(); GetTickCount() - quietSince < 300;) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            quietSince = GetTickCount();
        } else {
            Sleep(10);
        }
    }
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    BITMAPINFO info{};
    // The negative height asks for rows from top to bottom, the order a PNG needs. With 32 bits a
    // pixel the rows have no padding, so the loop below can treat them as one run of pixels.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const bool printed = bitmap && BitBlt(dc, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    std::vector<std::uint8_t> rgb;
    if (printed) {
        // GDI may hold drawing calls back in a batch; the blit has to be done before its memory is
        // read directly.
        GdiFlush();
        const auto* bgrx = static_cast<const std::uint8_t*>(bits);
        rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
        for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i)
            rgb.insert(rgb.end(), {bgrx[i * 4 + 2], bgrx[i * 4 + 1], bgrx[i * 4]});
    }
    // A bitmap cannot be deleted while selected into a device context. Its pixel memory goes with
    // it, so the pixels were copied to rgb before this.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    if (!printed) return false;
    const std::vector<std::uint8_t> png = encodePng(width, height, rgb);
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

}  // namespace tirn::win32ui
