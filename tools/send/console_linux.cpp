#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <string>

#include "tools/send/console.h"

namespace tirn::send::console {

struct Session::Saved {};

namespace {

// The text's way into the terminal's character set; none: it goes as it is.
iconv_t gToTerminal = iconv_t(-1);

// The length of the UTF-8 character text starts with; 0 when it starts with none.
std::size_t characterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

// text in the terminal's character set.
std::string forTerminal(std::string_view text) {
    const iconv_t cd = gToTerminal;
    if (cd == iconv_t(-1)) return std::string(text);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        char* at = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = ::iconv(cd, &in, &left, &at, &room);
        out.append(buffer, std::size_t(at - buffer));
        if (done != std::size_t(-1) || errno == E2BIG) continue;
        // A byte that is no UTF-8 came from the system in the terminal's own
        // set, as a file's name does: it goes on as it is.
        const std::size_t length = characterLength({in, left});
        out += length == 0 ? *in : '?';
        in += std::max<std::size_t>(length, 1);
        left -= std::max<std::size_t>(length, 1);
    }
    return out;
}

}  // namespace

// A standard stream that was closed must not lend its number to the serial
// device: the outcome line would go down the line to the controller. A reader
// that has gone (tirn-send | head) must not change the exit status either.
Session::Session() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) (void)::open("/dev/null", O_RDWR);  // takes the lowest free number
    std::signal(SIGPIPE, SIG_IGN);
    // The character set a user chose. The C locale is what scripts, services
    // and a bare environment run in, where the program has always written
    // UTF-8: its texts stay UTF-8 there.
    const char* ctype = std::setlocale(LC_CTYPE, "");
    const std::string_view name = ctype ? ctype : "C";
    const std::string codeset = ::nl_langinfo(CODESET);
    if (name != "C" && name != "POSIX" && codeset != "UTF-8")
        gToTerminal = ::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
}

Session::~Session() {
    if (gToTerminal != iconv_t(-1)) ::iconv_close(gToTerminal);
    gToTerminal = iconv_t(-1);
}

void print(std::FILE* stream, std::string_view text) {
    const std::string shown = forTerminal(text);
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

// A character with no stand-in becomes "?".
bool shows(std::string_view text) {
    const std::string shown = forTerminal(text);
    return std::count(shown.begin(), shown.end(), '?') == std::count(text.begin(), text.end(), '?');
}

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

namespace {
void (*gOnInterrupt)(int) noexcept = nullptr;
extern "C" void onSignal(int signal) { gOnInterrupt(128 + signal); }
}  // namespace

void catchInterrupts(void (*onInterrupt)(int) noexcept) {
    gOnInterrupt = onInterrupt;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

const char* exitStatusHelp() {
    return "Exit status: 0 sent, 1 the controller gave an unexpected reply, 2 bad arguments\n"
           "or the file not loaded, 3 serial link error, 4 time-out, 130 interrupted\n"
           "(143 when ended by SIGTERM). With --watch, a file not loaded, an unexpected\n"
           "reply or a time-out is reported and the next change waited for; the run ends\n"
           "with 130 (143) when interrupted, 3 on a serial link error, and 2 when FILE's\n"
           "folder cannot be watched or is no longer the folder at its path.\n";
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO); }
bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO); }

// Devices are named by path only.
std::optional<int> comNumber(const std::string&) { return std::nullopt; }


}  // namespace tirn::send::console
