/*
 * A dialog whose OK button is open to callers and which handles its own showing.
 */
#pragma once
#include <QDialog>

class QPushButton;

namespace tirn::ui {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace tirn::ui
