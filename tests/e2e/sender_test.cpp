// tirn-send against tirn-sim over a pseudo-terminal.
#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "e2e.h"
#include "testkit/hand_made_controller.h"
#include "testkit/terminal_settings.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

struct FileCase {
    const char* name;
    Bytes content;
};

std::vector<FileCase> fileCases() {
    Bytes every(1024);
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = std::uint8_t(i);
    return {
        {"one.rom", patternBytes(1)},
        {"ram.com", patternBytes(1000, 2)},
        {"sixty4k.bin", patternBytes(65536, 3)},
        {"almost.r0m", patternBytes(261889, 4)},
        {"game.edd", patternBytes(262144, 5)},
        {"every.bin", every},
    };
}

// How the controller's two replies to a frame reach the PC: as soon as they
// are due (often in one read), in one write, or 2 ms apart (small files only:
// the gap adds 2 ms to every frame).
struct ReplyTiming {
    const char* name;
    std::vector<std::string> simArgs;
    std::size_t largestFile;
};

class FilesArriveIntact : public ::testing::TestWithParam<ReplyTiming> {};

TEST_P(FilesArriveIntact, WhateverTheReplyTiming) {
    for (const auto& c : fileCases()) {
        if (c.content.size() > GetParam().largestFile) continue;
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.write(c.name, c.content);
        const std::string image = dir.path() + "/received.bin";
        std::vector<std::string> simArgs = {"--once", "-o", image};
        simArgs.insert(simArgs.end(), GetParam().simArgs.begin(), GetParam().simArgs.end());
        Sim sim(simArgs);
        const auto r = runSend({"--device", sim.device, file});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out, "Отправка Завершена. КС: 0\n");
        const auto s = sim.summary();
        EXPECT_EQ(s.at("violations"), "0");
        EXPECT_EQ(s.at("bytes"), std::to_string(padded(c.content).size()));
        if (c.content.size() > 261888) {
            EXPECT_EQ(s.at("name"), std::string(c.name) == "game.edd" ? "GAME.EDD" : "ALMOST.R0M");
        }
        ASSERT_EQ(sim.proc.wait(10s), 0);
        EXPECT_EQ(readFile(image), padded(c.content));
    }
}

