// Keys and values in the tables: paths, lookups, depth limits, creating and
// deleting branches.

#include "platform/registry/Connection.h"

namespace registry::internal {

// Splits a key path into its names; nothing when a name is too long.
std::optional<QStringList> splitPath(const QString& path)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p.size() > MaxKeyNameLength)
            return std::nullopt;
    }
    return parts;
}

Id findChild(Connection& c, std::int64_t parent, const QString& name)
{
    Stmt s(c, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    if (!s)
        return {ReadStatus::Failed};
    s.bind(1, parent);
    s.bind(2, fold(name));
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return {ReadStatus::Found, sqlite3_column_int64(s.get(), 0)};
    return {rc == SQLITE_DONE ? ReadStatus::NotFound : ReadStatus::Failed};
}

Id resolve(Connection& c, std::int64_t from, const QStringList& parts)
{
    Id id{ReadStatus::Found, from};
    for (const QString& p : parts) {
        id = findChild(c, id.id, p);
        if (!id)
            return id;
    }
    return id;
}

ReadStatus keyAlive(Connection& c, std::int64_t id)
{
    Stmt s(c, "SELECT 1 FROM keys WHERE id=?1");
    if (!s)
        return ReadStatus::Failed;
    s.bind(1, id);
    const int rc = s.step();
    return rc == SQLITE_ROW ? ReadStatus::Found : rc == SQLITE_DONE ? ReadStatus::NotFound : ReadStatus::Failed;
}

// How many levels below the root a key lies; nothing when it cannot be told.
std::optional<int> keyDepth(Connection& c, std::int64_t id)
{
    if (id == RootId)
        return 0;
    Stmt s(c,
           "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL "
           "SELECT k.parent, up.depth + 1 FROM keys k JOIN up ON k.id=up.id WHERE k.parent IS NOT NULL) "
           "SELECT max(depth) FROM up");
    if (!s)
        return std::nullopt;
    s.bind(1, id);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return int(sqlite3_column_int64(s.get(), 0));
}

// How many levels the branch at a key reaches below it; nothing when it
// cannot be told.
std::optional<int> branchHeight(Connection& c, std::int64_t id)
{
    Stmt s(c,
           "WITH RECURSIVE sub(id, height) AS (SELECT ?1, 0 UNION ALL "
           "SELECT k.id, sub.height + 1 FROM keys k JOIN sub ON k.parent=sub.id) "
           "SELECT max(height) FROM sub");
    if (!s)
        return std::nullopt;
    s.bind(1, id);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return int(sqlite3_column_int64(s.get(), 0));
}

QString tooDeep()
{
    return QStringLiteral("The key would lie more than %1 levels deep").arg(MaxKeyDepth);
}

// Inside a transaction: the key at parts below `from`, made where missing.
// Nothing, with *tooDeepKey set, when it would lie deeper than MaxKeyDepth.
std::optional<std::int64_t> createPath(Connection& c, std::int64_t from, const QStringList& parts, bool* tooDeepKey)
{
    if (parts.size() > MaxKeyDepth || from != RootId) {
        const auto depth = keyDepth(c, from);
        if (!depth || *depth + parts.size() > MaxKeyDepth) {
            if (tooDeepKey && depth)
                *tooDeepKey = true;
            return std::nullopt;
        }
    }
    std::int64_t id = from;
    for (const QString& p : parts) {
        const Id child = findChild(c, id, p);
        if (child.status == ReadStatus::Failed)
            return std::nullopt;
        if (child) {
            id = child.id;
            continue;
        }
        Stmt s(c, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
        if (!s)
            return std::nullopt;
        s.bind(1, id);
        s.bind(2, p);
        s.bind(3, fold(p));
        if (s.step() != SQLITE_DONE)
            return std::nullopt;
        id = sqlite3_last_insert_rowid(c.db);
    }
    return id;
}

bool deleteBranch(Connection& c, std::int64_t id)
{
    Stmt v(c,
           "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id) "
           "DELETE FROM vals WHERE key IN (SELECT id FROM sub)");
    if (!v)
        return false;
    v.bind(1, id);
    if (v.step() != SQLITE_DONE)
        return false;
    Stmt k(c,
           "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id) "
           "DELETE FROM keys WHERE id IN (SELECT id FROM sub)");
    if (!k)
        return false;
    k.bind(1, id);
    return k.step() == SQLITE_DONE;
}

} // namespace registry::internal
