#include "translation/LanguageDatabase.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Form.h"
#include "translation/LanguageFile.h"

#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Takes the text up to the next "|" as a field; without a "|" left the
// field stays empty and the rest is kept for the next field.
QStringView takeField(QStringView& rest)
{
    const qsizetype bar = rest.indexOf(u'|');
    if (bar < 0)
        return {};
    const QStringView field = rest.first(bar);
    rest = rest.sliced(bar + 1);
    return field;
}

int charsetNumber(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? (value & 0xFF) : 1;
}

bool isBlank(QStringView s)
{
    return IsBlankText(s);
}

// --- merge-save index -----------------------------------------------------
//
// A key "A|B|C|D|" occurs in a line only where three consecutive fields that
// lie between two "|" each equal B, C and D (letters compared in upper
// case). Hashing every such run of three fields once lets each pending row
// look at a handful of candidate lines instead of every line; each
// candidate is then checked with the plain rule, so the first line that
// contains the key is found exactly as a full scan would find it.

std::uint64_t foldedHash(QStringView s)
{
    std::uint64_t h = 1469598103934665603ull;
    for (QChar c : s) {
        char16_t u = c.unicode();
        if (u >= 0x80) {
            // Rare: let Qt's upper-casing decide, exactly as the check does.
            h = 1469598103934665603ull;
            for (QChar up : s.toString().toUpper())
                h = (h ^ up.unicode()) * 1099511628211ull;
            return h;
        }
        if (u >= 'a' && u <= 'z')
            u = char16_t(u - 'a' + 'A');
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

std::uint64_t combine(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    std::uint64_t h = a;
    h ^= b + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= c + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// A chained hash table in three flat arrays: no allocation per entry.
class KeyIndex {
public:
    explicit KeyIndex(qsizetype expectedLines)
    {
        std::size_t size = 1024;
        while (size < std::size_t(expectedLines) * 8)
            size *= 2;
        m_heads.assign(size, -1);
        m_entries.reserve(std::size_t(expectedLines) * 5);
    }

    void addLine(int index, QStringView line)
    {
        m_bars.clear();
        const QChar* p = line.data();
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (p[i] == u'|')
                m_bars.push_back(i);
        }
        if (m_bars.size() < 4)
            return;
        m_hashes.clear();
        for (std::size_t k = 1; k < m_bars.size(); ++k)
            m_hashes.push_back(foldedHash(line.sliced(m_bars[k - 1] + 1, m_bars[k] - m_bars[k - 1] - 1)));
        for (std::size_t k = 0; k + 2 < m_hashes.size(); ++k) {
            const std::uint64_t h = combine(m_hashes[k], m_hashes[k + 1], m_hashes[k + 2]);
            int& head = m_heads[h & (m_heads.size() - 1)];
            m_entries.push_back({h, index, head});
            head = int(m_entries.size() - 1);
        }
    }

    std::vector<int> candidates(QStringView form, QStringView cls, QStringView id) const
    {
        const std::uint64_t h = combine(foldedHash(form), foldedHash(cls), foldedHash(id));
        std::vector<int> out;
        for (int e = m_heads[h & (m_heads.size() - 1)]; e >= 0; e = m_entries[std::size_t(e)].next) {
            if (m_entries[std::size_t(e)].hash == h)
                out.push_back(m_entries[std::size_t(e)].line);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    struct Entry {
        std::uint64_t hash;
        int line;
        int next;
    };
    std::vector<int> m_heads;
    std::vector<Entry> m_entries;
    std::vector<qsizetype> m_bars;
    std::vector<std::uint64_t> m_hashes;
};

struct CharsetRow {
    const char* name;
    int number;
};

constexpr std::array<CharsetRow, CharsetCount> kCharsets{{
    {"Ansi", 0},         {"Arabic", 178},  {"Baltic", 186},  {"Chinese Big5", 136}, {"Default", 1},
    {"Easteurope", 238}, {"GB 2312", 134}, {"Greek", 161},   {"Hangeul", 129},      {"Hebrew", 177},
    {"Johab", 130},      {"Mac", 77},      {"OEM", 255},     {"Russian", 204},      {"Shift JIS", 128},
    {"Symbol", 2},       {"Thai", 222},    {"Turkish", 162}, {"Vietnamese", 163},
}};

constexpr int kDefaultCharsetIndex = 4;

} // namespace

bool IsBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

bool ParseLineFields(QStringView line, TLdbFields& f)
{
    if (isBlank(line) || !line.contains(u'|'))
        return false;
    QStringView rest = line;
    f.ProgramIdent = takeField(rest);
    f.FormID = takeField(rest);
    f.Class = takeField(rest);
    f.ID = takeField(rest);
    f.Caption = takeField(rest);
    f.Hint = takeField(rest);
    f.Items = takeField(rest);
    f.HelpID = {};
    if (rest.isEmpty()) {
        f.CharSet = 1;
    } else {
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0) {
            f.CharSet = charsetNumber(rest);
        } else {
            f.CharSet = charsetNumber(rest.first(bar));
            f.HelpID = rest.sliced(bar + 1);
        }
    }
    return true;
}

std::optional<TLdbEntry> ParseLine(QStringView line)
{
    TLdbFields f;
    if (!ParseLineFields(line, f))
        return std::nullopt;
    TLdbEntry e;
    e.ProgramIdent = f.ProgramIdent.toString();
    e.FormID = f.FormID.toString();
    e.Class = f.Class.toString();
    e.ID = f.ID.toString();
    e.Caption = f.Caption.toString();
    e.Hint = f.Hint.toString();
    e.Items = SplitItems(f.Items);
    e.CharSet = f.CharSet;
    e.HelpID = f.HelpID.toString();
    return e;
}

QStringList SplitItems(QStringView items)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i] == u';') {
            out.append(items.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    return out;
}

TItemHint SplitItemHint(QStringView item)
{
    const qsizetype open = item.indexOf(u'{');
    if (open < 0)
        return {item.toString(), QString()};
    const QStringView after = item.sliced(open + 1);
    const qsizetype close = after.indexOf(u'}');
    return {item.first(open).toString(), (close < 0 ? after : after.first(close)).toString()};
}

QString EntryIdent(const QString& programIdent, const QString& applicationTitle)
{
    return isBlank(programIdent) ? applicationTitle : programIdent;
}

QString FormatLine(const QString& ident, const TLangRow& row)
{
    const QChar bar(u'|');
    return ident + bar + row.FormID + bar + row.Class + bar + row.ID + bar + row.Caption + bar + row.Hint + bar
        + row.Items + bar + row.CharSet + bar + row.HelpID;
}

QString EntryKey(QStringView ident, QStringView formID, QStringView className, QStringView id)
{
    QString key;
    key.reserve(ident.size() + formID.size() + className.size() + id.size() + 4);
    for (QStringView part : {ident, formID, className, id}) {
        key.append(part);
        key.append(u'|');
    }
    return key;
}

void MergeEntries(QStringList& lines, const QList<TLangRow>& rows, const QString& ident)
{
    KeyIndex index(lines.size() + rows.size());
    for (int i = 0; i < lines.size(); ++i)
        index.addLine(i, lines[i]);

    for (const TLangRow& row : rows) {
        const QString line = FormatLine(ident, row);
        const QString key = EntryKey(ident, row.FormID, row.Class, row.ID).toUpper();
        const auto holdsKey = [&](int i) { return lines[i].toUpper().contains(key); };

        int found = -1;
        const bool indexable = !ident.contains(u'|') && !row.FormID.contains(u'|') && !row.Class.contains(u'|')
            && !row.ID.contains(u'|');
        if (indexable) {
            for (int i : index.candidates(row.FormID, row.Class, row.ID)) {
                if (holdsKey(i)) {
                    found = i;
                    break;
                }
            }
        } else {
            for (int i = 0; i < lines.size() && found < 0; ++i) {
                if (holdsKey(i))
                    found = i;
            }
        }
        if (found >= 0) {
            lines[found] = line;
        } else {
            found = int(lines.size());
            lines.append(line);
        }
        index.addLine(found, line);
    }
}

bool SaveEntries(const QString& fileName, const QList<TLangRow>& rows, const QString& ident, QString* error)
{
    return UpdateLdbFile(
        fileName,
        [&](TLdbText& text) {
            MergeEntries(text.Lines, rows, ident);
            return true;
        },
        false, error);
}

bool IsTranslated(const QStringList& lines, const QString& programIdent, const QString& applicationTitle,
                  const QString& formName, const QString& className, const QString& componentName, int textCount)
{
    const QString titleKey = EntryKey(applicationTitle, formName, className, componentName).toLower();
    // With no program ident the second key is one that no line can hold.
    const QString identKey = programIdent.isEmpty() ?
        QStringLiteral("\n<no program ident>\n") :
        EntryKey(programIdent, formName, className, componentName).toLower();
    for (const QString& line : lines) {
        const QString lower = line.toLower();
        qsizetype end = -1;
        if (const qsizetype at = lower.indexOf(titleKey); at >= 0)
            end = at + titleKey.size();
        else if (const qsizetype at2 = lower.indexOf(identKey); at2 >= 0)
            end = at2 + identKey.size();
        if (end < 0)
            continue;
        if (textCount < 0)
            return true;
        return lower.sliced(end).count(u';') == textCount;
    }
    return false;
}

bool ItemInForm(const QString& line, const QString& programIdent, const TCleanTexts& texts, const TAskRemove& ask)
{
    TLdbFields f;
    if (!ParseLineFields(line, f))
        return true;
    if (f.ProgramIdent.compare(Application::Title(), Qt::CaseInsensitive) != 0
        && f.ProgramIdent.compare(programIdent, Qt::CaseInsensitive) != 0)
        return true;
    const QString formClass = QLatin1Char('T') + f.FormID.toString();
    for (TForm* form : Application::Forms()) {
        if (!form || vcl::ClassName(form).compare(formClass, Qt::CaseInsensitive) != 0)
            continue;
        for (const QObject* c : vcl::OwnedComponents(form)) {
            if (vcl::ClassName(c).compare(f.Class, Qt::CaseInsensitive) == 0
                && c->objectName().compare(f.ID, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    const QString crlf = QStringLiteral("\r\n");
    const QString question = texts.NotFoundTitle + crlf + crlf + QStringLiteral("Application:  ")
        + f.ProgramIdent.toString() + crlf + QStringLiteral("         Form:  ") + f.FormID.toString() + crlf
        + QStringLiteral("         Class:  ") + f.Class.toString() + crlf + QStringLiteral("        Name:  ")
        + f.ID.toString() + crlf + crlf + texts.RemoveQuestion;
    if (ask)
        return !ask(question);
    return QMessageBox::warning(nullptr, Application::Title(), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes;
}

int CleanUnused(const QString& fileName, const QString& programIdent, const TCleanTexts& texts, const TAskRemove& ask,
                QString* error)
{
    if (isBlank(fileName) || !QFileInfo(fileName).isFile())
        return 0;
    // The questions are asked under the save lock: a save of another
    // program waits for them instead of being undone by the rewrite.
    int removed = 0;
    const bool ok = UpdateLdbFile(
        fileName,
        [&](TLdbText& text) {
            for (qsizetype i = text.Lines.size() - 1; i >= 0; --i) {
                if (!ItemInForm(text.Lines[i], programIdent, texts, ask)) {
                    text.Lines.removeAt(i);
                    ++removed;
                }
            }
            return removed > 0;
        },
        true, error);
    return ok ? removed : -1;
}

int CharsetFromIndex(int index)
{
    return index >= 0 && index < CharsetCount ? kCharsets[std::size_t(index)].number : 1;
}

int IndexFromCharset(int charset)
{
    for (std::size_t i = 0; i < kCharsets.size(); ++i) {
        if (kCharsets[i].number == charset)
            return int(i);
    }
    return kDefaultCharsetIndex;
}

QString CharsetName(int index)
{
    return index >= 0 && index < CharsetCount ? QString::fromLatin1(kCharsets[std::size_t(index)].name) : QString();
}

QStringList CharsetNames()
{
    QStringList out;
    for (const CharsetRow& r : kCharsets)
        out.append(QString::fromLatin1(r.name));
    return out;
}
