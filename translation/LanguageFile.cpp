#include "translation/LanguageFile.h"

#include "platform/shell/AtomicFile.h"
#include "translation/SaveLock.h"
#include "utilities/AnsiCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(p + start, i - start));
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString(p + start, n - start));
    return lines;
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

TLdbText DecodeLdbText(QByteArrayView bytes)
{
    TLdbText result;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    QString text;
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        result.Encoding = TLdbEncoding::Utf8;
        QStringDecoder decoder(QStringConverter::Utf8, KeepInitialBom);
        text = decoder.decode(bytes.sliced(3));
    } else if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        result.Encoding = TLdbEncoding::Utf16LE;
        text = decodeUtf16(bytes.sliced(2), QStringConverter::Utf16LE);
    } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        result.Encoding = TLdbEncoding::Utf16BE;
        text = decodeUtf16(bytes.sliced(2), QStringConverter::Utf16BE);
    } else {
        result.Encoding = TLdbEncoding::Ansi;
        text = ansi::ToUnicode(bytes);
    }
    result.Lines = splitLines(text);
    return result;
}

QByteArray EncodeLdbText(const TLdbText& text)
{
    qsizetype total = 0;
    for (const QString& line : text.Lines)
        total += line.size() + 2;
    QString all;
    all.reserve(total);
    for (const QString& line : text.Lines) {
        all.append(line);
        all.append(QLatin1String("\r\n"));
    }
    switch (text.Encoding) {
    case TLdbEncoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF") + all.toUtf8();
    case TLdbEncoding::Utf16LE: {
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return QByteArrayLiteral("\xFF\xFE") + QByteArray(enc.encode(all));
    }
    case TLdbEncoding::Utf16BE: {
        QStringEncoder enc(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return QByteArrayLiteral("\xFE\xFF") + QByteArray(enc.encode(all));
    }
    case TLdbEncoding::Ansi:
        break;
    }
    return ansi::FromUnicode(all);
}

namespace {

// The whole file; false with a message naming shown.
bool readBytes(const QString& fileName, const QString& shown, QByteArray& bytes, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(shown, file.errorString());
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

bool sameFile(const QByteArray& path, int fd)
{
    struct stat byPath { };
    struct stat byFd { };
    return ::lstat(path.constData(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev
        && byPath.st_ino == byFd.st_ino;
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

// Removes a temporary file whose save is over without a rename: its lock is
// free, so its writer is gone, and the name still stands for the file that
// was locked.
void removeIfAbandoned(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(path, fd))
        ::unlink(path.constData());
    ::close(fd);
}

// The temporary files of killed saves of any file in the folder.
void removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({u'*' + SavingInfix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (IsSaveTemporary(name))
            removeIfAbandoned(QFile::encodeName(dir.filePath(name)));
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

bool UpdateLdbFile(const QString& fileName, const std::function<bool(TLdbText&)>& change, bool mustExist,
                   QString* error)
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
    TLdbText text;
    struct stat st { };
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            if (error)
                *error = QStringLiteral("Cannot save \"%1\": it is not a file").arg(fileName);
            return false;
        }
        QByteArray bytes;
        if (!readBytes(target, fileName, bytes, error))
            return false;
        text = DecodeLdbText(bytes);
    } else if (errno != ENOENT || mustExist) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(fileName, systemError(errno));
        return false;
    }
    if (!change(text))
        return true;
    return replaceFile(target, fileName, EncodeLdbText(text), error);
}
