#pragma once

// The component through which modules keep their settings: typed reads with
// defaults, writes that report failure through OnError instead of raising,
// the "REGSYNC" lock shared by every process that enables it, a record of
// every write as export text, and export and import of whole branches.
//
// Reads never take a failure for absence: a value that exists but cannot be
// read (wrong kind or size, a damaged or unreadable store) goes to OnError,
// the read returns its default and LastReadFailed() says so until the next
// read.

#include "platform/registry/RegistryStore.h"
#include "registry/Range.h"
#include "registry/WorkConfigKey.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TRegistryLock;

using TOnError = std::function<void(QObject* Sender, const QString& Error)>;
// A value line of an import whose number could not be read: its index in
// the imported list and what was written for it instead.
using TOnUnreadableNumber = std::function<void(qsizetype Index, const QString& Why)>;
// An import refused as a whole, which keeps nothing: the index of the line
// where it was refused (-1 for none) and why.
using TOnImportRefused = std::function<void(qsizetype Index, const QString& Why)>;
// The lines of an import one at a time: puts the next into *Line and
// answers true, or answers false at the end. A source that cannot go on
// (unreadable text, a limit passed) says why in *Failure, and the import is
// refused.
using TImportSource = std::function<bool(QString* Line, QString* Failure)>;

class TRegistryHandler : public QObject {
    Q_OBJECT

public:
    explicit TRegistryHandler(QObject* AOwner = nullptr);
    ~TRegistryHandler() override;

    bool OpenReg(HKEY RootKey);
    void CloseReg();
    bool OpenKey(const QString& KeyName, bool Create);

    // The kernel client the handler is linked to. Any component will do; the
    // link clears itself when the component is destroyed.
    void SetLumKernelCli(QObject* Value);
    QObject* LumKernelCli() const { return FKernelClient.data(); }

    QString ReadStr(const QString& Value, const QString& Alternative);
    QString ReadStrCrypted(const QString& Value, const QString& Alternative);
    std::int32_t ReadInt(const QString& Value, std::int64_t Alternative);
    std::int32_t ReadInt(const QString& Value, std::int64_t Alternative, const TRange& range);
    bool ReadBool(const QString& Value, bool Alternative);
    double ReadFloat(const QString& Value, double Alternative);
    double ReadDouble(const QString& Value, double Alternative);
    bool ReadBin(const QString& Value, void* Buffer, int BufSize);
    // The last read met a value it could not read (not a missing one).
    bool LastReadFailed() const { return m_readFailed; }

    bool WriteStr(const QString& Value, const QString& WhichStr);
    bool WriteInt(const QString& Value, std::int64_t WhichInt);
    bool WriteBool(const QString& Value, bool WhichBool);
    bool WriteFloat(const QString& Value, double WhichDouble);
    bool WriteDouble(const QString& Value, double Which);
    bool WriteBin(const QString& Value, const void* Buffer, int BufSize);

    QString HandleStr(const QString& Value, const QString& WhichStr, const QString& Alternative, bool DoWrite);
    std::int32_t HandleInt(const QString& Value, std::int64_t WhichInt, std::int64_t Alternative, bool DoWrite);
    bool HandleBool(const QString& Value, bool WhichBool, bool Alternative, bool DoWrite);
    double HandleFloat(const QString& Value, double WhichInt, double Alternative, bool DoWrite);
    bool HandleBin(const QString& Value, void* Buffer, int BufSize, bool DoWrite);

    bool KeyExists(const QString& KeyName);
    bool ValueExists(const QString& ValueName);
    int getValueBinarySize(const QString& ValueName);
    bool DeleteValue(const QString& ValueName);
    bool DeleteKey(const QString& KeyName);
    bool GetKeysIn(const QString& KeyName, QStringList* List);
    bool GetValuesInKey(const QString& KeyName, QStringList* List);
    bool MoveKey(const QString& OldKey, const QString& NewKey);

    void ExportRegistryBranch(HKEY rootsection, QString RegKey, QStringList* ExportList, bool WriteHeaders,
                              bool SubFolder);
    bool ExportConfiguration(TWorkConfigKey ConfigKey, QStringList* ExportList, HKEY Root);
    // The largest value an import writes, in the store's bytes (a text's
    // 16-bit characters with their terminating zero).
    static constexpr qsizetype MaxImportValueBytes = 1024 * 1024;

