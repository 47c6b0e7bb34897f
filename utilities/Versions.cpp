/*
 * Reads a file's version record through the shell and formats it as dotted numbers followed by the
 * names of its set flag bits. GetModuleVersionString runs both steps, with the build number
 * included.
 */
#include "utilities/Versions.h"

#include "platform/shell/VersionNote.h"
#include "utilities/Formatters.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

TModuleVersion GetModuleVersion(const QString& fileName)
{
    QString path = TrimBlanks(fileName);
    // Without an application object, the executable's path comes from the /proc/self/exe link.
    if (path.isEmpty())
        path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() :
                                              QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    TModuleVersion v;
    // Without a record, the fields keep TModuleVersion's defaults.
    if (const auto rec = shell::ReadVersionNote(path)) {
        v.MajorVers = rec->major;
        v.MinorVers = rec->minor;
        v.Release = rec->release;
        v.Build = rec->build;
        v.FileFlags = rec->flags;
    }
    return v;
}

QString VersionToString(const TModuleVersion& version, bool withBuild)
{
    QString text = QStringLiteral("%1.%2.%3").arg(version.MajorVers).arg(version.MinorVers).arg(version.Release);
    if (withBuild)
        text += u'.' + QString::number(version.Build);
    static const char* const Words[] = {"Debug", "Beta", "Patched", "Private", "InfoInferred", "Special"};
    QStringList words;
    // Bits 0..5 map to Words in order, so flags 3 gives " [Debug, Beta]". Higher bits are ignored.
    for (int bit = 0; bit < 6; ++bit) {
        if (version.FileFlags & (1u << bit))
            words << QString::fromLatin1(Words[bit]);
    }
    if (!words.isEmpty())
        text += QStringLiteral(" [") + words.join(QStringLiteral(", ")) + u']';
    return text;
}

void GetModuleVersionString(QString& text, TModuleVersion& version, const QString& fileName)
{
    version = GetModuleVersion(fileName);
    text = VersionToString(version, true);
}
