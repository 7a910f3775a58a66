/*
 * Sends a dock progress signal and a notification over the session bus, and can probe whether that
 * bus answers. sessionBusAnswers splits the address list and tries its Unix sockets in turn
 * through askUnixSocket, which connects, sends the opening of the authentication and waits for a
 * line. DesktopBus holds no state: both its methods fetch Qt's shared session connection and
 * return quietly when it is not connected. Since Qt may wait on a silent bus, the probe has to
 * come before the first use of that connection.
 */
#include "ui/qt/DesktopBus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/window/window_design.h"

namespace tirn::ui {

namespace {

// Any path will do; docks match the application's URI in the signal.
constexpr const char* kLauncherPath = "/com/canonical/unity/launcherentry/tirn";
constexpr const char* kLauncherInterface = "com.canonical.Unity.LauncherEntry";

// One address of a list: its transport and its key=value pairs, values unescaped.
struct BusAddress {
    std::string transport;
    std::vector<std::pair<std::string, std::string>> keys;
    // The first pair with the key wins. A missing key gives an empty string, so callers cannot
    // tell it from an empty value.
    std::string value(const std::string& key) const {
        for (const auto& [k, v] : keys)
            if (k == key) return v;
        return {};
    }
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns %XX into its byte: %2C gives 2 * 16 + 12 = 44, a comma. A % without two hex digits after
// it stays as it is.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Entries are parted by semicolons, and pairs by commas. "unix:path=/a%2Cb,guid=1" gives the
// transport unix with path "/a,b" and guid "1". Values are unescaped only after the splitting, so
// an escaped comma cannot end a pair. An entry without a colon is skipped, an empty one included,
// and so is a pair without an equals sign.
std::vector<BusAddress> parseAddresses(const std::string& list) {
    std::vector<BusAddress> addresses;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string one = list.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = one.find(':');
        if (colon == std::string::npos) continue;
        BusAddress a{one.substr(0, colon), {}};
        std::size_t at = colon + 1;
        while (at < one.size()) {
            const std::size_t comma = std::min(one.find(',', at), one.size());
            const std::string pair = one.substr(at, comma - at);
            at = comma + 1;
            if (const std::size_t eq = pair.find('='); eq != std::string::npos)
                a.keys.emplace_back(pair.substr(0, eq), unescaped(pair.substr(eq + 1)));
        }
        addresses.push_back(std::move(a));
    }
    return addresses;
}

// Owns its descriptor and closes it on every return from askUnixSocket; a copy would close it
// twice. Non-blocking, so that waiting happens in readyBy, where the deadline holds.
class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Answered and Silent settle the question for the whole list; Unreached sends the caller on to the
// next address.
enum class Answer { Answered, Silent, Unreached };

// Waits for fd to be ready for events until deadline.
bool readyBy(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Worked out anew on each pass, so a signal that interrupts poll does not lengthen the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        // The cast above rounds down, so one millisecond is added: with 2.7 ms left, poll may wait
        // 3 rather than wake early. An error or hang-up also counts as ready, and the caller's
        // next call finds it.
        const int n = ::poll(&p, 1, int(left.count()) + 1);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

// Begins the authentication every client begins with, and waits for the bus's line.
Answer askUnixSocket(const std::string& path, bool abstract, std::chrono::steady_clock::time_point deadline) {
    // Zeroed, which supplies both the leading zero byte of an abstract name and the zero that ends
    // a path.
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof where.sun_path) return Answer::Unreached;
    std::copy(path.begin(), path.end(), where.sun_path + offset);
    // An abstract name is taken by its length, so nothing may be counted after it, while a path
    // counts its closing zero. On Linux, "/run/bus" gives 2 + 0 + 8 + 1 = 11 as a path and 2 + 1 +
    // 8 + 0 = 11 as an abstract name.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    Socket s;
    if (s.fd() < 0) return Answer::Unreached;
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&where), length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return Answer::Unreached;
        if (!readyBy(s.fd(), POLLOUT, deadline)) return Answer::Silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Answer::Unreached;
    }
    QByteArray hello("\0AUTH EXTERNAL ", 16);  // i18n: keep
    hello += QByteArray::number(qulonglong(::getuid())).toHex() + "\r\n";
    // MSG_NOSIGNAL makes a peer that has hung up an ordinary error here instead of a SIGPIPE that
    // could end the program.
    if (::send(s.fd(), hello.constData(), std::size_t(hello.size()), MSG_NOSIGNAL) != hello.size()) return Answer::Unreached;
    char reply[256];
    std::size_t got = 0;
    while (readyBy(s.fd(), POLLIN, deadline)) {
        const ssize_t n = ::recv(s.fd(), reply + got, sizeof reply - got, 0);
        // A connection closed by the other side gives 0 and counts as Unreached. Only a read that
        // had nothing to fetch, or was interrupted, counts as Silent.
        if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR) ? Answer::Silent : Answer::Unreached;
        got += std::size_t(n);
        // Whatever it says (OK, REJECTED, ERROR), it answers.
        if (std::string_view(reply, got).find("\r\n") != std::string_view::npos || got == sizeof reply)
            return Answer::Answered;
    }
    return Answer::Silent;
}

}  // namespace

bool sessionBusAnswers(const std::string& address, std::chrono::milliseconds patience) {
    // One deadline for all addresses, so a long list cannot multiply the patience. An empty list
    // leaves the loop nothing to ask and gives true.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The client takes the first address that it can reach.
    for (const BusAddress& a : parseAddresses(address)) {
        if (a.transport != "unix") return true;
        const std::string path = a.value("path");
        const std::string abstract = a.value("abstract");
        if (path.empty() && abstract.empty()) return true;  // a folder to find the socket in, say
        switch (askUnixSocket(path.empty() ? abstract : path, path.empty(), deadline)) {
        case Answer::Answered: return true;
        case Answer::Silent: return false;
        case Answer::Unreached: break;
        }
    }
    return true;
}

void DesktopBus::showProgress(TaskbarProgress state, double fraction) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, "Update");
    // A failure is the window's to show; the dock only stops showing progress.
    const QVariantMap properties = {{"progress", fraction}, {"progress-visible", state == TaskbarProgress::Running}};
    update << QString("application://%1.desktop").arg(kDesktopEntry) << properties;
    bus.send(update);
}

void DesktopBus::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    const QVariantMap hints = {{"desktop-entry", QString(kDesktopEntry)}};
    // The order and types of these arguments make up the call's signature, so 0u must stay
    // unsigned. Zero asks for a new notification rather than the replacement of an earlier one,
    // and the closing -1 leaves its duration to the desktop.
    notify << QString(design::kAppTitle) << 0u << QString(kDesktopEntry) << summary << body << QStringList() << hints
           << -1;
    bus.send(notify);
}

}  // namespace tirn::ui
