#pragma once
// The application-wide error box and the program's title.
#include <QString>
#include <functional>
#include <memory>

#include "app/texts/i18n.h"

class QMessageBox;
class QWidget;

namespace tirn::ui {

// Names the program "TIRN" (task bar, error boxes) in the catalogue's language.
// Only the name is set: a display name would be appended to every window title on X11.
void initApplication(const i18n::Catalogue& catalogue);

// Stop icon, one OK button, the application title as caption; text as given.
std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& text);

// Shows a text in the error box; tests replace it to see the text without a modal loop.
using ErrorBoxHook = std::function<void(const QString& text)>;
void execErrorBox(QWidget* parent, const QString& text);

}  // namespace tirn::ui