INSTANTIATE_TEST_SUITE_P(ReplyTiming, FilesArriveIntact,
                         ::testing::Values(ReplyTiming{"GapZero", {"--reply-gap-us", "0"}, 262144},
                                           ReplyTiming{"Merged", {"--merge-replies"}, 262144},
                                           ReplyTiming{"Gap2ms", {"--reply-gap-us", "2000"}, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// -a, and where a file goes without it: the whole store always to 00, a .r0m
// program to 00 unless -a says otherwise, any other file to 01; a shorter file
// padded to 256 KB keeps the page.
TEST(Sender, StartAddressReachesTheController) {
    TempDir dir;
    const struct {
        const char* file;
        std::size_t size;
        std::vector<std::string> args;
        const char* start;
    } cases[] = {
        {"a.rom", 300, {"--start", "3F00h"}, "3F"},
        {"a.rom", 300, {}, "01"},
        {"prog.r0m", 300, {}, "00"},
        {"PROG.R0M", 300, {}, "00"},
        {"prog.r0m", 300, {"-a", "3F00h"}, "3F"},
        {"game.edd", 262144, {"-a", "3F00h"}, "00"},
        {"almost.edd", 261889, {}, "01"},
        {"almost.rom", 261889, {"--start", "3F00h"}, "3F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + ::testing::PrintToString(c.args));
        const std::string file = dir.write(c.file, patternBytes(c.size));
        Sim sim({"--once"});
        std::vector<std::string> args = {"--device", sim.device};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const auto r = runSend(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sim.summary().at("start"), c.start);
    }
}

// Stopped mid-frame and started again at once: the controller, still taking
// in the stopped transfer's frame at 1200 baud, acknowledges it some 200 ms
// later and asks for the next. That answer is the old transfer's: the new one
// waits for a quiet line before its sync burst.
TEST(Sender, AStoppedTransfersLateAnswerIsNotTheNextOnes) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(512));
    HandMadeController controller;
    Process first({binPath("tirn-send"), "--quiet", "-s", "1200", "--device", controller.path, file});
    controller.answer(1);
    controller.reply(0x05);
    ASSERT_EQ(controller.read(36, 5s).size(), 36u) << "the first data frame";
    first.signal(SIGINT);
    ASSERT_EQ(first.wait(5s), 130) << first.err();

    Process second({binPath("tirn-send"), "-s", "1200", "--device", controller.path, file});
    // Two frames' time at 1200 baud is 600 ms.
    EXPECT_EQ(controller.read(3, 100ms), Bytes{}) << "a sync burst before the line was quiet";
    controller.reply(0x06);
    std::this_thread::sleep_for(8ms);  // a byte's time at 1200 baud
    controller.reply(0x05);
    ASSERT_EQ(controller.read(3, 5s), Bytes(3, 0x55));
    // Then the new transfer, whole: the controller's ENQ to the burst, and every frame.
    controller.reply(0x05);
    for (int frame = 0; frame < 2 + 16; ++frame) {
        const Bytes got = controller.read(36, 5s);
        ASSERT_EQ(got.size(), 36u) << "frame " << frame << ": " << second.err() << second.out();
        if (frame == 0) {
            EXPECT_EQ(got[32], 0x01) << "the first service frame, not a data frame";
        }
        controller.reply(0x06);
        controller.reply(0x05);
    }
    EXPECT_EQ(second.wait(5s), 0) << second.err();
    EXPECT_EQ(second.out(), "Отправка Завершена. КС: 0\n");
}

TEST(Sender, ComNumberResolvesThroughTheEnvironment) {
    TempDir dir;
    const std::string file = dir.write("a.rom", patternBytes(300));
    Sim sim({"--once"});
    const auto r = runSend({"--port", "7", "--speed", "14400", file}, {"TIRN_COM7=" + sim.device});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Sender, ChecksumErrorsAreRetriedAndCounted) {
    TempDir dir;
    const Bytes content = patternBytes(8192, 6);
    const std::string file = dir.write("noisy.rom", content);
    const std::string image = dir.path() + "/received.bin";
    Sim sim({"--once", "-o", image, "--checksum-errors", "0.3", "--seed", "11"});
    const auto r = runSend({"--device", sim.device, file});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = sim.summary();
    EXPECT_NE(s.at("checksum-errors"), "0");
    EXPECT_EQ(r.out, "Отправка Завершена. КС: " + s.at("checksum-errors") + "\n");
    ASSERT_EQ(sim.proc.wait(10s), 0);
    EXPECT_EQ(readFile(image), padded(content));
}

TEST(Sender, Failures) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(4096));
    struct Case {
        const char* what;
        std::vector<std::string> simArgs, sendArgs;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"unexpected reply", {"--bad-reply", "0x15", "--bad-reply-at", "data"}, {}, 1, "Ошибка при отправке! КС: 0\n", ""},
        {"silent controller", {"--silent-after-frames", "3"}, {"--timeout", "1"}, 4, "Нет ответа от контроллера! КС: 0\n",
         "Контроллер не подтвердил ни одного кадра за 1 с."},
        // Answers, but never lets a frame through: no progress is no answer.
        {"checksum errors for ever", {"--fail-first", "1000000"}, {"--timeout", "1", "--quiet"}, 4, "",
         "Контроллер не подтвердил ни одного кадра за 1 с."},
        {"speed not listed", {}, {"--speed", "300"}, 2, "", "Скорость не из списка!"},
        {"malformed start address", {}, {"--start", "0a00h"}, 2, "", "Ошибка Адреса!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim(c.simArgs);
        std::vector<std::string> args = {"--device", sim.device};
        args.insert(args.end(), c.sendArgs.begin(), c.sendArgs.end());
        args.push_back(file);
        const auto r = runSend(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    }
}

// Where the simulator puts its stray byte, said on stderr under the outcome
// line that scripts read; --quiet says neither.
TEST(Sender, AnUnexpectedReplyIsNamedWithWhereItCameAndWhy) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(512));
    const std::string why =
        "Чаще всего скорость порта не совпадает со скоростью контроллера: выберите скорость контроллера и отправьте "
        "снова. Иначе на линии может быть второе устройство: отключите его.\n";
    const struct {
        const char* at;
        std::vector<std::string> env, sendArgs;
        std::string out, err;
    } cases[] = {
        {"sync", {}, {}, "Ошибка при отправке! КС: 0\n", "Получен байт 0x15 вместо ENQ в ответ на синхропосылку.\n" + why},
        {"service", {}, {}, "Ошибка при отправке! КС: 0\n",
         "Получен байт 0x15 вместо ENQ перед служебным кадром 2 из 2.\n" + why},
        {"data", {}, {}, "Ошибка при отправке! КС: 0\n", "Получен байт 0x15 вместо ENQ перед кадром данных 1 из 16.\n" + why},
        {"ack-service", {}, {}, "Ошибка при отправке! КС: 0\n",
         "Получен байт 0x15 вместо ACK или 0xF4 в ответ на служебный кадр 1 из 2.\n" + why},
        {"ack-data", {"LANG=en_US.UTF-8"}, {}, "Error while sending! Checksum errors: 0\n",
         "Received 0x15 where ACK or 0xF4 was due, in answer to data frame 1 of 16.\nMost often the port's speed "
         "differs from the controller's: choose the controller's speed and send again. Otherwise a second device may "
         "be on the line: disconnect it.\n"},
        {"ack-data", {}, {"--quiet"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Sim sim({"--bad-reply", "0x15", "--bad-reply-at", c.at});
        std::vector<std::string> args = {"--device", sim.device};
        args.insert(args.end(), c.sendArgs.begin(), c.sendArgs.end());
        args.push_back(file);
        const auto r = runSend(args, c.env);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// An acknowledged service frame is progress as a data frame is: a slow
// controller that takes most of the time-out over each is still working.
TEST(Sender, TheTimeOutCountsFromTheLastFrameAcknowledgedServiceFramesIncluded) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    HandMadeController controller;
    Process send({binPath("tirn-send"), "--timeout", "1.5", "--quiet", "--device", controller.path, file});
    ASSERT_EQ(controller.read(3, 30s), Bytes(3, 0x55));
    // The service frame and the first data frame each acknowledged 1 s after
    // the frame before: 2 s without progress had the service frame not counted.
    for (int frame = 0; frame < 9; ++frame) {
        controller.reply(0x05);
        ASSERT_EQ(controller.read(36, 10s).size(), 36u) << "frame " << frame;
        if (frame < 2) std::this_thread::sleep_for(1s);
        controller.reply(0x06);
    }
    EXPECT_EQ(send.wait(10s), 0) << send.err();
}

// Another device on the line, or the wrong port or speed: bytes that never
// stop keep the sync burst waiting. Said once on stderr 3 s after the start;
// a time-out then blames the line, not the controller.
TEST(Sender, ALineThatNeverFallsQuietIsToldOf) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    const std::string busy =
        "На линии 3 с без перерыва идут байты, и передача не может начаться. Проверьте номер СОМ-порта, скорость и "
        "нет ли на линии другого устройства.\n";
    const struct {
        const char* timeout;
        std::string err;
    } cases[] = {
        {"1", "Линия не затихла за 1 с, и ничего не отправлено. Проверьте номер СОМ-порта, скорость и нет ли на "
              "линии другого устройства.\n"},
        {"4.5", busy + "Линия не затихла за 4,5 с, и ничего не отправлено. Проверьте номер СОМ-порта, скорость и нет "
                       "ли на линии другого устройства.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        HandMadeController controller;
        // At 1200 baud the line must be quiet for 600 ms: a byte every 5 ms never lets it be.
        controller.babble(5ms);
        const auto r = runSend({"-s", "1200", "-t", c.timeout, "--device", controller.path, file}, {}, 20s);
        controller.quiet();
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "Нет ответа от контроллера! КС: 0\n");
        EXPECT_EQ(controller.read(1, 100ms), Bytes{}) << "no sync burst";
    }
}

TEST(Sender, FilesThatCannotBeSentAreRefusedWithTheReason) {
    TempDir dir;
    ::mkfifo((dir.path() + "/fifo").c_str(), 0600);
    const std::pair<std::string, const char*> cases[] = {
        {dir.write("big.rom", Bytes(262145, 1)), "файл длиннее 262144 байт"},
        {dir.write("ram.rom", Bytes(70000, 1)), "70000 байт; файл для ОЗУ занимает не больше 65536 байт"},
        {dir.write("empty.rom", {}), "файл пуст"},
        {dir.path() + "/none.rom", "Нет такого файла или каталога"},
        {dir.path(), "это не обычный файл"},
        {dir.path() + "/fifo", "это не обычный файл"},  // and never opened, so never waited on
        {"/dev/null", "это не обычный файл"},
    };
    Sim sim({});
    for (const auto& [file, reason] : cases) {
        const auto r = runSend({"--device", sim.device, file}, {}, 20s);
        EXPECT_EQ(r.status, 2) << file;
        EXPECT_EQ(r.out, "Файл НЕ прочитан!\n") << file;
        EXPECT_TRUE(contains(r.err, file + ": ")) << r.err;
        EXPECT_TRUE(contains(r.err, reason)) << r.err;
    }
}

// Where both streams meet, on a terminal or in a log, the headline comes
// before its reason, as everywhere else.
TEST(Sender, ARefusalsHeadlineComesBeforeItsReason) {
    TempDir dir;
    const std::string file = dir.write("empty.rom", {});
    Process p({"/bin/sh", "-c", "exec \"$0\" -d /dev/null \"$1\" 2>&1", binPath("tirn-send"), file});
    EXPECT_EQ(p.wait(20s), 2);
    EXPECT_EQ(p.out(), "Файл НЕ прочитан!\n" + file + ": файл пуст\n");
}

TEST(Sender, ArgumentsAreCheckedBeforeTheyAreNarrowed) {
    for (const char* port : {"4294967297", "-4294967295", "0", "21", "1x"}) {
        const auto r = runSend({"--port", port, "file.rom"});
        EXPECT_EQ(r.status, 2) << port;
        EXPECT_TRUE(contains(r.err, "номер порта — число от 1 до 20")) << port << ": " << r.err;
    }
}

// Every option is checked, wherever it stands and whatever else is asked.
TEST(Sender, BadArgumentsAreRefusedWhereverTheyStand) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--device", "", "f.rom"}, "пустой путь к устройству"},
        {{"--list-ports", "-p", "99"}, "номер порта — число от 1 до 20"},
        {{"-p", "99", "--list-ports"}, "номер порта — число от 1 до 20"},
        {{"--help", "--speed", "300"}, "Скорость не из списка!"},
        {{"--list-ports", "--port", "2", "-d", "/dev/ttyUSB0"}, "либо --port, либо --device"},
        {{"-p", "2", "--device", "/dev/ttyUSB0", "f.rom"}, "либо --port, либо --device"},
        {{"--device=/dev/ttyUSB0", "--port=2", "f.rom"}, "либо --port, либо --device"},
        {{"--timeout", "0", "f.rom"}, "время ожидания — число секунд больше 0"},
        {{"--timeout", "nan", "f.rom"}, "время ожидания — число секунд больше 0"},
        {{"-t", "-1", "f.rom"}, "время ожидания — число секунд больше 0"},
        {{"--timeout=-0.5", "f.rom"}, "время ожидания — число секунд больше 0"},
        // Beyond what the wait can count in.
        {{"--timeout", "inf", "f.rom"}, "и не больше 86400"},
        {{"--timeout", "1e300", "f.rom"}, "и не больше 86400"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = runSend(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, message)) << r.err;
    }
}

