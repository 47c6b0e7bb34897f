/*
 * Builds customisation files in the layout the program loads, from individual entries or from an
 * OEM's text description. TCustomFileWriter collects entries in the order they are added: texts
 * enciphered with the installation key, colours as four little-endian bytes, and pictures or other
 * data as raw bytes. Build writes an int16 count, then one 13-byte index record per entry (code
 * byte, int64 offset into the data area, int32 size), then the data area. BuildFromDescription
 * parses the description line by line, resolves each name to a code, picks the entry kind, feeds
 * the writer and finishes with Build.
 */
#include "customisation/CustomFileFormat.h"

#include "platform/shell/AtomicFile.h"
#include "platform/shell/RegularFile.h"
#include "utilities/Folders.h"
#include "utilities/StringCipher.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QtEndian>
#include <limits>

namespace customfile {

QString SystemWideCustomFile()
{
    // FileName is appended directly, so no separator is inserted between folder and name here.
    return GetSystemFolder(0, true) + QLatin1String(FileName);
}

QString DecipherText(const QString& stored)
{
    return DecryptStr(stored, CipherKey());
}

QString DecipherText(const QString& stored, const QString& key)
{
    return DecryptStr(stored, key);
}

QString EncipherText(const QString& plain)
{
    return EncryptStr(plain, CipherKey());
}

bool TCustomFileWriter::AddText(int code, const QString& plain)
{
    // Codes 0 and above 255 are rejected before enciphering, so any character outside Latin-1, a
    // UTF-16 surrogate or an embedded NUL makes AddText fail without adding an entry.
    for (const QChar c : plain) {
        if (c.unicode() < 1 || c.unicode() > 255)
            return false;
    }
    // A character 255 after a running seed of 255 does not come back from the
    // cipher; another seed does, so try a few.
    const QString key = CipherKey();
    // Only a stored form that deciphers back to exactly the input is kept; after 64 failed round
    // trips the text is refused and nothing is appended.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString stored = EncryptStr(plain, key);
        if (DecryptStr(stored, key) == plain) {
            // The enciphered string is stored as its Latin-1 bytes, one byte per character.
            m_entries.append({code, stored.toLatin1()});
            return true;
        }
    }
    return false;
}

void TCustomFileWriter::AddColor(int code, std::int32_t color)
{
    QByteArray data(4, '\0');
    // Stored as is, low byte first: 0x00D68759 becomes the bytes 59 87 D6 00.
    qToLittleEndian(color, data.data());
    m_entries.append({code, data});
}

void TCustomFileWriter::AddData(int code, const QByteArray& data)
{
    m_entries.append({code, data});
}

QByteArray TCustomFileWriter::Build() const
{
    // The count field is an int16, so at most 32767 entries fit; an empty result signals this,
    // since zero entries still give the two count bytes.
    if (m_entries.size() > std::numeric_limits<std::int16_t>::max())
        return QByteArray();
    const auto n = static_cast<std::int16_t>(m_entries.size());
    // Two count bytes plus 13 per entry: three entries give an index of 2 + 39 = 41 bytes.
    QByteArray index(2 + 13 * qsizetype(n), '\0');
    QByteArray area;
    qToLittleEndian(n, index.data());
    char* at = index.data() + 2;
    for (const Entry& e : m_entries) {
        at[0] = char(std::uint8_t(e.code));
        // The offset is taken before the entry's data is appended and counts from the start of the
        // data area, so entries of 4 and 10 bytes get offsets 0 and 4.
        qToLittleEndian(std::int64_t(area.size()), at + 1);
        qToLittleEndian(std::int32_t(e.data.size()), at + 9);
        area += e.data;
        at += 13;
    }
    return index + area;
}

bool TCustomFileWriter::Save(const QString& path, QString* error) const
{
    const QByteArray bytes = Build();
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("too many entries (at most 32767)");
        return false;
    }
    // The empty-Build case is reported here; otherwise the result and any message from ReplaceFile
    // are passed straight back.
    return shell::ReplaceFile(path, bytes, error);
}

int CodeFromName(const QString& name)
{
    const QString wanted = name.trimmed();
    bool isNumber = false;
    // A decimal number wins over any name: "22" gives 22, while "300" gives -1 without a name
    // search.
    const int number = wanted.toInt(&isNumber, 10);
    if (isNumber)
        return number >= 0 && number <= 255 ? number : -1;
    // Display names are compared ignoring case and the first match wins; reserved codes are
    // skipped because they have no name.
    for (int code = 0; code <= CustomVarNameLast; ++code) {
        if (!IsKnownCustomVarName(code))
            continue;
        if (GetCVNameAsString(TCustomVarName(code)).compare(wanted, Qt::CaseInsensitive) == 0)
            return code;
    }
    return -1;
}

