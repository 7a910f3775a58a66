#include "ui/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/Layout.h"

namespace tirn::ui {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("AboutBox");
    setWindowTitle("О прграмме");
    setFixedSize(298, 218);
    // The designed 11 pixels were of a narrow bitmap font; the common sans fonts
    // need 10 for the version line to fit its panel.
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 281, 161);

    auto* icon = new QLabel(panel);
    icon->setObjectName("ProgramIcon");
    icon->setGeometry(8, 8, 65, 57);

    label(panel, "ProductName", 88, 16, "Product Name: TIRN Вектор06Ц.");
    label(panel, "Version", 88, 40, "Version: Загрузчик ОЗУ, КД (256КБ)");
    label(panel, "Copyright", 8, 80, "Copyright");
    label(panel, "Comments", 8, 104, "Comments:")->setWordWrap(true);
    label(panel, "Label1", 80, 104, "Передача файла через СОМ-порт");
    label(panel, "Label2", 80, 120, "на Контроллер TIRN Вектора06Ц.");

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(120, 178, 65, 33);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    OKButton->setFocus();
}

}  // namespace tirn::ui