// Each refusal says what is wrong and how to put it right: the window's own
// words first where it has them.
TEST(Sender, RefusalsSayHowToMendThem) {
    const std::string usage =
        "Использование: tirn-send [ключи] ФАЙЛ\n"
        "Попробуйте «tirn-send --help» для получения более подробного описания.\n";
    const std::string address = "Ошибка Адреса!\ntirn-send: «%» — не начальный адрес: нужны два знака из 0-9 и A-F и "
                                "за ними 00h, например 0100h\n";
    const auto with = [](std::string text, const std::string& value) { return text.replace(text.find('%'), 1, value); };
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-s", "9601", "f.rom"},
         "Скорость не из списка!\ntirn-send: скорость «9601» не подходит, допустимые: 1200 2400 4800 9600 14400 19200 "
         "38400 56000 57600 115200\n"},
        {{"-a", "8000", "f.rom"}, with(address, "8000")},
        {{"-a", "0x8000", "f.rom"}, with(address, "0x8000")},
        {{"-a", "80", "f.rom"}, with(address, "80")},
        {{}, "tirn-send: не указан ФАЙЛ для отправки\n" + usage},
        {{"-p", "2"}, "tirn-send: не указан ФАЙЛ для отправки\n" + usage},
        {{"a.rom", "b.rom"}, "tirn-send: только один ФАЙЛ за раз, а даны два: a.rom и b.rom\n" + usage},
        {{"-q", "a.rom", "-p", "2", "b.rom"}, "tirn-send: только один ФАЙЛ за раз, а даны два: a.rom и b.rom\n" + usage},
        // What the C library would say in its own words.
        {{"--bogus", "a.rom"}, "tirn-send: неизвестный ключ --bogus\n" + usage},
        {{"--sped", "9600", "a.rom"}, "tirn-send: неизвестный ключ --sped: может быть, --speed?\n" + usage},
        // Windows' names of ports, as Device Manager shows them.
        {{"-p", "COM3", "a.rom"},
         "tirn-send: номер порта — число от 1 до 20: для COM3 напишите -p 3; tirn-send --list-ports покажет порты\n"},
        {{"--device", "com3", "a.rom"},
         "tirn-send: com3 здесь не устройство: для номера СОМ-порта напишите -p 3; tirn-send --list-ports покажет "
         "порты и их устройства\n"},
        {{"-qx", "a.rom"}, "tirn-send: неизвестный ключ -x\n" + usage},
        {{"--quiet", "-xq", "a.rom"}, "tirn-send: неизвестный ключ -x\n" + usage},
        {{"--quiet=yes", "a.rom"}, "tirn-send: --quiet не принимает значения\n" + usage},
        {{"a.rom", "-p"}, "tirn-send: -p: не хватает значения\n" + usage},
        {{"a.rom", "--port"}, "tirn-send: --port: не хватает значения\n" + usage},
        {{"--s", "9600", "a.rom"}, "tirn-send: неоднозначный ключ --s: подходят --speed, --start\n" + usage},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = runSend(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, message);
    }
}

