#pragma once
// Qt's own texts (the open dialog, the fields' context menus, the standard
// buttons) in the program's language, from the translations Qt installs.
#include <QTranslator>
#include <memory>
#include <string_view>

namespace tirn::ui {

// Installs Qt's translation into language on the application; nothing when
// Qt has none for it. It stays installed while the result lives.
std::unique_ptr<QTranslator> installQtTranslations(std::string_view language);

}  // namespace tirn::ui
