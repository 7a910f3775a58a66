// Loading a file through the Windows file system: UTF-8 paths reach wide
// calls, device names are refused unopened, and other programs' handles on
// the file do not stand in the way unless they allow no reading.
#include <windows.h>

#include <gtest/gtest.h>

#include "image/input_file.h"
#include "image/loader.h"
#include "protocol/short_name.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"
#include "win32/text.h"

namespace tirn::test {
namespace {

// Another program's handle on path, with its access and sharing.
struct Holder {
    Holder(const std::string& path, DWORD access, DWORD share)
        : handle(::CreateFileW(win32::widen(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~Holder() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    HANDLE handle;
};

TEST(WindowsLoading, NamesOutsideTheAnsiCodePageLoad) {
    TempDir dir;
    const std::vector<std::uint8_t> content = patternBytes(1000);
    const LoadResult r = loadImage(dir.write("игра ёлка.rom", content));
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_TRUE(std::equal(content.begin(), content.end(), r.image.bytes.begin()));
    EXPECT_EQ(r.image.dataSize(), 1024);
}

TEST(WindowsLoading, NotARegularFile) {
    TempDir dir;
    for (const std::string& path :
         {dir.path(), std::string("NUL"), std::string("CON"), std::string("COM1"), std::string("\\\\.\\COM1")}) {
        const LoadResult r = loadImage(path);
        EXPECT_EQ(r.failure, LoadFailure::NotAFile) << path;
        EXPECT_EQ(r.reason, "") << path;  // no system's words: the loader's caller says it
    }
}

TEST(WindowsLoading, MissingFileSaysWhy) {
    TempDir dir;
    const std::string path = dir.path() + "/none.rom";
    const LoadResult r = loadImage(path);
    EXPECT_EQ(r.failure, LoadFailure::NotAFile);
    // The system's own text follows, on one line and without its full stop.
    EXPECT_EQ(r.path, path);
    ASSERT_FALSE(r.reason.empty());
    EXPECT_EQ(r.reason.find_first_of("\r\n"), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.back(), '.') << r.reason;
}

TEST(WindowsLoading, OtherProgramsHandles) {
    struct Case {
        const char* what;
        DWORD access, share;
        bool loads;
    };
    const Case cases[] = {
        {"being written by another program", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"open for reading alone", GENERIC_READ, FILE_SHARE_READ, true},
        {"held with no sharing at all", GENERIC_READ, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.write("held.rom", patternBytes(300));
        const Holder other(path, c.access, c.share);
        ASSERT_NE(other.handle, INVALID_HANDLE_VALUE);
        const LoadResult r = loadImage(path);
        EXPECT_EQ(r.ok(), c.loads) << r.reason;
        if (!c.loads) {
            EXPECT_EQ(r.failure, LoadFailure::ReadError);
            EXPECT_EQ(r.failedStep, FileStep::Opening) << r.reason;
            EXPECT_FALSE(r.reason.empty());
        }
    }
}

// The name the controller gets is the file's own, whichever separator ends its folders.
TEST(WindowsLoading, TheFileNameEndsAtAnySeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\work\\longfilename.rom", "longfile.rom"},
        {"D:\\disk.edd", "disk.edd"},
        {"D:disk.edd", "disk.edd"},
        {"C:/work/game.com", "game.com"},
        {"\\\\server\\share\\my.program.data", "my.program.d"},
    };
    for (auto [path, name] : cases) EXPECT_EQ(protocol::shortName(fileNameOf(path)), name) << path;
}

}  // namespace
}  // namespace tirn::test