bool hasCyrillic(const std::string& text) {
    // U+0400 to U+04FF: UTF-8 lead bytes D0 to D3.
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0xD0 && (unsigned char)c <= 0xD3; });
}

// What a transfer ends with, and the controller's silence told 3 s into it
// (the next word would come 30 s later), unless --quiet: whole lines in the
// user's language, the Russian ones as scripts read them. The runs go side
// by side, each waiting out its time-out.
TEST(Sender, TellsOfTheTransferInTheUsersLanguage) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(4096));
    const std::string silenceRu =
        "Нет ответа от контроллера 3 с. Проверьте кабель, номер СОМ-порта, скорость и питание контроллера.\n";
    const std::string silenceEn =
        "No answer from the controller for 3 s. Check the cable, the COM port's number, the speed and the "
        "controller's power.\n";
    const std::string timeOutRu = "Контроллер не подтвердил ни одного кадра за 4 с.\n";
    const std::string timeOutEn = "The controller acknowledged no frame for 4 s.\n";
    struct Case {
        const char* what;
        std::vector<std::string> locale, simArgs, sendArgs;
        int status;
        std::string out, err;
    };
    const std::vector<std::string> russian = {}, english = {"LANG=en_US.UTF-8"};
    const std::vector<std::string> silent = {"--silent-after-frames", "3"};
    // At 9600 baud a frame's own time on the line (40 ms) dwarfs any wait of a
    // loaded machine: the summary has no wait to tell of.
    const std::vector<std::string> slowLine = {"-s", "9600"};
    const Case cases[] = {
        {"sent", russian, {}, slowLine, 0, "Отправка Завершена. КС: 0\n", "Передано за #.# с, #.# КБ/с.\n"},
        {"sent", english, {}, slowLine, 0, "Sending complete. Checksum errors: 0\n", "Sent in #.# s at #.# KB/s.\n"},
        {"silent", russian, silent, {"-t", "4"}, 4, "Нет ответа от контроллера! КС: 0\n", silenceRu + timeOutRu},
        {"silent", english, silent, {"-t", "4"}, 4, "No answer from TIRN! Checksum errors: 0\n", silenceEn + timeOutEn},
        {"silent, quiet", russian, silent, {"-t", "4", "-q"}, 4, "", timeOutRu},
        {"silent, quiet", english, silent, {"-t", "4", "-q"}, 4, "", timeOutEn},
    };
    std::vector<std::unique_ptr<Sim>> sims;
    std::vector<std::unique_ptr<Process>> sends;
    for (const auto& c : cases) {
        sims.push_back(std::make_unique<Sim>(c.simArgs));
        std::vector<std::string> args = {binPath("tirn-send"), "--device", sims.back()->device};
        args.insert(args.end(), c.sendArgs.begin(), c.sendArgs.end());
        args.push_back(file);
        sends.push_back(std::make_unique<Process>(args, c.locale));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.what) + " " + ::testing::PrintToString(c.locale));
        Process& send = *sends[i];
        EXPECT_EQ(send.wait(30s), c.status) << send.err();
        EXPECT_EQ(send.out(), c.out);
        // The summary's time and pace differ from run to run.
        EXPECT_EQ(std::regex_replace(send.err(), std::regex("[0-9]+[.,][0-9]+"), "#.#"), c.err);
    }
}

