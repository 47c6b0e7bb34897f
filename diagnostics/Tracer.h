#pragma once

// The component through which a module writes diagnostic lines: bound to one
// trace type, it writes into that type's shared trace list. FilePath must be
// set before TracerTyp, since the file name is formed when the type is set.

#include "diagnostics/IPCTracer.h"
#include "utilities/TraceEntrys.h"
#include "utilities/TracerTyp.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TTracer : public QObject {
    Q_OBJECT

public:
    // Reads "WriteDebugInfo" of the kernel's key once, now.
    explicit TTracer(QObject* AOwner = nullptr);
    ~TTracer() override;

    TTracePath FilePath() const { return fTracePath; }
    void SetFilePath(TTracePath Value);
    TTracerTyp TracerTyp() const { return fTracerTyp; }
    void SetTracerTyp(TTracerTyp Value);
    QString ModuleName() const { return fModuleName; }
    void SetModuleName(const QString& Value);
    QString ObjectName() const { return fObjectName; }
    void SetObjectName(const QString& Value);
    QString CustomLogFile() const { return m_strCustomLog; }
    void SetCustomLogFile(const QString& Value) { m_strCustomLog = Value; }

    // The folder, with a trailing separator, of the next type's log file.
    QString LogFolder() const { return MMFilePath; }
    // The list of the current type; nullptr for tNone.
    TIPCTracer* Trace() const { return m_trace.get(); }
    bool DebugOn() const { return m_debugOn; }

    // Formats with "%s" (text), "%d" (integer), "%u", "%x" and "%%" and
    // writes one line. Without a list the person is told, and the line lost.
    void WriteFormatMsg(const QString& Format, const QVariantList& Args);
    // Writes the text as it is; a "%" stays a "%".
    void WriteMsg(const QString& sMsg);

    void Clear();
    void GetAllEntrys(TTraceEntrys& TraceLst);
    void CopyAllEntrysToList(QStringList* StrLst);

    // The formatting of WriteFormatMsg.
    static QString FormatMsg(const QString& Format, const QVariantList& Args);

private:
    void write(const QString& text);

    QString m_strCustomLog;
    std::unique_ptr<TIPCTracer> m_trace;
    TTracerTyp fTracerTyp = tNone;
    TTracePath fTracePath = tpNone;
    QString MMFilePath;
    QString fObjectName;
    QString fModuleName;
    bool m_debugOn = false;
};
