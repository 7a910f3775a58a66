#pragma once
// One window face (Qt or Win32) driven as a user drives it, so that one
// behaviour suite runs against either. Each face's test program defines
// makeFace(); texts are UTF-8, places in pixels at 96 DPI.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "app/window/main_window_logic.h"
#include "app/window/window_design.h"
#include "serial/threaded_port.h"
#include "testkit/controller_port.h"

namespace tirn::test {

using design::AboutPart;
using design::Control;

// What a modal box showed before it was closed.
struct ErrorBoxSeen {
    std::string caption, text;
    // Each button by what it does: "OK" for the standard one, whatever the
    // system's language calls it; any other by its text.
    std::vector<std::string> buttons;
    bool stopIcon = false;
};

struct AboutBoxSeen {
    std::string title;
    int width = 0, height = 0;  // the client area
    std::vector<std::string> texts;  // each part's, in AboutPart's order
    bool ownerDisabled = false, okFocused = false, okDefault = false, centred = false;
    bool closedByEnter = false;  // Enter closed it, and the owner took input again
};

class FaceDriver {
public:
    // The face speaks language; the catalogue is made before the windows.
    explicit FaceDriver(std::string_view language) : catalogue(language) {}
    virtual ~FaceDriver() = default;

    const i18n::Catalogue catalogue;

    // --- what a user does ---
    // A click where the mouse would press; a grey control takes none.
    virtual void click(Control c) = 0;
    // A click on the up-down's upper or lower arrow.
    virtual void clickArrow(bool up) = 0;
    // The Up or Down key, in a list's field or on the up-down.
    virtual void arrowKey(Control c, bool up) = 0;
    // Types text key by key into a list's field ('\b' deletes); retype empties it first.
    virtual void type(Control combo, const std::string& text) = 0;
    virtual void retype(Control combo, const std::string& text) = 0;
    // Moves the keyboard focus to the first control in keyboard order, or on by one Tab.
    virtual void focusFirst() = 0;
    virtual void pressTab() = 0;
    // Loads path through the open-file button, the dialog answering with it (or cancelled).
    virtual void pickFile(std::optional<std::string> path) = 0;
    // Drops items (paths, or URLs such as "http://...") on the main window as a
    // file manager does, and lets the load it starts run. Whether the pointer
    // showed the drop as taken; nothing from a face that has no say there.
    virtual std::optional<bool> drop(const std::vector<std::string>& items) = 0;
    // The About box from the question mark, read while it is up, then closed with Enter.
    virtual AboutBoxSeen showAbout() = 0;
    // Runs action with the real error box, which is read and closed once it is up.
    virtual std::optional<ErrorBoxSeen> withRealErrorBox(const std::function<void()>& action) = 0;
    // Loads path through the open-file button, the user picking the filter at
    // index filter of design::fileFilters() in the dialog.
    virtual void pickFileUnder(int filter, const std::string& path) = 0;
    // Closes the window as its user does, with the frame's close button.
    virtual void closeWindow() = 0;
    // Makes a window of another program the active one.
    virtual void workElsewhere() = 0;

    // --- what a user sees ---
    // A control's text: a caption, a label, a field's or list's text, a page's tab.
    virtual std::string text(Control c) const = 0;
    // What a screen reader calls the control, asked as it asks.
    virtual std::string accessibleName(Control c) const = 0;
    // The hint as it is shown when the mouse rests on the control.
    virtual std::string hint(Control c) const = 0;
    // What a screen reader reads for a control beside its name.
    virtual std::string description(Control c) const = 0;
    virtual bool enabled(Control c) const = 0;
    // Where the control is, in its design parent's client area.
    virtual design::Place place(Control c) const = 0;
    // The items of a list.
    virtual std::vector<std::string> items(Control combo) const = 0;
    // The control that has the keyboard focus (an inner part stands for its control); Count for none.
    virtual Control focused() const = 0;
    virtual std::string panel(StatusPanel p) const = 0;
    // A panel's hint as the mouse resting on it shows it, and what a screen
    // reader reads for it beside its text; empty for none.
    virtual std::string panelHint(StatusPanel p) const = 0;
    virtual std::string panelDescription(StatusPanel p) const = 0;
    // A panel's left edge and width.
    virtual std::pair<int, int> panelSpan(StatusPanel p) const = 0;
    virtual int progress() const = 0;
    virtual std::string windowTitle() const = 0;
    virtual std::pair<int, int> clientSize() const = 0;
    // The status bar's colour, read from its pixels, and its colour at rest.
    virtual design::Rgb statusPixel() const = 0;
    virtual design::Rgb restingFace() const = 0;
    // The status signal's timer: whether it runs and its interval.
    virtual bool statusTimerRunning() const = 0;
    virtual int statusTimerInterval() const = 0;
    // The timer's tick, as the system delivers it, without waiting for it.
    virtual void tickStatusTimer() = 0;

