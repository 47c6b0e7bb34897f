#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Which language database files to use: the user's stored choice, else the
// default file of the locale's language, found in the user's own language
// folder or the shipped one; and a language.ldb over it.

// The folder of what the program keeps beside itself (languages,
// language.ldb): the executable's, or <prefix>/share/focimo when installed;
// with a trailing "/".
QString GetProgramFolder();
// GetProgramFolder + "Languages/".
QString GetLanguageFolder();
// The user's own counterpart of the program folder, $XDG_DATA_HOME/focimo/user/:
// an installed program cannot write beside itself, and an installation into
// ~/.local (whose share/focimo is $XDG_DATA_HOME/focimo) writes its
// Languages folder where a user's folder of that name would be.
QString GetUserFolder();
// GetUserFolder + "Languages/": where the translation editor saves,
// searched before the shipped folder. Asking for it first copies what
// earlier versions saved in the former folder (MigrateFormerUserFiles).
QString GetUserLanguageFolder();
// Where earlier versions kept the user's files, $XDG_DATA_HOME/focimo/ (its
// Languages/*.ldb and language.ldb).
QString GetFormerUserFolder();
// Once the user's folder is there, nothing. Else the files of the former
// folder that the package did not ship (by name and content,
// ShippedLanguageFiles, or the same bytes as the shipped file of that name)
// are copied into a new user's folder, which appears whole or not at all;
// the former files stay where they are, and nothing is overwritten. False,
// with the reason, when that failed: the next call tries again.
bool MigrateFormerUserFiles(QString* error = nullptr);
// The language folders, the user's first.
QStringList LanguageFolders();

// A language file by its name ("german.ldb"): the user's, else the shipped
// one; the exact spelling first, then any letter case. Empty when neither
// folder has it.
QString FindLanguageFile(const QString& name);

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

// Stores the chosen file as "Language" below the MultiScreen key of the
// current user: its name within the language folders, never a path, so that
// another installation sharing the settings finds its own file of that
// language. An empty name clears the choice. False when it cannot be
// stored, with the reason, for the person who chose, in *error.
bool SetLanguageFile(const QString& fileName, QString* error = nullptr);

// The file of the stored choice when a language folder has it, else the
// locale's default file (then stored) when one has that, else empty. A
// choice stored as a full path, as earlier versions did, counts by its
// file name. When the choice cannot be read (a damaged or unreadable
// store), the default file is used for this run and nothing is stored over
// the choice; *error says why.
QString GetLanguageFile(QString* error = nullptr);

// The files a window applies, in order, each over the ones before, so that
// rows a file lacks keep the texts the files before it gave: the chosen
// language's shipped file, then the user's file of that name, then
// language.ldb beside the program, then the user's language.ldb.
QStringList StartLanguageFiles(QString* error = nullptr);

// The locale numbers are written in while a window shows the texts of these
// files (StartLanguageFiles): the desktop's where the first file whose name
// is a language's ("german.ldb") is of the desktop's language, else that
// language's (English as in the United States), so that English texts come
// with English numbers on a German desktop; the desktop's when no file
// names a language (language.ldb, a translator's own name).
QLocale NumberLocale(const QStringList& files, const QLocale& desktop);
// Makes NumberLocale of the files, with the system's locale as the
// desktop's, the default locale of the program.
void ApplyNumberLocale(const QStringList& files);

// The "*.ldb" entries of a folder (name only, letter case ignored), in
// directory order.
QStringList ListLanguageFiles(const QString& folder);
