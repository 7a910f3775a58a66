// Either face in each language the program has: every text of the design as
// its catalogue gives it, in the same places.
#include <gtest/gtest.h>

#include "testkit/face_driver.h"

namespace tirn::test {
namespace {

using design::Kind;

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
            if (d.id != Control::ComNumberEdit) {
                EXPECT_EQ(face->hint(d.id), c.text(d.hint));
            }
            if (*d.accessibleName) {
                EXPECT_EQ(face->accessibleName(d.id), c.text(d.accessibleName));
            } else if (d.kind == Kind::Button) {
                EXPECT_EQ(face->accessibleName(d.id), c.text(d.text));
            }
        }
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

}  // namespace
}  // namespace tirn::test
