#include "translation/LanguageFile.h"

#include "translation/AnsiCodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

bool ReadLdbFile(const QString& fileName, TLdbText& text, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    text = DecodeLdbText(bytes);
    return true;
}

bool WriteLdbFile(const QString& fileName, const TLdbText& text, QString* error)
{
    QSaveFile file(fileName);
    const QByteArray bytes = EncodeLdbText(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
