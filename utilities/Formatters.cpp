/*
 * Small text helpers: trimming, zero-padded digits, byte-to-character copying and a strict check
 * of dotted IPv4 text.
 */
#include "utilities/Formatters.h"

#include <QStringList>

QString TrimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= u' ')
        ++from;
    while (to > from && text.at(to - 1).unicode() <= u' ')
        --to;
    return text.mid(from, to - from);
}

namespace {
QString lastDigits(std::int64_t n, int digits, std::uint64_t modulus)
{
    // The magnitude is taken in unsigned arithmetic so INT64_MIN does not overflow, and the sign
    // is dropped: ZeroPad2(-7) gives "07" and ZeroPad8(123456789012) gives "56789012".
    const std::uint64_t magnitude = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
    return QStringLiteral("%1").arg(magnitude % modulus, digits, 10, QLatin1Char('0'));
}
} // namespace

QString ZeroPad2(std::int64_t n)
{
    return lastDigits(n, 2, 100);
}

QString ZeroPad8(std::int64_t n)
{
    return lastDigits(n, 8, 100000000);
}

QString BytesToStr(const std::uint8_t* bytes, int count)
{
    QString s;
    if (!bytes || count <= 0)
        return s;
    s.resize(count);
    for (int i = 0; i < count; ++i)
        s[i] = QChar(bytes[i]);
    return s;
}

bool IsInvalidIPv4(const QString& text)
{
    for (QChar c : text) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return true;
    }
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return true;
    for (int i = 0; i < 4; ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || (i < 3 && p.size() > 3))
            return true;
        // Leading zeros never make a part too long, other digits do.
        qsizetype zeros = 0;
        while (zeros < p.size() && p.at(zeros) == u'0')
            ++zeros;
        if (p.size() - zeros > 3)
            return true;
        const int value = zeros == p.size() ? 0 : p.mid(zeros).toInt();
        if (value > 255)
            return true;
        if (p.startsWith(u'0') && (i == 0 || value != 0))
            return true;
    }
    return false;
}
