// Reading the chosen file into FileBuf and reporting the outcome.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "form/form1.h"
#include "form/texts.h"
#include "image/EInOutError.h"
#include "image/codepage.h"
#include "image/shortname.h"

namespace tirn {

namespace {

[[noreturn]] void ioFailure(const char* what, const std::string& path, int err) {
    throw EInOutError(std::string(what) + " " + path + ": " + std::strerror(err));
}

// Closes on every way out, so a failed read leaves no descriptor behind.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool TForm1::LoadFile() {
    const auto chosen = view_.chooseFile();
    if (!chosen || !fileExists(*chosen)) return true;
    const std::string& path = *chosen;

    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) ioFailure("Error opening file", path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) ioFailure("Error sizing file", path, errno);
    if (st.st_size == kImageMax) view_.setText(Edit::StartBox, texts::kStart256K);
    view_.setProgressMax(int(std::min<off_t>(st.st_size, kFileBufSize)));

    // Nothing of an earlier, longer file may pad this one.
    std::fill(FileBuf.begin(), FileBuf.end(), 0);
    int count = 0;
    while (count < kFileBufSize) {
        // Whole 256-byte steps keep the progress and event pumping on block bounds.
        const int want = std::min(256 - count % 256, kFileBufSize - count);
        const ssize_t got = ::read(file.fd, FileBuf.data() + count, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            ioFailure("Error reading file", path, errno);
        }
        if (got == 0) break;
        count += int(got);
        if (count % 256 == 0) {
            view_.setProgressPos(count);
            view_.processEvents();
        }
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) ioFailure("Error closing file", path, errno);

    if (count > kImageMax) return true;
    DataSize = (count + 255) / 256 * 256;
    view_.setText(Edit::Edt_z_name, Cp1251ToUtf8(ShortName(Utf8ToCp1251(path))));
    return false;
}

void TForm1::FileOpen1Execute() {
    // Neither a running transfer nor a load in progress may see the image change.
    if (SendState != 0 || loading_) return;

    DataSize = 0;
    loading_ = true;
    view_.setEnabled(Button::Btn_z_open, false);
    view_.setEnabled(Button::Btn_z_tirn, false);
    bool failed = true;
    try {
        failed = LoadFile();
    } catch (...) {
        loading_ = false;
        enableOpenButton();
        enableSendButton();  // FileLoaded is unchanged by a failed read
        throw;
    }
    loading_ = false;
    enableOpenButton();

    view_.setProgressPos(0);
    if (!failed) {
        view_.setPanelText(1, texts::kFileRead);
        view_.setPanelText(2, std::to_string(DataSize) + texts::kBytesSuffix);
        FileLoaded = true;
        enableSendButton();
    } else {
        view_.setPanelText(1, texts::kFileNotRead);
        view_.setPanelText(2, "");
        FileLoaded = false;
        view_.setEnabled(Button::Btn_z_tirn, false);
    }
    view_.setText(Edit::Edt_kol, std::to_string(DataSize / 256));
    FlashStatus(failed);
}

}  // namespace tirn
