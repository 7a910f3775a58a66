#pragma once
// The main window and the About box as data, free of any toolkit: every
// control once, with its place at 96 DPI, its texts and what a screen reader
// calls it. Each face maps this onto its own controls; texts are UTF-8.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/speeds.h"
#include "app/texts/texts.h"
#include "serial/port_directory.h"

namespace tirn::design {

// Every control of the main window, parents before their children, in
// keyboard order: a face creates them in this order.
enum class Control {
    Pages, LoaderPage, OpenFileButton, FileNameEdit, SendButton, StartAddressLabel, StartAddressBox,
    BlockCountLabel, BlockCountEdit, ProgressBar, ErrorsGroup, ChecksumLabel, ChecksumErrorsEdit,
    TirnPage, ReservedLabel,
    PortBar, ComLabel, ComNumberEdit, ComUpDown, PortButton, AboutButton, SpeedBox,
    StatusBar, Count
};
// The parent of the controls that sit on the window itself.
inline constexpr Control kWindow = Control::Count;

enum class Kind {
    Pages,         // a tab control; its pages fill its display area
    Page,          // a tab's page; its text names the tab
    Bar,           // a raised panel holding controls
    Label,         // as wide as its text
    ReadOnlyEdit,  // a one-line field the program writes
    Button,
    TypedCombo,    // a list that also takes a typed text
    UpDown,        // two arrows stepping a number shown by the control before it
    ProgressBar,
    GroupBox,
    StatusBar,     // panels of text, coloured by the status signal
};

// What a screen reader is told the control is, where the kind alone would mislead.
enum class Role { AsKind, Panel, StatusBar };

struct Place {
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0: sized by the text
};

struct ControlDesign {
    Control id;
    const char* name;  // stable, for other programs and tests
    Kind kind;
    Control parent;
    Place place;             // in the parent's client area
    const char* text;        // caption, label, title, or what a field shows at start; a list shows its item
    const char* hint;        // "" for none
    const char* accessibleName;  // "" when the toolkit takes it from the text
    Role role;
    bool enabled;
    bool tabStop;
};

inline constexpr const char* kWindowTitle = "TIRN Вектор06Ц";
// The caption of every error box and the program's name.
inline constexpr const char* kAppTitle = "TIRN";
// The hidden window of the Windows face that takes the program's own messages.
inline constexpr const char* kMessageWindowTitle = "Form2";
inline constexpr int kClientWidth = 482, kClientHeight = 230;
inline constexpr int kFontPixels = 12;
// Smaller, so that the longest outcome fits its 150 pixels.
inline constexpr int kStatusFontPixels = 11;

inline constexpr std::array<ControlDesign, std::size_t(Control::Count)> kControls = {{
    {Control::Pages, "pages", Kind::Pages, kWindow, {0, 32, 481, 180}, "", "", "", Role::AsKind, true, true},
    {Control::LoaderPage, "loaderPage", Kind::Page, Control::Pages, {}, "Загрузчик", "", "", Role::AsKind, true,
     false},
    {Control::OpenFileButton, "openFileButton", Kind::Button, Control::LoaderPage, {200, 16, 129, 25},
     texts::kOpenFile, "Выбрать файл для  выгрузки в TIRN", "", Role::AsKind, true, true},
    {Control::FileNameEdit, "fileNameEdit", Kind::ReadOnlyEdit, Control::LoaderPage, {24, 16, 169, 24}, "",
     "Имя файла", "Имя файла", Role::AsKind, true, true},
    {Control::SendButton, "sendButton", Kind::Button, Control::LoaderPage, {352, 8, 113, 41}, texts::kSend,
     "Выгрузить файл в TIRN", "", Role::AsKind, false, true},
    {Control::StartAddressLabel, "startAddressLabel", Kind::Label, Control::LoaderPage, {24, 59},
     "Начальный Адрес в ОЗУ:", "", "", Role::AsKind, true, false},
    {Control::StartAddressBox, "startAddressBox", Kind::TypedCombo, Control::LoaderPage, {200, 56, 73, 24},
     "", "", "Начальный Адрес в ОЗУ", Role::AsKind, true, true},
    {Control::BlockCountLabel, "blockCountLabel", Kind::Label, Control::LoaderPage, {56, 94}, "Количество Блоков:",
     "", "", Role::AsKind, true, false},
    {Control::BlockCountEdit, "blockCountEdit", Kind::ReadOnlyEdit, Control::LoaderPage, {200, 88, 49, 24}, "0",
     "Количество выгружаемых Блоков", "Количество Блоков", Role::AsKind, true, true},
    {Control::ProgressBar, "progressBar", Kind::ProgressBar, Control::LoaderPage, {8, 120, 457, 17}, "", "",
     "Ход выгрузки", Role::AsKind, true, false},
    {Control::ErrorsGroup, "errorsGroup", Kind::GroupBox, Control::LoaderPage, {320, 64, 145, 49},
     "Ошибки передачи", "", "", Role::AsKind, true, false},
    {Control::ChecksumLabel, "checksumLabel", Kind::Label, Control::ErrorsGroup, {32, 20}, "КС :", "", "",
     Role::AsKind, true, false},
    {Control::ChecksumErrorsEdit, "checksumErrorsEdit", Kind::ReadOnlyEdit, Control::ErrorsGroup, {72, 16, 41, 24},
     "0", "Кол-во несовпадений контр. суммы за сеанс", "КС", Role::AsKind, true, true},
    {Control::TirnPage, "tirnPage", Kind::Page, Control::Pages, {}, "TIRN", "", "", Role::AsKind, true, false},
    {Control::ReservedLabel, "reservedLabel", Kind::Label, Control::TirnPage, {160, 64}, "Зарезервировано :)", "",
     "", Role::AsKind, true, false},
    {Control::PortBar, "portBar", Kind::Bar, kWindow, {0, 0, 481, 25}, "", "", "", Role::Panel, true, false},
    {Control::ComLabel, "comLabel", Kind::Label, Control::PortBar, {53, 3}, "COM", "", "", Role::AsKind, true, false},
    {Control::ComNumberEdit, "comNumberEdit", Kind::ReadOnlyEdit, Control::PortBar, {88, 0, 25, 24}, "1",
     texts::kComNumberHint, "COM", Role::AsKind, true, true},
    {Control::ComUpDown, "comUpDown", Kind::UpDown, Control::PortBar, {113, 0, 24, 24}, "",
     "Изменить номер СОМ-порта", "Изменить номер СОМ-порта", Role::AsKind, true, true},
    {Control::PortButton, "portButton", Kind::Button, Control::PortBar, {272, 0, 81, 25}, texts::kOpen,
     "Открыть/Закрыть СОМ-порт", "", Role::AsKind, true, true},
    {Control::AboutButton, "aboutButton", Kind::Button, Control::PortBar, {456, 0, 25, 25}, "?", "", "О программе",
     Role::AsKind, true, true},
    {Control::SpeedBox, "speedBox", Kind::TypedCombo, Control::PortBar, {152, 0, 105, 24}, "", "", "Скорость",
     Role::AsKind, true, true},
    {Control::StatusBar, "statusBar", Kind::StatusBar, kWindow, {0, 211, 482, 19}, "", "", "Состояние",
     Role::StatusBar, true, false},
}};

constexpr const ControlDesign& control(Control c) { return kControls[std::size_t(c)]; }

// Each entry stands at its own id's place.
consteval bool inIdOrder() {
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (kControls[i].id != Control(i)) return false;
    return true;
}
static_assert(inIdOrder());

// The label that names a control, where one stands before it.
struct Labelled {
    Control label, control;
};
inline constexpr Labelled kLabels[] = {{Control::ComLabel, Control::ComNumberEdit},
                                       {Control::StartAddressLabel, Control::StartAddressBox},
                                       {Control::BlockCountLabel, Control::BlockCountEdit},
                                       {Control::ChecksumLabel, Control::ChecksumErrorsEdit}};

// The COM number's up-down: its range and what each arrow says it does.
inline constexpr int kComFirst = 1, kComLast = kMaxComNumber;
inline constexpr const char* kComUpName = "Увеличить номер СОМ-порта";
inline constexpr const char* kComDownName = "Уменьшить номер СОМ-порта";

// The speed list's items, as the list shows them; kDefaultSpeedItem is preselected.
inline std::vector<std::string> speedItems() {
    std::vector<std::string> items;
    for (int baud : kSpeeds) items.push_back("br" + std::to_string(baud));
    return items;
}
inline constexpr int kSpeedRowsShown = 10;

// The start-address list; the second is preselected. Addresses have five characters.
inline constexpr std::array<const char*, 2> kStartItems = {texts::kStartOfImage, texts::kDefaultStart};
inline constexpr int kDefaultStartItem = 1;
inline constexpr int kStartAddressLength = 5;

// The open dialog's filters: a label and its patterns.
struct FileFilter {
    const char* label;
    std::vector<const char*> patterns;
};
inline const std::vector<FileFilter>& fileFilters() {
    static const std::vector<FileFilter> filters = {{"All (*.*)", {"*.*"}},
                                                    {"rom, com", {"*.rom", "*.com"}},
                                                    {"r0m, bin", {"*.r0m", "*.bin"}},
                                                    {"EDD", {"*.edd"}}};
    return filters;
}
// Until a file has been chosen with another.
inline constexpr int kFirstFilter = 1;
// A filter as the dialog shows it: its name (translated) and, as desktop
// dialogs show them, its patterns apart by separator; a name that gives its
// own ("All (*.*)") stays as it is.
inline std::string filterShown(std::string name, const FileFilter& filter, const char* separator) {
    if (name.find('(') != std::string::npos) return name;
    name += " (";
    for (std::size_t i = 0; i < filter.patterns.size(); ++i) name += (i ? separator : "") + std::string(filter.patterns[i]);
    return name + ")";
}

// The status bar's panels, left to right, in StatusPanel's order.
inline constexpr std::array<int, 3> kStatusPanelWidths = {200, 150, 100};
inline constexpr const char* kPanelNames[3] = {"portPanel", "outcomePanel", "sizePanel"};

// The status signal's colours.
struct Rgb {
    int red, green, blue;
};
inline constexpr Rgb kSignalGreen{0, 128, 0}, kSignalRed{255, 0, 0};

// --- the About box ---

enum class AboutPart { Panel, Icon, ProductName, Version, Placeholder, Comments, PurposeLine1, PurposeLine2, Ok, Count };

struct AboutPartDesign {
    AboutPart id;
    const char* name;
    Place place;  // a part in the panel: relative to the panel
    const char* text;
    bool inPanel;
};

inline constexpr const char* kAboutTitle = "О прграмме";  // the original's own spelling, kept as it is
inline constexpr int kAboutWidth = 298, kAboutHeight = 218;
inline constexpr int kAboutFontPixels = 11;

inline constexpr std::array<AboutPartDesign, std::size_t(AboutPart::Count)> kAboutParts = {{
    {AboutPart::Panel, "panel", {8, 8, 281, 161}, "", false},
    {AboutPart::Icon, "programIcon", {8, 8, 65, 57}, "", true},
    {AboutPart::ProductName, "productName", {88, 16}, "Product Name: TIRN Вектор06Ц.", true},
    {AboutPart::Version, "version", {88, 40}, "Version: Загрузчик ОЗУ, КД (256КБ)", true},
    {AboutPart::Placeholder, "placeholder", {8, 80}, "Copyright", true},
    {AboutPart::Comments, "comments", {8, 104}, "Comments:", true},
    {AboutPart::PurposeLine1, "purposeLine1", {80, 104}, "Передача файла через СОМ-порт", true},
    {AboutPart::PurposeLine2, "purposeLine2", {80, 120}, "на Контроллер TIRN Вектора06Ц.", true},
    {AboutPart::Ok, "okButton", {120, 178, 65, 33}, "OK", false},
}};

constexpr const AboutPartDesign& aboutPart(AboutPart p) { return kAboutParts[std::size_t(p)]; }

// Every text of the design that a user reads or hears, each once, as the
// catalogues hold it: what each face looks up in its language. Numbers,
// addresses, speeds and the hidden message window's name are not texts.
inline std::vector<const char*> allTexts() {
    std::vector<const char*> all = {kWindowTitle, kAppTitle, kComUpName, kComDownName, kAboutTitle, texts::kPortClosed};
    for (const auto& d : kControls)
        for (const char* t : {d.text, d.hint, d.accessibleName}) all.push_back(t);
    for (const auto& f : fileFilters()) all.push_back(f.label);
    for (const auto& p : kAboutParts) all.push_back(p.text);
    std::vector<const char*> distinct;
    for (const char* t : all) {
        const std::string_view text(t);
        const bool hasLetter = std::any_of(text.begin(), text.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (static_cast<unsigned char>(c) & 0x80);
        });
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const char* d) { return text == d; });
        if (hasLetter && !seen) distinct.push_back(t);
    }
    return distinct;
}

}  // namespace tirn::design
