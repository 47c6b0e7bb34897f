#include "translation/LanguageDatabase.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Form.h"
#include "translation/LanguageFile.h"
#include "utilities/TextHash.h"
#include "utilities/UnitSearch.h"

#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

int charsetNumber(QStringView text)
{
    // Most lines hold a small number: read without the general parser.
    if (!text.isEmpty() && text.size() <= 9) {
        int value = 0;
        bool digits = true;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < u'0' || u > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (u - u'0');
        }
        if (digits)
            return value & 0xFF;
    }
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
// case). The index hashes every such run of three fields of every line and
// keeps the lines of the runs that some pending row's key could be: each row
// then looks at a handful of candidate lines instead of every line, and each
// candidate is checked with the plain rule, so the first line that contains
// the key is found exactly as a full scan would find it. Fields are hashed
// with texthash: Qt's hash is dear for short texts on some machines.

std::uint64_t runHash(QStringView form, QStringView cls, QStringView id)
{
    return texthash::Combine(texthash::Combine(texthash::HashUpper(form), texthash::HashUpper(cls)),
                             texthash::HashUpper(id));
}

// A bit for a length; lengths from 63 on share the last.
std::uint64_t lengthBit(qsizetype length)
{
    return std::uint64_t(1) << std::min<qsizetype>(length, 63);
}

// Runs whose fields have none of the rows' lengths are not hashed: in upper
// case an ASCII field keeps its length. Fields of other lines are all hashed.
class KeyIndex {
public:
    struct Key {
        QStringView form, cls, id;
    };

    explicit KeyIndex(const std::vector<Key>& keys)
    {
        std::size_t size = 16;
        while (size < keys.size() * 2)
            size *= 2;
        m_slots.resize(size);
        const auto upperLength = [](QStringView field) {
            const bool ascii = std::all_of(field.begin(), field.end(), [](QChar c) { return c.unicode() < 0x80; });
            return ascii ? field.size() : field.toString().toUpper().size();
        };
        for (const Key& k : keys) {
            slot(runHash(k.form, k.cls, k.id)).used = true;
            m_lengths[0] |= lengthBit(upperLength(k.form));
            m_lengths[1] |= lengthBit(upperLength(k.cls));
            m_lengths[2] |= lengthBit(upperLength(k.id));
        }
    }

    void addLine(int index, QStringView line)
    {
        m_bars.clear();
        unitsearch::ForEachUnit(line, u'|', u'|', [this](qsizetype at) {
            m_bars.push_back(at);
            return true;
        });
        if (m_bars.size() < 4)
            return;
        const bool ascii = unitsearch::IsAscii(line);
        // Field k lies between separators k and k + 1.
        const std::size_t fields = m_bars.size() - 1;
        const auto length = [this](std::size_t k) { return m_bars[k + 1] - m_bars[k] - 1; };
        // Each field is hashed once, when a run needs it; a field's mark
        // says for which line its hash was made.
        if (m_hashes.size() < fields) {
            m_hashes.resize(fields);
            m_hashedFor.resize(fields, 0);
        }
        const std::uint64_t mark = ++m_lines;
        const auto hash = [&](std::size_t k) {
            if (m_hashedFor[k] != mark) {
                m_hashes[k] = texthash::HashUpper(line.sliced(m_bars[k] + 1, length(k)));
                m_hashedFor[k] = mark;
            }
            return m_hashes[k];
        };
        for (std::size_t k = 0; k + 2 < fields; ++k) {
            if (ascii
                && !((m_lengths[0] & lengthBit(length(k))) && (m_lengths[1] & lengthBit(length(k + 1)))
                     && (m_lengths[2] & lengthBit(length(k + 2)))))
                continue;
            Slot& s = slot(texthash::Combine(texthash::Combine(hash(k), hash(k + 1)), hash(k + 2)));
            if (s.used && (s.lines.empty() || s.lines.back() != index))
                s.lines.push_back(index);
        }
    }

    // In ascending order.
    std::vector<int> candidates(const Key& k)
    {
        std::vector<int> out = slot(runHash(k.form, k.cls, k.id)).lines;
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        bool used = false;
        std::vector<int> lines;
    };

