/*
 * Builds the fixed-size About dialog and puts it in the middle of its screen whenever it is shown.
 * The constructor lays out the texts on a sunken panel and wires OK to accept; showEvent then does
 * the placing and gives OK the focus.
 */
#include "ui/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/Layout.h"

namespace tirn::ui {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("aboutBox");
    setWindowTitle("О прграмме");  // the original's own spelling, kept as it is
    setFixedSize(298, 218);
    // The designed 11 pixels were of a narrow bitmap font; the common sans fonts
    // need 10 for the version line to fit its panel.
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    // The icon and the texts are children of the panel, so their coordinates count from its corner
    // and Qt deletes them with it.
    auto* panel = new QFrame(this);
    panel->setObjectName("panel");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 281, 161);

    auto* icon = new QLabel(panel);
    icon->setObjectName("programIcon");
    icon->setGeometry(8, 8, 65, 57);

    label(panel, "productName", 88, 16, "Product Name: TIRN Вектор06Ц.");
    label(panel, "version", 88, 40, "Version: Загрузчик ОЗУ, КД (256КБ)");
    label(panel, "placeholder", 8, 80, "Copyright");
    label(panel, "comments", 8, 104, "Comments:")->setWordWrap(true);
    label(panel, "purposeLine1", 80, 104, "Передача файла через СОМ-порт");
    label(panel, "purposeLine2", 80, 120, "на Контроллер TIRN Вектора06Ц.");

    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    okButton->setGeometry(120, 178, 65, 33);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With no screen to ask, the dialog stays where Qt put it.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        // The rectangle centred is that of the whole frame, title bar included, and move takes a
        // frame corner, so the border needs no correction.
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    okButton->setFocus();
}

}  // namespace tirn::ui
