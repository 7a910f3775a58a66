// What only the Qt face has: its font's room for the texts, and Qt's own open
// dialog driven as a user would.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/texts/texts.h"
#include "ui/qt/QtTranslations.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

using tirn::test::patternBytes;

// Longer texts the window shows later must not be cut off by their boxes, in any language.
TEST(Texts, FitTheirBoxes) {
    for (const std::string& language : tirn::test::everyLanguage()) {
        Window w(nullptr, language);
        for (const auto& [i, candidates] : tirn::test::textsEachPanelShows(w.catalogue)) {
            QLabel* p = w.mainWindow.statusPanel(i);
            for (const std::string& text : candidates)
                EXPECT_LE(p->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + p->indent(),
                          p->contentsRect().width())
                    << text;
        }
        for (const auto& [button, captions] : tirn::test::captionsEachButtonShows(w.catalogue)) {
            auto* b = w.get<QPushButton>(button);
            // The style's margins, as the button's own size hint counts them.
            const int margins = b->sizeHint().width() - b->fontMetrics().horizontalAdvance(b->text());
            for (const std::string& caption : captions)
                EXPECT_LE(b->fontMetrics().horizontalAdvance(QString::fromStdString(caption)) + margins, b->width())
                    << caption;
        }
        auto* group = w.get<QGroupBox>(Control::ErrorsGroup);
        EXPECT_LE(group->minimumSizeHint().width(), group->width()) << group->title().toStdString();
        QWidget* about = w.aboutBox.findChild<QWidget*>("panel");
        for (auto* label : about->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            EXPECT_LE(label->geometry().right(), about->contentsRect().right()) << label->text().toStdString();
        }
    }
}

// The count of checksum errors and its label stand inside their group's
// frame, below its title, on one line: the title sits on the frame's top line.
TEST(Layout, AGroupsPartsStandInsideItsFrameBelowItsTitle) {
    Window w;
    auto* group = w.get<QGroupBox>(Control::ErrorsGroup);
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
    QWidget* label = w.get<QWidget>(Control::ChecksumLabel);
    QWidget* field = w.get<QWidget>(Control::ChecksumErrorsEdit);
    EXPECT_LT(frame.top(), title.bottom()) << "the title above the frame";
    for (QWidget* part : {label, field}) {
        EXPECT_GT(part->geometry().top(), title.bottom()) << part->objectName().toStdString();
        EXPECT_LT(part->geometry().bottom(), frame.bottom()) << part->objectName().toStdString();
    }
    EXPECT_LE(std::abs(label->geometry().center().y() - field->geometry().center().y()), 1);
}

bool hasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Qt's own texts speak the window's language: the open dialog's labels and
// the fields' context menus.
TEST(QtTranslations, RussianForTheRussianWindow) {
    auto lookIn = [] {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* label = dialog.findChild<QLabel*>("lookInLabel");
        return label ? label->text() : QString();
    };
    {
        const auto russian = installQtTranslations("ru");
        ASSERT_NE(russian, nullptr);
        EXPECT_TRUE(hasCyrillic(lookIn())) << lookIn().toStdString();
        EXPECT_TRUE(hasCyrillic(QCoreApplication::translate("QLineEdit", "&Copy")));
    }
    // Gone with its translator, and English needs none.
    EXPECT_EQ(lookIn(), "Look in:");
    const auto english = installQtTranslations("en");
    EXPECT_EQ(lookIn(), "Look in:");
}

TEST(OpenDialog, OpensAnyNameWithTheDesignsFilters) {
    Window w;
    EXPECT_FALSE(w.aboutBox.isVisible());
    QFileDialog& dlg = *w.mainWindow.fileChooser().openDialog;
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dlg.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
    // Every file is "*" here, where the design says "*.*". The last group,
    // which the dialog hides, is what it filters by; the patterns before it
    // are what it shows, as desktop dialogs do.
    EXPECT_EQ(dlg.nameFilters(),
              QStringList({"All (*.*) (*)", "rom, com (*.rom *.com) (*.rom *.com)", "r0m, bin (*.r0m *.bin) (*.r0m *.bin)",
                           "EDD (*.edd) (*.edd)"}));
}

