/*
 * Builds a fixed-size dialog from a table of designed parts and centres it on its screen when it
 * is shown. The constructor sets font and palette on the dialog, then walks the table once, making
 * a frame, a button or a label for each entry. The button's click accepts the dialog, and okButton
 * keeps it so that showEvent can give it the focus.
 */
#include "ui/qt/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/window/window_design.h"

namespace tirn::ui {

using design::AboutPart;

AboutBox::AboutBox(const i18n::Catalogue& catalogue, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("aboutBox");
    auto translated = [&](const char* text) { return QString::fromUtf8(catalogue.text(text)); };
    setWindowTitle(translated(design::kAboutTitle));
    setFixedSize(design::kAboutWidth, design::kAboutHeight);
    // The designed 11 pixels were of a narrow bitmap font; the common sans fonts
    // need one less for the version line to fit its panel.
    QFont f = font();
    f.setPixelSize(design::kAboutFontPixels - 1);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    QWidget* panel = nullptr;
    for (const auto& d : design::kAboutParts) {
        QWidget* part = nullptr;
        // A part inside the panel has the frame as its parent, so its place counts from the
        // frame's corner. The panel's entry must come before theirs in the table: until then panel
        // is null.
        QWidget* parent = d.inPanel ? panel : this;
        switch (d.id) {
        case AboutPart::Panel: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            part = panel = frame;
            break;
        }
        case AboutPart::Ok:
            part = okButton = new QPushButton(translated(d.text), parent);
            okButton->setDefault(true);
            connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
            break;
        default: part = new QLabel(translated(d.text), parent); break;
        }
        part->setObjectName(d.name);
        if (d.place.width > 0) {
            part->setGeometry(d.place.x, d.place.y, d.place.width, d.place.height);
        } else {
            part->move(d.place.x, d.place.y);
            part->adjustSize();
        }
    }
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen()) {
        // Both frameGeometry and move count the title bar and borders, so the whole window is
        // centred, not only its contents.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    okButton->setFocus();
}

}  // namespace tirn::ui
