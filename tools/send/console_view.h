#pragma once
// The terminal face of TForm1: keeps the window's state as plain values and
// draws a one-line progress bar on stderr when that is a terminal.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "form/dispatcher.h"
#include "form/view.h"

namespace tirn::send {

class ConsoleView final : public IView {
public:
    ConsoleView(QueueDispatcher& dispatcher, bool showBar);

    void setPanelText(int panel, const std::string& text) override { panels_.at(std::size_t(panel)) = text; }
    void setCaption(Button b, const std::string& c) override { captions_[b] = c; }
    std::string caption(Button b) const override { return captions_.at(b); }
    void setEnabled(Button, bool) override {}
    void setText(Edit e, const std::string& t) override;
    std::string text(Edit e) const override { return texts_.at(e); }
    void setProgressMax(int max) override { progressMax_ = max; }
    void setProgressPos(int pos) override;
    void setStatusColour(StatusColour) override {}
    void processEvents() override { dispatcher_.runPending(); }
    std::optional<std::string> chooseFile() override { return file; }
    int comNumber() const override { return com; }
    int speedIndex() const override { return speed; }
    void showError(const std::string& message) override {
        if (!error) error = message;
    }

    const std::string& panel(int i) const { return panels_.at(std::size_t(i)); }
    // Erases the bar so that the next line starts clean.
    void clearBar();

    std::optional<std::string> file;
    int com = 1;
    int speed = 9;
    std::optional<std::string> error;  // the first error the program raised
    std::chrono::steady_clock::time_point lastReply;

private:
    void drawBar(bool force);

    QueueDispatcher& dispatcher_;
    bool showBar_;
    bool barShown_ = false;
    std::vector<std::string> panels_;
    std::map<Button, std::string> captions_;
    std::map<Edit, std::string> texts_;
    int progressMax_ = 0;
    int progressPos_ = 0;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point lastDraw_{};
};

// tmr1 has nothing to colour on a terminal.
class NoTimer final : public ITimer {
public:
    void setEnabled(bool) override {}
};

}  // namespace tirn::send
