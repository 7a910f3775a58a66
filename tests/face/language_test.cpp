// Either face in each language the program has: every text of the design as
// its catalogue gives it, in the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "app/texts/texts.h"
#include "testkit/face_driver.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using design::Kind;

// The expected strings are looked up in the face's own catalogue under the design's text, so no
// translation is written here and a language added to everyLanguage() is covered at once. This
// shows that the window uses the catalogue, not that a translation is right; the walk below looks
// for text left in Russian.
TEST(Languages, EveryTextOfTheWindowInTheFacesLanguage) {
    for (const std::string& language : everyLanguage()) {
        SCOPED_TRACE(language);
        auto face = makeFace(language);
        const i18n::Catalogue& c = face->catalogue;
        EXPECT_EQ(face->windowTitle(), c.text(design::kWindowTitle));
        EXPECT_EQ(face->panel(StatusPanel::Port), c.text(texts::kPortClosed));
        for (const auto& d : design::kControls) {
            SCOPED_TRACE(d.name);
            if (d.kind != Kind::TypedCombo && d.kind != Kind::UpDown && d.kind != Kind::StatusBar) {
                EXPECT_EQ(face->text(d.id), c.text(d.text));
            }
            // This hint is put together as it is shown, with a word on the device, so the design's
            // text alone does not match it. The walk checks it at its end.
            if (d.id != Control::ComNumberEdit) {
                EXPECT_EQ(face->hint(d.id), c.text(d.hint));
            }
            // The name is a C string and must not be null: an empty one means the design gives
            // none, and then a button is expected to go by its caption.
            if (*d.accessibleName) {
                EXPECT_EQ(face->accessibleName(d.id), c.text(d.accessibleName));
            } else if (d.kind == Kind::Button) {
                EXPECT_EQ(face->accessibleName(d.id), c.text(d.text));
            }
        }
        // The texts are compared as one list, so a part that is missing, added or out of order
        // fails as well as a wrong text.
        const AboutBoxSeen about = face->showAbout();
        EXPECT_EQ(about.title, c.text(design::kAboutTitle));
        std::vector<std::string> texts;
        for (const auto& part : design::kAboutParts) texts.push_back(c.text(part.text));
        EXPECT_EQ(about.texts, texts);
    }
}

// A longer text must not push a label into the control it names.
TEST(Languages, EveryLabelKeepsItsPlace) {
    for (const std::string& language : everyLanguage()) {
        auto face = makeFace(language);
        // Comparing with an empty list, rather than asking for its size, makes a failure print the
        // entries found.
        EXPECT_EQ(labelsOutOfPlace(*face), std::vector<std::string>{}) << language;
        for (const auto& d : design::kControls) {
            if (d.kind == Kind::Label) continue;  // as wide as its text
            if (d.kind == Kind::Page) continue;   // the tab control's display area
            const design::Place p = face->place(d.id);
            EXPECT_EQ(p.x, d.place.x) << language << ' ' << d.name;
            EXPECT_EQ(p.y, d.place.y) << language << ' ' << d.name;
        }
    }
}

// Cyrillic letters, U+0400 to U+04FF, start with the bytes D0 to D3 in UTF-8.
bool hasCyrillic(const std::string& text) {
    // The cast matters where char is signed: there the byte D0 is -48 and would never reach 0xD0.
    // Looking at single bytes is enough, because the later bytes of a UTF-8 character lie between
    // 80 and BF; the "·" (C2 B7) and "—" (E2 80 94) of the titles do not count as Cyrillic.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD0 && b <= 0xD3;
    });
}

// A user's walk: what they do at each step, and what the Russian window shows
// after it. The same walk in another language shows none of it in Russian.
struct Step {
    const char* name;
    std::function<void(FaceDriver&)> act;
    // The Russian window must show exactly these. For another language only whether each is empty
    // is used.
    const char *portPanel, *outcome, *outcomeHint, *size, *portCaption, *sendCaption;
    // Where the title is the bare window title, it must be spelt as design::kWindowTitle, since
    // the other languages compare the two as plain strings.
    const char* title;  // a regular expression: while sending, the share and time left vary
};

