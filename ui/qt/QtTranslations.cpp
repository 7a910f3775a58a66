/*
 * Finds Qt's own catalogue for a language and hands the caller the translator that keeps it in
 * use.
 */
#include "ui/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tirn::ui {

std::unique_ptr<QTranslator> installQtTranslations(std::string_view language) {
    auto translator = std::make_unique<QTranslator>();
    // The view need not end in a null, so its length goes along: "de" gives "qtbase_de".
    const QString name = "qtbase_" + QString::fromUtf8(language.data(), qsizetype(language.size()));
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace tirn::ui
