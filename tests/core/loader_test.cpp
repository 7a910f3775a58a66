#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "form/texts.h"
#include "image/EInOutError.h"
#include "image/shortname.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Loading, SizeRules) {
    struct Case {
        int size;
        bool ok;
        int dataSize;
        const char* blocks;
        const char* startBox;
    };
    const Case cases[] = {
        {262144, true, 262144, "1024", "0000h"},
        {262145, false, 0, "0", "0100h"},
        {261889, true, 262144, "1024", "0100h"},
        {1000, true, 1024, "4", "0100h"},
        {256, true, 256, "1", "0100h"},
        {1, true, 256, "1", "0100h"},
        {0, true, 0, "0", "0100h"},
        {400000, false, 0, "0", "0100h"},
    };
    for (const auto& c : cases) {
        Rig rig;
        const Bytes content = patternBytes(std::size_t(c.size));
        EXPECT_EQ(rig.load(content), c.ok) << c.size;
        TForm1& f = *rig.form;
        EXPECT_EQ(f.DataSize, c.dataSize) << c.size;
        EXPECT_EQ(rig.view.texts[Edit::Edt_kol], c.blocks) << c.size;
        EXPECT_EQ(rig.view.texts[Edit::StartBox], c.startBox) << c.size;
        EXPECT_EQ(rig.view.panels[1], c.ok ? texts::kFileRead : texts::kFileNotRead) << c.size;
        EXPECT_EQ(rig.view.panels[2], c.ok ? std::to_string(c.dataSize) + " Байт." : "") << c.size;
        EXPECT_EQ(rig.view.colour(), c.ok ? StatusColour::Green : StatusColour::Red) << c.size;
        EXPECT_EQ(rig.view.progressPos, 0) << c.size;
        if (c.ok) {
            EXPECT_TRUE(std::equal(content.begin(), content.end(), f.FileBuf.begin())) << c.size;
            EXPECT_EQ(rig.view.texts[Edit::Edt_z_name], "file.rom");
        }
    }
}

TEST(Loading, ProgressEvery256BytesWithEventsRun) {
    Rig rig;
    std::vector<int> seen;
    rig.view.onProcessEvents = [&] { seen.push_back(rig.view.progressPos); };
    rig.load(patternBytes(1000));
    EXPECT_EQ(rig.view.progressMax, 1000);
    EXPECT_EQ(seen, (std::vector<int>{256, 512, 768}));
}

TEST(Loading, FailuresKeepTheLastNameAndDropTheLoad) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(300), "first.com"));
    EXPECT_TRUE(rig.view.enabled[Button::Btn_z_tirn]);

    struct Case {
        const char* what;
        std::optional<std::string> chosen;
    };
    TempDir dir;
    const Case cases[] = {{"cancelled", std::nullopt}, {"missing", dir.path() + "/nothing.rom"}, {"a folder", dir.path()}};
    for (const auto& c : cases) {
        rig.view.chosen = c.chosen;
        rig.form->FileOpen1Execute();
        EXPECT_FALSE(rig.form->FileLoaded) << c.what;
        EXPECT_EQ(rig.form->DataSize, 0) << c.what;
        EXPECT_EQ(rig.view.panels[1], texts::kFileNotRead) << c.what;
        EXPECT_EQ(rig.view.texts[Edit::Edt_kol], "0") << c.what;
        EXPECT_EQ(rig.view.texts[Edit::Edt_z_name], "first.com") << c.what;
        EXPECT_FALSE(rig.view.enabled[Button::Btn_z_tirn]) << c.what;
    }
}

TEST(Loading, ReadFailureRaisesAndLeavesTheWindowAsItWas) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(300), "first.com"));
    const auto panels = rig.view.panels;
    const auto colours = rig.view.colours.size();
    // A regular file whose read fails at offset 0.
    rig.view.chosen = "/proc/self/mem";
    try {
        rig.form->FileOpen1Execute();
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("/proc/self/mem"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("reading"), std::string::npos) << e.what();
    }
    EXPECT_EQ(rig.form->DataSize, 0);
    EXPECT_TRUE(rig.form->FileLoaded);
    EXPECT_EQ(rig.view.panels, panels);
    EXPECT_EQ(rig.view.colours.size(), colours);
    EXPECT_EQ(rig.view.texts[Edit::Edt_z_name], "first.com");
    EXPECT_TRUE(rig.view.enabled[Button::Btn_z_tirn]);
    EXPECT_TRUE(rig.view.enabled[Button::Btn_z_open]);
    EXPECT_FALSE(rig.form->loading());
}

