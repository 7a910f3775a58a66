#pragma once
// What the window tells the Linux desktop over the session bus: a transfer's
// progress on the program's entry in a dock or task manager (the
// launcher-entry signal that KDE Plasma and the Ubuntu dock read), and a
// notification. Without a bus, or with nobody listening, nothing happens.
#include <QString>
#include <chrono>
#include <string>

#include "app/window/view.h"

namespace tirn::ui {

class DesktopBus {
public:
    // The entry the desktop knows the program by: its .desktop file.
    static constexpr const char* kDesktopEntry = "tirn";

    void showProgress(TaskbarProgress state, double fraction);
    // Returns at once: the answer, if any comes, is not waited for.
    void notify(const QString& summary, const QString& body);
};

// Whether the session bus at address (as DBUS_SESSION_BUS_ADDRESS gives it)
// answers a client's first words within patience. Qt waits for the bus
// without a limit, inside the window's first accessible name, so a bus that
// takes connections and never answers would keep the window from showing.
// A bus that cannot be reached at all, or one reached some other way than a
// local socket, is not judged: Qt gives up on those by itself.
bool sessionBusAnswers(const std::string& address, std::chrono::milliseconds patience);

}  // namespace tirn::ui
