/*
 * Turns the window's button, edit and timer events into state changes and answers through IView.
 * The file and port flags, SendState and loading_ together decide which buttons are enabled, so
 * code that changes one of them must also refresh the button that depends on it. Notices go to the
 * panels, with a colour flash that the timer ends.
 */
#include "form/form1.h"

#include "form/texts.h"

namespace tirn {

TForm1::TForm1(IView& view, ITimer& tmr1, PortFactory openPort)
    : view_(view), tmr1_(tmr1), openPort_(std::move(openPort)) {
    FormCreate();
}

// The port goes first: its receiver may still be handing bytes to OnRead.
TForm1::~TForm1() { Port.reset(); }

void TForm1::FormCreate() {
    FileLoaded = false;
    PortOpened = false;
    SendState = 0;
}

void TForm1::enableSendButton() { view_.setEnabled(Button::Btn_z_tirn, FileLoaded && PortOpened && !loading_); }

void TForm1::enableOpenButton() { view_.setEnabled(Button::Btn_z_open, SendState == 0 && !loading_); }

void TForm1::BtnComClick() {
    if (view_.caption(Button::BtnCom) == texts::kOpen) {
        const int item = view_.speedIndex();
        if (item < 0 || item >= int(kSpeeds.size())) {
            view_.setPanelText(1, texts::kSpeedNotListed);
            FlashStatus(true);
            return;
        }
        // If this throws, the caption, PortOpened and the panels are still as they were, so the
        // next click tries to open again.
        Port = openPort_(view_.comNumber(), kSpeeds[item]);
        // Deliveries run only once this handler has returned to the event loop,
        // so none can miss the handler.
        Port->setOnReceive([this](TReadThread* sender, std::span<const std::uint8_t> data) { OnRead(sender, data); });
        Port->setOnError([this](const std::string& message) { OnPortError(message); });
        view_.setPanelText(0, texts::kPortOpened);
        view_.setCaption(Button::BtnCom, texts::kClose);
        FlashStatus(false);
        PortOpened = true;
        enableSendButton();
    } else {
        Port.reset();
        view_.setPanelText(0, texts::kPortClosed);
        view_.setCaption(Button::BtnCom, texts::kOpen);
        PortOpened = false;
        view_.setEnabled(Button::Btn_z_tirn, false);
        FlashStatus(true);
    }
}

void TForm1::OnPortError(const std::string& message) { view_.showError(message); }

// The length is tested first, so the indexing after it stays in range. "A400h" passes; "a400h"
// fails on its small letter and "A480h" on its third character.
bool StartAddressValid(const std::string& t) {
    auto digitOrCapital = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return t.size() == 5 && digitOrCapital(t[0]) && digitOrCapital(t[1]) && t[2] == '0' && t[3] == '0' && t[4] == 'h';
}

void TForm1::StartBoxChange() {
    if (StartAddressValid(view_.text(Edit::StartBox))) {
        // Panel 1 also carries the notice about an unlisted speed, so a valid address wipes that
        // too.
        view_.setPanelText(1, "");
    } else {
        view_.setPanelText(1, texts::kAddressError);
        FlashStatus(true);
    }
}

void TForm1::FlashStatus(bool isError) {
    tmr1_.setEnabled(false);
    view_.setStatusColour(isError ? StatusColour::Red : StatusColour::Green);
    tmr1_.setEnabled(true);
}

void TForm1::tmr1Timer() {
    // One tick ends one flash: the timer then stays off until FlashStatus turns it on again.
    tmr1_.setEnabled(false);
    view_.setStatusColour(StatusColour::Normal);
}

}  // namespace tirn