    // --- the rig ---
    virtual void letEventsRun() = 0;
    // Lets events run until done() holds or a generous limit passes.
    virtual bool waitUntil(const std::function<bool()>& done, int limitMs = 10000) = 0;
    // Writes a file where the face can open it; returns its path as the face names it.
    virtual std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& content) = 0;
    virtual Dispatcher& dispatcher() = 0;
    virtual View& view() = 0;
    virtual MainWindowLogic& logic() = 0;

    // Filled by the face's port opener and error box.
    std::vector<std::string> errorBoxes;
    std::vector<std::pair<int, int>> opened;  // COM number, baud
    ControllerPort* port = nullptr;           // the open one; owned by the logic
    // Replaces the controller port (tests of failing opens).
    std::function<std::unique_ptr<Port>(int comNumber, int baud)> openPort;
    // What the COM number's hint shows; no device unless a test says otherwise.
    std::function<PortInfo(int comNumber)> describePort;
    // What the window said about its remembered settings, beside status panel 1.
    std::vector<std::string> settingsWarnings;
    // The settings store as the window's lines name it, and all it holds, to
    // see that nothing changed it.
    virtual std::string settingsPlace() const = 0;
    virtual std::string settingsContents() const = 0;
};

// What a face's settings store holds before the window first starts.
enum class StoreBefore {
    Nothing,
    // Another program's: a notes file the user named for the settings, a key
    // with values of its own.
    NotTheWindows,
    // One that refuses every write: a file where its folder would be, a key
    // under one that lasts only until the system restarts.
    Unwritable,
};

// The second line of a reasonless read failure in the Russian error box.
inline const std::string kHungUp =
    "Линия оборвалась: отсоединён кабель или адаптер либо контроллер был сброшен. Подключите его снова или проверьте "
    "контроллер и отправьте файл ещё раз.";

// Each face's test program makes its own, in the original's language unless
// told, over a settings store of its own that nothing else reads or changes.
std::unique_ptr<FaceDriver> makeFace(std::string_view language = i18n::kOriginalLanguage,
                                     StoreBefore store = StoreBefore::Nothing);
// Closes face's window as its user does, and starts the window again over the
// same settings store, as the next run of the program would.
std::unique_ptr<FaceDriver> restartFace(std::unique_ptr<FaceDriver> face);

// Every language the program has a catalogue for.
std::vector<std::string> everyLanguage();

// The status colour shown, by name: "green", "red", "resting", or its components.
std::string shownColour(const FaceDriver& face);
// The texts each status panel shows at some time, the longest among them, in the catalogue's language.
std::vector<std::pair<StatusPanel, std::vector<std::string>>> textsEachPanelShows(const i18n::Catalogue& catalogue);
// The captions each button shows at some time.
std::vector<std::pair<Control, std::vector<std::string>>> captionsEachButtonShows(const i18n::Catalogue& catalogue);
// Each label that reaches into the control it names, or out of its parent: none when the texts fit.
std::vector<std::string> labelsOutOfPlace(const FaceDriver& face);
// Panels, buttons and the status signal, to see that an action changed none of them.
std::vector<std::string> state(const FaceDriver& face);

}  // namespace tirn::test
