#pragma once
#include <QDialog>

class QPushButton;

namespace tirn::ui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QPushButton* okButton;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace tirn::ui
