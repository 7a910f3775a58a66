#pragma once
// Controls sit at fixed places, as the windows were drawn.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace tirn::ui {

template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    return w;
}

// A label as wide as its text.
inline QLabel* label(QWidget* parent, const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

}  // namespace tirn::ui