    // The slot of h, or the free slot where it would go.
    Slot& slot(std::uint64_t h)
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (!s.used) {
                s.hash = h;
                return s;
            }
            if (s.hash == h)
                return s;
        }
    }

    std::vector<Slot> m_slots;
    std::uint64_t m_lengths[3] = {};
    std::vector<qsizetype> m_bars;
    std::vector<std::uint64_t> m_hashes;
    std::vector<std::uint64_t> m_hashedFor;
    std::uint64_t m_lines = 0;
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
    // The separators that make the fields, found in one pass. A line with
    // a "|" is never blank.
    constexpr int Wanted = 8;
    qsizetype bars[Wanted];
    int count = 0;
    unitsearch::ForEachUnit(line, u'|', u'|', [&](qsizetype at) {
        bars[count++] = at;
        return count < Wanted;
    });
    if (count == 0)
        return false;
    // Fields up to the seventh take the text before each separator; past
    // the last separator they stay empty, and the rest is read on.
    QStringView* const fields[] = {&f.ProgramIdent, &f.FormID, &f.Class, &f.ID, &f.Caption, &f.Hint, &f.Items};
    qsizetype start = 0;
    for (int k = 0; k < 7; ++k) {
        if (k < count) {
            *fields[k] = line.sliced(start, bars[k] - start);
            start = bars[k] + 1;
        } else {
            *fields[k] = {};
        }
    }
    const QStringView rest = line.sliced(start);
    f.HelpID = {};
    if (rest.isEmpty()) {
        f.CharSet = 1;
    } else if (count < Wanted) {
        f.CharSet = charsetNumber(rest);
    } else {
        f.CharSet = charsetNumber(line.sliced(start, bars[7] - start));
        f.HelpID = line.sliced(bars[7] + 1);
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

namespace {

// Whether a line holds a key, letter case ignored as upper case sees it.
// ASCII texts are searched in place; Qt's case-insensitive search of ASCII
// agrees with comparing upper case there.
bool holdsKey(QStringView line, const QString& key, const QString& upperKey, bool asciiKey)
{
    if (asciiKey && unitsearch::IsAscii(line))
        return line.contains(key, Qt::CaseInsensitive);
    return line.toString().toUpper().contains(upperKey);
}

// The lines of a list, or views of a file's text, as the merge sees them.
struct ListLines {
    QStringList& list;
    qsizetype size() const { return list.size(); }
    QStringView at(qsizetype i) const { return list.at(i); }
    void set(qsizetype i, const QString& text)
    {
        if (i == list.size())
            list.append(text);
        else
            list[i] = text;
    }
};

struct ViewLines {
    ldb::EditableLines& text;
    qsizetype size() const { return qsizetype(text.lines.size()); }
    QStringView at(qsizetype i) const { return text.lines[std::size_t(i)]; }
    void set(qsizetype i, const QString& line) { text.set(i, line); }
};

template<typename Lines>
void merge(Lines lines, const QList<TLangRow>& rows, const QString& ident)
{
    // Keys with a "|" in a field are looked for line by line.
    const auto indexable = [&ident](const TLangRow& row) {
        return !ident.contains(u'|') && !row.FormID.contains(u'|') && !row.Class.contains(u'|')
            && !row.ID.contains(u'|');
    };
    std::vector<KeyIndex::Key> keys;
    keys.reserve(std::size_t(rows.size()));
    for (const TLangRow& row : rows) {
        if (indexable(row))
            keys.push_back({row.FormID, row.Class, row.ID});
    }
    KeyIndex index(keys);
    for (qsizetype i = 0; i < lines.size() && !keys.empty(); ++i)
        index.addLine(int(i), lines.at(i));

    for (const TLangRow& row : rows) {
        const QString line = FormatLine(ident, row);
        const QString key = EntryKey(ident, row.FormID, row.Class, row.ID);
        const QString upperKey = key.toUpper();
        const bool asciiKey = unitsearch::IsAscii(key);
        const auto holds = [&](qsizetype i) { return holdsKey(lines.at(i), key, upperKey, asciiKey); };

        qsizetype found = -1;
        if (indexable(row)) {
            for (int i : index.candidates({row.FormID, row.Class, row.ID})) {
                if (holds(i)) {
                    found = i;
                    break;
                }
            }
        } else {
            for (qsizetype i = 0; i < lines.size() && found < 0; ++i) {
                if (holds(i))
                    found = i;
            }
        }
        if (found < 0)
            found = lines.size();
        lines.set(found, line);
        index.addLine(int(found), line);
    }
}

} // namespace

void MergeEntries(QStringList& lines, const QList<TLangRow>& rows, const QString& ident)
{
    merge(ListLines{lines}, rows, ident);
}

bool SaveEntries(const QString& fileName, const QList<TLangRow>& rows, const QString& ident, QString* error)
{
    // The file's lines stay views into its text: only the rows are made.
    return ldb::UpdateLines(
        fileName,
        [&](ldb::EditableLines& text) {
            merge(ViewLines{text}, rows, ident);
            return true;
        },
        error);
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
