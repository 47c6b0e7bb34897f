#pragma once

// Filters and masks of the file dialogs: "Language File (*.ldb)|*.ldb",
// masks of several patterns separated by ";", and the size column's text.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

struct TFileFilterItem {
    QString Description;
    QString Mask;
};

// A filter string split into its items. A single part is its own
// description and mask; otherwise parts pair up as description and mask,
// and a last description without a mask is dropped. Empty gives none.
QList<TFileFilterItem> ParseFileFilter(const QString& filter);

// The patterns of a mask, split at ";"; blanks around a pattern and empty
// patterns are dropped; none at all gives "*.*".
QStringList SplitFileMask(const QString& mask);

// Whether a file name matches one of the patterns: "*" any run of
// characters, "?" one character, every other character itself, letter case
// ignored. "*.*" matches every name, with or without a dot, as on the
// system the masks come from.
bool MatchesFileMask(const QString& name, const QStringList& patterns);

// The size column: "1023 Bytes", "1.50 KB", "2.00 MB" (the locale's
// decimal separator).
QString FormatFileSize(qint64 size, const QLocale& locale = QLocale());
