/*
 * Binds a module's writes to one trace type's shared list. SetFilePath fixes the folder, and
 * SetTracerTyp then builds the TIPCTracer from the type's names and that folder. WriteMsg and
 * WriteFormatMsg pass lines, tagged with the module and object names, through write to that list.
 * Debug-type lines are dropped unless the setting read in the constructor was on, and without a
 * list, write shows an error message instead.
 */
#include "diagnostics/Tracer.h"

#include "diagnostics/TraceTypes.h"
#include "platform/ipc/Namespace.h"
#include "platform/shell/Shell.h"
#include "utilities/Folders.h"
#include "utilities/MessageHook.h"
#include "utilities/Settings.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Setting 0 of the settings lookup: "WriteDebugInfo" of the kernel's key.
constexpr int WriteDebugInfoSetting = 0;

// The common log folder, where it is ours, is closed to others' writes, as
// the object folder is: they could put a file of theirs in a log's place. A
// link or another user's folder stays as it is, and the lists refuse it.
bool closeToOthers(const QString& folder, QString* error)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat st { };
    // lstat does not follow links, so a link is left alone, as is anything that is not a
    // directory, belongs to another user or already denies group and other writes.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    // 07755 clears only the group and other write bits: 0777 becomes 0755 and 01777 becomes 01755.
    if (::chmod(path.constData(), st.st_mode & 07755) == 0)
        return true;
    *error = QStringLiteral("%1: %2").arg(folder, ipc::ErrorText(errno));
    return false;
}

} // namespace

TTracer::TTracer(QObject* AOwner) : QObject(AOwner)
{
    m_debugOn = ReadSettingBool(WriteDebugInfoSetting, false, QString());
}

TTracer::~TTracer() = default;

void TTracer::SetFilePath(TTracePath Value)
{
    // Setting the same path again changes nothing, and tpNone keeps the previous folder.
    if (Value == fTracePath)
        return;
    fTracePath = Value;
    switch (Value) {
    case tpNone:
        break;
    case tpWindows:
        MMFilePath = GetSystemFolder(0, true);
        break;
    case tpApplication:
        MMFilePath = GetSystemFolder(10, true);
        break;
    case tpCommonProgFiles: {
        MMFilePath = CommonTraceFolder();
        QString error;
        // A failure is only reported; the folder path is kept either way.
        if (!ipc::MakeOwnFolder(MMFilePath, &error) || !closeToOthers(MMFilePath, &error))
            shell::OutputDebugString(QStringLiteral("TTracer: %1").arg(error));
        break;
    }
    }
}

void TTracer::SetTracerTyp(TTracerTyp Value)
{
    if (Value == fTracerTyp)
        return;
    fTracerTyp = Value;
    // There is no form designer here, so never a design state.
    m_trace.reset();
    const TTraceNames names = TraceNamesOf(Value);
    // tNone and values outside the enumeration have no buffer name, so no list remains and writes
    // show an error.
    if (names.Buffer.isEmpty())
        return;
    // The file is fixed here, so a later change of FilePath or CustomLogFile has no effect until
    // the type changes.
    const QString file = Value == tCustomLog ? m_strCustomLog : MMFilePath + names.LogFile;
    m_trace = std::make_unique<TIPCTracer>(names.Buffer, names.Mutex, names.Event, file, 1);
}

void TTracer::SetModuleName(const QString& Value)
{
    if (Value != fModuleName)
        fModuleName = Value;
}

void TTracer::SetObjectName(const QString& Value)
{
    if (Value != fObjectName)
        fObjectName = Value;
}

// Each % takes the next character as its conversion, and %s, %d, %u and %x consume the next
// argument in order. With Args holding only 3, "%d of %s" gives "3 of %s", since an unmatched
// conversion is copied unchanged and consumes nothing.
QString TTracer::FormatMsg(const QString& Format, const QVariantList& Args)
{
    QString out;
    out.reserve(Format.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < Format.size(); ++i) {
        const QChar c = Format[i];
        // A % as the last character is copied as it is.
        if (c != u'%' || i + 1 >= Format.size()) {
            out += c;
            continue;
        }
        const QChar conversion = Format[i + 1];
        if (conversion == u'%') {
            out += u'%';
        } else if ((conversion == u's' || conversion == u'd' || conversion == u'u' || conversion == u'x')
                   && next < Args.size()) {
            const QVariant& arg = Args[next++];
            if (conversion == u's')
                out += arg.toString();
            else if (conversion == u'd')
                out += QString::number(arg.toLongLong());
            else if (conversion == u'u')
                out += QString::number(arg.toULongLong());
            else
                out += QString::number(arg.toULongLong(), 16).toUpper();
        } else {
            // Unknown, or no argument left: the text stays as it is.
            out += c;
            out += conversion;
        }
        // Skips the conversion character just handled.
        ++i;
    }
    return out;
}

void TTracer::WriteFormatMsg(const QString& Format, const QVariantList& Args)
{
    // m_debugOn is read only at construction, so a changed setting needs a new tracer.
    if (fTracerTyp == tDebug && !m_debugOn)
        return;
    write(FormatMsg(Format, Args));
}

void TTracer::WriteMsg(const QString& sMsg)
{
    if (fTracerTyp == tDebug && !m_debugOn)
        return;
    write(sMsg);
}

void TTracer::write(const QString& text)
{
    if (m_trace) {
        m_trace->Add(fModuleName, fObjectName, text);
        return;
    }
    ShowMessage(
        TMessageKind::mkError, QString(),
        QStringLiteral("Tracer is not assigned. ModuleName = %1 ObjectName = %2").arg(fModuleName, fObjectName));
}

void TTracer::Clear()
{
    if (m_trace)
        m_trace->Clear();
}

void TTracer::GetAllEntrys(TTraceEntrys& TraceLst)
{
    if (m_trace)
        m_trace->GetAllEntrys(TraceLst);
}

void TTracer::CopyAllEntrysToList(QStringList* StrLst)
{
    if (m_trace)
        m_trace->CopyAllEntrysToList(StrLst);
}
