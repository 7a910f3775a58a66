#pragma once
// What the window tells the Linux desktop over the session bus: a transfer's
// progress on the program's entry in a dock or task manager (the
// launcher-entry signal that KDE Plasma and the Ubuntu dock read), and a
// notification. Without a bus, or with nobody listening, nothing happens.
#include <QString>

#include "app/view.h"

namespace tirn::ui {

class DesktopBus {
public:
    // The entry the desktop knows the program by: its .desktop file.
    static constexpr const char* kDesktopEntry = "tirn";

    void showProgress(TaskbarProgress state, double fraction);
    // Returns at once: the answer, if any comes, is not waited for.
    void notify(const QString& summary, const QString& body);
};

}  // namespace tirn::ui
