/*
 * Holds the Russian captions and notices of the window as UTF-8 constants, so that code which
 * shows a text and code which compares against it use the same bytes.
 */
#pragma once
// The program's own texts, UTF-8.
namespace tirn::texts {

inline constexpr const char* kSend = "РС -> TIRN";
inline constexpr const char* kStop = "СТОП";
// Doubles as state: BtnComClick opens a port when the button's caption equals this and closes it
// otherwise, so it must stay different from kClose.
inline constexpr const char* kOpen = "Открыть";
inline constexpr const char* kClose = "Закрыть";

inline constexpr const char* kPortOpened = "СОМ-порт Открыт.";
inline constexpr const char* kPortClosed = "СОМ-порт Закрыт.";
inline constexpr const char* kWriteNoPort = "Ошибка призаписи в порт!";

inline constexpr const char* kSending = "Отправка";
inline constexpr const char* kSendDone = "Отправка Завершена.";
inline constexpr const char* kSendError = "Ошибка при отправке!";
inline constexpr const char* kSendStopped = "Отправка Остановлена!";

inline constexpr const char* kFileRead = "Файл прочитан.";
inline constexpr const char* kFileNotRead = "Файл НЕ прочитан!";
inline constexpr const char* kBytesSuffix = " Байт.";

inline constexpr const char* kSpeedNotListed = "Скорость не из списка!";
inline constexpr const char* kAddressError = "Ошибка Адреса!";

// Passes StartAddressValid: two digits, then 00h.
inline constexpr const char* kStart256K = "0000h";

}  // namespace tirn::texts
