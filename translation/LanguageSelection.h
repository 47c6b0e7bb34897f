#pragma once

#include <QString>
#include <QStringList>

// Which language database file to use: the user's stored choice, else the
// default file of the locale's language in the program's language folder.

// The folder of what the program keeps beside itself (languages,
// language.ldb): the executable's, or <prefix>/share/focimo when installed;
// with a trailing "/".
QString GetProgramFolder();
// GetProgramFolder + "Languages/".
QString GetLanguageFolder();
// The user's own language folder, $XDG_DATA_HOME/focimo/Languages/: where
// the translation editor saves, searched before the shipped folder.
QString GetUserLanguageFolder();

// The localized name of the default locale's language, in lower case
// ("deutsch" on a German system).
QString LocaleLanguageNameLower();

// "german.ldb" when the locale's language name contains "deutsch", else
// "english.ldb".
QString DefaultLanguageFileName();

// DefaultLanguageFileName in a folder (with a trailing "/"), found in any
// letter case, the exact spelling first; empty when the folder has none.
QString DefaultLanguageFile(const QString& folder);

// The locale's file name by the locale words ("german.ldb", "french.ldb"
// ...) that fits fileName (lower case), or empty; later rows win.
QString LocaleFileMatch(const QString& fileNameLower);

// Stores the chosen file (full path) as "Language" below the MultiScreen
// key of the current user. False when it cannot be stored, with the reason,
// for the person who chose, in *error.
bool SetLanguageFile(const QString& fileName, QString* error = nullptr);

// The stored choice when that file exists, else the default file of the
// language folder (then stored) when it exists, else empty. When the choice
// cannot be read (a damaged or unreadable store), the default file is used
// for this run and nothing is stored over the choice; *error says why.
QString GetLanguageFile(QString* error = nullptr);

// The "*.ldb" entries of a folder (name only, letter case ignored), in
// directory order.
QStringList ListLanguageFiles(const QString& folder);
