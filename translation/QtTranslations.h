#pragma once

#include <QLocale>

class QTranslator;

// Qt's own texts (the desktop's file dialog, the standard buttons of
// message boxes) in the user's language, as every Qt program has them: the
// "qtbase" catalogue of the locale from Qt's translations folder (Debian's
// qt6-translations-l10n), "qt" where only that is there. Returns the
// installed translator, which the application owns, or nullptr when the
// locale has no catalogue there: Qt's English texts stay.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale());
