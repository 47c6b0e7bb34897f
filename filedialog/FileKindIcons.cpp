/*
 * Turns file names into lower-case extensions and caches one icon per extension. The icon comes
 * from the theme by the extension's MIME type, falling back to the generic file icon.
 */
#include "filedialog/FileKindIcons.h"

#include <QFileIconProvider>

FileKindIcons::FileKindIcons() : m_fallback(QFileIconProvider().icon(QFileIconProvider::File)) { }

FileKindIcons::~FileKindIcons() = default;

QString FileKindIcons::KindOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name with no dot, a dot only at its start, or a trailing dot has no kind: ".profile" and
    // "notes." give empty.
    if (dot <= 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1).toLower();
}

QIcon FileKindIcons::IconForKind(const QString& kind)
{
    const auto found = m_icons.find(kind);
    if (found != m_icons.end())
        return found->second;
    QIcon icon;
    if (!kind.isEmpty()) {
        // A made-up name "x." plus the kind lets MatchExtension find the type without reading any
        // file.
        const QMimeType type = m_mime.mimeTypeForFile(QStringLiteral("x.") + kind, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
    }
    if (icon.isNull())
        icon = m_fallback;
    // Fallback results are cached too, so unknown kinds are looked up only once.
    m_icons.emplace(kind, icon);
    return icon;
}
