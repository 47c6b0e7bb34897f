#pragma once

#include "utilities/TextHash.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QString>

#include <unordered_map>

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
    // Hashed with texthash: Qt's hash of a short text is dear on some machines.
    std::unordered_map<QString, QIcon, texthash::UnitsHash, texthash::UnitsEqual> m_icons;
    QIcon m_fallback;
};
