#include "ui/qt/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "app/texts/notice_texts.h"

namespace tirn::ui {

namespace {

using Trouble = SettingsStore::Contents::Trouble;

// Far more than the few values the window writes; anything longer is no file of ours.
constexpr off_t kMaxBytes = 64 * 1024;
// The section Qt's settings format keeps a program's keys in.
constexpr std::string_view kSection = "[General]";

std::string systemWords(int error) { return std::strerror(error); }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for its answer: a write the disk refused may show only here.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        if (more == 0 || i + more >= bytes.size()) return false;
        char32_t c = b & (0x3F >> more);
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and what lies beyond Unicode are no UTF-8.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[more] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        i += more + 1;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A text as Qt's settings format writes it: "\" escapes quotes, itself and
// control characters (a hexadecimal escape makes the digits after it escapes
// too, so that they are not read as its own), an "@" at the start is doubled,
// and the whole is quoted when it holds ",", ";" or "=" or has a space at an end.
std::string escaped(const std::string& text) {
    const std::string s = text.starts_with('@') ? "@" + text : text;
    std::string out;
    bool quote = false, escapeHexDigit = false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == ';' || ch == ',' || ch == '=') quote = true;
        if (escapeHexDigit && isHexDigit(ch)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%x", c);
            out += hex;
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case '\0': out += "\\0"; escapeHexDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\': out += '\\'; out += ch; break;
        default:
            if (c <= 0x1F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%x", c);
                out += hex;
                escapeHexDigit = true;
            } else {
                out += ch;  // UTF-8 as it is
            }
        }
    }
    if (quote || out.starts_with(' ') || out.ends_with(' ')) out = '"' + out + '"';
    return out;
}

std::string fileText(const StoredValues& values) {
    std::string text(kSection);
    text += '\n';
    for (const auto& [key, value] : values) {
        if (value.kind == StoredValue::Kind::Number)
            text += key + "=" + std::to_string(value.number) + "\n";
        else if (value.kind == StoredValue::Kind::Text)
            text += key + "=" + escaped(value.text) + "\n";
    }
    return text;
}

// A value as Qt's settings format reads it back: quotes and escapes undone; a
// list (a "," outside quotes) or Qt's own encoding of another type ("@Variant(...)")
// is a value of another kind. Nothing for what Qt would not have written.
std::optional<StoredValue> valueOf(std::string_view raw) {
    std::string text;
    bool inQuotes = false, list = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char ch = raw[i];
        if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == '\\') {
            if (++i == raw.size()) return std::nullopt;
            const char e = raw[i];
            static constexpr std::string_view kFrom = "abfnrtv\"'?\\", kTo = "\a\b\f\n\r\t\v\"'?\\";
            if (const auto at = kFrom.find(e); at != std::string_view::npos) {
                text += kTo[at];
            } else if (e == 'x') {
                std::size_t j = i + 1;
                char32_t c = 0;
                for (; j < raw.size() && isHexDigit(raw[j]) && c <= 0x10FFFF; ++j)
                    c = c * 16 + char32_t(raw[j] <= '9' ? raw[j] - '0' : (raw[j] | 0x20) - 'a' + 10);
                if (j == i + 1 || c > 0x10FFFF) return std::nullopt;
                appendUtf8(text, c);
                i = j - 1;
            } else if (e >= '0' && e <= '7') {
                std::size_t j = i;
                char32_t c = 0;
                for (; j < raw.size() && j < i + 3 && raw[j] >= '0' && raw[j] <= '7'; ++j) c = c * 8 + char32_t(raw[j] - '0');
                appendUtf8(text, c);
                i = j - 1;
            } else {
                return std::nullopt;
            }
        } else if (!inQuotes && ch == ',') {
            list = true;
            text += ch;
        } else if (!inQuotes && ch == ';') {
            return std::nullopt;  // a comment after the value: never written
        } else {
            text += ch;
        }
    }
    if (inQuotes) return std::nullopt;
    const StoredValue other{StoredValue::Kind::Other, 0, {}};
    if (list) return other;
    if (text.starts_with("@@")) return StoredValue::of(text.substr(1));
    for (const char* encoded : {"@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point(",
                                "@Invalid("})
        if (text.starts_with(encoded) && text.ends_with(')')) return other;
    return StoredValue::of(std::move(text));
}

// What a path holds, as the store sees it.
struct Found {
    Trouble trouble = Trouble::None;  // None: the window's settings, or nothing at all
    std::string why;
    StoredValues values;
    bool regularFile = false;
    std::optional<mode_t> mode;  // a file of the window's, whose mode its successor keeps
};

Found notOurs(const char* why, bool regularFile = true) { return {Trouble::NotOurs, why, {}, regularFile, {}}; }

