#pragma once
// The texts of what the window tells beyond its controls: the controller's
// silence, the title while sending, a word to a user who looks elsewhere, and
// what became of the remembered settings. UTF-8; each a whole sentence, its
// variable parts named in braces; each is a catalogue's id.

namespace tirn::texts {

// Status panel 1 while the controller has not answered for a while, and the
// panel's hint then, which a screen reader reads with it.
inline constexpr const char* kNoReply = "Нет ответа";
inline constexpr const char* kNoReplyHint =
    "Контроллер не отвечает. Проверьте кабель, номер СОМ-порта, скорость и питание контроллера.";
// Status panel 1 and its hint while the line, before the transfer's first
// byte goes out, never falls quiet.
inline constexpr const char* kLineNoisy = "Шум на линии";
inline constexpr const char* kLineNoisyHint =
    "На линии всё время идут байты, и передача не может начаться. Проверьте номер СОМ-порта, скорость и нет ли на "
    "линии другого устройства.";

// The window's title while sending: the share done and the time left at the
// line's pace so far, before the pace is known only the share.
inline constexpr const char* kSendingTitle = "{percent} % · осталось {left} — {title}";
inline constexpr const char* kSendingTitleEarly = "{percent} % — {title}";
// The title while the controller is silent: a time left would be a guess.
inline constexpr const char* kSendingTitleNoReply = "{percent} % · нет ответа — {title}";

// The desktop notification's summary when a long transfer ends; its body is the outcome.
inline constexpr const char* kTransferEndedSummary = "TIRN: передача окончена";

// The remembered settings, said on stderr after "tirn: ", and as status panel
// 1's hint (made a sentence) under one of the two short texts below.
inline constexpr const char* kSettingsUnreadable =
    "cannot read the window's settings in {place}: {why}; the window starts with its initial values and keeps nothing "
    "there";
inline constexpr const char* kSettingsNotOurs =
    "{place} is not the window's settings ({why}): the window leaves it as it is, starts with its initial values and "
    "keeps nothing there";
inline constexpr const char* kSettingsMovedAside =
    "{place} was not the window's settings ({why}): it is kept as {aside}, and the window starts with its initial values";
inline constexpr const char* kSettingsUnusable =
    "the window's settings in {place} hold what it cannot use ({what}); it starts with its initial values for that";
inline constexpr const char* kSettingsUnwritable = "cannot keep the window's settings in {place}: {why}";
inline constexpr const char* kNoSettingsPlace =
    "no folder for the window's settings (neither XDG_CONFIG_HOME nor HOME is set): nothing is remembered";
// One value that cannot be used, within kSettingsUnusable's list.
inline constexpr const char* kSettingNotNumber = "{key} is not a number from {first} to {last}";
inline constexpr const char* kSettingNotSpeed = "{key} is not one of the listed speeds";
inline constexpr const char* kSettingNotAddress = "{key} is not a start address written XX00h";
inline constexpr const char* kSettingNotFolder = "{key} is not a folder's name";
// Why a settings file or key is not the window's, as {why} above; a store
// gives one of these or the system's own words.
inline constexpr const char* kSettingsFileNotRegular = "it is not a regular file";
inline constexpr const char* kSettingsFileTooLarge = "it is larger than 64 KB";
inline constexpr const char* kSettingsFileNotText = "it is not a text file";
inline constexpr const char* kSettingsFileNotSettings = "it has lines that are no settings";
inline constexpr const char* kSettingsKeyNotOurs = "it holds values or subkeys the window does not write";
// A file made read-only, to pin the settings: kept as the user left it.
inline constexpr const char* kSettingsFileReadOnly = "it is read-only, and the window leaves it so";

// Status panel 1 when the window starts with its initial values for all or
// some settings, or when a change cannot be kept; the panel's hint says why.
inline constexpr const char* kSettingsReset = "Settings reset.";
inline constexpr const char* kSettingsNotKept = "Settings not saved.";

}  // namespace tirn::texts