TEST(Loading, UnopenableFileRaisesWithItsName) {
    TempDir dir;
    std::string p = dir.write("locked.rom", {1, 2, 3});
    ::chmod(p.c_str(), 0);
    // Permissions do not bind root, but this write-only sysctl file stays unreadable even for root.
    if (::geteuid() == 0) p = "/proc/sys/vm/drop_caches";
    if (::access(p.c_str(), F_OK) != 0) GTEST_SKIP() << p << " is not here";
    Rig rig;
    rig.view.chosen = p;
    try {
        rig.form->FileOpen1Execute();
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("opening"), std::string::npos) << e.what();
    }
}

TEST(Loading, ReadOnlyFileLoads) {
    TempDir dir;
    const std::string p = dir.write("ro.bin", patternBytes(10));
    ::chmod(p.c_str(), 0444);
    Rig rig;
    rig.view.chosen = p;
    rig.form->FileOpen1Execute();
    EXPECT_TRUE(rig.form->FileLoaded);
}

TEST(Loading, PaddingNeverCarriesAnEarlierFile) {
    Rig rig;
    ASSERT_TRUE(rig.load(Bytes(600, 0xFF)));
    ASSERT_TRUE(rig.load(Bytes(300, 0x11)));
    for (int i = 300; i < 512; ++i) ASSERT_EQ(rig.form->FileBuf[i], 0) << i;
    // A file too long leaves nothing of itself to pad a later one either.
    rig.load(Bytes(kImageMax + 1, 0xEE));
    ASSERT_TRUE(rig.load(Bytes(1, 0x22)));
    for (int i = 1; i < 256; ++i) ASSERT_EQ(rig.form->FileBuf[i], 0) << i;
}

TEST(Loading, RefusedWhileATransferRuns) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(512)));
    rig.form->Btn_z_tirnClick();
    EXPECT_FALSE(rig.view.enabled[Button::Btn_z_open]);
    TempDir dir;
    rig.view.chosen = dir.write("other.rom", Bytes(256, 0));
    rig.form->FileOpen1Execute();
    EXPECT_EQ(rig.form->DataSize, 512);
    EXPECT_EQ(rig.form->FileBuf[0], patternBytes(512)[0]);
    rig.form->Btn_z_tirnClick();  // stop
    EXPECT_TRUE(rig.view.enabled[Button::Btn_z_open]);
}

TEST(Loading, NothingElseStartsWhileReading) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(256)));
    TempDir dir;
    const std::string big = dir.write("big.rom", patternBytes(4096, 2));
    rig.view.chosen = big;
    int nested = 0;
    rig.view.onProcessEvents = [&] {
        EXPECT_FALSE(rig.view.enabled[Button::Btn_z_open]);
        EXPECT_FALSE(rig.view.enabled[Button::Btn_z_tirn]);
        if (nested++ == 0) {
            rig.view.chosen = dir.write("small.rom", Bytes(10, 0));
            rig.form->FileOpen1Execute();
            rig.form->Btn_z_tirnClick();
            rig.view.chosen = big;
        }
    };
    rig.form->FileOpen1Execute();
    EXPECT_EQ(rig.form->DataSize, 4096);
    EXPECT_EQ(rig.view.texts[Edit::Edt_z_name], "big.rom");
    EXPECT_EQ(rig.form->SendState, 0);
    EXPECT_TRUE(rig.port->writes.empty());
    EXPECT_TRUE(rig.view.enabled[Button::Btn_z_open]);
    EXPECT_TRUE(rig.view.enabled[Button::Btn_z_tirn]);
}

TEST(ShortName, Rules) {
    const std::pair<const char*, const char*> cases[] = {
        {"/work/longfilename.rom", "longfile.rom"},
        {"/work/my.program.data", "my.program.d"},
        {"/disk.edd", "disk.edd"},
        {"disk.edd", "disk.edd"},
        {"/a/b/abcdefgh.rom", "abcdefgh.rom"},
        {"/a/abcdefgh.html", "abcdefgh.htm"},
        {"/a/averyverylongname", "averyverylon"},
        {"/a/.hidden", ".hidden"},
        {"/a/.averyverylongname", ".averyverylo"},
        {"/a/name.", "name."},
        {"/a/dir.d/", ""},
    };
    for (auto [path, name] : cases) EXPECT_EQ(ShortName(path), name) << path;
}

TEST(ShortName, CyrillicCountsAsOneCharacterEach) {
    Rig rig;
    ASSERT_TRUE(rig.load(Bytes(10, 1), "длинноеимя.rom"));
    EXPECT_EQ(rig.view.texts[Edit::Edt_z_name], "длинноеи.rom");
}

}  // namespace
}  // namespace tirn::test
