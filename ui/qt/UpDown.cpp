/*
 * Turns clicks, arrow keys and the wheel into steps of one, all through setPosition, which keeps
 * the range and signals real changes only.
 */
#include "ui/qt/UpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace tirn::ui {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    setFocusPolicy(Qt::StrongFocus);
    for (auto [button, arrow, step] : {std::tuple{up_, Qt::UpArrow, 1}, std::tuple{down_, Qt::DownArrow, -1}}) {
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // The arrows take no focus, so the keys stay with this widget's keyPressEvent.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, s = step] { setPosition(position_ + s); });
    }
}

// min must not exceed max, as std::clamp requires. A position of 80 under a new range of 0 to 50
// becomes 50 and is signalled.
void UpDown::setRange(int min, int max) {
    min_ = min;
    max_ = max;
    setPosition(position_);
}

void UpDown::setPosition(int position) {
    position = std::clamp(position, min_, max_);
    if (position == position_) return;
    position_ = position;
    emit positionChanged(position_);
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        setPosition(position_ + 1);
    else if (event->key() == Qt::Key_Down)
        setPosition(position_ - 1);
    else
        QWidget::keyPressEvent(event);
}

void UpDown::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy != 0) setPosition(position_ + (dy > 0 ? 1 : -1));
    // Taken even at the end of the range, so that no parent scrolls instead.
    event->accept();
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower button gets the odd pixel: height 25 splits into 12 and 13.
    down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace tirn::ui
