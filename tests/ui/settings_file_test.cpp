// The window's settings file on Linux: what Qt's settings format gives back,
// and every file the window cannot use, read or write, each ending in the
// initial values and one line, never in a refusal to start.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/tempfile.h"
#include "ui/qt/SettingsFile.h"

namespace tirn::test {
namespace {

using namespace std::string_literals;
namespace key = settings_key;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

WindowSettings someSettings() {
    WindowSettings s;
    s.comNumber = 12;
    s.speedItem = 0;
    s.startAddress = "A000h";
    s.dialog = {"/home/u/Вектор, игры", 2};
    return s;
}

// Permissions bind everyone but root, who reads and writes whatever they say.
bool permissionsBind() { return ::geteuid() != 0; }

TEST(SettingsFile, WhatIsWrittenIsReadBackByTheNextRun) {
    TempDir dir;
    const std::string path = dir.path() + "/made/here/tirn.conf";
    EXPECT_EQ(ui::SettingsFile(path).write(storedValues(someSettings())), "");
    ui::SettingsFile next(path);
    const LoadedSettings loaded = loadWindowSettings(next, i18n::Catalogue(i18n::kOtherLanguage));
    EXPECT_EQ(loaded.settings, someSettings());
    EXPECT_EQ(loaded.warning, "");
}

TEST(SettingsFile, NothingThereIsNothingToSay) {
    TempDir dir;
    ui::SettingsFile file(dir.path() + "/tirn.conf");
    const LoadedSettings loaded = loadWindowSettings(file, i18n::Catalogue(i18n::kOtherLanguage));
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_EQ(loaded.warning, "");
}

TEST(SettingsFile, AFileItCannotReadGivesTheInitialWindowAndOneLine) {
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"binary", [&] { writeText(path, "[General]\ncomNumber=3\n\0\x01\x02"s); }, "it is not a text file"},
        {"not UTF-8", [&] { writeText(path, "[General]\ncomNumber=3\nopenFolder=/home/\xe8\xe3\xf0\xfb\n"); },
         "it is not a text file"},
        {"broken lines", [&] { writeText(path, "[General\ncomNumber=7\n=\n"); }, "it has lines that are no settings"},
        {"too long", [&] { writeText(path, "[General]\ncomNumber=3\n" + std::string(70000, '#')); },
         "it is larger than 64 KB"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, "it is not a regular file"},
        // Read as a file, a pipe would never end.
        {"a pipe", [&] { ::mkfifo(path.c_str(), 0600); }, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        ui::SettingsFile file(path);
        const LoadedSettings loaded = loadWindowSettings(file, i18n::Catalogue(i18n::kOtherLanguage));
        EXPECT_EQ(loaded.settings, WindowSettings{});
        EXPECT_EQ(loaded.warning, "cannot read the window's settings in " + path + ": " + c.why +
                                      "; it starts with its initial values");
    }
}

TEST(SettingsFile, AnUnreadableFileIsSaid) {
    if (!permissionsBind()) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf";
    writeText(path, "[General]\ncomNumber=3\n");
    ::chmod(path.c_str(), 0);
    ui::SettingsFile file(path);
    const LoadedSettings loaded = loadWindowSettings(file, i18n::Catalogue(i18n::kOtherLanguage));
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_NE(loaded.warning.find("Permission denied"), std::string::npos) << loaded.warning;
}

// Out of range, or of a kind this program never writes (a list, Qt's own
// encoding of bytes): that value alone gives way.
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
        ui::SettingsFile file(path);
        const LoadedSettings loaded = loadWindowSettings(file, i18n::Catalogue(i18n::kOtherLanguage));
        EXPECT_NE(loaded.warning.find(c.said), std::string::npos) << loaded.warning;
        const std::string k = std::string(c.line).substr(0, std::string(c.line).find('='));
        EXPECT_EQ(loaded.settings.speedItem, k == key::kSpeed ? kDefaultSpeedItem : 2);
        EXPECT_EQ(loaded.settings.startAddress, k == key::kStartAddress ? "0100h" : "2000h");
        EXPECT_EQ(loaded.settings.comNumber, 1);
    }
}

// A file of ours that was spoilt is written anew; anything else in its place is left as it is.
TEST(SettingsFile, WritingMendsASpoiltFileOnly) {
    TempDir dir;
    const std::string path = dir.path() + "/tirn.conf";
    writeText(path, "\0\0\xff garbage"s);
    ui::SettingsFile file(path);
    EXPECT_EQ(file.write(storedValues(someSettings())), "");
    EXPECT_EQ(loadWindowSettings(file, i18n::Catalogue(i18n::kOtherLanguage)).settings, someSettings());
    EXPECT_EQ(loadWindowSettings(file, i18n::Catalogue(i18n::kOtherLanguage)).warning, "");

    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(file.write(storedValues(someSettings())), "it is not a regular file");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SettingsFile, AFolderItCannotWriteInIsSaidWithItsReason) {
    TempDir dir;
    // Where a folder should be, a file: refused whoever writes.
    writeText(dir.path() + "/tirn", "not a folder");
    EXPECT_EQ(ui::SettingsFile(dir.path() + "/tirn/tirn.conf").write(storedValues(someSettings())), "Not a directory");

    if (!permissionsBind()) GTEST_SKIP() << "root writes in any folder";
    const std::string folder = dir.path() + "/read-only";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0555);
    EXPECT_EQ(ui::SettingsFile(folder + "/tirn.conf").write(storedValues(someSettings())), "Permission denied");
    ::chmod(folder.c_str(), 0755);
}

}  // namespace
}  // namespace tirn::test
