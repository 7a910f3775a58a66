#include "testkit/face_driver.h"

namespace tirn::test {

std::string shownColour(const FaceDriver& face) {
    const design::Rgb c = face.statusPixel(), rest = face.restingFace();
    auto same = [&](design::Rgb o) { return c.red == o.red && c.green == o.green && c.blue == o.blue; };
    if (same(design::kSignalGreen)) return "green";
    if (same(design::kSignalRed)) return "red";
    if (same(rest)) return "resting";
    return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

std::vector<std::pair<StatusPanel, std::vector<std::string>>> textsEachPanelShows() {
    return {
        {StatusPanel::Port, {texts::kPortClosed, texts::kPortOpened, texts::kWriteNoPort}},
        {StatusPanel::Outcome,
         {texts::kSending, texts::kSendDone, texts::kSendError, texts::kSendStopped, texts::kFileRead,
          texts::kFileNotRead, texts::kSpeedNotListed, texts::kAddressError}},
        {StatusPanel::Size,
         {std::to_string(kMaxFileSize) + texts::kBytesSuffix, texts::kFileEmpty, texts::kFileTooLongForRam}},
    };
}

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
