#include "translation/LanguageFile.h"

#include "platform/shell/AtomicFile.h"
#include "platform/shell/RegularFile.h"
#include "translation/SaveLock.h"
#include "utilities/AnsiCodePage.h"
#include "utilities/UnitSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls take(start, length) for each line of the text: CR, LF and CR LF
// each end a line; a last line without an ending counts.
template<typename Take>
void splitLines(QStringView text, Take take)
{
    qsizetype start = 0;
    qsizetype lf = -1; // an LF that belongs to the CR before it
    unitsearch::ForEachUnit(text, u'\r', u'\n', [&](qsizetype at) {
        if (at != lf) {
            take(start, at - start);
            if (text[at] == u'\r')
                lf = at + 1;
        }
        start = at + 1;
        return true;
    });
    if (start < text.size())
        take(start, text.size() - start);
}

// The caller has taken the mark off already: a U+FEFF after it is text,
// which the decoders would otherwise drop as a second mark.
constexpr QStringConverter::Flags KeepInitialBom = QStringConverter::Flag::Stateless
    | QStringConverter::Flag::ConvertInitialBom;

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, KeepInitialBom);
    QString text = decoder.decode(bytes.first(bytes.size() & ~qsizetype(1)));
    // An odd last byte is half a character: shown as a replacement character.
    if (bytes.size() % 2 != 0)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace

namespace {

QString decodeText(QByteArrayView bytes, TLdbEncoding& encoding)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        encoding = TLdbEncoding::Utf8;
        QStringDecoder decoder(QStringConverter::Utf8, KeepInitialBom);
        return decoder.decode(bytes.sliced(3));
    }
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        encoding = TLdbEncoding::Utf16LE;
        return decodeUtf16(bytes.sliced(2), QStringConverter::Utf16LE);
    }
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        encoding = TLdbEncoding::Utf16BE;
        return decodeUtf16(bytes.sliced(2), QStringConverter::Utf16BE);
    }
    encoding = TLdbEncoding::Ansi;
    return ansi::ToUnicode(bytes);
}

} // namespace

TLdbText DecodeLdbText(QByteArrayView bytes)
{
    TLdbText result;
    const QString text = decodeText(bytes, result.Encoding);
    const QChar* p = text.constData();
    splitLines(text, [&](qsizetype start, qsizetype length) { result.Lines.append(QString(p + start, length)); });
    return result;
}

