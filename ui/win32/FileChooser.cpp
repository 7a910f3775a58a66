#include "ui/win32/FileChooser.h"

#include <commdlg.h>

#include <vector>

#include "app/window/window_design.h"
#include "win32/text.h"

namespace tirn::win32ui {

namespace {

// Label and pattern pairs, each ended by a NUL, the list by a second one.
std::wstring filterList(const i18n::Catalogue& catalogue) {
    std::wstring list;
    for (const design::FileFilter& filter : design::fileFilters()) {
        list += win32::widen(design::filterShown(catalogue.text(filter.label), filter, ";")) + L'\0';
        for (std::size_t i = 0; i < filter.patterns.size(); ++i)
            list += (i ? L";" : L"") + win32::widen(filter.patterns[i]);
        list += L'\0';
    }
    return list;
}

}  // namespace

FileChooser::FileChooser(const i18n::Catalogue& catalogue)
    : filters_(filterList(catalogue)), filterIndex_(DWORD(design::kFirstFilter + 1)) {}

void FileChooser::setDialogStart(const DialogStart& start) {
    folder_ = start.folder;
    if (start.filter >= 0 && start.filter < int(design::fileFilters().size())) filterIndex_ = DWORD(start.filter + 1);
}

std::optional<std::string> FileChooser::chooseFile(HWND owner) {
    std::optional<std::string> path = chooser_ ? chooser_() : runDialog(owner);
    if (const std::size_t slash = path ? path->find_last_of("\\/") : std::string::npos; slash != std::string::npos)
        folder_ = path->substr(0, slash);
    return path;
}

std::optional<std::string> FileChooser::runDialog(HWND owner) {
    // Long paths fit; the name starts empty at every use.
    std::vector<wchar_t> name(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters_.c_str();
    dialog.nFilterIndex = filterIndex_;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    // A folder that has gone leaves the system to choose.
    const std::wstring folder = win32::widen(folder_);
    if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
    // No check that the file exists: loading says so. The current folder stays
    // as it was, so that no folder is held open by the program.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    filterIndex_ = dialog.nFilterIndex;
    return win32::narrow(name.data());
}

}  // namespace tirn::win32ui
