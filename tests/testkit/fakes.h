#pragma once
// Test doubles for the faces of TForm1: a view that records, a timer on a
// virtual clock, a port that records what is written.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/form1.h"

namespace tirn::test {

class RecordingView : public IView {
public:
    RecordingView();

    void setPanelText(int panel, const std::string& text) override { panels.at(panel) = text; }
    void setCaption(Button b, const std::string& c) override { captions[b] = c; }
    std::string caption(Button b) const override { return captions.at(b); }
    void setEnabled(Button b, bool e) override { enabled[b] = e; }
    void setText(Edit e, const std::string& t) override { texts[e] = t; }
    std::string text(Edit e) const override { return texts.at(e); }
    void setProgressMax(int m) override { progressMax = m; }
    void setProgressPos(int p) override { progressPos = p; }
    void setStatusColour(StatusColour c) override { colours.push_back(c); }
    void processEvents() override {
        ++processEventsCalls;
        if (onProcessEvents) onProcessEvents();
    }
    std::optional<std::string> chooseFile() override { return chosen; }
    int comNumber() const override { return com; }
    int speedIndex() const override { return speed; }
    void showError(const std::string& m) override { errors.push_back(m); }

    StatusColour colour() const { return colours.empty() ? StatusColour::Normal : colours.back(); }

    std::vector<std::string> panels{3};
    std::map<Button, std::string> captions;
    std::map<Button, bool> enabled;
    std::map<Edit, std::string> texts;
    int progressMax = 100, progressPos = 0;
    std::vector<StatusColour> colours;
    int processEventsCalls = 0;
    std::function<void()> onProcessEvents;
    std::optional<std::string> chosen;
    int com = 1, speed = 9;
    std::vector<std::string> errors;
};

// tmr1 on a clock that only the test moves.
class FakeTimer : public ITimer {
public:
    void setEnabled(bool e) override {
        enabled = e;
        if (e) dueAt = now + kStatusInterval_ms;
    }
    // Moves the clock, ticking into tick() whenever the interval runs out.
    void advance(int ms, const std::function<void()>& tick);

    bool enabled = false;
    long now = 0, dueAt = 0;
};

class RecordingPort : public IPort {
public:
    void Write(std::span<const std::uint8_t> data) override;
    void setOnReceive(ReceiveEvent h) override { onReceive = std::move(h); }
    void setOnError(ErrorEvent h) override { onError = std::move(h); }

    // Delivers bytes as a read of the receiver would.
    void deliver(std::vector<std::uint8_t> bytes) { onReceive(nullptr, bytes); }

    std::vector<std::vector<std::uint8_t>> writes;
    bool refuseWrites = false;
    ReceiveEvent onReceive;
    ErrorEvent onError;
};

// A TForm1 with a recording view and timer, and a recording port once opened.
struct Rig {
    RecordingView view;
    FakeTimer timer;
    RecordingPort* port = nullptr;  // owned by form.Port
    int openedPortNo = 0, openedBaud = 0;
    std::unique_ptr<TForm1> form;

    Rig();
    void openPort();  // as BtnComClick with the caption "Открыть"
    // Loads bytes through the file chooser; returns whether it succeeded.
    bool load(const std::vector<std::uint8_t>& content, const std::string& name = "file.rom");
    void reply(std::uint8_t b) { port->deliver({b}); }
    // Frames written since the last call.
    std::vector<std::vector<std::uint8_t>> takeWrites();
};

}  // namespace tirn::test
