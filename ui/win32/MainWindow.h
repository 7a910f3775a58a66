#pragma once
// The main window: MainWindowLogic seen through standard Windows controls.
// Every rule lives in the logic; this class binds controls to View and
// forwards their notifications.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/texts/i18n.h"
#include "app/window/main_window_logic.h"
#include "app/window/view.h"
#include "app/window/window_design.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/FileChooser.h"
#include "ui/win32/SpeedCompletion.h"
#include "ui/win32/TaskbarButton.h"

namespace tirn::win32ui {

class AboutBox;
class MessageWindow;

class MainWindow final : public View {
public:
    using Control = design::Control;

    // The logic is created here, before the other windows exist. The
    // catalogue gives the design's texts in the user's language; it outlives the window.
    MainWindow(const i18n::Catalogue& catalogue, MainWindowLogic::PortOpener openPort,
               MainWindowLogic::PortDescriber describePort = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Binds the windows created after this one.
    void attach(AboutBox& aboutBox, MessageWindow& messages);
    void setErrorBox(ErrorBoxHook hook) { errorBox_ = std::move(hook); }
    // Runs when the user closes the window (the program ends its loop).
    std::function<void()> onClosed;

    MainWindowLogic& logic() { return *logic_; }
    FileChooser& fileChooser() { return fileChooser_; }
    HWND hwnd() const { return hwnd_; }
    HWND control(Control c) const { return controls_.at(std::size_t(c)); }
    // Each control's id in its container, so that another program can find it.
    static int controlId(Control c) { return 100 + int(c); }
    static Control controlOf(Button b);
    HWND tooltip() const { return tooltip_; }
    UINT dpi() const { return dpi_; }
    // The hint of a status panel is a tool of the window's tooltip, with this id on the status bar.
    static UINT_PTR statusHintId(StatusPanel p) { return 900 + UINT_PTR(p); }
    // What the taskbar button answered last; S_OK before any call.
    HRESULT taskbarAnswer() const { return taskbarButton_.lastAnswer(); }

    // Lets a message through the window's keyboard navigation; true when it was.
    bool preTranslate(MSG& msg);
    void showAbout();

    // View
    void setStatusText(StatusPanel panel, const std::string& text) override;
    void setCaption(Button b, const std::string& caption) override;
    void setHint(Button b, const std::string& hint) override;
    void setEnabled(Button b, bool enabled) override;
    void setText(Field f, const std::string& text) override;
    std::string startAddress() const override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void setStatusColour(StatusColour c) override;
    void processEvents() override;
    std::optional<std::string> chooseFile() override;
    int comNumber() const override;
    int speedIndex() const override;
    void showError(const std::string& text) override;
    void setComNumber(int comNumber) override;
    void setSpeedIndex(int item) override;
    std::optional<DialogStart> dialogStart() const override;
    void setDialogStart(const DialogStart& start) override;
    void comNumberHintChanged() override;
    void setWindowTitle(const std::string& title) override;
    void setStatusHint(StatusPanel panel, const std::string& hint) override;
    void setTaskbarProgress(TaskbarProgress state, double fraction) override;
    bool windowActive() const override;
    void callAttention(const std::string& summary, const std::string& outcome) override;

private:
    // The status signal's beat, on the message window, which is made after this one.
    class StatusBeat : public StatusTimer {
    public:
        void start() override;
        void stop() override;
        MessageWindow* window = nullptr;
    };
    // The transfer's time, on a timer of this window.
    class TransferTimer : public TransferClock {
    public:
        void wakeAt(TimePoint when) override;
        void cancelWake() override;
        HWND window = nullptr;
    };

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK containerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void fitFrame(int x, int y, UINT flags);
    void createControls();
    void addHints();
    void moveHints();
    RECT statusPanelPlace(StatusPanel p) const;
    void placeControls();
    void showPage(int page);
    void onCommand(int id, int code);
    LRESULT onNotify(NMHDR& header);
    void onDropFiles(HDROP drop);
    HWND button(Button b) const;
    // A text of the design in the catalogue's language.
    std::wstring translated(const char* text) const;

    const i18n::Catalogue& catalogue_;
    HWND hwnd_ = nullptr;
    std::array<HWND, std::size_t(Control::Count)> controls_{};
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    HFONT statusFont_ = nullptr;
    UINT dpi_ = 96;
    POINT frame_{};  // the window's size, frame and all
    std::array<std::wstring, std::size_t(Control::Count)> hints_;  // the tooltip holds pointers to them
    std::wstring comNumberHint_;  // what the COM number's hint shows now
    std::array<std::wstring, 3> statusHints_;
    TaskbarButton taskbarButton_;
    bool writingStartAddress_ = false;
    SpeedCompletion speedCompletion_;
    StatusBeat statusTimer_;
    TransferTimer transferTimer_;
    FileChooser fileChooser_;
    AboutBox* aboutBox_ = nullptr;
    ErrorBoxHook errorBox_;
    std::unique_ptr<MainWindowLogic> logic_;
};

}  // namespace tirn::win32ui
