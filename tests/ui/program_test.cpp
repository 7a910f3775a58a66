// The window program from outside: what it does before any window, a file
// named on its command line, and the demo's files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>
#include <filesystem>
#include <regex>
#include <sstream>

#include "testkit/process.h"
#include "testkit/tempfile.h"
#include "window.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
// Offscreen and in the original's language, as the windows of this process are.
const std::vector<std::string> kAsTheseWindows = {"QT_QPA_PLATFORM=offscreen", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=",
                                                  "LANG=C.UTF-8"};

TEST(WindowProgram, AnswersHelpAndVersionWithoutADisplay) {
    const struct {
        const char* arg;
        const char* begins;
    } cases[] = {{"--help", "Использование: tirn"}, {"-h", "Использование: tirn"}, {"--version", "tirn "}};
    for (const auto& c : cases) {
        Process p({binPath("tirn"), c.arg}, kNoDisplay);
        EXPECT_EQ(p.wait(20s), 0) << c.arg << p.err();
        EXPECT_EQ(p.out().rfind(c.begins, 0), 0u) << c.arg << ": " << p.out();
    }
}

TEST(WindowProgram, RefusesASecondFileOrAnUnknownOptionBeforeAnyWindow) {
    const std::vector<std::string> cases[] = {
        {"a.rom", "b.rom"}, {"--bogus"}, {"a.rom", "-x"}, {"--screenshot"}, {"--keep"}};
    for (const auto& args : cases) {
        std::vector<std::string> argv = {binPath("tirn")};
        argv.insert(argv.end(), args.begin(), args.end());
        // Without a display a window would have ended in 1.
        Process p(argv, kNoDisplay);
        EXPECT_EQ(p.wait(20s), 2) << args.back() << p.err();
        EXPECT_TRUE(p.err().ends_with("\nИспользование: tirn [--demo [--keep]] [--trace ЖУРНАЛ] [--screenshot ФАЙЛ.png] [ФАЙЛ]\n")) << p.err();
        EXPECT_EQ(p.out(), "");
    }
}

// What a load leaves on the window: the file's name and the status bar, whose
// colour also tells a load from a refusal.
QImage loadMarks(const QImage& picture, const ui::MainWindow& window) {
    QImage marks(picture.size(), QImage::Format_RGB32);
    marks.fill(Qt::black);
    // The edit's frame shows focus, which the two windows need not share.
    for (auto [name, inset] : {std::pair{"fileNameEdit", 3}, {"statusBar", 0}}) {
        const auto* widget = window.findChild<QWidget*>(name);
        const QRect place = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()).adjusted(inset, inset, -inset, -inset);
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) marks.setPixel(x, y, picture.pixel(x, y));
    }
    return marks;
}

// The program's picture of its start, against a window of this process that
// loaded file through its open button.
void expectShowsTheLoadOf(const std::string& shot, const std::string& file) {
    const QImage started(QString::fromStdString(shot));
    ASSERT_FALSE(started.isNull()) << shot;
    ui::test::Window w;
    w.pickFile(file);
    const QImage chosen = w.mainWindow.grab().toImage();
    ASSERT_EQ(started.size(), chosen.size());
    EXPECT_TRUE(loadMarks(started, w.mainWindow) == loadMarks(chosen, w.mainWindow)) << file;
}

TEST(WindowProgram, LoadsTheFileItIsGivenAsTheOpenDialogWould) {
    TempDir dir;
    const std::string shot = dir.path() + "/w.png";
    // A file that loads, and refusals with their own words, which the terminal
    // that named the file hears too: the system's in the window's language.
    const std::pair<std::string, std::string> cases[] = {
        {dir.write("prog.rom", patternBytes(5000)), ""},
        {dir.write("empty.rom", {}), ": файл пуст\n"},
        {dir.write("long.bin", patternBytes(70000)), ": 70000 байт; файл для ОЗУ занимает не больше 65536 байт"},
        {dir.path() + "/typo.rom", ": Нет такого файла или каталога\n"},
    };
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file);
        Process p({binPath("tirn"), "--screenshot", shot, file}, kAsTheseWindows);
        ASSERT_EQ(p.wait(30s), 0) << p.err();
        expectShowsTheLoadOf(shot, file);
        if (why.empty()) {
            EXPECT_EQ(p.err().find(file), std::string::npos) << p.err();
        } else {
            EXPECT_NE(p.err().find("tirn: " + file + why), std::string::npos) << p.err();
        }
    }
}

