#pragma once
// What the main window's rules need of a face (the Qt window, the Win32 window,
// a test double). Texts are UTF-8.
#include <optional>
#include <string>

namespace tirn {

enum class Button { Port, OpenFile, Send };
enum class Field { FileName, BlockCount, ChecksumErrors, StartAddress };
enum class StatusPanel { Port = 0, Outcome = 1, Size = 2 };
enum class StatusColour { Normal, Green, Red };
// What the taskbar button (or the dock's entry) shows of a transfer.
enum class TaskbarProgress { None, Running, Failed };

// Where the open dialog starts: a folder (empty: where the system starts it)
// and a filter, an index into design::fileFilters().
struct DialogStart {
    std::string folder;
    int filter = 0;
    bool operator==(const DialogStart&) const = default;
};

class View {
public:
    virtual ~View() = default;

    virtual void setStatusText(StatusPanel panel, const std::string& text) = 0;
    virtual void setCaption(Button button, const std::string& caption) = 0;
    // The hint, which a screen reader reads as the description, follows the caption.
    virtual void setHint(Button button, const std::string& hint) = 0;
    virtual void setEnabled(Button button, bool enabled) = 0;
    // The program's own writes; a face does not report them back as typed.
    virtual void setText(Field field, const std::string& text) = 0;
    virtual std::string startAddress() const = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgressPos(int pos) = 0;
    virtual void setStatusColour(StatusColour colour) = 0;

    // Lets queued window events (clicks, repaints, the line's deliveries) run, then returns.
    virtual void processEvents() = 0;

    // The open dialog: a path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFile() = 0;

    // The port bar: the COM number (1..20) and the speed list's item (-1 for none).
    virtual int comNumber() const = 0;
    virtual int speedIndex() const = 0;

    // The application-wide error box, with the text as given.
    virtual void showError(const std::string& text) = 0;

    // --- the window's remembered settings; a face that remembers nothing ignores them ---
    // The port bar's COM number (1..20) and speed item, as if the user had set them.
    virtual void setComNumber(int /*comNumber*/) {}
    virtual void setSpeedIndex(int /*item*/) {}
    // Where the open dialog starts next; nothing from a face without one.
    virtual std::optional<DialogStart> dialogStart() const { return std::nullopt; }
    virtual void setDialogStart(const DialogStart& /*start*/) {}
    // MainWindowLogic::comNumberHint has changed for the number shown (a port
    // opened or closed): what a screen reader hears of the box follows it.
    virtual void comNumberHintChanged() {}

    // --- what a transfer shows beyond the controls ---
    virtual void setWindowTitle(const std::string& /*title*/) {}
    // A panel's hint, which a screen reader reads with its text; empty for none.
    virtual void setStatusHint(StatusPanel /*panel*/, const std::string& /*hint*/) {}
    // The progress on the taskbar button or the dock, fraction from 0 to 1.
    virtual void setTaskbarProgress(TaskbarProgress /*state*/, double /*fraction*/) {}
    // Whether the window is the one the user works in.
    virtual bool windowActive() const { return true; }
    // Tells a user who looks elsewhere that a transfer ended (summary), and how (outcome).
    virtual void callAttention(const std::string& /*summary*/, const std::string& /*outcome*/) {}
};

// The status signal's timer. Starting (re)starts its interval; its tick must
// call MainWindowLogic::statusTimerElapsed on the main thread.
class StatusTimer {
public:
    virtual ~StatusTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// How long the status bar keeps a signal's colour.
inline constexpr int kStatusSignalMs = 5000;

}  // namespace tirn
