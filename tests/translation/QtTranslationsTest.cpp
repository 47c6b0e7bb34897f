// Qt's own texts in the user's language: the buttons of a message box and
// the desktop's save dialog, as a German user sees them.
#include "translation/QtTranslations.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Owns what InstallQtTranslations returns: on scope exit the translator is taken out of the
// application before it is deleted, so later checks see English again; a null pointer, meaning
// nothing was installed, is skipped.
struct Installed {
    QTranslator* translator;
    ~Installed()
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

QString buttonText(QMessageBox::StandardButton which)
{
    // The box is built only to read a standard button's text in the current language.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    return box.button(which)->text();
}

QString saveButtonText()
{
    QFileDialog dialog;
    // Without the native dialog its buttons are Qt widgets that findChildren can reach; the
    // default or auto-default one is the accept button, which reads Save in save mode.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->isDefault() || b->autoDefault())
            return b->text();
    }
    return QString();
}

TEST(QtTranslations, QtsOwnTextsSpeakTheLocalesLanguage)
{
    ASSERT_EQ(buttonText(QMessageBox::Yes), QStringLiteral("&Yes"));
    // Kept only to show in the failure message of the German check.
    const QString englishSave = saveButtonText();
    {
        const Installed german{InstallQtTranslations(QLocale(QLocale::German, QLocale::Germany))};
        ASSERT_NE(german.translator, nullptr) << "Qt's German catalogue (qt6-translations-l10n) is installed";
        EXPECT_EQ(buttonText(QMessageBox::Yes), QStringLiteral("&Ja"));
        EXPECT_EQ(buttonText(QMessageBox::No), QStringLiteral("&Nein"));
        // Ampersands are removed, since where the shortcut marker goes depends on the catalogue.
        EXPECT_EQ(saveButtonText().remove(u'&'), QStringLiteral("Speichern")) << "was " << englishSave.toStdString();
    }
    // Checked after Installed has removed the German translator at the end of its scope.
    EXPECT_EQ(buttonText(QMessageBox::Yes), QStringLiteral("&Yes")) << "removed again";
}

TEST(QtTranslations, ALocaleWithoutACatalogueKeepsQtsEnglish)
{
    const Installed none{InstallQtTranslations(QLocale(QLocale::Swahili, QLocale::Kenya))};
    // A null result means no translator was installed and nothing is left for Installed to remove.
    EXPECT_EQ(none.translator, nullptr);
    EXPECT_EQ(buttonText(QMessageBox::Yes), QStringLiteral("&Yes"));
}

} // namespace