// After "--" a name is a file's, even one Qt would take for its own option:
// the window looks as it does when the same file is named by its full path.
TEST(WindowProgram, AFileNamedLikeAQtOptionIsOnlyAFile) {
    TempDir dir;
    const std::string byPath = dir.path() + "/by-path.png", bare = dir.path() + "/bare.png";
    for (const char* name : {"-reverse", "-style=Windows"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.write(name, patternBytes(5000));
        Process p({binPath("tirn"), "--screenshot", byPath, file}, {"QT_QPA_PLATFORM=offscreen"});
        ASSERT_EQ(p.wait(30s), 0) << p.err();
        // From its own folder, so that the argument is the bare name.
        Process q({"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" --screenshot \"$2\" -- \"$3\"", binPath("tirn"),
                   dir.path(), bare, name},
                  {"QT_QPA_PLATFORM=offscreen"});
        ASSERT_EQ(q.wait(30s), 0) << q.err();
        const QImage expected(QString::fromStdString(byPath)), got(QString::fromStdString(bare));
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(got == expected);
    }
}

// The window speaks the language its locale names, Russian when none: the
// program's picture of its labels and status bar, against a window of this
// process in that language.
TEST(WindowProgram, SpeaksTheLanguageItsLocaleNames) {
    TempDir dir;
    const std::string shot = dir.path() + "/w.png";
    const struct {
        const char *language, *lang;
        const char* expected;
    } cases[] = {{"", "C", "ru"}, {"", "ru_RU.UTF-8", "ru"}, {"", "en_US.UTF-8", "en"}, {"en", "ru_RU.UTF-8", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.lang);
        Process p({binPath("tirn"), "--screenshot", shot},
                  {"QT_QPA_PLATFORM=offscreen", std::string("LANGUAGE=") + c.language, "LC_ALL=", "LC_MESSAGES=",
                   std::string("LANG=") + c.lang});
        ASSERT_EQ(p.wait(30s), 0) << p.err();
        const QImage started(QString::fromStdString(shot));
        ui::test::Window w(nullptr, c.expected);
        const QImage expected = w.mainWindow.grab().toImage();
        ASSERT_EQ(started.size(), expected.size());
        for (const char* name : {"comLabel", "startAddressLabel", "blockCountLabel", "statusBar"}) {
            const auto* widget = w.mainWindow.findChild<QWidget*>(name);
            const QRect place(widget->mapTo(&w.mainWindow, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(started.copy(place) == expected.copy(place)) << name;
        }
    }
}

TEST(WindowProgram, WithoutADisplaySaysSoInOneLine) {
    Process p({binPath("tirn")}, kNoDisplay);
    EXPECT_EQ(p.wait(20s), 1);  // not an abort with a core
    EXPECT_NE(p.err().find("нет дисплея"), std::string::npos) << p.err();
    EXPECT_EQ(std::count(p.err().begin(), p.err().end(), '\n'), 1) << p.err();
}

bool hasCyrillic(const std::string& text) {
    // U+0400 to U+04FF: UTF-8 lead bytes D0 to D3.
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0xD0 && (unsigned char)c <= 0xD3; });
}

// What it says without a window, in the user's language: Russian in the C
// locale and to Russian users, nothing Russian to the others.
TEST(WindowProgram, AnswersWithoutAWindowInTheUsersLanguage) {
    const struct {
        std::vector<std::string> locale;
        bool russian;
    } languages[] = {{{"LANG=C"}, true}, {{"LANG=ru_RU.UTF-8"}, true}, {{"LANG=en_US.UTF-8"}, false},
                     {{"LANGUAGE=en", "LANG=ru_RU.UTF-8"}, false}};
    const struct {
        std::vector<std::string> args;
        int status;
        const char *russian, *english;  // in what it says
    } runs[] = {
        {{"--help"}, 0, "Использование: tirn [--demo [--keep]] [--trace ЖУРНАЛ] [--screenshot ФАЙЛ.png] [ФАЙЛ]\nОкно, которое отправляет",
         "Usage: tirn [--demo [--keep]] [--trace TRACE] [--screenshot FILE.png] [FILE]\nThe window that sends"},
        {{"--help"}, 0, "загружается так же, как «Открыть файл» загружает", "is loaded as \"Open file\" loads"},
        {{"a.rom", "b.rom"}, 2, "tirn: только один файл за раз, а даны два: a.rom и b.rom\nИспользование: tirn",
         "tirn: one file at a time: a.rom and b.rom\nUsage: tirn"},
        {{"--bogus"}, 2, "tirn: неизвестный ключ --bogus\n", "tirn: unknown option --bogus\n"},
        // A trace that cannot be written, before anything else is done.
        {{"--trace", "/"}, 2, "tirn: не удалось записать журнал обмена в /: ", "tirn: cannot write the trace to /: "},
        {{}, 1, "tirn: нет дисплея", "tirn: no display"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(::testing::PrintToString(language.locale));
        for (const auto& run : runs) {
            std::vector<std::string> argv = {binPath("tirn")}, env = kNoDisplay;
            argv.insert(argv.end(), run.args.begin(), run.args.end());
            env.insert(env.end(), language.locale.begin(), language.locale.end());
            Process p(argv, env);
            EXPECT_EQ(p.wait(20s), run.status) << p.err();
            const std::string said = p.out() + p.err();
            EXPECT_NE(said.find(language.russian ? run.russian : run.english), std::string::npos) << said;
            EXPECT_EQ(hasCyrillic(said), language.russian) << said;
        }
    }
}

// A trace the window refuses: the system's reason in the user's language, and
// a file that is no trace (FILE is optional: "trace sending game.rom") left
// whole.
TEST(WindowProgram, RefusesATraceBeforeAnything) {
    TempDir dir;
    const std::string game = dir.write("game.rom", patternBytes(300));
    const struct {
        std::vector<std::string> args;
        std::string said;
    } runs[] = {
        {{"--trace", dir.path()}, "tirn: не удалось записать журнал обмена в " + dir.path() + ": Это каталог\n"},
        {{"--trace", game},
         "tirn: --trace " + game + " — не журнал обмена, и он был бы перезаписан; укажите новый файл или прежний журнал\n"},
    };
    for (const auto& run : runs) {
        std::vector<std::string> argv = {binPath("tirn")}, env = kNoDisplay;
        argv.insert(argv.end(), run.args.begin(), run.args.end());
        env.push_back("LANG=ru_RU.UTF-8");
        Process p(argv, env);
        EXPECT_EQ(p.wait(20s), 2) << p.err();
        EXPECT_TRUE(p.err().starts_with(run.said)) << p.err();
    }
    EXPECT_EQ(readFile(game), patternBytes(300));
}

// The processes pid has started, as the kernel lists them, from the fork on.
std::vector<int> childrenOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<int> children;
    for (int child; in >> child;) children.push_back(child);
    return children;
}

// Gone, or a zombie that only waits for its reaper.
bool ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, name, state;
    return !(stat >> field >> name >> state) || state == "Z";
}

