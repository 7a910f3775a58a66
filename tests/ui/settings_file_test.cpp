// The window's settings file on Linux: what it gives back, as Qt's settings
// format has it; every file it cannot use ending in the initial values and one
// line, never in a refusal to start; and every file that is not its own left
// to the byte.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testkit/tempfile.h"
#include "ui/qt/SettingsFile.h"

namespace tirn::test {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
namespace key = settings_key;
using Contents = SettingsStore::Contents;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const i18n::Catalogue& english() {
    static const i18n::Catalogue catalogue(i18n::kOtherLanguage);
    return catalogue;
}

LoadedSettings load(SettingsStore& store) { return loadWindowSettings(store, english()); }

WindowSettings someSettings() {
    WindowSettings s;
    s.comNumber = 12;
    s.speedItem = 0;
    s.startAddress = "A000h";
    s.dialog = {"/home/u/Вектор, игры", 2};
    return s;
}

// The window's own place, and a file the user named.
ui::SettingsFile own(const std::string& path) { return ui::SettingsFile({path}); }
ui::SettingsFile named(const std::string& path) { return ui::SettingsFile({path, true}); }

// Permissions bind everyone but root, who reads and writes whatever they say.
bool permissionsBind() { return ::geteuid() != 0; }

TEST(SettingsFile, WhatIsWrittenIsReadBackByTheNextRun) {
    TempDir dir;
    const std::string path = dir.path() + "/made/here/tirn.conf";
    EXPECT_EQ(own(path).write(storedValues(someSettings())), "");
    ui::SettingsFile next = own(path);
    const LoadedSettings loaded = load(next);
    EXPECT_EQ(loaded.settings, someSettings());
    EXPECT_EQ(loaded.warning, "");
    EXPECT_EQ(namesIn(dir.path() + "/made/here"), std::vector<std::string>{"tirn.conf"}) << "nothing left beside it";
}

TEST(SettingsFile, NothingThereIsNothingToSay) {
    TempDir dir;
    ui::SettingsFile file = own(dir.path() + "/tirn.conf");
    const LoadedSettings loaded = load(file);
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_EQ(loaded.warning, "");
}

// Texts as Qt's settings format writes them, to the byte: files QSettings
// wrote for the window before are read the same way, and each text comes back
// as it was.
TEST(SettingsFile, WritesAsQtDoesAndReadsItBack) {
    const std::string folders[] = {
        "/home/u/Вектор, игры", "/tmp/a;b=c", " lead", "trail ", "/q\"uote\\back", "@home", "@@x",
        "/ctl\x01" "1f\tz\n",   "/x\x1f" "a", "",       "/\x7f",  "C:\\\\",
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        WindowSettings s = someSettings();
        s.dialog.folder = folder;
        const StoredValues values = storedValues(s);
        TempDir dir;
        ui::SettingsFile ours = own(dir.path() + "/ours.conf");
        ASSERT_EQ(ours.write(values), "");
        {
            QSettings qt(QString::fromStdString(dir.path() + "/qt.conf"), QSettings::IniFormat);
            for (const auto& [k, v] : values)
                qt.setValue(QString::fromStdString(k), v.kind == StoredValue::Kind::Number
                                                           ? QString::number(v.number)
                                                           : QString::fromStdString(v.text));
        }
        EXPECT_EQ(readText(dir.path() + "/ours.conf"), readText(dir.path() + "/qt.conf"));
        const Contents back = ours.read({key::kComNumber, key::kSpeed, key::kStartAddress, key::kOpenFolder, key::kOpenFilter});
        EXPECT_EQ(back.trouble, Contents::Trouble::None) << back.problem;
        EXPECT_EQ(back.values.at(key::kOpenFolder), StoredValue::of(folder));
    }
}

// What is not the window's settings, wherever the user named it: the initial
// values and one line at the start; never written over, to the byte.
TEST(SettingsFile, AFileNotTheWindowsIsLeftAsItIs) {
    std::string journal;
    for (int day = 0; journal.size() < 360 * 1024; ++day)
        journal += "day " + std::to_string(day) + ": soldered the TIRN cable, sent GAME.ROM at 9600 baud, all well\n";
    const struct {
        const char* what;
        std::string content;
        const char* why;
    } cases[] = {
        {"a journal of 360 KB", journal, "it is larger than 64 KB"},
        {"a binary file", "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0"s, "it is not a text file"},
        {"not UTF-8", "[General]\ncomNumber=3\nopenFolder=/home/\xe8\xe3\xf0\xfb\n", "it is not a text file"},
        {"notes", "# the cable\nTODO: solder the cable; buy DB9\nspeed 9600, 8N1\n", "it has lines that are no settings"},
        {"a key of another program", "[General]\ncomNumber=3\nlastFile=/tmp/a.rom\n", "it has lines that are no settings"},
        {"another section", "[General]\ncomNumber=3\n[Window]\nwidth=300\n", "it has lines that are no settings"},
        {"a comment", "[General]\n; written by hand\ncomNumber=3\n", "it has lines that are no settings"},
        {"broken lines", "[General\ncomNumber=7\n=\n", "it has lines that are no settings"},
        {"an unfinished quote", "[General]\nopenFolder=\"/home\n", "it has lines that are no settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path() + "/journal.txt";
        writeText(path, c.content);
        ui::SettingsFile file = named(path);
        const LoadedSettings loaded = load(file);
        EXPECT_EQ(loaded.settings, WindowSettings{});
        EXPECT_EQ(loaded.warning, path + " is not the window's settings (" + c.why +
                                      "): the window leaves it as it is, starts with its initial values and keeps "
                                      "nothing there");
        EXPECT_TRUE(loaded.keepsNothing);
        EXPECT_EQ(file.write(storedValues(someSettings())), c.why);
        EXPECT_EQ(readText(path), c.content);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"journal.txt"});
    }
}

