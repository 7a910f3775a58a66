#pragma once
// The main window's logic, free of any toolkit: the frames, the transfer state
// machine, loading and the port controls, over the program's buffers and
// variables. The program creates one TForm1; every face drives it through its
// handlers and sees it through IView.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "form/view.h"
#include "transfer/port.h"

namespace tirn {

inline constexpr int kImageMax = 262144;          // 256 KB
inline constexpr int kFileBufSize = kImageMax + 1;  // one more, to see a longer file
inline constexpr int kBufSize = 251;
inline constexpr int kFrameSize = 36;

// Speeds of CB_Speed, by item.
inline constexpr std::array<int, 10> kSpeeds = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};

class TForm1 {
public:
    // Opens "COM"+portNo at baud; throws EComPortError.
    using PortFactory = std::function<std::unique_ptr<IPort>(int portNo, int baud)>;

    TForm1(IView& view, ITimer& tmr1, PortFactory openPort);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- the program's buffers and variables ---
    std::array<std::uint8_t, kFileBufSize> FileBuf{};
    std::array<std::uint8_t, kBufSize> Buf{};
    std::uint8_t SeqByte = 0;
    std::uint8_t SendState = 0;
    std::int32_t SendPos = 0;
    std::uint8_t FrameNo = 0;
    std::int32_t CsErrors = 0;
    bool FileLoaded = false;
    bool PortOpened = false;
    std::int32_t DataSize = 0;
    std::unique_ptr<IPort> Port;

    // --- window handlers ---
    void FormCreate();
    void BtnComClick();
    void FileOpen1Execute();
    void Btn_z_tirnClick();
    void StartBoxChange();
    void tmr1Timer();

    // --- transfer ---
    void OnRead(TReadThread* Sender, std::span<const std::uint8_t> Data);
    void SendToTIRN();
    static int ChToInt(std::uint8_t c);
    void SPtoBuf(std::int32_t pos, std::uint8_t seq);
    void DPtoBuf(std::uint8_t seq, std::int32_t pos, std::uint8_t frameNo);
    void WrBuf(std::uint8_t n);

    // --- loading; true when no file was loaded ---
    bool LoadFile();

    void FlashStatus(bool isError);

    // True while LoadFile is reading.
    bool loading() const { return loading_; }

    // Called when a port's receiver has ended because of an error.
    void OnPortError(const std::string& message);

private:
    void enableSendButton();
    void enableOpenButton();
    void errorExit();
    void completeTransfer();

    IView& view_;
    ITimer& tmr1_;
    PortFactory openPort_;
    bool loading_ = false;
};

// Whether a start-address text is a page written as two digits/capitals and "00h".
bool StartAddressValid(const std::string& text);

}  // namespace tirn
