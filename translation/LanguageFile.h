#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// A language database file as text: its lines and the encoding it was read
// in, so that a rewrite keeps the encoding and byte-order mark.
enum class TLdbEncoding {
    Ansi,
    Utf8,
    Utf16LE,
    Utf16BE
};

struct TLdbText {
    QStringList Lines;
    TLdbEncoding Encoding = TLdbEncoding::Ansi;
};

// Decodes file bytes: a byte-order mark selects UTF-8, UTF-16 LE or BE;
// without one the bytes are ANSI. CR, LF and CR LF each end a line; a last
// line without an ending counts, an empty rest after the last ending not.
TLdbText DecodeLdbText(QByteArrayView bytes);

// The lines, each followed by CR LF, in the encoding with its mark (none
// for ANSI).
QByteArray EncodeLdbText(const TLdbText& text);

// Reads a whole file; false with a message when it cannot be read.
bool ReadLdbFile(const QString& fileName, TLdbText& text, QString* error = nullptr);

// Replaces the file atomically (temporary file "<file>.saving-<pid>-<hex>"
// beside it, synced, renamed, the folder synced: shell::AtomicFile) under
// the save lock: when writing fails, is killed or the power goes, the file
// is the old one or the new one. False with a message on failure.
bool WriteLdbFile(const QString& fileName, const TLdbText& text, QString* error = nullptr);

// Read, change and replace as one step under the file's save lock, so that
// savers in other processes neither lose nor undo each other's lines. A
// missing file reads as empty (ANSI) unless mustExist. change returns
// whether there is anything to write. Temporary files that killed saves of
// any file left in the folder are removed first (only this user's, with
// the program's mark: shell::AtomicFile). A link is written
// through. False with a message naming fileName when the lock, the read or
// the write failed; the file is then as it was.
bool UpdateLdbFile(const QString& fileName, const std::function<bool(TLdbText&)>& change, bool mustExist = false,
                   QString* error = nullptr);

// Whether a name in the file's folder is one of its save temporaries.
bool IsSaveTemporaryOf(const QString& fileName, const QString& entryName);
// Whether a name is a save temporary of any file.
bool IsSaveTemporary(const QString& entryName);

// Runs between writing the temporary file and renaming it, in tests that
// stop or kill a save at that moment.
void SetBeforeReplaceHook(std::function<void()> hook);

// Large files without a string per line: a language file has 100,000 lines,
// and making, copying and freeing a string for each costs a reader or a
// merge-save most of its time.
namespace ldb {

// Reads and decodes a whole file into one text, for readers that go through
// its lines once and keep none (SplitLines).
bool ReadDecoded(const QString& fileName, QString& text, QString* error = nullptr);

// The lines of a decoded text, split as DecodeLdbText splits them, as views
// into it.
std::vector<QStringView> SplitLines(QStringView text);

// A file's lines as views into its decoded text, for a change that keeps
// most of them as they are; the lines it sets are kept in made.
struct EditableLines {
    std::vector<QStringView> lines;
    std::deque<QString> made;
    TLdbEncoding encoding = TLdbEncoding::Ansi;

    // Line i becomes text; i equal to the count appends it.
    void set(qsizetype i, QString text);
};

// The lines, as EncodeLdbText writes them.
QByteArray Encode(const EditableLines& text);

// UpdateLdbFile for a change of EditableLines: the same lock, reading and
// replacing, and a missing file reads as empty (ANSI).
bool UpdateLines(const QString& fileName, const std::function<bool(EditableLines&)>& change, QString* error = nullptr);

} // namespace ldb
