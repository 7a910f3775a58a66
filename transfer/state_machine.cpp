// One transfer: a reactive machine stepped by each delivery of received bytes.
#include <algorithm>
#include <string>

#include "form/form1.h"
#include "form/texts.h"

namespace tirn {

namespace {
constexpr std::uint8_t kENQ = 0x05;
constexpr std::uint8_t kACK = 0x06;
constexpr std::uint8_t kCsError = 0xF4;
}  // namespace

// One button starts and stops; its caption decides which, so caption and SendState have to change
// together.
void TForm1::Btn_z_tirnClick() {
    if (view_.caption(Button::Btn_z_tirn) == texts::kSend) {
        // A file being read is not sent half-read.
        if (loading_) return;
        view_.setCaption(Button::Btn_z_tirn, texts::kStop);
        // Must come before SendToTIRN, which sends the sync burst at once in state 1.
        SendState = 1;
        enableOpenButton();
        SendToTIRN();
    } else {
        view_.setCaption(Button::Btn_z_tirn, texts::kSend);
        SendState = 0;
        enableOpenButton();
        view_.setPanelText(1, texts::kSendStopped);
        FlashStatus(true);
        view_.setProgressPos(0);
    }
}

// Buf serves both directions: the received bytes go in from index 1, where SendToTIRN looks for
// the reply, over the last frame sent.
void TForm1::OnRead(TReadThread* /*Sender*/, std::span<const std::uint8_t> Data) {
    if (Data.empty()) return;
    Buf[0] = std::uint8_t(Data.size() - 1);
    const std::size_t n = std::min<std::size_t>(Data.size(), kBufSize - 1);
    std::copy_n(Data.begin(), n, Buf.begin() + 1);
    SendToTIRN();
}

// State 1 sends the sync burst. States 2 and 4 wait for an ENQ and send a service or a data frame;
// 3 and 5 take the reply to it. The reply is copied first because building a frame overwrites Buf.
void TForm1::SendToTIRN() {
    const std::uint8_t reply = Buf[1];
    switch (SendState) {
    case 0:
        return;
    case 1:
        view_.setCaption(Button::Btn_z_tirn, texts::kStop);
        view_.setProgressMax(DataSize);
        view_.setPanelText(1, texts::kSending);
        SeqByte = 0;
        SendPos = 0;
        CsErrors = 0;
        Buf[0] = Buf[1] = Buf[2] = 0x55;
        WrBuf(3);  // a refused write leaves state 1: the next delivery starts again
        SendState = 2;
        return;
    case 2:
        if (reply != kENQ) return errorExit();
        if (SendPos < DataSize) {
            // Wraps as a byte, 0 going to 255. A resent service frame also counts one lower,
            // except at position 0, where SPtoBuf sets the number anew.
            SeqByte = SendPos == 0 ? 0 : std::uint8_t(SeqByte - 1);
            SPtoBuf(SendPos, SeqByte);
            SendState = 3;
        }
        return;
    case 3:
        if (reply == kACK) {
            FrameNo = 0;
            SendState = 4;
        } else if (reply == kCsError) {
            ++CsErrors;
            view_.setText(Edit::Edt_err_ks, std::to_string(CsErrors));
            SendState = 2;
        } else {
            errorExit();
        }
        return;
    case 4:
        if (reply != kENQ) return errorExit();
        DPtoBuf(SeqByte, SendPos, FrameNo);
        SendState = 5;
        return;
    case 5:
        if (reply == kACK) {
            ++FrameNo;
            SendPos += 32;
            view_.setProgressPos(SendPos);
            // May run the button's handler, so SendState can differ afterwards.
            view_.processEvents();
            // A stop (or a new start) pressed meanwhile has the last word.
            if (SendState != 5) return;
            // Eight frames of 32 bytes fill a 256-byte block; the next block needs its own service
            // frame.
            if (SendPos < DataSize)
                SendState = FrameNo < 8 ? 4 : 2;
            else
                completeTransfer();
        } else if (reply == kCsError) {
            ++CsErrors;
            view_.setText(Edit::Edt_err_ks, std::to_string(CsErrors));
            // FrameNo and SendPos stay, so the next ENQ brings the same frame again.
            SendState = 4;
        } else {
            errorExit();
        }
        return;
    default:
        return;
    }
}

void TForm1::completeTransfer() {
    view_.setPanelText(1, texts::kSendDone);
    view_.setCaption(Button::Btn_z_tirn, texts::kSend);
    SendState = 0;
    enableOpenButton();
    view_.setProgressPos(0);
    FlashStatus(false);
}

// State 0 makes SendToTIRN ignore further deliveries until a new start. Unlike completeTransfer,
// this leaves the progress bar where it stood.
void TForm1::errorExit() {
    view_.setPanelText(1, texts::kSendError);
    FlashStatus(true);
    view_.setCaption(Button::Btn_z_tirn, texts::kSend);
    SendState = 0;
    enableOpenButton();
}

}  // namespace tirn
