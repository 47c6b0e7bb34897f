// Language database reader and line parser on arbitrary bytes: every
// encoding branch, the line parser, the items and hint splitters, and the
// indexed merge checked against a plain scan.
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The merge rule written the slow, obvious way.
void plainMerge(QStringList& lines, const QList<TLangRow>& rows, const QString& ident)
{
    for (const TLangRow& row : rows) {
        const QString key = EntryKey(ident, row.FormID, row.Class, row.ID).toUpper();
        const QString line = FormatLine(ident, row);
        qsizetype found = -1;
        for (qsizetype i = 0; i < lines.size() && found < 0; ++i) {
            if (lines[i].toUpper().contains(key))
                found = i;
        }
        if (found >= 0)
            lines[found] = line;
        else
            lines.append(line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLdbText text = DecodeLdbText(bytes);

    // Writing what was read and reading it again gives the same lines.
    const TLdbText again = DecodeLdbText(EncodeLdbText(text));
    check(again.Encoding == text.Encoding);
    check(again.Lines == text.Lines);

    QList<TLangRow> rows;
    for (const QString& line : text.Lines) {
        const std::optional<TLdbEntry> e = ParseLine(line);
        if (!e)
            continue;
        check(e->CharSet >= 0 && e->CharSet <= 255);
        for (const QString& item : e->Items) {
            check(!item.contains(u';'));
            const TItemHint part = SplitItemHint(item);
            check(part.Text.size() + part.Hint.size() <= item.size());
        }
        if (rows.size() < 3) {
            TLangRow row;
            row.FormID = e->FormID;
            row.Class = e->Class;
            row.ID = e->ID;
            row.Caption = e->Caption;
            row.Hint = e->Hint;
            row.CharSet = QString::number(e->CharSet);
            rows.append(row);
            // A formatted row parses back into its own fields.
            const std::optional<TLdbEntry> back = ParseLine(FormatLine(e->ProgramIdent, row));
            check(back.has_value());
            if (back) {
                check(back->FormID == row.FormID && back->Class == row.Class && back->ID == row.ID);
                check(back->Caption == row.Caption && back->Hint == row.Hint);
            }
        }
    }

    if (!rows.isEmpty() && text.Lines.size() < 2000) {
        const std::optional<TLdbEntry> first = ParseLine(text.Lines.value(0));
        const QString ident = first ? first->ProgramIdent : QStringLiteral("<X>");
        QStringList indexed = text.Lines;
        QStringList plain = text.Lines;
        MergeEntries(indexed, rows, ident);
        plainMerge(plain, rows, ident);
        check(indexed == plain);
        IsTranslated(indexed, ident, QStringLiteral("Title"), rows[0].FormID, rows[0].Class, rows[0].ID, 2);
    }
    return 0;
}