// Its help, its refusals, its port listing and the watch's failure speak the
// user's language: Russian in the C locale and to Russian users, the original's
// own words included, and nothing Russian to the others.
TEST(Sender, SpeaksTheUsersLanguage) {
    struct Case {
        std::vector<std::string> locale;
        bool russian;
    };
    const Case cases[] = {{{}, true},
                          {{"LANG=C"}, true},
                          {{"LANG=ru_RU.UTF-8"}, true},
                          {{"LC_MESSAGES=ru_RU.UTF-8", "LANG=en_US.UTF-8"}, true},
                          {{"LANG=en_US.UTF-8"}, false},
                          {{"LANGUAGE=en", "LANG=ru_RU.UTF-8"}, false},
                          // The C library speaks German; the program, with no German, English.
                          {{"LANGUAGE=de", "LANG=ru_RU.UTF-8"}, false}};
    TempDir dir;
    const std::string empty = dir.write("empty.rom", {}), file = dir.write("f.rom", patternBytes(256));
    const struct {
        std::vector<std::string> args;
        int status;
        std::string russian, english;  // how stdout or stderr begins
    } runs[] = {
        {{"--help"}, 0, "Использование: tirn-send [ключи] ФАЙЛ\nОтправляет ФАЙЛ контроллеру TIRN компьютера Вектор06Ц",
         "Usage: tirn-send [options] FILE\nSends FILE to the TIRN controller of a Vector-06C"},
        {{"-p", "99", "f.rom"}, 2, "tirn-send: номер порта — число от 1 до 20\n",
         "tirn-send: the port is a number from 1 to 20\n"},
        {{"--bogus", "f.rom"}, 2, "tirn-send: неизвестный ключ --bogus\nИспользование: tirn-send",
         "tirn-send: unknown option --bogus\nUsage: tirn-send"},
        {{"-s", "300", "f.rom"}, 2, "Скорость не из списка!\ntirn-send: скорость «300» не подходит",
         "Speed not in the list!\ntirn-send: '300' is not one of the speeds"},
        {{"-a", "1", "f.rom"}, 2, "Ошибка Адреса!\ntirn-send: «1» — не начальный адрес",
         "Address error!\ntirn-send: '1' is no start address"},
        {{"--list-ports"}, 0, "COM   устройство", "COM   device"},
        {{"--watch", "--device", "/dev/null", "/nonexistent/f.rom"}, 2, "tirn-send: не удалось следить за /nonexistent:",
         "tirn-send: cannot watch /nonexistent:"},
        // The loader's refusal and the serial link's reason; the link's first line is English in every language.
        {{"--device", "/dev/null", empty}, 2, empty + ": файл пуст\n", empty + ": the file is empty\n"},
        // The system's reason in the same language as the rest.
        {{"--device", "/dev/null", "/nonexistent/f.rom"}, 2, "/nonexistent/f.rom: Нет такого файла или каталога\n",
         "/nonexistent/f.rom: No such file or directory\n"},
        {{"--port", "7", file}, 3,
         "Error opening port COM7\n/nonexistent/tty7: Нет такого файла или каталога. В переменной TIRN_COM7 указано "
         "устройство, которого нет",
         "Error opening port COM7\n/nonexistent/tty7: No such file or directory. TIRN_COM7 names a device that is not "
         "there"},
        {{"--device", "/dev/null", file}, 3, "Error opening port /dev/null\n/dev/null: это не последовательный порт\n",
         "Error opening port /dev/null\n/dev/null: not a serial port\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.locale));
        for (const auto& run : runs) {
            SCOPED_TRACE(::testing::PrintToString(run.args));
            std::vector<std::string> env = c.locale;
            env.push_back("TIRN_COM1=/dev/null");  // a port to list on any machine
            env.push_back("TIRN_COM7=/nonexistent/tty7");
            const auto r = runSend(run.args, env);
            EXPECT_EQ(r.status, run.status);
            const std::string& said = run.status == 0 ? r.out : r.err;
            EXPECT_EQ(said.rfind(c.russian ? run.russian : run.english, 0), 0u) << said;
            EXPECT_EQ(hasCyrillic(r.out + r.err), c.russian) << r.out << r.err;
        }
    }
}

bool hasLocale(const char* name) {
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, locale_t(0));
    if (locale) ::freelocale(locale);
    return locale != locale_t(0);
}

