// The serial link's, the loader's, the ports file's and the transfer's values
// put into words, in each language the program has.
#include <gtest/gtest.h>

#include <functional>

#include "app/texts/error_text.h"

namespace tirn::test {
namespace {

// One row's expected text, English before Russian. Both are plain strings, so a row with the two
// swapped compiles and fails only when run.
struct Words {
    std::string english, russian;
};

// Takes a function of the catalogue instead of a finished string, so that one value can be worded
// twice, in English and then in Russian. A mismatch is reported at the lines below and not at the
// table's row, so the caller passes the row's name in what. EXPECT lets the Russian check run
// after the English one has failed.
void expectSaid(const std::function<std::string(const i18n::Catalogue&)>& say, const Words& words, const std::string& what) {
    EXPECT_EQ(say(i18n::Catalogue("en")), words.english) << what;
    EXPECT_EQ(say(i18n::Catalogue("ru")), words.russian) << what;
}

// Builds the error of a failed opening; rows about another step construct SerialError themselves.
// The port's name is always COM3 here, so where a row expects another number, as the COM12 one
// does, that number has to come from the facts.
SerialError openingFailed(SerialError::Kind kind, const std::string& device, const std::string& reason,
                          SerialError::Facts facts = {}) {
    return SerialError(SerialStep::OpeningDevice, "COM3", kind, device, reason, std::move(facts));
}

// The owning group picks the advice for a denied port: root gets the udev rule, a group such as
// dialout gets the usermod command with its name filled in, and with no group known the text stops
// after the system's reason.
SerialError::Facts ownedBy(const std::string& group) {
    SerialError::Facts facts;
    facts.group = group;
    return facts;
}

// Where a COM number's device was found: the number, and the variable or the
// ports file's line that named it.
SerialError::Facts foundAs(int comNumber, const std::string& setBy, const std::string& portsFile, int line = 0) {
    SerialError::Facts facts;
    facts.comNumber = comNumber;
    facts.setBy = setBy;
    facts.portsFile = portsFile;
    facts.portsFileLine = line;
    return facts;
}

// The step matters before the kind. A failure while reading, waiting for input or checking it is
// told as an unplugged line or a reset controller, even where the kind is Busy. A failure while
// opening gets the advice of its own kind, so Gone reads differently in the two: plug it back in
// and send again after a read, check that the adapter is still plugged in after an opening.
TEST(SerialErrorExplanation, SaysTheReasonAndTheFixForEachKind) {
    using Kind = SerialError::Kind;
    // NoHardware has two wordings. With this fact set the text says that no serial hardware is
    // behind the node; without it, as for /dev/null, that the device is not a serial port.
    SerialError::Facts emptyNode;
    emptyNode.emptyNode = "/dev/ttyS2";
    const std::string dev = "/dev/ttyUSB0";
    // The shared start of the not-found rows that give advice: device, colon, the system's reason,
    // then a full stop and a space. A row without advice ends at the reason with no full stop, so
    // it cannot be built from this.
    const std::string missing = dev + ": No such file or directory. ";
    const std::string conf = "/tmp/cfg/tirn/ports.conf";
    // Where the explanation will be read. Under Failure the advice for a port that nothing named
    // points to tirn-send --list-ports; under PortList that hint is dropped and the sentence
    // starts at the line to add.
    constexpr ReadIn failure = ReadIn::Failure;
    // The not-found rows that carry a COM number depend on the platform: Windows expects advice to
    // look in Device Manager, the others expect the variable or the ports file to be named. A row
    // inside one branch is not compiled for the other, so a row that holds for both belongs
    // outside the #ifdef.
    const struct {
        const char* what;
        SerialError error;
        ReadIn readIn;
        Words words;
    } cases[] = {
        {"no reason known", SerialError(SerialStep::Configuring, "COM3"), failure, {"", ""}},
        // The line going away under a transfer: the fix needs no reason.
        {"the line hung up", SerialError(SerialStep::Reading, "COM3", Kind::Unknown, dev), failure,
         {"The line hung up: the cable or the adapter was unplugged, or the controller was reset. Plug it back in or "
          "check the controller, then send again.",
          "Линия оборвалась: отсоединён кабель или адаптер либо контроллер был сброшен. Подключите его снова или "
          "проверьте контроллер и отправьте файл ещё раз."}},
        {"hung up while waiting", SerialError(SerialStep::WaitingForInput, "COM3", Kind::Unknown, dev), failure,
         {"The line hung up: the cable or the adapter was unplugged, or the controller was reset. Plug it back in or "
          "check the controller, then send again.",
          "Линия оборвалась: отсоединён кабель или адаптер либо контроллер был сброшен. Подключите его снова или "
          "проверьте контроллер и отправьте файл ещё раз."}},
        {"a read refused", SerialError(SerialStep::Reading, "COM3", Kind::Gone, dev, "Input/output error"), failure,
         {dev + ": Input/output error. The cable or the adapter was unplugged, or the controller was reset: plug it "
                "back in or check the controller, then send again.",
          dev + ": Input/output error. Отсоединён кабель или адаптер либо контроллер был сброшен: подключите его снова "
                "или проверьте контроллер и отправьте файл ещё раз."}},
        // Windows' refusal of a vanished adapter reads as a busy port's; a read says what it means.
        {"the input not checked",
         SerialError(SerialStep::CheckingInput, "COM3", Kind::Busy, "\\\\.\\COM3", "Access is denied"), failure,
         {"COM3: Access is denied. The cable or the adapter was unplugged, or the controller was reset: plug it back "
          "in or check the controller, then send again.",
          "COM3: Access is denied. Отсоединён кабель или адаптер либо контроллер был сброшен: подключите его снова или "
          "проверьте контроллер и отправьте файл ещё раз."}},
        {"busy", openingFailed(Kind::Busy, dev, "Device or resource busy"), failure,
         {dev + ": Device or resource busy. Another program has the port open; close it and try again",
          dev + ": Device or resource busy. Порт занят другой программой: закройте её и попробуйте снова"}},
        {"gone", openingFailed(Kind::Gone, dev, "Input/output error"), failure,
         {dev + ": Input/output error. Check that the adapter is still plugged in",
          dev + ": Input/output error. Проверьте, что адаптер по-прежнему подключён"}},
        {"timed out", openingFailed(Kind::TimedOut, dev, "Connection timed out"), failure,
         {dev + ": Connection timed out. The line does not take the bytes: check the cable and the port's flow control",
          dev + ": Connection timed out. Линия не принимает байты: проверьте кабель и управление потоком порта"}},
        {"speed refused", openingFailed(Kind::UnsupportedSetting, dev, "Invalid argument"), failure,
         {dev + ": Invalid argument. The device does not take this speed: choose another",
          dev + ": Invalid argument. Устройство не поддерживает эту скорость: выберите другую"}},
        {"not a terminal", openingFailed(Kind::NoHardware, "/dev/null", ""), failure,
         {"/dev/null: not a serial port", "/dev/null: это не последовательный порт"}},
        {"a UART node with no UART", openingFailed(Kind::NoHardware, "/dev/ttyS2", "", emptyNode), failure,
         {"no serial hardware behind /dev/ttyS2", "/dev/ttyS2: за этим устройством нет последовательного порта"}},
        // Windows' device namespace is not how users name a port.
        {"a Windows device", openingFailed(Kind::NoHardware, "\\\\.\\COM7", ""), failure,
         {"COM7: not a serial port", "COM7: это не последовательный порт"}},
        {"owned by root", openingFailed(Kind::PermissionDenied, "/dev/ttyS0", "Permission denied", ownedBy("root")),
         failure,
         {"/dev/ttyS0: Permission denied. Only root may use it: a udev rule can give it to a group such as dialout",
          "/dev/ttyS0: Permission denied. Порт доступен только root: правило udev может отдать его группе, например "
          "dialout"}},
        {"owned by a group", openingFailed(Kind::PermissionDenied, dev, "Permission denied", ownedBy("dialout")),
         failure,
         {dev + ": Permission denied. Join the group dialout that owns it (sudo usermod -aG dialout $USER) and log in "
                "again",
          dev + ": Permission denied. Вступите в группу dialout, которой принадлежит порт (sudo usermod -aG dialout "
                "$USER), и войдите в систему заново"}},
        {"denied, group unknown", openingFailed(Kind::PermissionDenied, dev, "Permission denied"), failure,
         {dev + ": Permission denied", dev + ": Permission denied"}},
#ifdef _WIN32
        {"missing",
         openingFailed(Kind::NotFound, "\\\\.\\COM3", "The system cannot find the file specified", foundAs(3, "", "")),
         failure,
         {"COM3: The system cannot find the file specified. Check the COM number in Device Manager, under \"Ports "
          "(COM & LPT)\"",
          "COM3: The system cannot find the file specified. Проверьте номер COM-порта в диспетчере устройств, в "
          "разделе «Порты (COM и LPT)»"}},
#else
        // What named the device is what to mend: a variable, a line of the ports file.
        {"missing, named by a variable",
         openingFailed(Kind::NotFound, dev, "No such file or directory", foundAs(3, "TIRN_COM3", conf)), failure,
         {missing + "TIRN_COM3 names a device that is not there: set it to the adapter's device, or unset it",
          missing + "В переменной TIRN_COM3 указано устройство, которого нет: укажите в ней устройство адаптера или "
                    "удалите её"}},
        {"missing, named on a line of the ports file",
         openingFailed(Kind::NotFound, dev, "No such file or directory", foundAs(3, "", conf, 4)), ReadIn::PortList,
         {missing + "Line 4 of " + conf + " gives COM3 a device that is not there: change it to the adapter's "
                    "device, or remove it",
          missing + "В строке 4 файла " + conf + " порту COM3 назначено устройство, которого нет: укажите в ней "
                    "устройство адаптера или удалите её"}},
        // Nothing named it: the number asked about, in the file that is read.
        {"missing", openingFailed(Kind::NotFound, dev, "No such file or directory", foundAs(3, "", conf)), failure,
         {missing + "See which COM number the adapter has with tirn-send --list-ports, or give COM3 a device with a "
                    "line such as COM3=/dev/ttyUSB0 in " + conf + " or with TIRN_COM3=/dev/ttyUSB0 in the environment",
          missing + "Узнайте номер COM-порта адаптера командой tirn-send --list-ports или назначьте порту COM3 "
                    "устройство строкой вида COM3=/dev/ttyUSB0 в " + conf + " либо переменной окружения "
                    "TIRN_COM3=/dev/ttyUSB0"}},
        // The list of ports does not send its reader to itself.
        {"missing, in the list of ports",
         openingFailed(Kind::NotFound, dev, "No such file or directory", foundAs(12, "", conf)), ReadIn::PortList,
         {missing + "Give COM12 a device with a line such as COM12=/dev/ttyUSB0 in " + conf + " or with "
                    "TIRN_COM12=/dev/ttyUSB0 in the environment",
          missing + "Назначьте порту COM12 устройство строкой вида COM12=/dev/ttyUSB0 в " + conf + " либо переменной "
                    "окружения TIRN_COM12=/dev/ttyUSB0"}},
        // With no home folder, only XDG_CONFIG_HOME can give the program a ports file.
        {"missing, no ports file", openingFailed(Kind::NotFound, dev, "No such file or directory", foundAs(3, "", "")),
         ReadIn::PortList,
         {missing + "Give COM3 a device with a line such as COM3=/dev/ttyUSB0 in $XDG_CONFIG_HOME/tirn/ports.conf or "
                    "with TIRN_COM3=/dev/ttyUSB0 in the environment",
          missing + "Назначьте порту COM3 устройство строкой вида COM3=/dev/ttyUSB0 в $XDG_CONFIG_HOME/tirn/ports.conf "
                    "либо переменной окружения TIRN_COM3=/dev/ttyUSB0"}},
#endif
        // A path given as such was not found through a COM number: no number helps.
        {"missing, given by path", openingFailed(Kind::NotFound, dev, "No such file or directory"), failure,
         {dev + ": No such file or directory", dev + ": No such file or directory"}},
        {"other", openingFailed(Kind::Other, dev, "Broken pipe"), failure, {dev + ": Broken pipe", dev + ": Broken pipe"}},
    };
    for (const auto& c : cases)
        expectSaid([&](const i18n::Catalogue& cat) { return serialErrorExplanation(cat, c.error, c.readIn); }, c.words,
                   c.what);
}

// A load result with a fixed path. The size comes before the reason, so a row that needs only a
// reason still has to pass 0 for the size.
LoadResult refused(LoadFailure failure, long long fileSize = 0, std::string reason = {},
                   FileStep step = FileStep::Opening) {
    LoadResult r;
    r.failure = failure;
    r.path = "/home/u/game.rom";
    // Of these rows only those too long for RAM show the size. The TooLong row leaves it at 0, and
    // its text gives the limit instead: 262144 bytes, which is 256 * 1024.
    r.fileSize = fileSize;
    // Decides the wording of NotAFile: with a reason the system's words follow the path, with none
    // the text says that it is not a regular file.
    r.reason = std::move(reason);
    // Picks the verb of a ReadError: opening, sizing, reading or closing. The other rows leave it
    // at Opening, and the loaded one still expects no text, so the step alone must not produce a
    // message.
    r.failedStep = step;
    return r;
}

TEST(LoadRefusal, NamesTheFileAndSaysWhy) {
    // Has to match the path that refused() sets, as the expected texts are built from this copy.
    const std::string f = "/home/u/game.rom";
    // The two RAM rows differ in the Russian plural: 65537 ends in 7 and takes "байт", 65602 ends
    // in 2 and takes "байта". 65537 is also one byte over the limit of 65536. The ReadError rows
    // name the failed action before the path; the other refusals start with the path.
    const struct {
        const char* what;
        LoadResult result;
        Words words;
    } cases[] = {
        {"loaded", refused(LoadFailure::None), {"", ""}},
        {"missing", refused(LoadFailure::NotAFile, 0, "No such file or directory"),
         {f + ": No such file or directory", f + ": No such file or directory"}},
        {"a folder", refused(LoadFailure::NotAFile), {f + ": not a regular file", f + ": это не обычный файл"}},
        {"too long", refused(LoadFailure::TooLong), {f + ": longer than 262144 bytes", f + ": файл длиннее 262144 байт"}},
        {"empty", refused(LoadFailure::Empty), {f + ": the file is empty", f + ": файл пуст"}},
        // The number decides the Russian form of "bytes".
        {"too long for RAM", refused(LoadFailure::TooLongForRam, 65537),
         {f + ": 65537 bytes; a file for RAM holds at most 65536 bytes, and only a 256 KB image may be longer",
          f + ": 65537 байт; файл для ОЗУ занимает не больше 65536 байт, длиннее может быть только образ 256 КБ"}},
        {"too long for RAM, another form", refused(LoadFailure::TooLongForRam, 65602),
         {f + ": 65602 bytes; a file for RAM holds at most 65536 bytes, and only a 256 KB image may be longer",
          f + ": 65602 байта; файл для ОЗУ занимает не больше 65536 байт, длиннее может быть только образ 256 КБ"}},
        {"cannot open", refused(LoadFailure::ReadError, 0, "Permission denied", FileStep::Opening),
         {"Error opening file " + f + ": Permission denied", "Не удалось открыть файл " + f + ": Permission denied"}},
        {"cannot size", refused(LoadFailure::ReadError, 0, "Bad file descriptor", FileStep::Sizing),
         {"Error sizing file " + f + ": Bad file descriptor",
          "Не удалось узнать размер файла " + f + ": Bad file descriptor"}},
        {"cannot read", refused(LoadFailure::ReadError, 0, "Input/output error", FileStep::Reading),
         {"Error reading file " + f + ": Input/output error", "Не удалось прочитать файл " + f + ": Input/output error"}},
        {"cannot close", refused(LoadFailure::ReadError, 0, "Input/output error", FileStep::Closing),
         {"Error closing file " + f + ": Input/output error", "Не удалось закрыть файл " + f + ": Input/output error"}},
    };
    for (const auto& c : cases)
        expectSaid([&](const i18n::Catalogue& cat) { return loadRefusal(cat, c.result); }, c.words, c.what);
}

PortsFileNote note(PortsFileNote::Kind kind, int line = 0, int comNumber = 0, int firstLine = 0,
                   std::size_t maxBytes = 0, std::string reason = {}) {
    PortsFileNote n;
    n.kind = kind;
    n.file = "/home/u/.config/tirn/ports.conf";
    n.line = line;
    n.comNumber = comNumber;
    n.firstLine = firstLine;
    // Worded in two units: 65536 for TooLarge is shown as 64 KB (65536 / 1024), while 4095 for
    // PathTooLong, no whole number of KB, is shown in bytes.
    n.maxBytes = maxBytes;
    n.reason = std::move(reason);
    return n;
}

// Notes on the whole file start with its path and say that the file is ignored; notes on one line
// add its number after a colon and give up that line alone. The Unreadable row carries a byte
// limit that its text must not mention.
TEST(PortsFileNoteText, NamesTheFileAndTheLine) {
    using Kind = PortsFileNote::Kind;
    const std::string f = "/home/u/.config/tirn/ports.conf";
    const struct {
        const char* what;
        PortsFileNote note;
        Words words;
    } cases[] = {
        {"unreadable", note(Kind::Unreadable, 0, 0, 0, 65536, "Permission denied"),
         {f + ": Permission denied; the file is ignored", f + ": Permission denied; файл не используется"}},
        {"not regular", note(Kind::NotRegular),
         {f + ": not a regular file; the file is ignored", f + ": это не обычный файл; файл не используется"}},
        {"too large", note(Kind::TooLarge, 0, 0, 0, 65536),
         {f + ": larger than 64 KB; the file is ignored", f + ": файл больше 64 КБ; файл не используется"}},
        {"not a line", note(Kind::NotALine, 7),
         {f + ":7: not a line COMn=DEVICE with n from 1 to 20; ignored",
          f + ":7: строка не вида COMn=УСТРОЙСТВО с n от 1 до 20; пропущена"}},
        {"path too long", note(Kind::PathTooLong, 2, 4, 0, 4095),
         {f + ":2: the device path is longer than 4095 bytes; ignored",
          f + ":2: путь к устройству длиннее 4095 байт; строка пропущена"}},
        {"repeated", note(Kind::Repeated, 4, 3, 1),
         {f + ":4: COM3 is already given on line 1; ignored", f + ":4: COM3 уже назначен в строке 1; строка пропущена"}},
    };
    for (const auto& c : cases)
        expectSaid([&](const i18n::Catalogue& cat) { return portsFileNoteText(cat, c.note); }, c.words, c.what);
}

// One port is changed step by step, so the order matters. The check for an empty text needs a port
// with no description and no UART type set, and so comes after the clear and before uartType gets
// its value.
TEST(PortDescription, NumbersAUartWithNoName) {
    PortInfo port;
    port.description = "16550A";
    expectSaid([&](const i18n::Catalogue& cat) { return portDescription(cat, port); }, {"16550A", "16550A"}, "named");
    port.description.clear();
    expectSaid([&](const i18n::Catalogue& cat) { return portDescription(cat, port); }, {"", ""}, "nothing known");
    port.uartType = 31;
    expectSaid([&](const i18n::Catalogue& cat) { return portDescription(cat, port); }, {"UART type 31", "UART типа 31"},
               "unnamed");
}

// The byte in hex, named where it is a reply of the protocol's; the frame
// counted among its kind.
TEST(UnexpectedReplyLines, SayWhatCameWhereAndWhy) {
    using Due = UnexpectedReply::Due;
    using Frame = UnexpectedReply::Frame;
    // A reply lists the byte, what was due, the kind of frame, its number and how many there are.
    // Enq with a frame is worded as before that frame, FrameReply as in answer to it. Enq with no
    // frame means the sync burst, and the two zeros of that row are not shown. The byte 0x00 must
    // keep both its hex digits.
    const struct {
        const char* what;
        UnexpectedReply reply;
        Words words;
    } cases[] = {
        {"to the sync burst", {0x15, Due::Enq, Frame::None, 0, 0},
         {"Received 0x15 where ENQ was due, in answer to the sync burst.",
          "Получен байт 0x15 вместо ENQ в ответ на синхропосылку."}},
        {"before a service frame", {0x06, Due::Enq, Frame::Service, 2, 4},
         {"Received 0x06 (ACK) where ENQ was due, before service frame 2 of 4.",
          "Получен байт 0x06 (ACK) вместо ENQ перед служебным кадром 2 из 4."}},
        {"before a data frame", {0xF8, Due::Enq, Frame::Data, 12, 144},
         {"Received 0xF8 where ENQ was due, before data frame 12 of 144.",
          "Получен байт 0xF8 вместо ENQ перед кадром данных 12 из 144."}},
        {"to a service frame", {0x05, Due::FrameReply, Frame::Service, 1, 1024},
         {"Received 0x05 (ENQ) where ACK or 0xF4 was due, in answer to service frame 1 of 1024.",
          "Получен байт 0x05 (ENQ) вместо ACK или 0xF4 в ответ на служебный кадр 1 из 1024."}},
        {"to a data frame", {0x00, Due::FrameReply, Frame::Data, 8192, 8192},
         {"Received 0x00 where ACK or 0xF4 was due, in answer to data frame 8192 of 8192.",
          "Получен байт 0x00 вместо ACK или 0xF4 в ответ на кадр данных 8192 из 8192."}},
    };
    // The second line is the same for every row: the advice does not depend on which byte came or
    // where.
    const Words why = {
        "Most often the port's speed differs from the controller's: choose the controller's speed and send again. "
        "Otherwise a second device may be on the line: disconnect it.",
        "Чаще всего скорость порта не совпадает со скоростью контроллера: выберите скорость контроллера и отправьте "
        "снова. Иначе на линии может быть второе устройство: отключите его."};
    for (const auto& c : cases) {
        // Checks the count of lines whenever they are fetched. It uses EXPECT because a fatal
        // ASSERT returns without a value and cannot stand in a function that returns one. If a
        // line were missing, at() would throw and fail the test instead of reading past the end.
        const auto lines = [&](const i18n::Catalogue& cat) {
            const auto said = unexpectedReplyLines(cat, c.reply);
            EXPECT_EQ(said.size(), 2u);
            return said;
        };
        expectSaid([&](const i18n::Catalogue& cat) { return lines(cat).at(0); }, c.words, c.what);
        expectSaid([&](const i18n::Catalogue& cat) { return lines(cat).at(1); }, why, c.what);
    }
}

}  // namespace
}  // namespace tirn::test
