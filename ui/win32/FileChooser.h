#pragma once
// The open dialog, and where it starts: the folder and filter of the file last chosen.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/texts/i18n.h"
#include "app/window/view.h"

namespace tirn::win32ui {

class FileChooser {
public:
    // The dialog's filters are named in the catalogue's language.
    explicit FileChooser(const i18n::Catalogue& catalogue);

    // Runs the open dialog over owner: the chosen path in UTF-8, or nothing when cancelled.
    std::optional<std::string> chooseFile(HWND owner);
    // The filter the next dialog opens with, counted from 1.
    DWORD filterIndex() const { return filterIndex_; }
    // Where the next dialog starts: the folder of the file last chosen, and its filter.
    DialogStart dialogStart() const { return {folder_, int(filterIndex_) - 1}; }
    void setDialogStart(const DialogStart& start);

    // Replaces the dialog (tests); it may pick a filter with setDialogStart, as a user would in the dialog.
    using Chooser = std::function<std::optional<std::string>()>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

private:
    std::optional<std::string> runDialog(HWND owner);

    std::wstring filters_;  // as the dialog takes them
    DWORD filterIndex_;     // counted from 1
    std::string folder_;    // UTF-8; empty: where the system starts the dialog
    Chooser chooser_;
};

}  // namespace tirn::win32ui
