#pragma once
#include <QDialog>

#include "app/texts/i18n.h"

class QPushButton;

namespace tirn::ui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // Its texts in the catalogue's language.
    explicit AboutBox(const i18n::Catalogue& catalogue, QWidget* parent = nullptr);

    QPushButton* okButton;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace tirn::ui
