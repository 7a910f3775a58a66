#pragma once
// What the main window's logic needs of a face (the Qt window, the command-line
// sender, a test double). Texts are UTF-8.
#include <optional>
#include <string>

namespace tirn {

enum class Button { BtnCom, Btn_z_open, Btn_z_tirn };
enum class Edit { Edt_z_name, Edt_kol, Edt_err_ks, StartBox };
enum class StatusColour { Normal, Green, Red };

class IView {
public:
    virtual ~IView() = default;

    virtual void setPanelText(int panel, const std::string& text) = 0;  // stat1 panels 0..2
    virtual void setCaption(Button b, const std::string& caption) = 0;
    virtual std::string caption(Button b) const = 0;
    virtual void setEnabled(Button b, bool enabled) = 0;
    virtual void setText(Edit e, const std::string& text) = 0;
    virtual std::string text(Edit e) const = 0;
    virtual void setProgressMax(int max) = 0;  // PBar
    virtual void setProgressPos(int pos) = 0;
    virtual void setStatusColour(StatusColour c) = 0;

    // Lets queued window events (clicks, repaints, hand-overs) run, then returns.
    virtual void processEvents() = 0;

    // The open dialog: a path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFile() = 0;

    // Port controls: UDCom's position (1..20) and CB_Speed's selected item (-1 for none).
    virtual int comNumber() const = 0;
    virtual int speedIndex() const = 0;

    // The application-wide error box.
    virtual void showError(const std::string& message) = 0;
};

// tmr1 on the holder window. Enabling (re)starts its interval; its tick must call
// TForm1::tmr1Timer on the main thread.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void setEnabled(bool enabled) = 0;
};

inline constexpr int kStatusInterval_ms = 5000;

}  // namespace tirn
