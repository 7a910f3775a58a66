/*
 * Loads files through a test rig, from the window's file choice or a given path, and checks the
 * padded image, the texts, the buttons and the progress that result. A load drops the earlier file
 * first, reads in 256-byte blocks while letting the window's events run now and then, and ends
 * either with an image padded to whole blocks or with nothing loaded. Because events run in the
 * middle of a read, several tests hook them to press buttons or open the port at that moment. The
 * rig's clock moves only when a test advances it, so the number of event turns is exact. The last
 * tests check the loader's refusals and the shortened file name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/texts/texts.h"
#include "image/loader.h"
#include "protocol/short_name.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;

// Sizes round up to whole 256-byte blocks, and the block count decides what is accepted: up to 256
// blocks for RAM, or exactly 1024 for an image. So 261889 bytes pass, since they round up to 1024
// blocks, while 261888 are exactly 1023 blocks and are refused. Only a file of the full 262144
// bytes moves the start box to 0000h; 261889 bytes leave it at 0100h.
TEST(Loading, SizeRules) {
    struct Case {
        int size;
        bool ok;
        int dataSize;
        const char* blocks;
        const char* startBox;
        const char* refusal = "";  // the size panel's note on a refused file
    };
    // Files above 262144 bytes leave the size panel blank, unlike those refused for RAM or for
    // being empty, so their rows keep the default refusal text.
    const Case cases[] = {
        {262144, true, 262144, "1024", "0000h"},
        {262145, false, 0, "0", "0100h"},
        {261889, true, 262144, "1024", "0100h"},
        {1000, true, 1024, "4", "0100h"},
        {256, true, 256, "1", "0100h"},
        {1, true, 256, "1", "0100h"},
        {65536, true, 65536, "256", "0100h"},
        // More blocks than the one-byte block count can name, and no image.
        {65537, false, 0, "0", "0100h", texts::kFileTooLongForRam},
        {70000, false, 0, "0", "0100h", texts::kFileTooLongForRam},
        {261888, false, 0, "0", "0100h", texts::kFileTooLongForRam},
        // Nothing to send would never complete.
        {0, false, 0, "0", "0100h", texts::kFileEmpty},
        {400000, false, 0, "0", "0100h"},
    };
    for (const auto& c : cases) {
        Rig rig;
        const Bytes content = patternBytes(std::size_t(c.size));
        EXPECT_EQ(rig.load(content), c.ok) << c.size;
        EXPECT_EQ(rig.logic->dataSize(), c.dataSize) << c.size;
        EXPECT_EQ(rig.view.texts[Field::BlockCount], c.blocks) << c.size;
        EXPECT_EQ(rig.view.texts[Field::StartAddress], c.startBox) << c.size;
        EXPECT_EQ(rig.view.panels[1], c.ok ? texts::kFileRead : texts::kFileNotRead) << c.size;
        // The panel gives the padded size, not the file's own: a file of 1 byte shows 256.
        EXPECT_EQ(rig.view.panels[2], c.ok ? std::to_string(c.dataSize) + " Байт." : c.refusal) << c.size;
        EXPECT_EQ(rig.view.colour(), c.ok ? StatusColour::Green : StatusColour::Red) << c.size;
        EXPECT_EQ(rig.view.progressPos, 0) << c.size;
        if (c.ok) {
            // The image may be longer than the file, so only its first content.size() bytes are
            // compared; the padding has a test of its own below.
            EXPECT_TRUE(std::equal(content.begin(), content.end(), rig.logic->loadedImage().bytes.begin())) << c.size;
            EXPECT_EQ(rig.view.texts[Field::FileName], "file.rom");
        }
    }
}

// The 1000 bytes make three full blocks and a rest of 232. The bar's maximum is the file's real
// size, not the padded 1024, and the short last block brings no turn of events, so the positions
// seen stop at 768.
TEST(Loading, ProgressEvery256BytesWithEventsRun) {
    Rig rig;
    std::vector<int> seen;
    // Each turn of the window's events as long as the pause between them.
    rig.view.onProcessEvents = [&] {
        seen.push_back(rig.view.progressPos);
        // Without this step the clock would stand still, and only the first block would get a turn
        // of events.
        rig.clock.advance(30ms);
    };
    rig.load(patternBytes(1000));
    EXPECT_EQ(rig.view.progressMax, 1000);
    EXPECT_EQ(seen, (std::vector<int>{256, 512, 768}));
}

// Cancelling the dialog counts as a failure too: it drops the file loaded before, just as a bad
// path does. The port is open and Send enabled beforehand, so the greying of Send can come only
// from the lost file.
TEST(Loading, FailuresEmptyTheNameAndDropTheLoad) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(300), "first.com"));
    EXPECT_TRUE(rig.view.enabled[Button::Send]);

    struct Case {
        const char* what;
        std::optional<std::string> chosen;
    };
    TempDir dir;
    // The cancelled choice comes first, while first.com is still loaded, so that row is the one to
    // show a load being dropped. The folder does exist, but it is not a regular file.
    const Case cases[] = {{"cancelled", std::nullopt}, {"missing", dir.path() + "/nothing.rom"}, {"a folder", dir.path()}};
    for (const auto& c : cases) {
        rig.view.chosen = c.chosen;
        rig.logic->openFileClicked();
        EXPECT_FALSE(rig.logic->fileLoaded()) << c.what;
        EXPECT_EQ(rig.logic->dataSize(), 0) << c.what;
        EXPECT_EQ(rig.view.panels[1], texts::kFileNotRead) << c.what;
        EXPECT_EQ(rig.view.texts[Field::BlockCount], "0") << c.what;
        EXPECT_EQ(rig.view.texts[Field::FileName], "") << c.what << ": nothing is loaded now";
        EXPECT_FALSE(rig.view.enabled[Button::Send]) << c.what;
    }
}

// A file named on the command line goes the dialog's way, texts and refusals
// alike; only the error box is the dialog's own: the command line's refusal is
// told on its terminal.
TEST(Loading, ANamedFileLoadsAsTheDialogsChoice) {
    TempDir dir;
    const std::string files[] = {
        dir.write("prog.rom", patternBytes(1000)), dir.write("disk.edd", patternBytes(kMaxFileSize)),
        dir.write("empty.rom", {}), dir.write("long.bin", patternBytes(70000)), dir.path() + "/none.rom", dir.path()};
    for (const auto& file : files) {
        // Two fresh rigs for each file, so that neither route starts from what the other, or the
        // file before, has left behind.
        Rig chosen, named;
        chosen.view.chosen = file;
        chosen.logic->openFileClicked();
        named.view.chosen = std::nullopt;  // the dialog stays shut
        named.logic->openFile(file);
        EXPECT_EQ(named.logic->fileLoaded(), chosen.logic->fileLoaded()) << file;
        EXPECT_EQ(named.logic->loadedImage().bytes, chosen.logic->loadedImage().bytes) << file;
        EXPECT_EQ(named.view.panels, chosen.view.panels) << file;
        EXPECT_EQ(named.view.texts, chosen.view.texts) << file;
        EXPECT_EQ(named.view.enabled, chosen.view.enabled) << file;
        EXPECT_EQ(named.view.colours, chosen.view.colours) << file;
        EXPECT_TRUE(named.view.errors.empty()) << file;
        // Exactly one error box for a refused file by way of the dialog, and none for a loaded
        // one; the named route above shows none in either case.
        EXPECT_EQ(chosen.view.errors.size(), chosen.logic->fileLoaded() ? 0u : 1u) << file;
        EXPECT_EQ(named.view.progressMax, chosen.view.progressMax) << file;
        EXPECT_EQ(named.view.processEventsCalls, chosen.view.processEventsCalls) << file;
    }
}

// The bar follows every block read, but the window's events run only as time
// passes: a 256 KB image would otherwise run them a thousand times.
TEST(Loading, TheWindowsEventsRunAsTimePassesNotForEveryBlock) {
    TempDir dir;
    const std::string image = dir.write("disk.edd", patternBytes(kMaxFileSize));
    const struct {
        std::chrono::milliseconds eachTurn;  // how long the window's events take
        int turns;
    } cases[] = {{0ms, 1}, {29ms, 1}, {30ms, kMaxFileSize / 256}};
    // The first block gets its turn at once; the next turn comes when 30 ms have passed since.
    // Here time passes only inside a turn, so turns of 0 or 29 ms never reach the limit and stay
    // at one, while turns of 30 ms let every block have its own: 262144 / 256 = 1024.
    for (const auto& c : cases) {
        Rig rig;
        rig.view.onProcessEvents = [&] { rig.clock.advance(c.eachTurn); };
        rig.view.chosen = image;
        rig.logic->openFileClicked();
        EXPECT_TRUE(rig.logic->fileLoaded());
        EXPECT_EQ(rig.view.processEventsCalls, c.turns) << c.eachTurn.count() << " ms";
    }
}

// Loading must ask for read access only. Asking for write access as well would fail on mode 0444
// for an ordinary user.
TEST(Loading, ReadOnlyFileLoads) {
    TempDir dir;
    const std::string p = dir.write("ro.bin", patternBytes(10));
    ::chmod(p.c_str(), 0444);
    Rig rig;
    rig.view.chosen = p;
    rig.logic->openFileClicked();
    EXPECT_TRUE(rig.logic->fileLoaded());
}

// Padding must be zeros even when a longer file was loaded just before. The 300 bytes of 0x11 pad
// to 512, and bytes 300 to 511 would show 0xFF if the buffer of the 600-byte file were reused
// uncleared.
TEST(Loading, PaddingNeverCarriesAnEarlierFile) {
    Rig rig;
    ASSERT_TRUE(rig.load(Bytes(600, 0xFF)));
    ASSERT_TRUE(rig.load(Bytes(300, 0x11)));
    ASSERT_EQ(rig.logic->loadedImage().bytes.size(), 512u);
    for (int i = 300; i < 512; ++i) ASSERT_EQ(rig.logic->loadedImage().bytes[i], 0) << i;
    // A file too long leaves nothing of itself to pad a later one either.
    rig.load(Bytes(kMaxFileSize + 1, 0xEE));
    // One byte pads to a single block, so bytes 1 to 255 would show 0xEE if the refused file had
    // left anything.
    ASSERT_TRUE(rig.load(Bytes(1, 0x22)));
    ASSERT_EQ(rig.logic->loadedImage().bytes.size(), 256u);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(rig.logic->loadedImage().bytes[i], 0) << i;
}

// While a transfer runs, both the dialog's route and the named one must leave the loaded image
// alone, since it is being sent. The other file has 256 bytes, so a size still at 512 shows that
// neither call took effect.
TEST(Loading, RefusedWhileATransferRuns) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(512)));
    rig.logic->sendButtonClicked();
    EXPECT_FALSE(rig.view.enabled[Button::OpenFile]);
    TempDir dir;
    rig.view.chosen = dir.write("other.rom", Bytes(256, 0));
    rig.logic->openFileClicked();
    rig.logic->openFile(*rig.view.chosen);
    EXPECT_EQ(rig.logic->dataSize(), 512);
    ASSERT_FALSE(rig.logic->loadedImage().bytes.empty());
    EXPECT_EQ(rig.logic->loadedImage().bytes[0], patternBytes(512)[0]);
    rig.logic->sendButtonClicked();  // stop
    EXPECT_TRUE(rig.view.enabled[Button::OpenFile]);
}

// The window's events run in the middle of a read, so a click can arrive before the load is
// finished. Opening another file, by either route, and sending must then do nothing, and the outer
// load must finish as if undisturbed.
TEST(Loading, NothingElseStartsWhileReading) {
    Rig rig;
    rig.openPort();
    ASSERT_TRUE(rig.load(patternBytes(256)));
    TempDir dir;
    const std::string big = dir.write("big.rom", patternBytes(4096, 2));
    rig.view.chosen = big;
    int nested = 0;
    rig.view.onProcessEvents = [&] {
        EXPECT_FALSE(rig.view.enabled[Button::OpenFile]);
        EXPECT_FALSE(rig.view.enabled[Button::Send]);
        // Only the first turn tries the nested calls. If one of them did start a load, its own
        // events would come back to this hook, and without the counter they would nest again.
        if (nested++ == 0) {
            rig.view.chosen = dir.write("small.rom", Bytes(10, 0));
            rig.logic->openFileClicked();
            rig.logic->openFile(*rig.view.chosen);
            rig.logic->sendButtonClicked();
            rig.view.chosen = big;
        }
    };
    rig.logic->openFileClicked();
    EXPECT_EQ(rig.logic->dataSize(), 4096);
    EXPECT_EQ(rig.view.texts[Field::FileName], "big.rom");
    EXPECT_FALSE(rig.logic->session().active());
    EXPECT_TRUE(rig.port->writes.empty());
    EXPECT_TRUE(rig.view.enabled[Button::OpenFile]);
    EXPECT_TRUE(rig.view.enabled[Button::Send]);
}

// Opening a port normally enables Send when a file is loaded. Here it opens on the first turn of
// events, when the earlier 256-byte file is already dropped and the new one is not yet complete,
// so Send must wait for the end of the load.
TEST(Loading, APortOpenedWhileReadingLeavesSendGreyUntilTheFileIsIn) {
    Rig rig;
    ASSERT_TRUE(rig.load(patternBytes(256)));  // a file loaded before: the load under way replaces it
    int events = 0;
    rig.view.onProcessEvents = [&] {
        if (events++ == 0) rig.openPort();
        EXPECT_FALSE(rig.view.enabled[Button::Send]) << "after " << events << " deliveries of progress";
    };
    ASSERT_TRUE(rig.load(patternBytes(1024, 2)));
    ASSERT_TRUE(rig.logic->portOpen());
    EXPECT_TRUE(rig.view.enabled[Button::Send]);
}

// The loader on its own: a value, or why not.
TEST(LoadImage, FailuresSayWhy) {
    // The directory must outlive the loop below, which reads the files made in it.
    TempDir dir;
    const std::string tooLong = dir.write("big.rom", Bytes(kMaxFileSize + 1, 1));
    const struct {
        std::string path;
        LoadFailure failure;
        const char* reason;
    } cases[] = {
        {dir.path(), LoadFailure::NotAFile, "not a regular file"},
        {tooLong, LoadFailure::TooLong, "longer than 262144 bytes"},
        {dir.write("empty.rom", {}), LoadFailure::Empty, "empty"},
        {dir.write("ram.rom", Bytes(65537, 1)), LoadFailure::TooLongForRam, "65537 bytes; a file for RAM holds at most 65536"},
    };
    for (const auto& c : cases) expectRefused(c.path, c.failure, c.reason);
}

// Two cuts explain these results: the part before the first dot is held to eight characters, then
// the whole to twelve. So longfilename.rom becomes longfile.rom, while my.program.data has only
// two characters before its first dot and is simply cut at the twelfth. A path ending in a slash
// gives an empty name.
TEST(ShortName, Rules) {
    const std::pair<const char*, const char*> cases[] = {
        {"/work/longfilename.rom", "longfile.rom"},
        {"/work/my.program.data", "my.program.d"},
        {"/disk.edd", "disk.edd"},
        {"disk.edd", "disk.edd"},
        {"/a/b/abcdefgh.rom", "abcdefgh.rom"},
        {"/a/b/abcdefghi.rom", "abcdefgh.rom"},
        {"/a/abcdefgh.html", "abcdefgh.htm"},
        {"/a/averyverylongname", "averyverylon"},
        {"/a/.hidden", ".hidden"},
        {"/a/.averyverylongname", ".averyverylo"},
        {"/a/name.", "name."},
        {"/a/dir.d/", ""},
    };
    for (auto [path, name] : cases) EXPECT_EQ(protocol::shortName(path), name) << path;
}

// The limit counts characters, not UTF-8 bytes: the ten letters before the dot are cut to eight,
// which take sixteen bytes. Counting bytes would leave only four.
TEST(ShortName, CyrillicCountsAsOneCharacterEach) {
    Rig rig;
    ASSERT_TRUE(rig.load(Bytes(10, 1), "длинноеимя.rom"));
    EXPECT_EQ(rig.view.texts[Field::FileName], "длинноеи.rom");
}

}  // namespace
}  // namespace tirn::test