// The demo folders a run left in dir.
std::vector<std::string> demoFolders(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("tirn-demo-")) found.push_back(entry.path().string());
    return found;
}

TEST(WindowProgram, TheDemoStartsWithItsSampleLoadedFromAFolderOfItsOwn) {
    TempDir dir;
    const std::string shot = dir.path() + "/w.png";
    std::vector<std::string> env = kAsTheseWindows;
    env.push_back("TMPDIR=" + dir.path());
    Process p({binPath("tirn"), "--demo", "--keep", "--screenshot", shot}, env);
    ASSERT_EQ(p.wait(30s), 0) << p.err();
    std::smatch m;
    const std::string err = p.err();
    ASSERT_TRUE(std::regex_search(err, m, std::regex(R"((\S+)/sample\.rom)"))) << err;
    const std::string folder = m[1];
    EXPECT_EQ(demoFolders(dir.path()), std::vector<std::string>{folder});
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "others must not reach it";
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(::access((folder + "/sample.rom").c_str(), R_OK), 0);
    expectShowsTheLoadOf(shot, folder + "/sample.rom");
}

// However the window ends, the simulator is ended before the window lets it
// go (Qt would complain of a process destroyed while running), and the
// folder goes too unless --keep asked for it, which is then said.
TEST(WindowProgram, TheDemoEndsItsSimulatorAndRemovesItsFolderUnlessKept) {
    const struct {
        const char* how;
        std::vector<std::string> args;
        int signal;  // sent once the simulator runs; 0: the window ends by itself
        int status;
    } endings[] = {
        {"a screenshot taken", {"--screenshot", "w.png"}, 0, 0},
        {"a kill", {}, SIGTERM, 128 + SIGTERM},
        {"Ctrl-C", {}, SIGINT, 128 + SIGINT},
    };
    for (const auto& ending : endings) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(std::string(ending.how) + (keep ? ", kept" : ""));
            TempDir dir;
            std::vector<std::string> argv = {binPath("tirn"), "--demo"};
            if (keep) argv.push_back("--keep");
            for (const auto& arg : ending.args) argv.push_back(arg == "w.png" ? dir.path() + "/w.png" : arg);
            Process p(argv, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir.path(), "LANG=en_US.UTF-8"});
            std::vector<int> sims;
            if (ending.signal) {
                for (const auto until = std::chrono::steady_clock::now() + 20s;
                     sims.empty() && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms))
                    sims = childrenOf(p.pid());
                ASSERT_EQ(sims.size(), 1u) << "no simulator started";
                p.signal(ending.signal);
            }
            ASSERT_EQ(p.wait(30s), ending.status) << p.err();
            for (const int sim : sims) EXPECT_TRUE(ended(sim)) << "tirn-sim " << sim << " outlived the window";
            EXPECT_EQ(p.err().find("QProcess"), std::string::npos) << p.err();
            const auto left = demoFolders(dir.path());
            if (!keep) {
                EXPECT_TRUE(left.empty()) << p.err();
                EXPECT_NE(p.err().find("the folder goes when the window closes (--keep keeps it)"), std::string::npos)
                    << p.err();
                continue;
            }
            ASSERT_EQ(left.size(), 1u) << p.err();
            EXPECT_TRUE(p.err().ends_with("tirn: demo: what the simulator received stays in " + left[0] + "\n"))
                << p.err();
        }
    }
}