// bytes in charset, as UTF-8.
std::string decoded(const std::string& bytes, const char* charset) {
    const iconv_t cd = ::iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1)) return "(no " + std::string(charset) + ")";
    std::string out(bytes.size() * 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    char* at = out.data();
    std::size_t left = bytes.size(), room = out.size();
    const bool whole = ::iconv(cd, &in, &left, &at, &room) != std::size_t(-1);
    ::iconv_close(cd);
    out.resize(out.size() - room);
    return whole ? out : "(not " + std::string(charset) + ") " + out;
}

// A terminal in another character set than UTF-8 gets the text in its own,
// the system's reason included, with stand-ins for what it lacks; one with no
// Cyrillic gets English. A name in the terminal's own set, as the user typed
// it, goes back as it came. The C locale keeps the UTF-8 scripts read.
TEST(Sender, WritesInTheTerminalsCharacterSet) {
    for (const char* locale : {"ru_RU.KOI8-R", "ru_RU.CP1251", "en_US.ISO-8859-1"})
        if (!hasLocale(locale)) GTEST_SKIP() << "no locale " << locale << ": scripts/deps.sh makes it";
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    const std::vector<std::string> missing = {"-d", "/dev/null", "/nonexistent/f.rom"}, speed = {"-s", "300", file};
    const std::string speeds = " 1200 2400 4800 9600 14400 19200 38400 56000 57600 115200\n";
    const struct {
        std::vector<std::string> env;
        const char* charset;
        std::vector<std::string> args;
        std::string out, err;  // as UTF-8
    } cases[] = {
        {{"LANG=ru_RU.KOI8-R"}, "KOI8-R", missing, "Файл НЕ прочитан!\n",
         "/nonexistent/f.rom: Нет такого файла или каталога\n"},
        // KOI8-R has no guillemets.
        {{"LANG=ru_RU.KOI8-R"}, "KOI8-R", speed, "",
         "Скорость не из списка!\ntirn-send: скорость <<300>> не подходит, допустимые:" + speeds},
        {{"LANG=ru_RU.KOI8-R"}, "KOI8-R", {"-d", "/dev/null", "/nonexistent/\xe9\xe7\xf2\xe1.rom"},
         "Файл НЕ прочитан!\n", "/nonexistent/ИГРА.rom: Нет такого файла или каталога\n"},
        {{"LANG=ru_RU.CP1251"}, "CP1251", speed, "",
         "Скорость не из списка!\ntirn-send: скорость «300» не подходит, допустимые:" + speeds},
        {{"LC_MESSAGES=ru_RU.UTF-8", "LC_CTYPE=en_US.ISO-8859-1"}, "ISO-8859-1", missing, "File NOT read!\n",
         "/nonexistent/f.rom: No such file or directory\n"},
        {{"LANG=C"}, "UTF-8", speed, "",
         "Скорость не из списка!\ntirn-send: скорость «300» не подходит, допустимые:" + speeds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.env) + " " + ::testing::PrintToString(c.args));
        const auto r = runSend(c.args, c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(decoded(r.out, c.charset), c.out);
        EXPECT_EQ(decoded(r.err, c.charset), c.err);
    }
    // The bytes themselves, once.
    EXPECT_EQ(runSend(missing, {"LANG=ru_RU.KOI8-R"}).out, "\xe6\xc1\xca\xcc \xee\xe5 \xd0\xd2\xcf\xde\xc9\xd4\xc1\xce!\n");
}