// In the window's own place nobody else keeps a file: one there that is not
// its settings was its own, spoilt. It is moved aside under a name that says
// so and that nothing had yet, and the window writes a new one.
TEST(SettingsFile, ABrokenFileInItsOwnPlaceIsMovedAsideAndWrittenAnew) {
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf";
    writeText(path + ".broken", "an older one");
    const std::string broken = "[General]\ncomNumber=3\n\0\0\xff garbage"s;
    writeText(path, broken);
    ui::SettingsFile file = own(path);
    const LoadedSettings loaded = load(file);
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_EQ(loaded.warning, path + " was not the window's settings (it is not a text file): it is kept as " + path +
                                  ".broken.1, and the window starts with its initial values");
    EXPECT_FALSE(loaded.keepsNothing);
    EXPECT_EQ(readText(path + ".broken.1"), broken);
    EXPECT_EQ(readText(path + ".broken"), "an older one");
    EXPECT_FALSE(fs::exists(path));

    EXPECT_EQ(file.write(storedValues(someSettings())), "");
    EXPECT_EQ(load(file).settings, someSettings());
    EXPECT_EQ(load(file).warning, "");
}

// A folder or a pipe is no file of anyone's settings: left where it is, even
// in the window's own place, and read as a file a pipe would never end.
TEST(SettingsFile, WhatIsNoFileIsLeftWhereItIs) {
    for (const bool userNamed : {true, false}) {
        for (const bool pipe : {false, true}) {
            SCOPED_TRACE(std::string(userNamed ? "named " : "own ") + (pipe ? "pipe" : "folder"));
            TempDir dir;
            const std::string path = dir.path() + "/tirn.conf";
            pipe ? (void)::mkfifo(path.c_str(), 0600) : (void)fs::create_directory(path);
            ui::SettingsFile file(SettingsFileName{path, userNamed});
            EXPECT_EQ(load(file).warning, path + " is not the window's settings (it is not a regular file): the window "
                                                 "leaves it as it is, starts with its initial values and keeps nothing "
                                                 "there");
            EXPECT_EQ(file.write(storedValues(someSettings())), "it is not a regular file");
            EXPECT_EQ(fs::status(path).type(), pipe ? fs::file_type::fifo : fs::file_type::directory);
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tirn.conf"});
        }
    }
}

TEST(SettingsFile, AnUnreadableFileIsSaidAndLeft) {
    if (!permissionsBind()) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf";
    writeText(path, "[General]\ncomNumber=3\n");
    ::chmod(path.c_str(), 0);
    ui::SettingsFile file = own(path);
    const LoadedSettings loaded = load(file);
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_EQ(loaded.warning, "cannot read the window's settings in " + path +
                                  ": Permission denied; the window starts with its initial values and keeps nothing there");
    EXPECT_EQ(file.write(storedValues(someSettings())), "Permission denied");
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(readText(path), "[General]\ncomNumber=3\n");
}

// Out of range, or of a kind this program never writes (a list, Qt's own
// encoding of bytes): that value alone gives way, and the file is the window's.
TEST(SettingsFile, AValueItCannotUseGivesWayAlone) {
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf";
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"comNumber=25", "comNumber is not a number from 1 to 20"},
        {"comNumber=3, 4", "comNumber is not a number from 1 to 20"},
        {"speed=9601", "speed is not one of the listed speeds"},
        {"startAddress=@ByteArray(0100h)", "startAddress is not a start address written XX00h"},
        {"openFilter=7", "openFilter is not a number from 0 to 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeText(path, std::string("[General]\nspeed=4800\nstartAddress=2000h\n") + c.line + "\n");
        ui::SettingsFile file = own(path);
        const LoadedSettings loaded = load(file);
        EXPECT_NE(loaded.warning.find(c.said), std::string::npos) << loaded.warning;
        const std::string k = std::string(c.line).substr(0, std::string(c.line).find('='));
        EXPECT_EQ(loaded.settings.speedItem, k == key::kSpeed ? kDefaultSpeedItem : 2);
        EXPECT_EQ(loaded.settings.startAddress, k == key::kStartAddress ? "0100h" : "2000h");
        EXPECT_EQ(loaded.settings.comNumber, 1);
        EXPECT_FALSE(loaded.keepsNothing);
    }
}

