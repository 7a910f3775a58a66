#include "testkit/fakes.h"

#include "form/texts.h"
#include "serial/EComPortError.h"
#include "testkit/tempfile.h"

namespace tirn::test {

RecordingView::RecordingView() {
    captions = {{Button::BtnCom, texts::kOpen}, {Button::Btn_z_open, "Открыть файл"}, {Button::Btn_z_tirn, texts::kSend}};
    enabled = {{Button::BtnCom, true}, {Button::Btn_z_open, true}, {Button::Btn_z_tirn, false}};
    texts = {{Edit::Edt_z_name, ""}, {Edit::Edt_kol, "0"}, {Edit::Edt_err_ks, "0"}, {Edit::StartBox, "0100h"}};
    panels = {texts::kPortClosed, "", ""};
}

void FakeTimer::advance(int ms, const std::function<void()>& tick) {
    const long end = now + ms;
    while (enabled && dueAt <= end) {
        now = dueAt;
        dueAt = now + kStatusInterval_ms;  // a timer that stays enabled fires again
        tick();
    }
    now = end;
}

void RecordingPort::Write(std::span<const std::uint8_t> data) {
    if (refuseWrites) throw EComPortError("Error writing port COM1");
    writes.emplace_back(data.begin(), data.end());
}

Rig::Rig() {
    form = std::make_unique<TForm1>(view, timer, [this](int portNo, int baud) {
        openedPortNo = portNo;
        openedBaud = baud;
        auto p = std::make_unique<RecordingPort>();
        port = p.get();
        return p;
    });
}

void Rig::openPort() { form->BtnComClick(); }

bool Rig::load(const std::vector<std::uint8_t>& content, const std::string& name) {
    TempDir dir;
    view.chosen = dir.write(name, content);
    form->FileOpen1Execute();
    return form->FileLoaded;
}

std::vector<std::vector<std::uint8_t>> Rig::takeWrites() {
    auto w = std::move(port->writes);
    port->writes.clear();
    return w;
}

}  // namespace tirn::test
