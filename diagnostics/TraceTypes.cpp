/*
 * Maps each trace type to its buffer, mutex and event names and its log file, and finds the common
 * log folder.
 */
#include "diagnostics/TraceTypes.h"

#include "platform/ipc/Namespace.h"
#include "utilities/ConfigConstants.h"
#include "utilities/Folders.h"

TTraceNames TraceNamesOf(TTracerTyp typ)
{
    // All of a type's names share one stem: DEBUG gives DEBUG_TRACE_BUFFER, DEBUG_TRACE_MUTEX and
    // DEBUG_TRACE_EVENT.
    const auto names = [](const char* stem, const QString& file) {
        const QString s = QString::fromLatin1(stem);
        return TTraceNames{s + QStringLiteral("_TRACE_BUFFER"), s + QStringLiteral("_TRACE_MUTEX"),
                           s + QStringLiteral("_TRACE_EVENT"), file};
    };
    switch (typ) {
    case tDebug:
        return names("DEBUG", QStringLiteral("LumDebug.log"));
    case tError:
        return names("ERROR", QStringLiteral("LumError.log"));
    case tLog:
        return names("LOG", cfgLogFile);
    case tIPCamError:
        return names("IPCAM_ERROR", QStringLiteral("IPCamError.log"));
    case tInfoLog:
        return names("INFOLOG", QStringLiteral("LumInfoLog.log"));
    case tHDSmart:
        return names("HDSMART", QStringLiteral("LumHDSmartLog.log"));
    case tAlarmConfirmed:
        return names("ALARMCONFIRMED", QStringLiteral("LumAlarmConfirmed.log"));
    case tCustomLog:
        // A custom log has no file name here; TTracer uses its own full path instead.
        return names("CUSTOMLOG", QString());
    case tNone:
        break;
    }
    return {};
}

QString CommonTraceFolder()
{
    const QString moved = ipc::LogFolderOverride();
    // A non-empty override replaces the system folder entirely.
    return moved.isEmpty() ? GetSystemFolder(6, true) : moved;
}
