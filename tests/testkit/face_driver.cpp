/*
 * Turns what a face shows into plain strings that tests can compare, and lists the texts its
 * panels and buttons must have room for. Everything is read through FaceDriver, the catalogue or
 * the design tables, so the same checks serve any face.
 */
#include "testkit/face_driver.h"

#include "app/texts/notice_texts.h"

namespace tirn::test {

std::string shownColour(const FaceDriver& face) {
    const design::Rgb c = face.statusPixel(), rest = face.restingFace();
    auto same = [&](design::Rgb o) { return c.red == o.red && c.green == o.green && c.blue == o.blue; };
    if (same(design::kSignalGreen)) return "green";
    if (same(design::kSignalRed)) return "red";
    if (same(rest)) return "resting";
    // Any other colour is spelt out in decimal, such as rgb(240,240,240), so a failed comparison
    // shows what was seen.
    return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

std::vector<std::string> everyLanguage() { return i18n::programLanguages(); }

// The size line is formatted with kMaxFileSize, so its number has as many digits as that limit
// needs.
std::vector<std::pair<StatusPanel, std::vector<std::string>>> textsEachPanelShows(const i18n::Catalogue& c) {
    return {
        {StatusPanel::Port, {c.text(texts::kPortClosed), c.text(texts::kPortOpened), c.text(texts::kWriteNoPort)}},
        {StatusPanel::Outcome,
         {c.text(texts::kSending), c.text(texts::kSendDone), c.text(texts::kSendError), c.text(texts::kSendStopped),
          c.text(texts::kNoReply), c.text(texts::kLineNoisy), c.text(texts::kFileRead), c.text(texts::kFileNotRead),
          c.text(texts::kSpeedNotListed), c.text(texts::kAddressError), c.text(texts::kSettingsReset),
          c.text(texts::kSettingsNotKept)}},
        {StatusPanel::Size,
         {c.format(texts::kSizeBytes, {{"size", kMaxFileSize}}), c.text(texts::kFileEmpty),
          c.text(texts::kFileTooLongForRam)}},
    };
}

std::vector<std::pair<Control, std::vector<std::string>>> captionsEachButtonShows(const i18n::Catalogue& c) {
    return {{Control::PortButton, {c.text(texts::kOpen), c.text(texts::kClose)}},
            {Control::OpenFileButton, {c.text(texts::kOpenFile)}},
            {Control::SendButton, {c.text(texts::kSend), c.text(texts::kStop)}}};
}

std::vector<std::string> labelsOutOfPlace(const FaceDriver& face) {
    std::vector<std::string> wrong;
    for (const auto [label, named] : design::kLabels) {
        const design::Place l = face.place(label), n = face.place(named);
        // Touching is allowed: a label at x 10 with width 50 passes against a control at 60 and is
        // reported against one at 59.
        if (l.x + l.width > n.x)
            wrong.push_back(std::string(design::control(label).name) + " reaches into " + design::control(named).name);
    }
    for (const auto& d : design::kControls) {
        if (d.kind != design::Kind::Label || d.parent == design::kWindow) continue;
        const design::Place l = face.place(d.id), parent = face.place(d.parent);
        // A label's x counts from its parent's left edge, so the parent's width alone is the limit
        // and the parent's own x plays no part.
        if (l.x + l.width > parent.width)
            wrong.push_back(std::string(d.name) + " reaches out of " + design::control(d.parent).name);
    }
    return wrong;
}

// Gives eleven strings in a fixed order: three panels, text and enabled state for each of three
// buttons, colour, timer. Snapshots from before and after an action can be compared whole.
std::vector<std::string> state(const FaceDriver& face) {
    std::vector<std::string> s;
    for (int i = 0; i < 3; ++i) s.push_back(face.panel(StatusPanel(i)));
    for (Control b : {Control::PortButton, Control::OpenFileButton, Control::SendButton}) {
        s.push_back(face.text(b));
        s.push_back(face.enabled(b) ? "enabled" : "disabled");
    }
    s.push_back(shownColour(face));
    s.push_back(face.statusTimerRunning() ? "timing" : "still");
    return s;
}

}  // namespace tirn::test