namespace {

// Accepts "$" hex stored as is (at most 32 bits, wrapped into int32), "#RRGGBB" swapped into BGR
// order, or plain decimal; "#112233" gives 0x332211.
std::optional<std::int32_t> ParseColor(const QString& text)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const qulonglong v = text.mid(1).toULongLong(&ok, 16);
        if (ok && v <= 0xFFFFFFFFull)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    } else if (text.startsWith(QLatin1Char('#')) && text.size() == 7) {
        const uint rgb = text.mid(1).toUInt(&ok, 16);
        if (ok)
            return std::int32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    } else {
        const int v = text.toInt(&ok, 10);
        if (ok)
            return v;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> BuildFromDescription(const QString& description, const QString& baseFolder, QString* error)
{
    const QDir base(baseFolder);
    TCustomFileWriter writer;
    const QStringList lines = description.split(QLatin1Char('\n'));
    // Returns nullopt so each failing check can write "return fail(...)" from a function returning
    // std::optional<QByteArray>.
    auto fail = [&](int line, const QString& why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Trimming also removes a trailing carriage return left by splitting CRLF text on '\n'.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first '=' separates, so a value may itself contain '='.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(lineNo, QStringLiteral("expected name = value"));
        const QString name = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Display names and numbers are tried first, enumerator names only when those find
        // nothing.
        int code = CodeFromName(name);
        if (code < 0) {
            // Enumerator names: "cvnCompanyName", "cnvTrashMain" ...
            for (int c = 0; c <= CustomVarNameLast && code < 0; ++c) {
                if (IsKnownCustomVarName(c) && EnumeratorName(c).compare(name, Qt::CaseInsensitive) == 0)
                    code = c;
            }
        }
        if (code < 0)
            return fail(lineNo, QStringLiteral("unknown value name \"%1\"").arg(name));

        TCustomEntryKind kind = CustomEntryKind(code);
        // "file:" forces a raw data entry even for a picture code, which skips the picture check
        // below; the text after "text:" is not trimmed, so spaces there stay in the text.
        if (value.startsWith(QLatin1String("file:"))) {
            kind = TCustomEntryKind::ckData;
            value = value.mid(5).trimmed();
        } else if (value.startsWith(QLatin1String("text:"))) {
            kind = TCustomEntryKind::ckText;
            value = value.mid(5);
        } else if (kind == TCustomEntryKind::ckNone) {
            // Reserved codes have kind ckNone, so they are accepted only with an explicit prefix;
            // this is why the ckNone case below never runs.
            return fail(lineNo, QStringLiteral("reserved code %1 needs file: or text:").arg(code));
        }

        switch (kind) {
        case TCustomEntryKind::ckText:
            if (!writer.AddText(code, value))
                return fail(lineNo, QStringLiteral("text holds characters outside codes 1 to 255"));
            break;
        case TCustomEntryKind::ckColor: {
            const auto color = ParseColor(value);
            if (!color)
                return fail(lineNo, QStringLiteral("not a colour: \"%1\"").arg(value));
            writer.AddColor(code, *color);
            break;
        }
        case TCustomEntryKind::ckPicture:
        case TCustomEntryKind::ckData: {
            // Relative paths are resolved against baseFolder; an absolute path is used unchanged.
            const QString path = base.filePath(value);
            QFile file;
            QString why;
            if (!shell::OpenRegularFile(file, path, &why))
                return fail(lineNo, QStringLiteral("cannot read %1: %2").arg(path, why));
            const QByteArray data = file.readAll();
            if (kind == TCustomEntryKind::ckPicture) {
                // The program takes the logo as a bitmap file, all other pictures as JPEG.
                const char* format = code == cvnCompanyLogo ? "BMP" : "JPEG";
                // The bytes must decode in the expected format, but they are stored as read, not
                // re-encoded.
                if (QImage::fromData(data, format).isNull())
                    return fail(lineNo, QStringLiteral("%1 is not a %2 picture").arg(value, QLatin1String(format)));
            }
            writer.AddData(code, data);
            break;
        }
        case TCustomEntryKind::ckNone:
            break;
        }
    }
    const QByteArray bytes = writer.Build();
    if (bytes.isEmpty())
        return fail(lines.size(), QStringLiteral("too many entries (at most 32767)"));
    return bytes;
}

} // namespace customfile
