/*
 * Splits filter strings into description and mask pairs, splits masks into patterns, matches names
 * against them, and formats sizes. Matching tries each pattern in turn. "*.*" and "*" are accepted
 * outright, before the wildcard walk, which is how "*.*" matches names without a dot.
 */
#include "filedialog/FileMask.h"

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Wildcard match with backtracking to the last "*": linear in practice and
// never recursive, whatever the pattern looks like.
bool wildcardMatch(const QString& name, const QString& pattern)
{
    // n and p walk the name and the pattern; starP keeps the last "*" seen and starN the name
    // position where that star's run ends.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()
            && (pattern.at(p) == u'?' || (pattern.at(p) != u'*' && sameLetter(pattern.at(p), name.at(n))))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // On a mismatch, the last star takes one more name character and the pattern resumes
            // after it. For "*b" against "ab", the star first takes nothing, 'a' fails against
            // 'b', the star takes "a", and 'b' then matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty rest, so "a*" matches "a".
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

QList<TFileFilterItem> ParseFileFilter(const QString& filter)
{
    QList<TFileFilterItem> items;
    if (filter.isEmpty())
        return items;
    const QStringList parts = filter.split(u'|');
    if (parts.size() == 1) {
        items.append({parts.at(0), parts.at(0)});
        return items;
    }
    // Steps two parts at a time; the i + 1 test keeps a pair from reading past the end.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        items.append({parts.at(i), parts.at(i + 1)});
    return items;
}

QStringList SplitFileMask(const QString& mask)
{
    QStringList patterns;
    for (const QString& part : mask.split(u';')) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            patterns.append(p);
    }
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*.*"));
    return patterns;
}

bool MatchesFileMask(const QString& name, const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        if (pattern == u"*.*" || pattern == u"*" || wildcardMatch(name, pattern))
            return true;
    }
    return false;
}

QString FormatFileSize(qint64 size, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Plain byte counts use QString::number, not the locale, while KB and MB use the locale
    // without group separators: 1536 gives "1.50 KB".
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" Bytes");
    if (size < 1048576)
        return plain.toString(double(size) / 1024.0, 'f', 2) + QStringLiteral(" KB");
    return plain.toString(double(size) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}
