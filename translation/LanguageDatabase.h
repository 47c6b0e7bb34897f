#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// The entry lines of a language database file and the operations that read
// and rewrite whole files. An entry line has nine fields separated by "|":
// ProgramIdent|FormID|Class|ID|Caption|Hint|Items|CharSet|HelpID, with the
// items each followed by ";".

// Blank as the original's trimming sees it: nothing but characters up to
// U+0020 (blanks and control characters).
bool IsBlankText(QStringView text);

// The fields of one line as views into it, for callers that parse many
// lines and keep few. Items is the whole items field, not yet split.
struct TLdbFields {
    QStringView ProgramIdent, FormID, Class, ID, Caption, Hint, Items, HelpID;
    int CharSet = 1; // low 8 bits only
};

// Splits one line; false for a line that is no entry (blank, or no "|").
// Fields are not trimmed; a field with no "|" left after it stays empty
// and the rest is read further on, as the original reader did.
bool ParseLineFields(QStringView line, TLdbFields& fields);

struct TLdbEntry {
    QString ProgramIdent, FormID, Class, ID, Caption, Hint;
    QStringList Items;
    int CharSet = 1;
    QString HelpID;
};

std::optional<TLdbEntry> ParseLine(QStringView line);

// Items of an items field: each text before a ";"; text after the last ";"
// is not an item.
QStringList SplitItems(QStringView items);

// A column or tool-button item "Text{Hint}": the text before the first "{",
// the hint after it up to the next "}" (or the end).
struct TItemHint {
    QString Text;
    QString Hint;
};
TItemHint SplitItemHint(QStringView item);

// A pending entry of the editor's Database list.
struct TLangRow {
    QString FormID, Class, ID, Caption, Hint, Items;
    QString CharSet = QStringLiteral("1");
    QString HelpID;
};

// The identifier written as the first field: the program ident when it is
// not blank (untrimmed), else the application title.
QString EntryIdent(const QString& programIdent, const QString& applicationTitle);

QString FormatLine(const QString& ident, const TLangRow& row);

// The search key of an entry: the four key fields each followed by "|".
QString EntryKey(QStringView ident, QStringView formID, QStringView className, QStringView id);

// Merges pending rows into file lines: each row replaces the first line
// containing its key (letter case ignored), or is appended; rows appended
// earlier take part in the search of later ones.
void MergeEntries(QStringList& lines, const QList<TLangRow>& rows, const QString& ident);

// Merge-save into a file (created in ANSI when it does not exist; otherwise
// rewritten in its own encoding). Read, merge and replace happen under the
// file's save lock, so concurrent savers lose no rows; the file is replaced
// atomically, so a failed save leaves it as it was. False with a message on
// failure.
bool SaveEntries(const QString& fileName, const QList<TLangRow>& rows, const QString& ident, QString* error = nullptr);

// Whether some line holds the entry of a component, under the application
// title or the program ident. For components that hold only a list of
// texts pass their number of texts as textCount (otherwise -1): the first
// line found must then hold as many ";" after the key.
bool IsTranslated(const QStringList& lines, const QString& programIdent, const QString& applicationTitle,
                  const QString& formName, const QString& className, const QString& componentName, int textCount = -1);

// Clean-up of entries whose component no longer exists in the running
// application. Ask gets the question text and returns true to remove; the
// default asks with a warning box (Yes/No). Returns the number of lines
// removed, or -1 when the file could not be read or written (error set).
struct TCleanTexts {
    QString NotFoundTitle = QStringLiteral("Unable to find component in form");
    QString RemoveQuestion = QStringLiteral("Remove entry from database");
};
using TAskRemove = std::function<bool(const QString& question)>;
int CleanUnused(const QString& fileName, const QString& programIdent, const TCleanTexts& texts = {},
                const TAskRemove& ask = {}, QString* error = nullptr);

// Whether the line is kept by the clean-up; asks through ask when its
// component is missing.
bool ItemInForm(const QString& line, const QString& programIdent, const TCleanTexts& texts, const TAskRemove& ask);

// The character sets offered by name, by list index: number and name.
inline constexpr int CharsetCount = 19;
int CharsetFromIndex(int index);
int IndexFromCharset(int charset);
QString CharsetName(int index);
QStringList CharsetNames();
