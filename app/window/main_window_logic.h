#pragma once
// The main window's rules, free of any toolkit: the port bar, loading a file,
// starting and stopping a transfer, the start-address check and the status
// signal. The only place that turns the engine's events into texts, captions
// and colours. The program creates one; every face drives it through its
// handlers and is seen through View.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session/speeds.h"
#include "app/session/transfer_session.h"
#include "app/texts/i18n.h"
#include "app/window/transfer_presenter.h"
#include "app/window/view.h"
#include "app/window/window_settings.h"
#include "image/loader.h"
#include "serial/port.h"
#include "serial/port_directory.h"

namespace tirn {

class TraceWriter;

// One item dragged onto the window, as the face's toolkit names it.
struct DroppedItem {
    std::optional<std::string> localPath;  // as the loader takes paths; nothing for an item not on this computer (a URL)
};

class MainWindowLogic final {
public:
    // Opens "COM"+comNumber at baud; throws SerialError.
    using PortOpener = std::function<std::unique_ptr<Port>(int comNumber, int baud)>;
    // What a COM number means on this system now.
    using PortDescriber = std::function<PortInfo(int comNumber)>;

    // The face's transferClock calls transferTimeReached() when the time it was asked for has come.
    // catalogue chooses every text the window is given; it outlives the logic.
    MainWindowLogic(const i18n::Catalogue& catalogue, View& view, StatusTimer& statusTimer,
                    TransferClock& transferClock, PortOpener openPort, PortDescriber describePort = {});
    ~MainWindowLogic();
    MainWindowLogic(const MainWindowLogic&) = delete;
    MainWindowLogic& operator=(const MainWindowLogic&) = delete;

    // --- what the window's controls do; a failure ends in the error box ---
    void portButtonClicked();
    void openFileClicked();
    // Loads path as "Открыть файл" loads a file chosen in its dialog (a file
    // named on the command line). Returns why it was refused, as the size
    // panel's hint says it; empty when it loaded.
    std::string openFile(const std::string& path);
    // A drop on the window: loads droppedFile(items) as openFile does, or
    // changes nothing when the window refuses the drop.
    void filesDropped(const std::vector<DroppedItem>& items);
    void sendButtonClicked();
    void startAddressChanged();
    void statusTimerElapsed();
    // The user closes the window.
    void windowClosing();
    void transferTimeReached();
    // What the open port hands over: the bytes of one read.
    void received(std::span<const std::uint8_t> bytes);

    // Shows the settings remembered in store, and keeps them there from now on.
    // What went wrong with them is said on status panel 1, and to say, which
    // gets each line for wherever else the face tells it (stderr).
    using Say = std::function<void(const std::string& line)>;
    void rememberIn(SettingsStore& store, Say say);
    // There is no place to keep them: the initial window, and that said.
    void rememberNothing(Say say);

    // Every transfer from the next on is traced there, with the port it goes
    // over; nothing for none. trace outlives the logic or the next call.
    void traceTo(TraceWriter* trace);

    // Colours the status bar green, or red for an error, for 5 s from now.
    void signalStatus(bool isError);

    // The COM number's hint: what it is, and the device it opens now.
    std::string comNumberHint(int comNumber) const;

    // The file a drop of items would load: one regular file on this computer,
    // while nothing is sent or read. Nothing when the drop is refused.
    std::optional<std::string> droppedFile(const std::vector<DroppedItem>& items) const;

    bool fileLoaded() const { return fileLoaded_; }
    bool portOpen() const { return port_ != nullptr; }
    bool loading() const { return loading_; }
    int dataSize() const { return image_.dataSize(); }
    const LoadedImage& loadedImage() const { return image_; }
    const TransferSession& session() const { return session_; }

private:
    // Hears what the session does and shows it.
    class SessionListener final : public TransferEvents {
    public:
        explicit SessionListener(MainWindowLogic& logic) : logic_(logic) {}
        void progressed(const TransferProgress& progress) override;
        void checksumErrorsCounted(const TransferProgress& progress) override;
        void letEventsRun() override;
        void lineBusy(const TransferProgress& progress) override;
        void syncBurstSent(const TransferProgress& progress) override;
        void controllerSilence(const TransferProgress& progress) override;
        void finished(const TransferEnd& end) override;

    private:
        MainWindowLogic& logic_;
    };
    void finished(const TransferEnd& end);
    // The session's frames to the port, or nowhere with a note when it is closed.
    void writeToPort(std::span<const std::uint8_t> bytes);

    void openPort();
    void closePort();
    // inBox: a refusal is shown in the error box too (a file the user chose in
    // the window; one named on the command line is told on its terminal).
    std::string loadFile(const std::function<std::optional<std::string>()>& choose, bool inBox);
    // A file named by its path: the open dialog starts in its folder next.
    std::string loadNamedFile(const std::string& path, bool inBox);
    void portFailed(const SerialError& error);
    void showError(const std::string& message);
    void showError(const SerialError& error);
    template <class Action>
    void reportingFailures(Action&& action);
    void enableSendButton();
    // The send button says what a click does now, and so does its hint.
    void showSendButton(bool stops);
    void enableOpenFileButton();
    void keepSettings();
    void showSettingsNote(SettingsNews news, const std::string& line);
    // Status panel 1's text; a settings note's hint, or an unexpected reply's,
    // goes with the text it was shown under.
    void showOutcome(const std::string& text);
    // What the open port's adapter holds the replies for, and the mend; empty when nothing does.
    std::string slowAdapterText() const;
    void showTransferHint(const TransferEnd& end);
    const char* tr(const char* id) const { return catalogue_.text(id); }

    const i18n::Catalogue& catalogue_;
    View& view_;
    StatusTimer& statusTimer_;
    PortOpener openPort_;
    PortDescriber describePort_;
    std::unique_ptr<Port> port_;
    int baud_ = 0;  // the open port's
    int comNumber_ = 0;  // the open port's
    LoadedImage image_;
    std::string shortName_;  // Windows-1251, as the frame carries it
    bool fileLoaded_ = false;
    bool loading_ = false;
    std::unique_ptr<SettingsKeeper> settings_;
    bool settingsNoteShown_ = false;
    bool transferHintShown_ = false;  // what the last transfer met, until the panel says something else
    TransferClock& transferClock_;
    // The title, the taskbar and the controller's silence while a transfer runs.
    TransferPresenter presenter_{view_, catalogue_};
    SessionListener sessionListener_{*this};
    TransferSession session_;
    TraceWriter* trace_ = nullptr;
};

}  // namespace tirn