namespace {

QByteArray encodeChunk(QStringView text, TLdbEncoding encoding)
{
    switch (encoding) {
    case TLdbEncoding::Utf8:
        return text.toUtf8();
    case TLdbEncoding::Utf16LE:
    case TLdbEncoding::Utf16BE: {
        QStringEncoder enc(encoding == TLdbEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
        return enc.encode(text);
    }
    case TLdbEncoding::Ansi:
        break;
    }
    return ansi::FromUnicode(text);
}

// The lines, each followed by CR LF, in the encoding with its mark. Lines
// are encoded some 32,000 units at a time in a buffer that is used again,
// so that a large file is never held a second time as one text; no
// character spans two lines, so the bytes are those of the whole text.
template<typename Lines>
QByteArray encodeLines(const Lines& lines, TLdbEncoding encoding)
{
    constexpr qsizetype Chunk = 32 * 1024;
    qsizetype total = 0;
    for (QStringView line : lines)
        total += line.size() + 2;
    QByteArray out;
    switch (encoding) {
    case TLdbEncoding::Utf8:
        out = QByteArrayLiteral("\xEF\xBB\xBF");
        break;
    case TLdbEncoding::Utf16LE:
        out = QByteArrayLiteral("\xFF\xFE");
        break;
    case TLdbEncoding::Utf16BE:
        out = QByteArrayLiteral("\xFE\xFF");
        break;
    case TLdbEncoding::Ansi:
        break;
    }
    out.reserve(out.size()
                + (encoding == TLdbEncoding::Ansi     ? total :
                       encoding == TLdbEncoding::Utf8 ? total + total / 8 :
                                                        2 * total));
    QString chunk(Chunk, Qt::Uninitialized);
    QChar* const begin = chunk.data();
    QChar* at = begin;
    const auto flush = [&] {
        out += encodeChunk(QStringView(begin, at), encoding);
        at = begin;
    };
    for (QStringView line : lines) {
        if (line.size() + 2 > Chunk - (at - begin))
            flush();
        if (line.size() + 2 > Chunk) {
            // Longer than the buffer: encoded on its own.
            out += encodeChunk(line.toString() + QLatin1String("\r\n"), encoding);
            continue;
        }
        at = std::copy(line.begin(), line.end(), at);
        *at++ = u'\r';
        *at++ = u'\n';
    }
    flush();
    return out;
}

} // namespace

QByteArray EncodeLdbText(const TLdbText& text)
{
    return encodeLines(text.Lines, text.Encoding);
}

namespace {

// The whole file; false with a message naming shown.
bool readBytes(const QString& fileName, const QString& shown, QByteArray& bytes, QString* error)
{
    QFile file;
    QString why;
    if (!shell::OpenRegularFile(file, fileName, &why)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(shown, why);
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool ReadLdbFile(const QString& fileName, TLdbText& text, QString* error)
{
    QByteArray bytes;
    if (!readBytes(fileName, fileName, bytes, error))
        return false;
    text = DecodeLdbText(bytes);
    return true;
}

namespace {

const QString SavingInfix = QStringLiteral(".saving-");

std::function<void()>& beforeReplaceHook()
{
    static std::function<void()> hook;
    return hook;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a name stands for: a link is written through, as before, but
// not a link that another user made in a shared folder that anyone may
// write to and only owners delete from (such as /tmp): the kernel does not
// follow those either, as they could make this user overwrite a file of
// their own. False with a message naming fileName.
bool writeTarget(const QString& fileName, QString& target, QString* error)
{
    target = fileName;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat link { };
    if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    struct stat folder { };
    const QByteArray folderPath = QFile::encodeName(QFileInfo(fileName).absolutePath());
    if (::stat(folderPath.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH)
        && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
        if (error)
            *error = QStringLiteral("Cannot save \"%1\": it is a link that another user made in a shared folder")
                         .arg(fileName);
        return false;
    }
    target = QFileInfo(fileName).symLinkTarget();
    return true;
}

// Writes a temporary file beside the target, syncs it, renames it over the
// target and syncs the folder (shell::AtomicFile). The caller holds the save
// lock. The temporary is locked from the moment it has its name until it is
// renamed or removed, so that a save of another file in the folder can tell
// it from the leftover of a killed save. Messages name shown, the file the
// user chose.
bool replaceFile(const QString& target, const QString& shown, const QByteArray& bytes, QString* error)
{
    shell::AtomicFile file(target);
    if (beforeReplaceHook())
        file.SetBeforeRename(beforeReplaceHook());
    if (file.Open() && file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(shown, file.ErrorString());
    return false;
}

// The temporary files of killed saves of any file in the folder.
void removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({u'*' + SavingInfix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (IsSaveTemporary(name))
            shell::AtomicFile::RemoveIfAbandoned(QFile::encodeName(dir.filePath(name)));
    }
}

} // namespace

bool IsSaveTemporaryOf(const QString& fileName, const QString& entryName)
{
    return shell::AtomicFile::IsTemporaryOf(fileName, entryName);
}

bool IsSaveTemporary(const QString& entryName)
{
    return shell::AtomicFile::IsTemporary(entryName);
}

void SetBeforeReplaceHook(std::function<void()> hook)
{
    beforeReplaceHook() = std::move(hook);
}

bool WriteLdbFile(const QString& fileName, const TLdbText& text, QString* error)
{
    return UpdateLdbFile(
        fileName,
        [&text](TLdbText& current) {
            current = text;
            return true;
        },
        false, error);
}

namespace {

// Read, change and replace under the save lock (see UpdateLdbFile). change
// gets the file's bytes (none for a missing file) and gives the new ones,
// or nothing when there is nothing to write.
bool updateBytes(const QString& fileName, bool mustExist, QString* error,
                 const std::function<std::optional<QByteArray>(QByteArrayView bytes)>& change)
{
    QString target;
    if (!writeTarget(fileName, target, error))
        return false;
    const ldb::SaveLock lock(target, fileName);
    if (!lock.Locked()) {
        if (error)
            *error = lock.LastError();
        return false;
    }
    removeLeftovers(QFileInfo(target).absolutePath());
    QByteArray bytes;
    struct stat st { };
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            if (error)
                *error = QStringLiteral("Cannot save \"%1\": it is not a file").arg(fileName);
            return false;
        }
        if (!readBytes(target, fileName, bytes, error))
            return false;
    } else if (errno != ENOENT || mustExist) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(fileName, systemError(errno));
        return false;
    }
    const std::optional<QByteArray> changed = change(bytes);
    if (!changed)
        return true;
    return replaceFile(target, fileName, *changed, error);
}

} // namespace

bool UpdateLdbFile(const QString& fileName, const std::function<bool(TLdbText&)>& change, bool mustExist,
                   QString* error)
{
    return updateBytes(fileName, mustExist, error, [&change](QByteArrayView bytes) -> std::optional<QByteArray> {
        TLdbText text = DecodeLdbText(bytes);
        if (!change(text))
            return std::nullopt;
        return EncodeLdbText(text);
    });
}

namespace ldb {

bool ReadDecoded(const QString& fileName, QString& text, QString* error)
{
    QByteArray bytes;
    if (!readBytes(fileName, fileName, bytes, error))
        return false;
    TLdbEncoding encoding;
    text = decodeText(bytes, encoding);
    return true;
}

std::vector<QStringView> SplitLines(QStringView text)
{
    std::vector<QStringView> lines;
    lines.reserve(std::size_t(text.size() / 40)); // lines of a typical language file
    splitLines(text, [&](qsizetype start, qsizetype length) { lines.push_back(text.sliced(start, length)); });
    return lines;
}

void EditableLines::set(qsizetype i, QString text)
{
    made.push_back(std::move(text));
    if (i == qsizetype(lines.size()))
        lines.push_back(made.back());
    else
        lines[std::size_t(i)] = made.back();
}

QByteArray Encode(const EditableLines& text)
{
    return encodeLines(text.lines, text.encoding);
}

bool UpdateLines(const QString& fileName, const std::function<bool(EditableLines&)>& change, QString* error)
{
    return updateBytes(fileName, false, error, [&change](QByteArrayView bytes) -> std::optional<QByteArray> {
        EditableLines text;
        const QString decoded = decodeText(bytes, text.encoding);
        text.lines = SplitLines(decoded);
        if (!change(text))
            return std::nullopt;
        return Encode(text);
    });
}

} // namespace ldb
