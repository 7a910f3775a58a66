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

#include "app/main_window_logic.h"
#include "app/view.h"
#include "app/window_design.h"
#include "ui/win32/ErrorBox.h"

namespace tirn::win32ui {

class AboutBox;
class HolderWindow;

class MainWindow final : public View {
public:
    using Control = design::Control;

    // The logic is created here, before the other windows exist.
    explicit MainWindow(MainWindowLogic::PortOpener openPort, MainWindowLogic::PortDescriber describePort = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Binds the windows created after this one.
    void attach(AboutBox& aboutBox, HolderWindow& holder);
    void setErrorBox(ErrorBoxHook hook) { errorBox_ = std::move(hook); }
    // Runs when the user closes the window (the program ends its loop).
    std::function<void()> onClosed;

    MainWindowLogic& logic() { return *logic_; }
    HWND hwnd() const { return hwnd_; }
    HWND control(Control c) const { return controls_.at(std::size_t(c)); }
    // Each control's id in its container, so that another program can find it.
    static int controlId(Control c) { return 100 + int(c); }
    HWND tooltip() const { return tooltip_; }
    UINT dpi() const { return dpi_; }
    // The last colour given to the status bar (CLR_DEFAULT: its own face).
    COLORREF statusBarColour() const { return statusBarColour_; }

    // Lets a message through the window's keyboard navigation; true when it was.
    bool preTranslate(MSG& msg);
    void showAbout();

    // View
    void setStatusText(StatusPanel panel, const std::string& text) override;
    void setCaption(Button b, const std::string& caption) override;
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

private:
    // The timer lives on the holder window, which is created after this one.
    class TimerOnHolder : public StatusTimer {
    public:
        void start() override;
        void stop() override;
        HolderWindow* holder = nullptr;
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
    static LRESULT CALLBACK speedEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void fitFrame(int x, int y, UINT flags);
    void createControls();
    void addHints();
    void moveHints();
    void placeControls();
    void showPage(int page);
    void onCommand(int id, int code);
    LRESULT onNotify(NMHDR& header);
    void completeSpeed();
    void onDropFiles(HDROP drop);
    HWND button(Button b) const;

    HWND hwnd_ = nullptr;
    std::array<HWND, std::size_t(Control::Count)> controls_{};
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    HFONT statusFont_ = nullptr;
    UINT dpi_ = 96;
    POINT frame_{};  // the window's size, frame and all
    COLORREF statusBarColour_ = CLR_DEFAULT;
    std::array<std::wstring, std::size_t(Control::Count)> hints_;  // the tooltip holds pointers to them
    std::wstring comNumberHint_;  // what the COM number's hint shows now
    bool writingStartAddress_ = false;
    bool speedDeleting_ = false;
    TimerOnHolder statusTimer_;
    TransferTimer transferTimer_;
    AboutBox* aboutBox_ = nullptr;
    HolderWindow* holder_ = nullptr;
    ErrorBoxHook errorBox_;
    std::unique_ptr<MainWindowLogic> logic_;
};

}  // namespace tirn::win32ui