// One face goes through all the steps in order, and each builds on what the last one left: the
// file loaded early is sent later, and the limit of 10 frames set in one step stalls the transfer
// in the next. A step moved or taken out changes what the later ones see.
TEST(Languages, AWalkThroughTheWindowInOneLanguage) {
    const std::vector<std::uint8_t> file = patternBytes(1000);
    const char* noReplyHint =
        "Контроллер не отвечает. Проверьте кабель, номер СОМ-порта, скорость и питание контроллера.";
    const char* lineNoisyHint =
        "На линии всё время идут байты, и передача не может начаться. Проверьте номер СОМ-порта, скорость и нет ли на "
        "линии другого устройства.";
    const Step walk[] = {
        {"at start", [](FaceDriver&) {}, "СОМ-порт Закрыт.", "", "", "", "Открыть", "РС -> TIRN", "TIRN Вектор06Ц"},
        {"an empty file", [](FaceDriver& f) { f.pickFile(f.writeFile("empty.rom", {})); }, "СОМ-порт Закрыт.",
         "Файл НЕ прочитан!", "", "Файл пуст!", "Открыть", "РС -> TIRN", "TIRN Вектор06Ц"},
        {"a file loaded", [&](FaceDriver& f) { f.pickFile(f.writeFile("demo.rom", file)); }, "СОМ-порт Закрыт.",
         "Файл прочитан.", "", "1024 Байт.", "Открыть", "РС -> TIRN", "TIRN Вектор06Ц"},
        // At 1200 baud, where the line must be quiet for 600 ms before a transfer begins.
        {"the port opened",
         [](FaceDriver& f) {
             f.retype(Control::SpeedBox, "br1200");
             f.click(Control::PortButton);
         },
         "СОМ-порт Открыт.", "Файл прочитан.", "", "1024 Байт.", "Закрыть", "РС -> TIRN", "TIRN Вектор06Ц"},
        {"sending into a line that never falls quiet",
         [](FaceDriver& f) {
             ASSERT_NE(f.port, nullptr);
             // Set before the click, though it takes effect only in the next step, once frames are
             // flowing.
             f.port->framesToAnswer = 10;
             f.click(Control::SendButton);
             // Another device talks on the line, a byte every few milliseconds.
             auto last = std::chrono::steady_clock::now();
             ASSERT_TRUE(f.waitUntil(
                 [&] {
                     // The noise is made inside the condition being waited for, so it stops as
                     // soon as the hint appears. That silence lets the transfer begin in the next
                     // step.
                     if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(5)) {
                         last = std::chrono::steady_clock::now();
                         f.port->reply(0x00);
                     }
                     return !f.panelHint(StatusPanel::Outcome).empty();
                 },
                 6000));
         },
         "СОМ-порт Открыт.", "Шум на линии", lineNoisyHint, "1024 Байт.", "Закрыть", "СТОП", "TIRN Вектор06Ц"},
        {"sending once it has, the controller silent after 10 frames",
         [](FaceDriver& f) { ASSERT_TRUE(f.waitUntil([&] { return f.port->frames > 10; })); },
         "СОМ-порт Открыт.", "Отправка", "", "1024 Байт.", "Закрыть", "СТОП", "\\d+ % (· \\d+:\\d\\d )?— TIRN Вектор06Ц"},
        {"3 s of silence",
         [](FaceDriver& f) {
             // The step before ends with this hint empty, so the first text to appear is the new
             // one. Waiting for any text, not a certain one, works in every language.
             ASSERT_TRUE(f.waitUntil([&] { return !f.panelHint(StatusPanel::Outcome).empty(); }, 6000));
         },
         "СОМ-порт Открыт.", "Нет ответа", noReplyHint, "1024 Байт.", "Закрыть", "СТОП",
         "\\d+ % · нет ответа — TIRN Вектор06Ц"},
        {"stopped", [](FaceDriver& f) { f.click(Control::SendButton); }, "СОМ-порт Открыт.", "Отправка Остановлена!",
         "", "1024 Байт.", "Закрыть", "РС -> TIRN", "TIRN Вектор06Ц"},
        {"sent to the end",
         [](FaceDriver& f) {
             // Far more than the 36 frames this file takes, so the controller no longer falls
             // silent on the way.
             f.port->framesToAnswer = 1 << 30;
             f.click(Control::SendButton);
             ASSERT_TRUE(f.waitUntil([&] { return !f.logic().session().active(); }));
         },
         "СОМ-порт Открыт.", "Отправка Завершена.", "", "1024 Байт.", "Закрыть", "РС -> TIRN", "TIRN Вектор06Ц"},
        {"the port closed", [](FaceDriver& f) { f.click(Control::PortButton); }, "СОМ-порт Закрыт.",
         "Отправка Завершена.", "", "1024 Байт.", "Открыть", "РС -> TIRN", "TIRN Вектор06Ц"},
    };
    for (const std::string& language : everyLanguage()) {
        SCOPED_TRACE(language);
        const bool russian = language == i18n::kOriginalLanguage;
        auto face = makeFace(language);
        for (const Step& step : walk) {
            SCOPED_TRACE(step.name);
            step.act(*face);
            // An ASSERT in a step returns only from its lambda. Without this check the walk would
            // go on after a failed step, perhaps with no port to use.
            if (::testing::Test::HasFatalFailure()) return;
            const std::pair<std::string, const char*> seen[] = {
                {face->panel(StatusPanel::Port), step.portPanel},
                {face->panel(StatusPanel::Outcome), step.outcome},
                {face->panelHint(StatusPanel::Outcome), step.outcomeHint},
                {face->panelDescription(StatusPanel::Outcome), step.outcomeHint},
                {face->panel(StatusPanel::Size), step.size},
                {face->text(Control::PortButton), step.portCaption},
                {face->text(Control::SendButton), step.sendCaption},
            };
            for (const auto& [shown, inRussian] : seen) {
                if (russian) {
                    EXPECT_EQ(shown, inRussian);
                } else {
                    EXPECT_FALSE(hasCyrillic(shown)) << shown;
                    // Both sides are truth values: where Russian shows "Нет ответа" there must be
                    // some text, and where it shows "" there must be none.
                    EXPECT_EQ(shown.empty(), !*inRussian) << shown;
                }
            }
            const std::string title = face->windowTitle();
            const std::string windowTitle = face->catalogue.text(design::kWindowTitle);
            if (russian) {
                // The whole title has to match, so "27 % · 0:05 — TIRN Вектор06Ц" passes and
                // anything extra before or after fails.
                EXPECT_TRUE(std::regex_match(title, std::regex(step.title))) << title;
            } else {
                EXPECT_FALSE(hasCyrillic(title)) << title;
                EXPECT_TRUE(title.ends_with(windowTitle)) << title;
                // The title is bare in exactly the steps where the Russian one is; while frames
                // are being sent, something must stand before it.
                EXPECT_EQ(title == windowTitle, step.title == std::string(design::kWindowTitle)) << title;
            }
        }
        // A number that opens no device says so in the window's language.
        const std::string comHint = face->hint(Control::ComNumberEdit);
        if (russian) {
            EXPECT_EQ(comHint, "Номер СОМ-порта\nнет устройства");
        } else {
            EXPECT_FALSE(hasCyrillic(comHint)) << comHint;
            // The line break shows that the part about the device is there, whatever its wording.
            EXPECT_NE(comHint.find('\n'), std::string::npos) << comHint;
        }
    }
}

}  // namespace
}  // namespace tirn::test
