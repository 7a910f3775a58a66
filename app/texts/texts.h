#pragma once
// The program's own texts, UTF-8.
#include "transfer/transfer.h"

namespace tirn::texts {

inline constexpr const char* kSend = "РС -> TIRN";
inline constexpr const char* kStop = "СТОП";
// The send button's hint while it says kStop.
inline constexpr const char* kStopHint = "Stop sending the file";
inline constexpr const char* kOpen = "Открыть";
inline constexpr const char* kClose = "Закрыть";
inline constexpr const char* kOpenFile = "Открыть файл";

inline constexpr const char* kPortOpened = "СОМ-порт Открыт.";
inline constexpr const char* kPortClosed = "СОМ-порт Закрыт.";
// The original's own text, its missing space included: kept as it is.
inline constexpr const char* kWriteNoPort = "Ошибка призаписи в порт!";

inline constexpr const char* kSending = "Отправка";
inline constexpr const char* kSendDone = "Отправка Завершена.";
inline constexpr const char* kSendError = "Ошибка при отправке!";
inline constexpr const char* kSendStopped = "Отправка Остановлена!";
inline constexpr const char* kSendTimedOut = "Нет ответа от контроллера!";

inline constexpr const char* kFileRead = "Файл прочитан.";
inline constexpr const char* kFileNotRead = "Файл НЕ прочитан!";
// The size panel: the loaded file's size in bytes.
inline constexpr const char* kSizeBytes = "{size} Байт.";
// Why a file was refused, where the size would stand.
inline constexpr const char* kFileEmpty = "Файл пуст!";
inline constexpr const char* kFileTooLongForRam = "Больше 64 КБ!";

inline constexpr const char* kSpeedNotListed = "Скорость не из списка!";
inline constexpr const char* kAddressError = "Ошибка Адреса!";

inline constexpr const char* kComNumberHint = "Номер СОМ-порта";
inline constexpr const char* kNoDevice = "no device";

inline constexpr const char* kStartOfImage = "0000h";
inline constexpr const char* kDefaultStart = "0100h";

// What status panel 1 says when a transfer ends, as the catalogue's id.
inline constexpr const char* outcomeText(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Sent: return kSendDone;
    case TransferOutcome::UnexpectedReply:
    case TransferOutcome::LinkFailed: return kSendError;
    case TransferOutcome::Stopped: return kSendStopped;
    case TransferOutcome::TimedOut: return kSendTimedOut;
    }
    return "";
}

}  // namespace tirn::texts
