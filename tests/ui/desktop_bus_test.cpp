// The window's word to the Linux desktop, heard on a session bus of the
// test's own by a listener there: the dock's progress signal and the
// notification; and nothing failing where nobody answers. (The face tests run
// with no bus at all.)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include "app/texts/notice_texts.h"
#include "app/window/transfer_presenter.h"
#include "testkit/process.h"
#include "testkit/progress.h"
#include "testkit/tempfile.h"
#include "ui/qt/DesktopBus.h"
#include "window.h"

namespace tirn::ui::test {

// The freedesktop notification service, as a desktop runs it.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Seen {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    std::vector<Seen> seen;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        seen.push_back({app, icon, summary, body, hints});
        return uint(seen.size());
    }
};

// What a dock hears of the program's entry.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    std::vector<std::pair<QString, QVariantMap>> updates;

public slots:
    void update(const QString& app, const QVariantMap& properties) { updates.emplace_back(app, properties); }
};

namespace {

using namespace std::chrono_literals;
using tirn::test::progressOf;

class DesktopBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        daemon = new tirn::test::Process({TIRN_DBUS_DAEMON, "--session", "--nofork", "--print-address"});
        const auto address = daemon->readLine();
        ASSERT_TRUE(address) << "dbus-daemon gave no address: " << daemon->err();
        // The window's connection is made at its first word to the desktop, after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(*address));
        listenerBus = new QDBusConnection(QDBusConnection::connectToBus(QString::fromStdString(*address), "listener"));
        ASSERT_TRUE(listenerBus->isConnected());
    }
    static void TearDownTestSuite() {
        QDBusConnection::disconnectFromBus("listener");
        delete listenerBus;
        delete daemon;
    }

    void SetUp() override {
        ASSERT_TRUE(listenerBus->registerObject("/org/freedesktop/Notifications", &notifications,
                                                QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(listenerBus->registerService("org.freedesktop.Notifications"));
        // The interface's signal from anyone, on any path: docks listen so.
        ASSERT_TRUE(listenerBus->connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &launcher,
                                         SLOT(update(QString, QVariantMap))));
    }
    void TearDown() override {
        listenerBus->disconnect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &launcher,
                                SLOT(update(QString, QVariantMap)));
        listenerBus->unregisterService("org.freedesktop.Notifications");
        listenerBus->unregisterObject("/org/freedesktop/Notifications");
    }

    // Waits for the dock's n-th update; the window's messages arrive in the order sent.
    bool updatesArrived(std::size_t n) { return waitUntil([&] { return launcher.updates.size() >= n; }, 5000); }

    static tirn::test::Process* daemon;
    static QDBusConnection* listenerBus;
    NotificationService notifications;
    LauncherListener launcher;
    Window w;
    TransferPresenter presenter{w.mainWindow, w.catalogue};
};

tirn::test::Process* DesktopBusTest::daemon = nullptr;
QDBusConnection* DesktopBusTest::listenerBus = nullptr;

TEST_F(DesktopBusTest, TheDockHearsTheProgressUntilTheEnd) {
    presenter.started(progressOf(0, 1000));
    presenter.progressed(progressOf(420, 1000, 2s));
    presenter.finished(TransferOutcome::Sent, progressOf(420, 1000, 5s));
    ASSERT_TRUE(updatesArrived(3)) << launcher.updates.size();
    const std::pair<double, bool> expected[] = {{0.0, true}, {0.42, true}, {0.42, false}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [app, properties] = launcher.updates[i];
        EXPECT_EQ(app, "application://tirn.desktop");
        EXPECT_DOUBLE_EQ(properties.value("progress").toDouble(), expected[i].first) << i;
        EXPECT_EQ(properties.value("progress-visible").toBool(), expected[i].second) << i;
    }
}

TEST_F(DesktopBusTest, ALongTransferEndingUnseenIsANotification) {
    w.workElsewhere();
    presenter.started(progressOf(0, 1000));
    presenter.finished(TransferOutcome::UnexpectedReply, progressOf(0, 1000, 20s));
    ASSERT_TRUE(waitUntil([&] { return !notifications.seen.empty(); }, 5000));
    ASSERT_EQ(notifications.seen.size(), 1u);
    const auto& n = notifications.seen[0];
    EXPECT_EQ(n.app, "TIRN");
    EXPECT_EQ(n.summary, texts::kTransferEndedSummary);
    EXPECT_EQ(n.body, texts::kSendError);
    EXPECT_EQ(n.hints.value("desktop-entry").toString(), "tirn");
}

// A short transfer, or one the user watched, ends without one.
TEST_F(DesktopBusTest, OnlyALongTransferEndingUnseen) {
    presenter.started(progressOf(0, 1000));
    presenter.finished(TransferOutcome::Sent, progressOf(1000, 1000, 60s));
    w.workElsewhere();
    presenter.started(progressOf(0, 1000));
    presenter.finished(TransferOutcome::Sent, progressOf(1000, 1000, 9s));
    // The updates come after any notification would have.
    ASSERT_TRUE(updatesArrived(4));
    w.letEventsRun();
    EXPECT_TRUE(notifications.seen.empty());
}

TEST_F(DesktopBusTest, NobodyAnsweringFailsNothing) {
    listenerBus->unregisterService("org.freedesktop.Notifications");
    w.workElsewhere();
    presenter.started(progressOf(0, 1000));
    presenter.finished(TransferOutcome::Sent, progressOf(1000, 1000, 20s));
    ASSERT_TRUE(updatesArrived(2));
    w.letEventsRun();
    EXPECT_TRUE(notifications.seen.empty());
    EXPECT_EQ(w.windowTitle(), design::kWindowTitle);
    EXPECT_TRUE(w.errorBoxes.empty());
}

// A bus that takes connections and never says a word, at path or, for an
// abstract name, at the name's address.
class SilentBus {
public:
    SilentBus(const std::string& name, bool abstract) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::copy(name.begin(), name.end(), where.sun_path + (abstract ? 1 : 0));
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&where), length) != 0 || ::listen(fd_, 8) != 0)
            ADD_FAILURE() << "no silent bus at " << name;
    }
    ~SilentBus() { ::close(fd_); }

private:
    int fd_;
};

TEST_F(DesktopBusTest, ABusIsJudgedByWhetherItAnswersInTime) {
    const tirn::test::TempDir dir;
    const std::string silent = dir.path() + "/silent";
    const std::string abstractName = "tirn-test-silent-" + std::to_string(::getpid());
    const SilentBus silentBus(silent, false), silentAbstract(abstractName, true);
    const std::string answering = qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString();
    const struct {
        std::string address;
        bool answers;
    } cases[] = {
        {answering, true},
        {"unix:path=" + silent, false},
        {"unix:abstract=" + abstractName, false},
        // Escaped as addresses may be.
        {"unix:path=" + dir.path() + "/%73ilent", false},
        // The client takes the first it reaches.
        {"unix:path=" + dir.path() + "/none;unix:path=" + silent, false},
        {"unix:path=" + silent + ";" + answering, false},
        {"unix:path=" + dir.path() + "/none;" + answering, true},
        // Nothing there, or nothing of a local socket: Qt gives up by itself.
        {"unix:path=" + dir.path() + "/none", true},
        {"tcp:host=127.0.0.1,port=1", true},
        {"unix:runtime=yes", true},
        {"nonsense", true},
    };
    for (const auto& c : cases) EXPECT_EQ(sessionBusAnswers(c.address, 300ms), c.answers) << c.address;
}

}  // namespace
}  // namespace tirn::ui::test

#include "desktop_bus_test.moc"