// Given a file, the demo loads it and says so, and writes no sample.
TEST(WindowProgram, TheDemoNamesTheFileItLoads) {
    TempDir dir;
    const std::string shot = dir.path() + "/w.png";
    const std::string file = dir.write("game.rom", patternBytes(3000));
    Process p({binPath("tirn"), "--demo", "--screenshot", shot, file}, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir.path()});
    ASSERT_EQ(p.wait(30s), 0) << p.err();
    EXPECT_NE(p.err().find("окно загружает " + file + ": откройте COM1"), std::string::npos) << p.err();
    EXPECT_EQ(p.err().find("sample"), std::string::npos) << p.err();
    expectShowsTheLoadOf(shot, file);

    // To a user of another language, with the send button as the window names it there.
    Process english({binPath("tirn"), "--demo", "--screenshot", shot, file},
                    {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir.path(), "LANG=en_US.UTF-8"});
    ASSERT_EQ(english.wait(30s), 0) << english.err();
    EXPECT_NE(english.err().find("tirn: demo: the controller simulator listens on "), std::string::npos) << english.err();
    EXPECT_NE(english.err().find("the window loads " + file + ": open COM1 at a speed of your choice, which the "
                                 "simulator keeps to, and press \"PC -> TIRN\".\n"),
              std::string::npos)
        << english.err();
    EXPECT_NE(english.err().find("tirn: demo: what the simulator receives is written to "), std::string::npos)
        << english.err();
    EXPECT_FALSE(hasCyrillic(english.err())) << english.err();
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