    // One transaction for the whole list, synced once when it commits. An
    // import is refused as a whole, and keeps nothing, when a value is larger
    // than MaxImportValueBytes, a key would lie deeper than
    // registry::MaxKeyDepth, or "REGSYNC" (EnableSync) cannot be obtained.
    bool ImportConfiguration(const QStringList* FromList, HKEY TargetRoot, QString AlternativeTarget);
    // The same import, line by line from a source that need not hold the
    // text: nothing but the line at hand is kept. Also refused when the
    // source fails. True when the import was kept; a section or value that
    // failed on its own is told through OnError all the same.
    bool ImportLines(const TImportSource& Source, HKEY TargetRoot, QString AlternativeTarget);
    bool IsEven(HKEY SourceRoot, QString SourceKey, HKEY TargetRoot, QString TargetKey);

    bool LazyWrite() const { return fLazyWrite; }
    void SetLazyWrite(bool v) { fLazyWrite = v; }
    bool EnableSync() const { return fEnableSync; }
    void SetEnableSync(bool v) { fEnableSync = v; }
    std::int32_t SyncTimeout() const { return fSyncTimeout; }
    void SetSyncTimeout(std::int32_t v) { fSyncTimeout = v; }
    bool WriteExport() const { return fWriteExport; }
    void SetWriteExport(bool v) { fWriteExport = v; }
    QString ReplaceSearch() const { return fReplaceSearch; }
    void SetReplaceSearch(const QString& v) { fReplaceSearch = v; }
    QString ReplaceWith() const { return fReplaceWith; }
    void SetReplaceWith(const QString& v) { fReplaceWith = v; }
    TOnError OnError() const { return fOnError; }
    void SetOnError(TOnError v) { fOnError = std::move(v); }
    // Told of every "dword:", "float:" or "hex:" line of an import that is no
    // number (or, for "hex:", no whole bytes). The import writes what the
    // text format gives for it all the same: 0, a byte 0 for a pair that is
    // no byte, nothing for an odd last digit.
    void SetOnUnreadableNumber(TOnUnreadableNumber v) { m_onUnreadableNumber = std::move(v); }
    // Told when an import is refused as a whole; without it, OnError is.
    void SetOnImportRefused(TOnImportRefused v) { m_onImportRefused = std::move(v); }

    // Whether this handler holds "REGSYNC" now.
    bool HoldsSync() const { return m_holdsSync; }

    QStringList RegExportList;

private:
    void error(const QString& text);
    // The open key with write access, reopened for writing when it was opened
    // for reading; nullptr (and OnError) when there is none.
    registry::Key* writableKey(const QString& valueName);
    bool writeValue(const QString& Value, const registry::Value& v, const QString& form);
    // The value when a key is open and it exists; Failed results go to OnError.
    registry::ReadResult<registry::Value> readValue(const QString& Value, bool report = true);
    void recordHeader();
    QString headerText(HKEY root, const QString& key) const;
    // The names of a key's subkeys or values; a listing that failed is told.
    bool listNames(const QString& KeyName, QStringList* List, bool subKeys);
    QString exportPath(QString key) const;
    void exportKey(const registry::Key* parent, HKEY root, const QString& path, QStringList* list, bool headers,
                   bool subFolder, int depth);
    bool importSection(const QString& header, const QString& target, const QString& firstHeader, QString* path);

    std::unique_ptr<TRegistryLock> fRWSync;
    bool fLazyWrite = true;
    bool fEnableSync = false;
    bool fHasAcces = false;
    std::int32_t fSyncTimeout = 5000;
    bool fExportHeader = false;
    bool fWriteExport = false;
    QString fReplaceSearch = QStringLiteral("\\Software\\");
    QString fReplaceWith;
    TOnError fOnError;
    bool fRegistry = false; // the platform registry object exists
    std::unique_ptr<registry::Key> m_key;
    bool fKeyOpen = false;
    QString fCurrentKey;
    HKEY fCurrentRoot{0};
    QPointer<QObject> FKernelClient;
    bool m_holdsSync = false;
    bool m_readFailed = false;
    TOnUnreadableNumber m_onUnreadableNumber;
    TOnImportRefused m_onImportRefused;
};
