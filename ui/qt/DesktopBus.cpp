#include "ui/qt/DesktopBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/window_design.h"

namespace tirn::ui {

namespace {

// Any path will do; docks match the application's URI in the signal.
constexpr const char* kLauncherPath = "/com/canonical/unity/launcherentry/tirn";
constexpr const char* kLauncherInterface = "com.canonical.Unity.LauncherEntry";

}  // namespace

void DesktopBus::showProgress(TaskbarProgress state, double fraction) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, "Update");
    // A failure is the window's to show; the dock only stops showing progress.
    const QVariantMap properties = {{"progress", fraction}, {"progress-visible", state == TaskbarProgress::Running}};
    update << QString("application://%1.desktop").arg(kDesktopEntry) << properties;
    bus.send(update);
}

void DesktopBus::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    const QVariantMap hints = {{"desktop-entry", QString(kDesktopEntry)}};
    notify << QString(design::kAppTitle) << 0u << QString(kDesktopEntry) << summary << body << QStringList() << hints
           << -1;
    bus.send(notify);
}

}  // namespace tirn::ui
