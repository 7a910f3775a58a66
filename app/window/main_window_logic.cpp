#include "app/window/main_window_logic.h"

#include <exception>
#include <filesystem>

#include "app/session/start_address.h"
#include "app/session/transfer_plan.h"
#include "app/texts/adapter_note.h"
#include "app/texts/error_text.h"
#include "app/texts/line_trace.h"
#include "app/texts/notice_texts.h"
#include "app/texts/texts.h"
#include "app/texts/transfer_summary.h"
#include "app/window/window_design.h"
#include "image/input_file.h"
#include "protocol/codepage.h"

namespace tirn {

MainWindowLogic::MainWindowLogic(const i18n::Catalogue& catalogue, View& view, StatusTimer& statusTimer,
                                 TransferClock& transferClock, PortOpener openPort, PortDescriber describePort)
    : catalogue_(catalogue),
      view_(view),
      statusTimer_(statusTimer),
      openPort_(std::move(openPort)),
      describePort_(std::move(describePort)),
      transferClock_(transferClock),
      session_([this](std::span<const std::uint8_t> bytes) { writeToPort(bytes); }, sessionListener_, transferClock) {}

// The port goes first: its reading may still be handing bytes to the transfer.
MainWindowLogic::~MainWindowLogic() { port_.reset(); }

void MainWindowLogic::showError(const std::string& message) { view_.showError(errorBoxText(message)); }

// The message as it always was, then why and what to do, as tirn-send says it.
void MainWindowLogic::showError(const SerialError& error) {
    std::string text = errorBoxText(serialErrorMessage(error));
    if (const std::string why = serialErrorExplanation(catalogue_, error); !why.empty()) {
        text += '\n';
        text += errorBoxText(why);
    }
    view_.showError(text);
}

template <class Action>
void MainWindowLogic::reportingFailures(Action&& action) {
    try {
        action();
    } catch (const SerialError& e) {
        showError(e);
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

std::string MainWindowLogic::slowAdapterText() const {
    const std::optional<AdapterLatency> latency = port_ ? port_->latency() : std::nullopt;
    if (!texts::holdsReplies(latency)) return {};
    std::string text;
    for (const std::string& line : texts::slowAdapterNote(catalogue_, "COM" + std::to_string(comNumber_), *latency))
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string MainWindowLogic::comNumberHint(int comNumber) const {
    std::string hint = tr(texts::kComNumberHint);
    if (describePort_) {
        const PortInfo port = describePort_(comNumber);
        hint += "\n";
        if (port.device.empty()) return hint + tr(texts::kNoDevice);
        hint += port.device;
        if (const std::string what = portDescription(catalogue_, port); !what.empty()) hint += " — " + what;
    }
    // What opening found goes with the number that was opened.
    if (comNumber == comNumber_)
        if (const std::string slow = slowAdapterText(); !slow.empty()) hint += "\n" + slow;
    return hint;
}

void MainWindowLogic::showSendButton(bool stops) {
    view_.setCaption(Button::Send, tr(stops ? texts::kStop : texts::kSend));
    view_.setHint(Button::Send, tr(stops ? texts::kStopHint : design::control(design::Control::SendButton).hint));
}

void MainWindowLogic::enableSendButton() { view_.setEnabled(Button::Send, fileLoaded_ && port_ && !loading_); }

void MainWindowLogic::enableOpenFileButton() { view_.setEnabled(Button::OpenFile, !session_.active() && !loading_); }

void MainWindowLogic::rememberIn(SettingsStore& store, Say say) {
    settings_ = std::make_unique<SettingsKeeper>(
        view_, store, catalogue_, [this, say = std::move(say)](SettingsNews news, const std::string& line) {
            if (say) say(line);
            showSettingsNote(news, line);
        });
    settings_->restore();
}

void MainWindowLogic::rememberNothing(Say say) {
    const std::string line = tr(texts::kNoSettingsPlace);
    if (say) say(line);
    showSettingsNote(SettingsNews::NotKept, line);
}

namespace {

// A line said after the program's name, as a sentence of its own: its first
// letter a capital (Latin or Cyrillic), and a full stop.
std::string sentence(std::string line) {
    if (line.empty()) return line;
    auto byte = [&](std::size_t i) { return i < line.size() ? static_cast<unsigned char>(line[i]) : 0u; };
    if (byte(0) >= 'a' && byte(0) <= 'z') {
        line[0] = char(byte(0) - 'a' + 'A');
    } else if (byte(0) == 0xD0 && byte(1) >= 0xB0 && byte(1) <= 0xBF) {  // а..п
        line[1] = char(byte(1) - 0x20);
    } else if (byte(0) == 0xD1 && byte(1) >= 0x80 && byte(1) <= 0x8F) {  // р..я
        line[0] = char(0xD0);
        line[1] = char(byte(1) + 0x20);
    } else if (byte(0) == 0xD1 && byte(1) == 0x91) {  // ё
        line[0] = char(0xD0);
        line[1] = char(0x81);
    }
    return errorBoxText(line);
}

}  // namespace

// A window started from the desktop has no stderr: the panel says what became
// of the settings, and its hint the whole line.
void MainWindowLogic::showSettingsNote(SettingsNews news, const std::string& line) {
    view_.setStatusText(StatusPanel::Outcome,
                        tr(news == SettingsNews::NotRead ? texts::kSettingsReset : texts::kSettingsNotKept));
    view_.setStatusHint(StatusPanel::Outcome, sentence(line));
    settingsNoteShown_ = true;
}

void MainWindowLogic::showOutcome(const std::string& text) {
    view_.setStatusText(StatusPanel::Outcome, text);
    if (!settingsNoteShown_ && !transferHintShown_) return;
    settingsNoteShown_ = transferHintShown_ = false;
    view_.setStatusHint(StatusPanel::Outcome, "");
}

void MainWindowLogic::keepSettings() {
    if (settings_) settings_->keep();
}

// A transfer ends with the window, and says so in its trace.
void MainWindowLogic::windowClosing() {
    session_.stop();
    keepSettings();
}

void MainWindowLogic::signalStatus(bool isError) {
    statusTimer_.stop();
    view_.setStatusColour(isError ? StatusColour::Red : StatusColour::Green);
    statusTimer_.start();
}

void MainWindowLogic::statusTimerElapsed() {
    statusTimer_.stop();
    view_.setStatusColour(StatusColour::Normal);
}

// --- the port bar ---

void MainWindowLogic::portButtonClicked() {
    reportingFailures([this] { port_ ? closePort() : openPort(); });
}

void MainWindowLogic::openPort() {
    const int item = view_.speedIndex();
    if (item < 0 || item >= int(kSpeeds.size())) {
        showOutcome(tr(texts::kSpeedNotListed));
        signalStatus(true);
        return;
    }
    const int baud = kSpeeds[std::size_t(item)];
    const int comNumber = view_.comNumber();
    port_ = openPort_(comNumber, baud);
    baud_ = baud;
    comNumber_ = comNumber;
    if (trace_) {
        const std::string device = describePort_ ? describePort_(comNumber).device : std::string();
        trace_->setPort("COM" + std::to_string(comNumber) + (device.empty() ? "" : " (" + device + ")"));
    }
    // Deliveries run only once this handler has returned to the event loop,
    // so none can miss the handler.
    port_->onReceive([this](std::span<const std::uint8_t> bytes) { received(bytes); });
    port_->onError([this](const SerialError& error) { portFailed(error); });
    view_.setStatusText(StatusPanel::Port, tr(texts::kPortOpened));
    view_.setCaption(Button::Port, tr(texts::kClose));
    view_.comNumberHintChanged();
    signalStatus(false);
    enableSendButton();
    keepSettings();
}

void MainWindowLogic::traceTo(TraceWriter* trace) {
    trace_ = trace;
    session_.traceTo(trace);
}

void MainWindowLogic::closePort() {
    port_.reset();
    view_.comNumberHintChanged();
    view_.setStatusText(StatusPanel::Port, tr(texts::kPortClosed));
    view_.setCaption(Button::Port, tr(texts::kOpen));
    view_.setEnabled(Button::Send, false);
    signalStatus(true);
}

// Reading the port has failed: nothing more can arrive, so a transfer in progress
// has failed and the port is of no more use.
void MainWindowLogic::portFailed(const SerialError& error) {
    session_.lineFailed(error);
    // A transfer it ended has closed the port and told why.
    if (!port_) return;
    closePort();
    showError(error);
}

// --- the start address ---

void MainWindowLogic::startAddressChanged() {
    if (settings_) settings_->startAddressChosen();
    if (isValidStartAddress(view_.startAddress())) {
        showOutcome("");
        keepSettings();
    } else {
        showOutcome(tr(texts::kAddressError));
        signalStatus(true);
    }
}

// --- loading ---

namespace {

// Reading a file shows on the progress bar and keeps the window responsive.
// The bar moves and the window's events run at most every few tens of
// milliseconds: a report comes every 256 bytes, and a turn for each made a
// 256 KB image take seconds where drawing is slow (Windows under Wine).
class ProgressOnView final : public LoadProgress {
public:
    ProgressOnView(View& view, const TransferClock& clock) : view_(view), clock_(clock) {}
    void sized(long long fileSize) override { view_.setProgressMax(int(std::min<long long>(fileSize, kMaxFileSize + 1))); }
    void read(int count) override {
        const auto now = clock_.now();
        if (lastEvents_ && now - *lastEvents_ < kEventsEvery) return;
        lastEvents_ = now;
        view_.setProgressPos(count);
        view_.processEvents();
    }

private:
    static constexpr std::chrono::milliseconds kEventsEvery{30};
    View& view_;
    const TransferClock& clock_;
    std::optional<TransferClock::TimePoint> lastEvents_;
};

}  // namespace

void MainWindowLogic::openFileClicked() {
    loadFile([this] { return view_.chooseFile(); }, true);
    keepSettings();
}

namespace {

// The folder a file's path names, whole: where the open dialog starts next.
std::string folderOf(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path whole = fs::absolute(fs::path(std::u8string(file.begin(), file.end())), failed);
    if (failed || !whole.has_parent_path()) return {};
    const std::u8string folder = whole.parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

}  // namespace

std::string MainWindowLogic::openFile(const std::string& path) { return loadNamedFile(path, false); }

// Named on the command line or dropped: the open dialog starts where it came from next.
std::string MainWindowLogic::loadNamedFile(const std::string& path, bool inBox) {
    std::string refusal = loadFile([&path] { return std::optional(path); }, inBox);
    if (auto start = view_.dialogStart(); start && !session_.active())
        if (std::string folder = folderOf(path); !folder.empty()) {
            start->folder = std::move(folder);
            view_.setDialogStart(*start);
        }
    return refusal;
}

std::optional<std::string> MainWindowLogic::droppedFile(const std::vector<DroppedItem>& items) const {
    if (session_.active() || loading_ || items.size() != 1 || !items[0].localPath) return std::nullopt;
    if (InputFile::checkRegular(*items[0].localPath)) return std::nullopt;
    return items[0].localPath;
}

void MainWindowLogic::filesDropped(const std::vector<DroppedItem>& items) {
    if (const auto path = droppedFile(items)) loadNamedFile(*path, true);
}

namespace {

// What the size panel says about a refused file; most refusals need no words.
const char* refusalNote(LoadFailure failure, const i18n::Catalogue& catalogue) {
    switch (failure) {
    case LoadFailure::Empty: return catalogue.text(texts::kFileEmpty);
    case LoadFailure::TooLongForRam: return catalogue.text(texts::kFileTooLongForRam);
    default: return "";
    }
}

}  // namespace

std::string MainWindowLogic::loadFile(const std::function<std::optional<std::string>()>& choose, bool inBox) {
    // Neither a running transfer nor a load in progress may see the image change.
    if (session_.active() || loading_) return {};
    image_ = {};
    fileLoaded_ = false;
    loading_ = true;
    view_.setEnabled(Button::OpenFile, false);
    view_.setEnabled(Button::Send, false);
    const auto chosen = choose();
    LoadResult result;
    if (chosen) {
        ProgressOnView progress(view_, transferClock_);
        result = loadImage(*chosen, progress);
    } else {
        result.failure = LoadFailure::NotAFile;
    }
    loading_ = false;
    enableOpenFileButton();

    if (result.ok()) {
        image_ = std::move(result.image);
        shortName_ = shortNameOf(*chosen);
        view_.setText(Field::FileName, protocol::cp1251ToUtf8(shortName_));
        // The box keeps it for later files, until another address is typed.
        if (const auto own = ownStartPage(image_, *chosen)) {
            view_.setText(Field::StartAddress, startAddressOf(*own));
            if (settings_) settings_->startAddressPutByFile();
        }
    }
    view_.setProgressPos(0);
    if (result.ok()) {
        // A note on the settings stays: a file named at the start would hide it at once.
        if (!settingsNoteShown_) showOutcome(tr(texts::kFileRead));
        view_.setStatusText(StatusPanel::Size, catalogue_.format(texts::kSizeBytes, {{"size", dataSize()}}));
        fileLoaded_ = true;
        enableSendButton();
    } else {
        showOutcome(tr(texts::kFileNotRead));
        view_.setStatusText(StatusPanel::Size, refusalNote(result.failure, catalogue_));
        // Nothing is loaded now: a name left in the box would say otherwise.
        view_.setText(Field::FileName, "");
        fileLoaded_ = false;
        view_.setEnabled(Button::Send, false);
    }
    // The panel has room for a word at most: its hint, which a screen reader
    // reads with it, says why in full. A dialog cancelled chose no file to say it of.
    const std::string refusal = chosen ? loadRefusal(catalogue_, result) : std::string();
    view_.setStatusHint(StatusPanel::Size, refusal);
    view_.setText(Field::BlockCount, std::to_string(dataSize() / protocol::kBlockSize));
    signalStatus(!result.ok());
    // The panel's word fades with the flash and the hint needs a hover: the
    // error box says why, as it does for the port. A file that could not be
    // read is no longer loaded either, however it was named.
    if (!refusal.empty() && (inBox || result.failure == LoadFailure::ReadError)) showError(refusal);
    return refusal;
}

// --- the transfer ---

void MainWindowLogic::sendButtonClicked() {
    reportingFailures([this] {
        if (session_.active()) return session_.stop();
        // A file being read is not sent half-read.
        if (loading_) return;
        // The page as checked at this click: typing later waits for the next start.
        const auto page = pageOf(view_.startAddress());
        if (!page) {
            showOutcome(tr(texts::kAddressError));
            signalStatus(true);
            return;
        }
        showSendButton(true);
        view_.setEnabled(Button::OpenFile, false);
        view_.setProgressMax(image_.dataSize());
        showOutcome(tr(texts::kSending));
        session_.start(image_, shortName_, *page, baud_);
    });
}

void MainWindowLogic::received(std::span<const std::uint8_t> bytes) {
    reportingFailures([&] { session_.received(bytes); });
}

void MainWindowLogic::transferTimeReached() {
    reportingFailures([this] { session_.timeReached(); });
}

void MainWindowLogic::writeToPort(std::span<const std::uint8_t> bytes) {
    if (!port_) return view_.setStatusText(StatusPanel::Port, tr(texts::kWriteNoPort));
    port_->write(bytes);
}

void MainWindowLogic::SessionListener::progressed(const TransferProgress& progress) {
    logic_.view_.setProgressPos(progress.position);
    logic_.presenter_.progressed(progress);
}

void MainWindowLogic::SessionListener::lineBusy(const TransferProgress&) { logic_.presenter_.lineBusy(); }

void MainWindowLogic::SessionListener::syncBurstSent(const TransferProgress& progress) {
    logic_.presenter_.started(progress);
}

void MainWindowLogic::SessionListener::controllerSilence(const TransferProgress& progress) {
    logic_.presenter_.controllerSilence(progress);
}

void MainWindowLogic::SessionListener::checksumErrorsCounted(const TransferProgress& progress) {
    logic_.view_.setText(Field::ChecksumErrors, std::to_string(progress.checksumErrors));
}

void MainWindowLogic::SessionListener::letEventsRun() { logic_.view_.processEvents(); }

void MainWindowLogic::SessionListener::finished(const TransferEnd& end) { logic_.finished(end); }

// Beside the original's words in status panel 1, its hint (which a screen
// reader reads with them) says what an unexpected reply was and where, and
// that the adapter held every reply; until the panel says something else.
void MainWindowLogic::showTransferHint(const TransferEnd& end) {
    std::string hint;
    if (end.unexpected) {
        const auto lines = unexpectedReplyLines(catalogue_, *end.unexpected);
        hint = lines[0] + "\n" + lines[1];
    }
    // A slow line is told whatever the adapter, as tirn-send's summary tells it;
    // an adapter found slow at the opening is told after any transfer.
    std::string slow;
    if (end.outcome == TransferOutcome::Sent) {
        const std::vector<std::string> summary =
            texts::transferSummary(catalogue_, session_.dataSize(), session_.progress().elapsed, session_.lineMeter(),
                                   port_ ? port_->latency() : std::nullopt);
        for (std::size_t i = 1; i < summary.size(); ++i) slow += (slow.empty() ? "" : "\n") + summary[i];
    }
    if (slow.empty()) slow = slowAdapterText();
    if (!slow.empty()) hint += (hint.empty() ? "" : "\n\n") + slow;
    if (hint.empty()) return;
    view_.setStatusHint(StatusPanel::Outcome, hint);
    transferHintShown_ = true;
}

void MainWindowLogic::finished(const TransferEnd& end) {
    const TransferOutcome outcome = end.outcome;
    switch (outcome) {
    case TransferOutcome::Sent:
        showOutcome(tr(texts::outcomeText(outcome)));
        showSendButton(false);
        enableOpenFileButton();
        view_.setProgressPos(0);
        signalStatus(false);
        break;
    case TransferOutcome::UnexpectedReply:
    case TransferOutcome::LinkFailed:
    case TransferOutcome::TimedOut:
        // The progress bar keeps its place, to show where it went wrong.
        showOutcome(tr(texts::outcomeText(outcome)));
        signalStatus(true);
        showSendButton(false);
        enableOpenFileButton();
        break;
    case TransferOutcome::Stopped:
        showSendButton(false);
        enableOpenFileButton();
        showOutcome(tr(texts::outcomeText(outcome)));
        signalStatus(true);
        view_.setProgressPos(0);
        break;
    }
    presenter_.finished(outcome, session_.progress());
    showTransferHint(end);
    // A refused write: nothing more can go out, so the port is of no more use.
    if (end.lineError) {
        closePort();
        showError(*end.lineError);
    }
}

}  // namespace tirn