// A help part whose English was changed without its catalogues' ids shows
// that English to everyone: the Russian help keeps no line of the English one.
TEST(Sender, TheHelpIsTranslatedWhole) {
    const auto russian = runSend({"--help"}), english = runSend({"--help"}, {"LANG=en_US.UTF-8"});
    ASSERT_EQ(russian.status, 0);
    ASSERT_EQ(english.status, 0);
    std::istringstream lines(english.out);
    std::set<std::string> englishLines;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) englishLines.insert(line);
    lines = std::istringstream(russian.out);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(englishLines.count(line), 0u) << line;
}

// A start address is checked with the other options, whatever the file: a
// 256 KB image, which goes as 0000h, and a watch, which would go on, alike.
TEST(Sender, ABadStartAddressIsRefusedBeforeAnythingIsOpened) {
    TempDir dir;
    for (const std::string& file : {dir.write("a.rom", patternBytes(300)), dir.write("big.rom", patternBytes(262144))}) {
        for (const bool watch : {false, true}) {
            SCOPED_TRACE(file + (watch ? " --watch" : ""));
            HandMadeController controller;
            std::vector<std::string> args = {"-a", "XYZ", "-d", controller.path, file};
            if (watch) args.insert(args.begin(), "-w");
            const auto r = runSend(args, {}, 10s);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("Ошибка Адреса!\n", 0), 0u) << r.err;
            EXPECT_EQ(controller.read(1, 100ms), Bytes{}) << "the line was opened";
        }
    }
}

// A missing device's fix is where it was named: its variable, up to the last
// COM number, its line of the ports file the run reads (XDG_CONFIG_HOME's),
// or nothing for a path given as such; the list of ports says the same
// without sending its reader to itself.
TEST(Sender, AMissingDeviceIsMendedWhereItWasNamed) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    const std::string none = dir.path() + "/ttyNone", conf = dir.path() + "/cfg/tirn/ports.conf";
    std::filesystem::create_directories(dir.path() + "/cfg/tirn");
    std::ofstream(conf) << "COM3=" << none << "\nno line\n";
    const std::vector<std::string> env = {"LANG=en_US.UTF-8", "XDG_CONFIG_HOME=" + dir.path() + "/cfg",
                                          "TIRN_COM9=" + none, "TIRN_COM20=" + none};
    const std::string missing = none + ": No such file or directory";
    const std::string variable = ". TIRN_COM% names a device that is not there: set it to the adapter's device, or unset it";
    const std::string line = ". Line 1 of " + conf + " gives COM3 a device that is not there: change it to the "
                             "adapter's device, or remove it";
    const auto number = [](std::string text, const std::string& n) { return text.replace(text.find('%'), 1, n); };
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--device", none}, "Error opening port " + none + "\n" + missing + "\n"},
        {{"--port", "9"}, "Error opening port COM9\n" + missing + number(variable, "9") + "\n"},
        {{"--port", "20"}, "Error opening port COM20\n" + missing + number(variable, "20") + "\n"},
        {{"--port", "3"}, "Error opening port COM3\n" + missing + line + "\n"},
    };
    const std::string note = "tirn-send: " + conf + ":2: not a line COMn=DEVICE with n from 1 to 20; ignored\n";
    for (const auto& [args, told] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> all = args;
        all.push_back(file);
        const auto r = runSend(all, env);
        EXPECT_EQ(r.status, 3);
        // The ports file is read for a COM number only.
        EXPECT_EQ(r.err, (args[0] == "--port" ? note : "") + told);
    }
    const auto r = runSend({"--list-ports"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, note);
    EXPECT_TRUE(contains(r.out, "\nCOM3: " + missing + line + "\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nCOM9: " + missing + number(variable, "9") + "\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nCOM20: " + missing + number(variable, "20") + "\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "--list-ports")) << r.out;
}

// The help's bound is taken, and a transfer runs under it.
TEST(Sender, TheLongestTimeOutIsTaken) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    Sim sim({"--once"});
    const auto r = runSend({"--timeout", "86400", "--device", sim.device, file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Отправка Завершена. КС: 0\n");
}

TEST(Sender, AClosedStdoutSendsNothingDownTheLine) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    HandMadeController controller;
    // Started with stdout and stderr closed, so the first files opened would take their numbers.
    Process send({"/bin/sh", "-c", "exec \"$0\" --device \"$1\" \"$2\" >&- 2>&-", binPath("tirn-send"), controller.path, file});
    controller.answerOneBlock();
    EXPECT_EQ(send.wait(10s), 0);
    EXPECT_EQ(controller.read(1, 300ms), Bytes{}) << "the outcome line went to the controller";
}

// Before the sync burst, or in mid-transfer when the controller's ENQ asks for
// a frame: the same report, with the system's reason on a second line.
TEST(Sender, AWriteTheLineNeverTakesEndsAsALinkError) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    for (const int framesFirst : {0, 3}) {
        SCOPED_TRACE(framesFirst);
        HandMadeController controller;
        // As a line held by flow control; before the sender starts, or its burst could slip through first.
        if (framesFirst == 0) controller.stopOutput();
        Process send({binPath("tirn-send"), "--device", controller.path, file});
        if (framesFirst > 0) {
            controller.answer(framesFirst, 5ms);
            controller.stopOutput();
            controller.reply(0x05);
        }
        EXPECT_EQ(send.wait(20s), 3) << send.err();
        EXPECT_TRUE(contains(send.err(), "Error writing port " + controller.path + "\n" + controller.path + ": "))
            << send.err();
    }
}

// The outcome line meets a pipe whose reader has gone: the status is still the transfer's.
TEST(Sender, AReaderThatLeftChangesNotTheExitStatus) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    HandMadeController controller;
    Process send({"/bin/bash", "-c", "\"$0\" --device \"$1\" \"$2\" | { exec <&-; echo reader gone; }; exit ${PIPESTATUS[0]}",
                  binPath("tirn-send"), controller.path, file});
    ASSERT_EQ(send.readLine(), "reader gone");
    controller.answerOneBlock();
    EXPECT_EQ(send.wait(10s), 0) << send.err();
}

