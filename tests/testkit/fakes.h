#pragma once
// Test doubles around MainWindowLogic: a view that records, a status timer on
// a virtual clock, a port that records what is written.
#include <cstdint>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/main_window_logic.h"
#include "image/loader.h"

namespace tirn::test {

// The catalogue of the original's language, as the window has it without a language named.
const i18n::Catalogue& originalCatalogue();

class RecordingView : public View {
public:
    RecordingView();

    void setStatusText(StatusPanel p, const std::string& text) override { panels.at(std::size_t(p)) = text; }
    void setCaption(Button b, const std::string& c) override { captions[b] = c; }
    void setHint(Button b, const std::string& h) override { buttonHints[b] = h; }
    void setEnabled(Button b, bool e) override { enabled[b] = e; }
    void setText(Field f, const std::string& t) override { texts[f] = t; }
    std::string startAddress() const override { return texts.at(Field::StartAddress); }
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
    void showError(const std::string& text) override { errors.push_back(text); }
    void setComNumber(int n) override { com = n; }
    void setSpeedIndex(int item) override { speed = item; }
    std::optional<DialogStart> dialogStart() const override { return dialog; }
    void setDialogStart(const DialogStart& start) override { dialog = start; }
    void setWindowTitle(const std::string& t) override { titles.push_back(t); }
    void setStatusHint(StatusPanel p, const std::string& hint) override { hints.at(std::size_t(p)) = hint; }
    void setTaskbarProgress(TaskbarProgress state, double fraction) override { taskbar.emplace_back(state, fraction); }
    bool windowActive() const override { return active; }
    void callAttention(const std::string& summary, const std::string& outcome) override {
        attention.emplace_back(summary, outcome);
    }

    StatusColour colour() const { return colours.empty() ? StatusColour::Normal : colours.back(); }

    std::vector<std::string> panels{3};
    std::map<Button, std::string> captions;
    std::map<Button, std::string> buttonHints;
    std::map<Button, bool> enabled;
    std::map<Field, std::string> texts;
    int progressMax = 100, progressPos = 0;
    std::vector<StatusColour> colours;
    int processEventsCalls = 0;
    std::function<void()> onProcessEvents;
    std::optional<std::string> chosen;
    int com = 1, speed = 9;
    std::vector<std::string> errors;
    DialogStart dialog{"", 1};
    std::vector<std::string> titles;  // every title set, in order
    std::vector<std::string> hints{3};
    std::vector<std::pair<TaskbarProgress, double>> taskbar;  // every call, in order
    bool active = true;
    std::vector<std::pair<std::string, std::string>> attention;  // summary, outcome
};

// Settings kept in memory, each key as a store would hold it; a test can make
// it refuse to be read or written, or read as not the window's.
class MemoryStore : public SettingsStore {
public:
    std::string place() const override { return "memory"; }
    Contents read(const std::vector<std::string>& keys) override;
    std::string write(const StoredValues& v) override;

    StoredValues values;
    // What read tells instead of the values, when trouble is not None.
    Contents::Trouble trouble = Contents::Trouble::None;
    std::string readProblem, movedTo;
    std::string writeFailure;
    int writes = 0;
};

// The transfer's clock, moved only by the test: each move runs onWake when
// the time asked for has come.
class FakeClock : public TransferClock {
public:
    TimePoint now() const override { return now_; }
    void wakeAt(TimePoint when) override { wake = when; }
    void cancelWake() override { wake.reset(); }
    void advance(std::chrono::microseconds by);

    std::optional<TimePoint> wake;
    std::function<void()> onWake;

private:
    TimePoint now_{std::chrono::hours(1)};
};

// The status timer on a clock that only the test moves.
class FakeTimer : public StatusTimer {
public:
    void start() override {
        enabled = true;
        dueAt = now + kStatusSignalMs;
    }
    void stop() override { enabled = false; }
    // Moves the clock, ticking into tick() whenever the interval runs out.
    void advance(int ms, const std::function<void()>& tick);

    bool enabled = false;
    long now = 0, dueAt = 0;
};

class RecordingPort : public Port {
public:
    void write(std::span<const std::uint8_t> bytes) override;
    void onReceive(ReceiveHandler h) override { receive = std::move(h); }
    void onError(ErrorHandler h) override { error = std::move(h); }
    std::optional<AdapterLatency> latency() const override { return adapter; }

    // Delivers bytes as a read of the receiver would.
    void deliver(std::vector<std::uint8_t> bytes) { receive(bytes); }

    std::vector<std::vector<std::uint8_t>> writes;
    bool refuseWrites = false;
    std::optional<AdapterLatency> adapter;  // what opening found
    ReceiveHandler receive;
    ErrorHandler error;
};

// A MainWindowLogic with a recording view and timers, and a recording port once opened.
struct Rig {
    RecordingView view;
    FakeTimer timer;
    FakeClock clock;
    RecordingPort* port = nullptr;  // owned by the logic
    int openedComNumber = 0, openedBaud = 0;
    std::optional<AdapterLatency> adapter;  // what opening each port finds
    std::unique_ptr<MainWindowLogic> logic;

    Rig();
    void openPort();  // the port button while closed
    // The send button, then the line's quiet time: the sync burst has gone out.
    void startTransfer();
    // Lets the line stay quiet long enough for a sync burst.
    void passQuietTime();
    // Loads bytes through the file chooser; returns whether it succeeded.
    bool load(const std::vector<std::uint8_t>& content, const std::string& name = "file.rom");
    void reply(std::uint8_t b) { port->deliver({b}); }
    // Frames written since the last call.
    std::vector<std::vector<std::uint8_t>> takeWrites();
    Transfer::State state() const { return logic->session().engine().state(); }
};

// Expects path refused as failure, the refusal in English naming the path and saying why.
void expectRefused(const std::string& path, LoadFailure failure, const std::string& why);

}  // namespace tirn::test
