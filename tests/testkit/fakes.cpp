/*
 * Stands in for the window, timer, settings store, clock and port, so that MainWindowLogic runs
 * without real time or hardware. Rig wires them together: the logic opens a RecordingPort through
 * Rig's callback, and the fake clock wakes the logic as it is advanced. Time moves only when a
 * test calls an advance function, directly or through Rig.
 */
#include "testkit/fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/texts/error_text.h"
#include "app/texts/texts.h"
#include "serial/serial_error.h"
#include "testkit/tempfile.h"

namespace tirn::test {

RecordingView::RecordingView() {
    captions = {{Button::Port, texts::kOpen}, {Button::OpenFile, texts::kOpenFile}, {Button::Send, texts::kSend}};
    enabled = {{Button::Port, true}, {Button::OpenFile, true}, {Button::Send, false}};
    texts = {{Field::FileName, ""}, {Field::BlockCount, "0"}, {Field::ChecksumErrors, "0"}, {Field::StartAddress, "0100h"}};
    panels = {texts::kPortClosed, "", ""};
}

void FakeTimer::advance(int ms, const std::function<void()>& tick) {
    const long end = now + ms;
    while (enabled && dueAt <= end) {
        now = dueAt;
        // Set before the tick, so that a tick which stops or restarts the timer has the last word.
        dueAt = now + kStatusSignalMs;  // a timer that stays enabled fires again
        tick();
    }
    now = end;
}

SettingsStore::Contents MemoryStore::read(const std::vector<std::string>& keys) {
    // On trouble no values are returned, only the reason; otherwise a key that isn't stored is
    // simply left out.
    Contents c;
    if (trouble != Contents::Trouble::None) {
        c.trouble = trouble;
        c.problem = readProblem;
        c.movedTo = movedTo;
        return c;
    }
    for (const std::string& k : keys)
        if (const auto it = values.find(k); it != values.end()) c.values[k] = it->second;
    return c;
}

std::string MemoryStore::write(const StoredValues& v) {
    // A refused write is counted too, but leaves the stored values as they were.
    ++writes;
    if (!writeFailure.empty()) return writeFailure;
    for (const auto& [k, value] : v) values[k] = value;
    return {};
}

void FakeClock::advance(std::chrono::microseconds by) {
    const TimePoint end = now_ + by;
    // A session that asks again and again for the instant it was woken at would
    // spin on a real clock: fail the test rather than hang it.
    int sameInstant = 0;
    while (wake && *wake <= end) {
        // Counts wakes in a row that don't move time on; one later wake sets it back to 0, and the
        // 1001st repeat throws.
        sameInstant = *wake <= now_ ? sameInstant + 1 : 0;
        if (sameInstant > 1000) throw std::logic_error("woken at the same instant over and over");
        // A wake already in the past runs now, since the clock must not go back.
        now_ = std::max(now_, *wake);
        // Cleared before the call, because onWake may set the next wake, which this loop then
        // serves if it is due by end.
        wake.reset();
        if (onWake) onWake();
    }
    now_ = end;
}

void RecordingPort::write(std::span<const std::uint8_t> bytes) {
    if (refuseWrites) throw SerialError(SerialStep::Writing, "COM1");
    writes.emplace_back(bytes.begin(), bytes.end());
}

const i18n::Catalogue& originalCatalogue() {
    static const i18n::Catalogue catalogue(i18n::kOriginalLanguage);
    return catalogue;
}

Rig::Rig() {
    clock.onWake = [this] { logic->transferTimeReached(); };
    logic = std::make_unique<MainWindowLogic>(originalCatalogue(), view, timer, clock, [this](int comNumber, int baud) {
        openedComNumber = comNumber;
        openedBaud = baud;
        auto p = std::make_unique<RecordingPort>();
        p->adapter = adapter;
        // Ownership goes to the logic with the return; this pointer is good only while the logic
        // keeps the port.
        port = p.get();
        return p;
    });
}

void Rig::openPort() { logic->portButtonClicked(); }

void Rig::startTransfer() {
    logic->sendButtonClicked();
    passQuietTime();
}

// The quiet time depends on the baud rate, so the port must have been opened first.
void Rig::passQuietTime() { clock.advance(quietTimeAt(openedBaud)); }

bool Rig::load(const std::vector<std::uint8_t>& content, const std::string& name) {
    TempDir dir;
    view.chosen = dir.write(name, content);
    logic->openFileClicked();
    return logic->fileLoaded();
}

std::vector<std::vector<std::uint8_t>> Rig::takeWrites() {
    auto w = std::move(port->writes);
    // A moved-from vector has no promised content, so it is emptied for the next writes.
    port->writes.clear();
    return w;
}

// Checks the failure code, that the English message names both the path and the reason, and that
// no image bytes came through.
void expectRefused(const std::string& path, LoadFailure failure, const std::string& why) {
    const LoadResult r = loadImage(path);
    EXPECT_EQ(r.failure, failure) << path;
    const std::string said = loadRefusal(i18n::Catalogue("en"), r);
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find(why), std::string::npos) << said;
    EXPECT_TRUE(r.image.bytes.empty()) << path;
}

}  // namespace tirn::test