// Through a link, as dotfile managers leave one, the file it leads to is
// written; the link stays.
TEST(SettingsFile, ALinkLeadsToTheFileWritten) {
    TempDir dir;
    fs::create_directory(dir.path() + "/dotfiles");
    const std::string real = dir.path() + "/dotfiles/tirn.conf", path = dir.path() + "/tirn.conf";
    writeText(real, "[General]\ncomNumber=3\n");
    fs::create_symlink(real, path);
    EXPECT_EQ(own(path).write(storedValues(someSettings())), "");
    EXPECT_TRUE(fs::is_symlink(path));
    ui::SettingsFile file = own(real);
    EXPECT_EQ(load(file).settings, someSettings());
}

// A write that fails leaves what was there as it was, nothing beside it, and
// says why in the system's words; a full disk never leaves half a file.
TEST(SettingsFile, AWriteThatFailsLeavesTheFileAsItWas) {
    TempDir dir;
    // Where a folder should be, a file: refused whoever writes.
    writeText(dir.path() + "/tirn", "not a folder");
    EXPECT_EQ(own(dir.path() + "/tirn/tirn.conf").write(storedValues(someSettings())), "Not a directory");
    EXPECT_EQ(readText(dir.path() + "/tirn"), "not a folder");

    // A disk that takes no more than a few bytes of a file.
    const std::string path = dir.path() + "/tirn.conf", before = "[General]\ncomNumber=3\n";
    writeText(path, before);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{16, limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failure = own(path).write(storedValues(someSettings()));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failure, "File too large");
    EXPECT_EQ(readText(path), before);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"tirn", "tirn.conf"}));
}

// A file made read-only pins the settings: a change is refused, once told
// (window_settings_test shows the telling), and the file stays to the byte.
// Root may write any file: the mode is what says it.
TEST(SettingsFile, AReadOnlyFileIsLeftAsItIs) {
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf", before = "[General]\ncomNumber=3\n";
    writeText(path, before);
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(own(path).write(storedValues(someSettings())), "it is read-only, and the window leaves it so");
    EXPECT_EQ(readText(path), before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tirn.conf"});
}

// A file kept private stays so when a change replaces it. (That the new file
// is on the disk before it is renamed over the old, fsync, shows only when
// the power fails: no test here.)
TEST(SettingsFile, TheReplacementKeepsTheMode) {
    for (const mode_t mode : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string path = dir.path() + "/tirn.conf";
        writeText(path, "[General]\ncomNumber=3\n");
        ::chmod(path.c_str(), mode);
        ASSERT_EQ(own(path).write(storedValues(someSettings())), "");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// Files a user edited by hand, in an editor that saves them its own way, are
// still the window's settings: read, and not moved aside.
TEST(SettingsFile, HandEditedFilesAreStillTheWindows) {
    const struct {
        const char* how;
        std::string text;
    } cases[] = {
        {"no newline after a last Cyrillic letter", "[General]\ncomNumber=4\nopenFolder=/home/u/игры"},
        {"a byte-order mark", "\xEF\xBB\xBF[General]\ncomNumber=4\nopenFolder=/home/u/игры\n"},
        {"CRLF lines", "[General]\r\ncomNumber=4\r\nopenFolder=/home/u/игры\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        const std::string path = dir.path() + "/tirn.conf";
        writeText(path, c.text);
        const Contents back = own(path).read({key::kComNumber, key::kOpenFolder});
        EXPECT_EQ(back.trouble, Contents::Trouble::None) << back.problem;
        ASSERT_EQ(back.values.size(), 2u);
        EXPECT_EQ(back.values.at(key::kComNumber), StoredValue::of(std::string("4")));
        EXPECT_EQ(back.values.at(key::kOpenFolder), StoredValue::of(std::string("/home/u/игры")));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tirn.conf"});
    }
}

// A folder that refuses new files: by its permissions, or for root by the
// file system's immutable flag. Whether it refuses; undone when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0555);
        if (!permissionsBind()) immutable(true);
    }
    ~ReadOnlyFolder() {
        immutable(false);
        ::chmod(path_.c_str(), 0755);
    }
    bool refuses() const {
        const std::string probe = path_ + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    void immutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    std::string path_;
};

TEST(SettingsFile, AReadOnlyFolderIsSaidWithItsReason) {
    TempDir dir;
    const std::string folder = dir.path() + "/tirn", path = folder + "/tirn.conf";
    fs::create_directory(folder);
    const std::string before = "[General]\ncomNumber=3\n";
    writeText(path, before);
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.refuses()) GTEST_SKIP() << "this file system lets root write in any folder";
    ui::SettingsFile file = own(path);
    EXPECT_EQ(load(file).settings.comNumber, 3);
    const std::string failure = file.write(storedValues(someSettings()));
    EXPECT_TRUE(failure == "Permission denied" || failure == "Operation not permitted") << failure;
    EXPECT_EQ(readText(path), before);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"tirn.conf"});
}

}  // namespace
}  // namespace tirn::test
