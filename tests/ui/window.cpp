#include "window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLabel>
#include <QTimer>


namespace tirn::ui::test {

Window::Window()
    : mainWindow([this](int portNo, int baud) -> std::unique_ptr<Port> {
          opened.emplace_back(portNo, baud);
          if (openPort) return openPort(portNo, baud);
          return std::make_unique<ControllerPort>(dispatcher, &port);
      },
                 [this](int comNumber) {
                     PortInfo nothing;
                     nothing.comNumber = comNumber;
                     return describePort ? describePort(comNumber) : nothing;
                 }) {
    mainWindow.attach(aboutBox, holder);
    mainWindow.setErrorBox([this](const QString& text) { errorBoxes.push_back(text); });
    mainWindow.show();
    mainWindow.activateWindow();
    if (!QTest::qWaitForWindowActive(&mainWindow)) ADD_FAILURE() << "the window never became active";
}

QString Window::panel(int i) const { return get<QLabel>(qPrintable(kPanelNames[std::size_t(i)]))->text(); }

QStringList Window::state() const {
    QStringList s;
    for (int i = 0; i < 3; ++i) s << panel(i);
    for (auto* name : {"portButton", "openFileButton", "sendButton"}) {
        auto* b = get<QAbstractButton>(name);
        s << b->text() << (b->isEnabled() ? "enabled" : "disabled");
    }
    s << statusColour().name() << (holder.statusTimer->isActive() ? "timing" : "still");
    return s;
}

QColor Window::statusColour() const {
    auto* bar = get("statusBar");
    // Right of the last panel, where nothing but the bar's own face shows.
    return bar->grab().toImage().pixelColor(bar->width() - 10, bar->height() / 2);
}

void Window::click(const char* button) { QTest::mouseClick(get<QAbstractButton>(button), Qt::LeftButton); }

void Window::retype(const char* combo, const QString& text) {
    auto* edit = get<QComboBox>(combo)->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void Window::load(const std::string& path) {
    holder.setChooser([path] { return std::optional(path); });
    click("openFileButton");
}

bool waitUntil(const std::function<bool()>& done, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void whenModal(const std::function<void(QWidget* modal)>& check) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        // Active too: until then the focus it sets is not the application's.
        if (!modal || !modal->isVisible() || !modal->isActiveWindow()) return;
        poll->deleteLater();
        poll->stop();
        check(modal);
        modal->close();
    });
    poll->start(10);
}

}  // namespace tirn::ui::test
