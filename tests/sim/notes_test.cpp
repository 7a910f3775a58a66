// The simulator's notes in each language: every kind has its words, with
// every value in place.
#include "tools/sim/notes.h"

#include <gtest/gtest.h>

namespace tirn::sim {
namespace {

// Each row is one Note with its exact text, compared whole, so a missing value, a wrong digit or a
// changed word fails it.
TEST(SimNotes, EachKindIsSaidInEachLanguageWithItsValues) {
    using What = Note::What;
    // The fourth initializer is a count of bytes or a block number; the second and third are frame
    // numbers or byte values, left out where the kind has none. Counts 1, 22 and 35 fall under the
    // three Russian plural rules: 22 gives «байта», 1 and 35 both «байт», while English only tells
    // 1 from the rest. Byte values are two hex digits, so 4 reads 04, but frame number 7 stays 7.
    const struct {
        Note note;
        const char *russian, *english;
    } cases[] = {
        {{What::FrameDroppedIdle, 0, 0, 1}, "неполный кадр (1 байт) отброшен после паузы",
         "incomplete frame of 1 byte dropped after a pause"},
        {{What::FrameDroppedIdle, 0, 0, 22}, "неполный кадр (22 байта) отброшен после паузы",
         "incomplete frame of 22 bytes dropped after a pause"},
        {{What::FrameDroppedHangUp, 0, 0, 35}, "неполный кадр (35 байт) отброшен: ПК закрыл порт",
         "incomplete frame of 35 bytes dropped as the PC closed the line"},
        {{What::SyncMidTransfer, 0, 0, 3}, "синхропосылка посреди передачи, на блоке 3: передача брошена",
         "sync burst in mid-transfer, at block 3: transfer abandoned"},
        {{What::ServiceExpected, 7}, "ожидался служебный кадр, а пришёл кадр номер 7",
         "service frame expected, got frame number 7"},
        {{What::FirstServiceByte2, 0xAB}, "первый служебный кадр: байт 2 равен AB, а не 00",
         "first service frame: byte 2 is AB, not 00"},
        {{What::FirstServiceNotZero}, "первый служебный кадр: байты 14..31 не нулевые",
         "first service frame: bytes 14..31 are not zero"},
        {{What::BlockCountsDiffer, 4, 0x1F}, "первый служебный кадр: числа блоков 04 и 1F не совпадают",
         "first service frame: block counts 04 and 1F differ"},
        {{What::NameWithBlockCount, 0x10}, "первый служебный кадр: имя файла при числе блоков 10",
         "first service frame: a name with block count 10"},
        {{What::ServiceSequence, 0xFE, 0xFD}, "служебный кадр: байт последовательности FE, а ожидался FD",
         "service frame: sequence byte FE, expected FD"},
        {{What::ServiceNotZero}, "служебный кадр: байты 3..34 не нулевые", "service frame: bytes 3..34 are not zero"},
        {{What::DataNumber, 2, 8}, "кадр данных номер 2, а ожидался 8", "data frame number 2, expected 8"},
        {{What::DataSequence, 0x01, 0x02}, "кадр данных: байт последовательности 01, а ожидался 02",
         "data frame: sequence byte 01, expected 02"},
    };
    // Both catalogues live at once and each call is handed its own, so the language has to come
    // from the argument, not from a setting of the process.
    const i18n::Catalogue russian(i18n::kOriginalLanguage), english(i18n::kOtherLanguage);
    for (const auto& c : cases) {
        EXPECT_EQ(noteText(russian, c.note), c.russian);
        EXPECT_EQ(noteText(english, c.note), c.english);
    }
}

}  // namespace
}  // namespace tirn::sim