TEST(Sender, LeavesTheLineAsItFoundIt) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    HandMadeController controller;
    // As a terminal is for a user: echo, line editing, output processing.
    termios cooked{};
    ASSERT_EQ(::tcgetattr(controller.terminal(), &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_oflag |= OPOST;
    ASSERT_EQ(::cfsetspeed(&cooked, B4800), 0);
    ASSERT_EQ(::tcsetattr(controller.terminal(), TCSANOW, &cooked), 0);
    const auto before = settingsOf(controller.terminal());
    Process send({binPath("tirn-send"), "--device", controller.path, file});
    controller.answerOneBlock();
    EXPECT_EQ(send.wait(10s), 0);
    EXPECT_EQ(settingsOf(controller.terminal()), before);
}

TEST(Sender, ListsTheComNumbersAndTheirDevices) {
    Sim sim({});
    const auto r = runSend({"--list-ports"}, {"TIRN_COM5=" + sim.device, "TIRN_COM6=/dev/null"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("COM   устройство", 0), 0u) << r.out;
    std::istringstream lines(r.out);
    std::string line;
    std::map<std::string, std::string> listed;
    while (std::getline(lines, line)) listed[line.substr(0, line.find(' '))] = line;
    EXPECT_TRUE(contains(listed["COM5"], sim.device)) << r.out;
    EXPECT_TRUE(contains(listed["COM5"], " да")) << r.out;
    // Anyone may open /dev/null, but it is no serial port.
    EXPECT_TRUE(contains(listed["COM6"], " нет")) << r.out;
    EXPECT_EQ(listed["COM6:"], "COM6: /dev/null: это не последовательный порт") << r.out;
}

TEST(Sender, BusyPortIsRefused) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    Sim sim({});
    const int holder = ::open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const auto r = runSend({"--device", sim.device, file});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(contains(r.err, "Error opening port " + sim.device)) << r.err;
    ::close(holder);
}

// A transfer the controller has taken three frames of: the sender waits for
// the next ENQ when the test steps in.
struct MidTransfer {
    MidTransfer() { controller.answer(3); }
    TempDir dir;
    HandMadeController controller;
    Process send{{binPath("tirn-send"), "--device", controller.path, dir.write("f.rom", patternBytes(4096))}};
};

// The threads of a running process, as the kernel counts them.
int threadsOf(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
}

TEST(Sender, RunsTheTransferOnOneThread) {
    MidTransfer t;
    // Sampled while it waits for the controller: the line, the stop signal
    // and the time-out are all waited on by the one thread that writes.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(25ms);
        ASSERT_EQ(threadsOf(t.send.pid()), 1) << "sample " << i;
    }
    t.send.signal(SIGINT);
    EXPECT_EQ(t.send.wait(5s), 130) << t.send.err();
}

// The controller switched off, or its cable pulled: the read error as ever,
// and what to do about it.
TEST(Sender, ControllerVanishingEndsWithTheReadError) {
    MidTransfer t;
    t.controller.vanish();
    EXPECT_EQ(t.send.wait(5s), 3) << t.send.err();
    const std::string& err = t.send.err();
    // The hang-up is seen while reading or while waiting to read, as the moment falls.
    EXPECT_TRUE(err.starts_with("Error reading port " + t.controller.path + "\n") ||
                err.starts_with("Error waiting port " + t.controller.path + " event\n"))
        << err;
    EXPECT_TRUE(err.ends_with("\nЛиния оборвалась: отсоединён кабель или адаптер либо контроллер был сброшен. "
                              "Подключите его снова или проверьте контроллер и отправьте файл ещё раз.\n"))
        << err;
}

// Ctrl-C and SIGTERM: the status a shell expects of a program the signal ended.
TEST(Sender, InterruptStopsLikeTheStopButton) {
    for (const auto& [sig, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig);
        MidTransfer t;
        t.send.signal(sig);
        EXPECT_EQ(t.send.wait(5s), status);
        EXPECT_TRUE(contains(t.send.out(), "Отправка Остановлена!")) << t.send.out();
    }
}

}  // namespace
}  // namespace tirn::test