// The program itself: a file that is not the window's settings is one line on
// stderr, in the user's language, and the window starts; named by the user it
// stays as it was, in the window's own folder it is moved aside.
TEST(SettingsFile, TheProgramStartsWhateverTheFileHolds) {
    TempDir dir;
    const std::string spoilt("\x01\x02\0garbage", 10);
    const std::string named = dir.path() + "/journal.bin", own = dir.path() + "/tirn/tirn.conf";
    std::filesystem::create_directories(dir.path() + "/tirn");
    const struct {
        const char* language;  // as LANG names it; none for the C locale
        bool userNamed;
        std::string said;
    } cases[] = {
        {"", true,
         "tirn: " + named +
             " — не настройки окна (это не текстовый файл): окно оставляет его как есть, начинает с начальных значений и "
             "ничего туда не сохраняет"},
        {"en_US.UTF-8", true,
         "tirn: " + named +
             " is not the window's settings (it is not a text file): the window leaves it as it is, starts with its "
             "initial values and keeps nothing there"},
        {"", false,
         "tirn: " + own + " оказался не настройками окна (это не текстовый файл): он сохранён как " + own +
             ".broken, а окно начинает с начальных значений"},
        {"en_US.UTF-8", false,
         "tirn: " + own + " was not the window's settings (it is not a text file): it is kept as " + own +
             ".broken, and the window starts with its initial values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::filesystem::remove(own + ".broken");
        const std::string& file = c.userNamed ? named : own;
        writeText(file, spoilt);
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + dir.path(),
                                        "TIRN_SETTINGS=" + (c.userNamed ? named : "")};
        if (*c.language) env.push_back(std::string("LANG=") + c.language);
        Process p({binPath("tirn"), "--screenshot", dir.path() + "/w.png"}, env);
        EXPECT_EQ(p.wait(30s), 0) << p.err();
        // Qt may have notes of its own on stderr.
        std::vector<std::string> ours;
        std::istringstream lines(p.err());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("tirn:", 0) == 0) ours.push_back(line);
        EXPECT_EQ(ours, std::vector<std::string>{c.said});
        EXPECT_EQ(readText(c.userNamed ? named : own + ".broken"), spoilt);
    }
}

// The demo keeps its settings in its own folder: the user's, spoilt here, is not even read.
TEST(SettingsFile, TheDemoLeavesTheUsersSettingsAlone) {
    TempDir home;
    std::filesystem::create_directories(home.path() + "/.config/tirn");
    const std::string users = home.path() + "/.config/tirn/tirn.conf";
    writeText(users, "[General]\ncomNumber=99\n");
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + home.path(), "XDG_CONFIG_HOME=",
                                          "TIRN_SETTINGS=", "TMPDIR=" + home.path()};
    Process user({binPath("tirn"), "--screenshot", home.path() + "/u.png"}, env);
    EXPECT_EQ(user.wait(30s), 0) << user.err();
    EXPECT_NE(user.err().find("comNumber — не число"), std::string::npos) << user.err();
    Process demo({binPath("tirn"), "--demo", "--screenshot", home.path() + "/d.png"}, env);
    EXPECT_EQ(demo.wait(30s), 0) << demo.err();
    EXPECT_EQ(demo.err().find("comNumber"), std::string::npos) << demo.err();
}

// Killed as it runs, or while its simulator is still starting: the simulator
// inherits the window's stderr, so a survivor would also hold the test's
// pipe open, and the window would seem to outlive its kill.
TEST(WindowProgram, TheDemosSimulatorEndsWithTheWindowEvenWhenItIsKilled) {
    for (const char* pauseMs : {"0", "1000"}) {
        SCOPED_TRACE(std::string("simulator's start paused for ") + pauseMs + " ms");
        TempDir dir;  // the demo's folder goes here
        Process p({binPath("tirn"), "--demo"},
                  {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + dir.path(), std::string("TIRN_TEST_DEMO_START_PAUSE_MS=") + pauseMs});
        std::vector<int> sims;
        for (const auto until = std::chrono::steady_clock::now() + 20s;
             sims.empty() && std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(1ms))
            sims = childrenOf(p.pid());
        ASSERT_EQ(sims.size(), 1u) << "no simulator started";
        p.signal(SIGKILL);
        bool gone = false;
        for (const auto until = std::chrono::steady_clock::now() + 20s;
             !(gone = ended(sims[0])) && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(20ms);
        if (!gone) {
            ADD_FAILURE() << "tirn-sim " << sims[0] << " outlived the window";
            ::kill(sims[0], SIGKILL);
        }
        EXPECT_EQ(p.wait(20s), 128 + SIGKILL);
    }
}

}  // namespace
}  // namespace tirn::test