// Only lines the window writes: its section, its keys, blank lines.
Found parsed(std::string_view text, const std::vector<std::string>& keys) {
    Found found;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line == kSection) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return notOurs(texts::kSettingsFileNotSettings);
        const std::string key(trimmed(line.substr(0, eq)));
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return notOurs(texts::kSettingsFileNotSettings);
        const auto value = valueOf(trimmed(line.substr(eq + 1)));
        if (!value) return notOurs(texts::kSettingsFileNotSettings);
        found.values[key] = *value;
    }
    return found;
}

Found look(const std::string& path, const std::vector<std::string>& keys) {
    // Looked at before it is opened: opening a device or a pipe is not harmless.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};  // nothing remembered yet
        return {Trouble::Unreadable, systemWords(errno), {}, false, {}};
    }
    if (!S_ISREG(st.st_mode)) return notOurs(texts::kSettingsFileNotRegular, false);
    if (st.st_size > kMaxBytes) return notOurs(texts::kSettingsFileTooLarge);
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return {Trouble::Unreadable, systemWords(errno), {}, true, {}};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return notOurs(texts::kSettingsFileNotRegular, false);
    std::string bytes(std::size_t(kMaxBytes) + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {Trouble::Unreadable, systemWords(errno), {}, true, {}};
        if (n == 0) break;
        got += std::size_t(n);
    }
    if (got > std::size_t(kMaxBytes)) return notOurs(texts::kSettingsFileTooLarge);
    bytes.resize(got);
    if (bytes.find('\0') != std::string::npos || !isUtf8(bytes)) return notOurs(texts::kSettingsFileNotText);
    Found found = parsed(bytes, keys);
    found.regularFile = true;
    if (found.trouble == Trouble::None) found.mode = st.st_mode & 07777;
    return found;
}

// Moves path to a name beside it that says what it is and that nothing has
// yet: tirn.conf.broken, tirn.conf.broken.1, ... Where it went; empty when it stayed.
std::string moveAside(const std::string& path) {
    for (int n = 0; n < 100; ++n) {
        const std::string aside = path + ".broken" + (n ? "." + std::to_string(n) : "");
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // A file system that cannot refuse to replace in a rename: a second
        // name, which fails where the name is taken, then the first one gone.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            if (::unlink(path.c_str()) == 0) return aside;
            ::unlink(aside.c_str());
            return {};
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// Writes text to a new file beside target and renames it over target, so that
// target is the old file or the new one whatever happens meanwhile.
std::string replace(const std::string& target, const std::string& text, std::optional<mode_t> mode) {
    std::string temporary;
    int fd = -1;
    for (int n = 0; fd < 0 && n < 100; ++n) {
        temporary = target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return systemWords(errno);
    }
    if (fd < 0) return systemWords(EEXIST);
    Descriptor file(fd);
    const auto failed = [&](int error) {
        ::unlink(temporary.c_str());
        return systemWords(error);
    };
    if (mode && ::fchmod(file.get(), *mode) != 0) return failed(errno);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(file.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        done += std::size_t(n);
    }
    if (::fsync(file.get()) != 0 || file.close() != 0) return failed(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return failed(errno);
    // The rename lasts once the folder is on the disk too.
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

}  // namespace

SettingsStore::Contents SettingsFile::read(const std::vector<std::string>& keys) {
    Found found = look(name_.path, keys);
    Contents contents;
    contents.values = std::move(found.values);
    contents.trouble = found.trouble;
    contents.problem = std::move(found.why);
    // In the window's own place nobody else keeps a file: what is there was
    // the window's, spoilt, and stays for a look under a name that says so.
    if (found.trouble == Trouble::NotOurs && found.regularFile && !name_.named) {
        if (std::string aside = moveAside(name_.path); !aside.empty()) {
            contents.trouble = Trouble::MovedAside;
            contents.movedTo = std::move(aside);
        }
    }
    return contents;
}

std::string SettingsFile::write(const StoredValues& values) {
    namespace fs = std::filesystem;
    std::error_code failed;
    // Through a link to where it leads, as editors do: the link stays.
    std::string target = name_.path;
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) target = fs::weakly_canonical(target, failed).string();
    if (failed) return failed.message();
    const fs::path file(target);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), failed);
    if (failed) return failed.message();

    std::vector<std::string> keys;
    for (const auto& [key, value] : values) keys.push_back(key);
    const Found found = look(target, keys);
    if (found.trouble != Trouble::None) return found.why;
    // A file nobody may write was made so to pin the settings; a rename would
    // replace it all the same. (Root may write any file: the mode tells.)
    if (found.mode && ((*found.mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return texts::kSettingsFileReadOnly;
    return replace(target, fileText(values), found.mode);
}

}  // namespace tirn::ui
