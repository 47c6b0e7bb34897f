#pragma once

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

class QFileIconProvider;

// The desktop's icons of files, looked up once per kind of file (the name's
// extension, letter case ignored) rather than once per file: asking the
// desktop for every file of a big folder costs far more than listing it.
class FileKindIcons {
public:
    FileKindIcons();
    ~FileKindIcons();

    // The kind of a file name: its extension in lower case, empty for none.
    static QString KindOf(const QString& fileName);
    QIcon IconForKind(const QString& kind);

private:
    QMimeDatabase m_mime;
    QHash<QString, QIcon> m_icons;
    QIcon m_fallback;
};
