// Write transactions: the writer's settings, the gate, BEGIN and ROLLBACK.

#include "platform/registry/Transaction.h"

namespace registry::internal {

// Runs one of the transaction statements, prepared once.
bool run(Connection& c, const char* sql)
{
    Stmt s(c, sql);
    return s && s.step() == SQLITE_DONE;
}

// Also on a damaged connection: an open transaction must not keep the lock.
void rollback(Connection& c)
{
    if (!sqlite3_get_autocommit(c.db) && !run(c, "ROLLBACK"))
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The settings a writer needs, made before a connection's first write
// transaction, so that a process that only reads parses none of them. WAL
// lets readers go on while one process writes; FULL makes each commit
// durable before the call returns. On a store already in WAL mode none of
// this writes anything.
bool readyToWrite(Connection& c)
{
    if (c.writeReady)
        return true;
    const QByteArray pragmas = "PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint="
        + QByteArray::number(AutoCheckpointPages) + "; PRAGMA journal_size_limit=" + QByteArray::number(LogSizeLimit);
    if (c.note(sqlite3_exec(c.db, pragmas.constData(), nullptr, nullptr, nullptr)) != SQLITE_OK)
        return false;
    Stmt mode(c, "PRAGMA journal_mode=WAL");
    c.writeReady = mode && mode.step() == SQLITE_ROW && mode.text(0) == QLatin1String("wal");
    return c.writeReady;
}

// Takes this process's turn at the store's gate and opens a write
// transaction; on failure gives the turn back and says why.
bool beginWriting(Connection& c, QString* error)
{
    if (!c.gate.acquire(BusyTimeoutMs))
        return setError(error,
                        QStringLiteral("The settings store is busy: another process has been writing for too long"));
    QString why;
    if (!readyToWrite(c))
        why = QStringLiteral("Cannot prepare %1 for writing: %2").arg(c.path, c.error());
    else if (!run(c, "BEGIN IMMEDIATE"))
        why = c.error();
    else
        return true;
    c.gate.release();
    return setError(error, why);
}

} // namespace registry::internal