// Its columns' headings and what they show are not cut short, in the longer
// Russian of Qt's own translations too (an empty file's type is a long name).
TEST(OpenDialog, ShowsItsColumnsWhole) {
    for (const std::string& language : tirn::test::everyLanguage()) {
        Window w(nullptr, language);
        const auto qtTranslations = installQtTranslations(w.catalogue.language());
        // Qt names the files' types in the system's language.
        const QLocale before;
        QLocale::setDefault(QLocale(language == "ru" ? "ru_RU" : "en_US"));
        w.writeFile("empty.rom", {});
        w.writeFile("game.edd", patternBytes(300));
        QFileDialog* dlg = w.mainWindow.fileChooser().openDialog.get();
        dlg->setDirectory(QString::fromStdString(w.folder.path()));
        whenModal([&](QWidget*) {
            auto* files = dlg->findChild<QTreeView*>("treeView");
            ASSERT_NE(files, nullptr);
            dlg->selectNameFilter(dlg->nameFilters().at(0));
            ASSERT_TRUE(waitUntil([&] { return files->model()->rowCount(files->rootIndex()) >= 2; }, 5000));
            w.letEventsRun();
            QHeaderView* header = files->header();
            const QAbstractItemModel* model = files->model();
            for (int column = 0; column < header->count(); ++column) {
                const QString heading = model->headerData(column, Qt::Horizontal).toString();
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                    << language << ": " << heading.toStdString();
                // The name's column takes what the others leave.
                for (int row = 0; column > 0 && row < model->rowCount(files->rootIndex()); ++row) {
                    const QString shown = model->index(row, column, files->rootIndex()).data().toString();
                    EXPECT_GE(header->sectionSize(column), files->fontMetrics().horizontalAdvance(shown) + 6)
                        << language << ": " << shown.toStdString();
                }
            }
        });
        w.click(Control::OpenFileButton);
        QLocale::setDefault(before);
    }
}

// The real dialog: filter remembered from the last chosen file, a typed name of
// a missing file accepted (and then rejected by loading), the name not kept.
TEST(OpenDialog, FiltersAndTypedNames) {
    Window w;
    const std::string game = w.writeFile("game.edd", patternBytes(300));
    QFileDialog* dlg = w.mainWindow.fileChooser().openDialog.get();
    auto nameEdit = [dlg] { return dlg->findChild<QLineEdit*>("fileNameEdit"); };
    // The dialog shows, and names as selected, the names with their patterns.
    auto choose = [&](const QString& expectedFilter, const QString& pick, const QString& name) {
        whenModal([&, expectedFilter, pick, name](QWidget* modal) {
            ASSERT_EQ(modal, dlg);
            EXPECT_EQ(dlg->selectedNameFilter(), expectedFilter);
            ASSERT_NE(nameEdit(), nullptr);
            EXPECT_EQ(nameEdit()->text(), "");
            dlg->selectNameFilter(pick);
            if (name.isEmpty()) return;  // closed: cancelled
            nameEdit()->setText(name);
            QTest::keyClick(nameEdit(), Qt::Key_Return);
        });
        w.click(Control::OpenFileButton);
    };
    const QStringList filters = dlg->nameFilters();

    choose("rom, com (*.rom *.com)", filters[3], QString::fromStdString(game));
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kFileRead);
    EXPECT_EQ(w.text(Control::FileNameEdit), "game.edd");

    choose("EDD (*.edd)", filters[0], "");
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kFileNotRead);

    choose("EDD (*.edd)", filters[0], QString::fromStdString(w.folder.path() + "/missing.rom"));
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kFileNotRead);
    EXPECT_EQ(w.text(Control::FileNameEdit), "") << "nothing is loaded now";

    choose("All (*.*)", filters[0], "");
}

}  // namespace
}  // namespace tirn::ui::test
