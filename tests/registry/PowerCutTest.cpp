// The settings store through simulated power cuts. Random workloads of the
// store's writes (single values, batches committed or dropped, deletes,
// moves, checkpoints, imports of registry text) run on the power-cut file
// layer until the power goes at a random write or sync; the store is then
// opened as after a reboot. It must be intact (integrity_check), hold every
// write whose call returned, and nothing rolled back or never committed; the
// one call the cut interrupted is there whole or not at all.
//
// FOCIMO_CRASH_CUTS sets the number of cuts, FOCIMO_CRASH_SEED the seed; a
// failure names both, and the same two replay it (HACKING.md);
// FOCIMO_CRASH_TRACE=1 lists the calls and cuts meanwhile.
#include "registry/RegistryHandler.h"

#include "platform/registry/RegistryStore.h"
#include "tests/support/PowerCut.h"
#include "tests/support/PowerCutVfs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

using registry::Key;
using registry::Value;
using testsupport::PowerCutVfs;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers make SQLite some five times slower; CI runs them too.
constexpr std::int64_t DefaultCuts = 2500;
#else
constexpr std::int64_t DefaultCuts = 10000;
#endif
// A fresh disk, with a sector size of its own, every so many cuts.
constexpr int CutsPerDisk = 100;
// The power goes within this many writes and syncs of the last cut: a few
// calls of the workload.
constexpr std::uint64_t CutWindow = 60;
// A workload the power does not stop within this many calls is stuck.
constexpr int MaxCallsPerCut = 2000;
// FOCIMO_CRASH_TRACE=1 lists every call and cut on standard error, for a
// replay.
const bool Tracing = qEnvironmentVariableIsSet("FOCIMO_CRASH_TRACE");

// Few names, so that writes meet what earlier ones left.
const char* const Names[] = {"a", "b", "c", "d"};

// What the store holds: keys by path from the root ("" is the root, names
// joined by "\"), each with its values by name.
using Tree = std::map<QString, std::map<QString, Value>>;

void ensureKey(Tree& tree, const QString& path)
{
    tree[QString()];
    QString at;
    for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts)) {
        at = at.isEmpty() ? part : at + u'\\' + part;
        tree[at];
    }
}

bool inside(const QString& path, const QString& branch)
{
    return path == branch || path.startsWith(branch + u'\\');
}

void deleteBranch(Tree& tree, const QString& branch)
{
    for (auto it = tree.begin(); it != tree.end();)
        it = inside(it->first, branch) ? tree.erase(it) : std::next(it);
}

void moveBranch(Tree& tree, const QString& from, const QString& to)
{
    Tree moved;
    for (auto it = tree.begin(); it != tree.end();) {
        if (inside(it->first, from)) {
            moved[to + it->first.mid(from.size())] = std::move(it->second);
            it = tree.erase(it);
        } else {
            ++it;
        }
    }
    ensureKey(tree, to);
    for (auto& [path, values] : moved)
        tree[path] = std::move(values);
}

std::string describe(const Value& v)
{
    std::ostringstream out;
    out << "kind " << v.kind << ' ';
    if (v.kind == registry::rkString || v.kind == registry::rkExpandString)
        out << '"' << v.text.left(20).toStdString() << "\" (" << v.text.size() << ')';
    else if (v.kind == registry::rkInteger)
        out << v.integer;
    else
        out << v.bytes.size() << " bytes";
    return out.str();
}

// The first difference between two trees, for the failure message.
std::string difference(const Tree& expected, const Tree& found)
{
    for (const auto& [path, values] : expected) {
        const auto it = found.find(path);
        if (it == found.end())
            return "key \"" + path.toStdString() + "\" is missing";
        for (const auto& [name, value] : values) {
            const auto v = it->second.find(name);
            if (v == it->second.end())
                return "value \"" + path.toStdString() + "\\" + name.toStdString() + "\" is missing";
            if (!(v->second == value))
                return "value \"" + path.toStdString() + "\\" + name.toStdString() + "\" is " + describe(v->second)
                    + " instead of " + describe(value);
        }
        for (const auto& [name, value] : it->second) {
            if (!values.count(name))
                return "value \"" + path.toStdString() + "\\" + name.toStdString() + "\" should not be there";
        }
    }
    for (const auto& [path, values] : found) {
        if (!expected.count(path))
            return "key \"" + path.toStdString() + "\" should not be there";
    }
    return "no difference";
}

// Everything the store holds, read through the store; nothing with the
// reason when it cannot be read.
std::optional<Tree> readStore(std::string& error)
{
    Tree tree;
    Key::Found root = Key::Find(HKEY_CURRENT_USER, QString());
    if (root.status == registry::ReadStatus::NotFound)
        return Tree{{QString(), {}}};
    if (!root.key) {
        error = "the root cannot be opened: " + root.error.toStdString();
        return std::nullopt;
    }
    std::function<bool(const Key&, const QString&)> walk = [&](const Key& key, const QString& path) {
        auto& values = tree[path];
        const QStringList names = key.ValueNames();
        if (names.isEmpty() && !key.LastError().isEmpty()) {
            error = "the values of \"" + path.toStdString() + "\" cannot be listed: " + key.LastError().toStdString();
            return false;
        }
        for (const QString& name : names) {
            const auto r = key.Read(name);
            if (!r.found()) {
                error = "value \"" + name.toStdString() + "\" cannot be read: " + r.error.toStdString();
                return false;
            }
            values[name] = r.value;
        }
        const QStringList subKeys = key.SubKeyNames();
        if (subKeys.isEmpty() && !key.LastError().isEmpty()) {
            error = "the subkeys of \"" + path.toStdString() + "\" cannot be listed: " + key.LastError().toStdString();
            return false;
        }
        for (const QString& name : subKeys) {
            auto sub = key.OpenSubKey(name, false);
            if (!sub) {
                error = "key \"" + name.toStdString() + "\" cannot be opened";
                return false;
            }
            if (!walk(*sub, path.isEmpty() ? name : path + u'\\' + name))
                return false;
        }
        return true;
    };
    if (!walk(*root.key, QString()))
        return std::nullopt;
    return tree;
}

// PRAGMA integrity_check's answer, through a connection of its own.
std::string integrity(const QString& path)
{
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, PowerCutVfs::Name)
        != SQLITE_OK) {
        answer = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK)
            answer = std::string("cannot check: ") + sqlite3_errmsg(db);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            answer += reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) + std::string(" ");
        if (answer.empty())
            answer = std::string("no answer: ") + sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return answer == "ok " ? "ok" : answer;
}

// One run of random writes until the power goes.
class Workload {
public:
    Workload(PowerCutVfs& vfs, testsupport::powercut::Random& random, Tree committed)
        : m_vfs(vfs)
        , m_random(random)
        , m_committed(std::move(committed))
    {
    }

    // What the store must hold after the cut: every call that returned,
    // and perhaps the one that the power interrupted.
    const Tree& committed() const { return m_committed; }
    const std::optional<Tree>& inDoubt() const { return m_inDoubt; }
    const std::string& failure() const { return m_failure; }

    // Runs calls until the power goes; false when the store failed without
    // a cut.
    bool run()
    {
        for (int calls = 0; calls < MaxCallsPerCut; ++calls) {
            if (!step())
                return false;
            if (m_vfs.PoweredOff())
                return true;
        }
        m_failure = "the power never went";
        return false;
    }

private:
    std::uint64_t below(std::uint64_t n) { return m_random() % n; }
    QString name() { return QString::fromLatin1(Names[below(std::size(Names))]); }
    QString path()
    {
        QString p = name();
        for (auto depth = below(3); depth > 0; --depth)
            p += u'\\' + name();
        return p;
    }
    Value value()
    {
        switch (below(4)) {
        case 0:
            return Value::Integer(std::int32_t(m_random()));
        case 1:
            return Value::String(QString(int(1 + below(40)), QChar(u'a' + int(below(26)))));
        case 2:
            return Value::Binary(QByteArray(int(below(300)), char(m_random())));
        default:
            // Beyond a page: overflow pages, several log frames.
            return Value::Binary(QByteArray(int(4000 + below(9000)), char(m_random())));
        }
    }
    // A key of the tree other than the root, if there is one.
    std::optional<QString> existingKey(const Tree& tree)
    {
        if (tree.size() < 2)
            return std::nullopt;
        auto it = std::next(tree.begin(), std::ptrdiff_t(1 + below(tree.size() - 1)));
        return it->first;
    }

    void trace(const QString& what, bool ok)
    {
        if (Tracing)
            std::fprintf(stderr, "  %s: %s at change %lld\n", qPrintable(what),
                         ok ? "done" : (m_vfs.PoweredOff() ? "power cut" : "failed"),
                         static_cast<long long>(m_vfs.Changes()));
    }

    // A call that returned true changed the store as after says; one that
    // failed while the power went may have; any other failure is a fault.
    bool settle(bool ok, Tree after, const QString& what, const QString& error)
    {
        trace(what, ok);
        if (ok) {
            m_committed = std::move(after);
            return true;
        }
        if (m_vfs.PoweredOff()) {
            m_inDoubt = std::move(after);
            return true;
        }
        m_failure = (what + QStringLiteral(" failed without a power cut: ") + error).toStdString();
        return false;
    }
    // A call inside a batch: nothing is committed until the batch is.
    bool settleInBatch(bool ok, const QString& what, const QString& error)
    {
        trace("(in a batch) " + what, ok);
        if (ok || m_vfs.PoweredOff())
            return true;
        m_failure = (what + QStringLiteral(" in a batch failed without a power cut: ") + error).toStdString();
        return false;
    }

    // tree: the batch's view of the store, or m_committed outside a batch.
    bool writeValue(Tree& tree, bool inBatch)
    {
        const QString p = path();
        const QString n = name();
        const Value v = value();
        QString error;
        Tree created = tree;
        ensureKey(created, p);
        // Making the key is a call (a transaction) of its own.
        auto key = Key::Open(HKEY_CURRENT_USER, p, true, Key::Access::Write, &error);
        if (!key)
            return inBatch ? settleInBatch(false, "creating " + p, error) :
                             settle(false, created, "creating " + p, error);
        tree = created;
        Tree written = tree;
        written[p][n] = v;
        const bool ok = key->WriteValue(n, v);
        const QString what = "writing " + p + "\\" + n;
        if (!inBatch)
            return settle(ok, written, what, key->LastError());
        if (ok)
            tree = written;
        return settleInBatch(ok, what, key->LastError());
    }

    bool deleteValue(Tree& tree, bool inBatch)
    {
        const auto p = existingKey(tree);
        if (!p || tree[*p].empty())
            return true;
        const QString n = std::next(tree[*p].begin(), std::ptrdiff_t(below(tree[*p].size())))->first;
        QString error;
        auto key = Key::Open(HKEY_CURRENT_USER, *p, false, Key::Access::Write, &error);
        if (!key)
            return inBatch ? settleInBatch(false, "opening " + *p, error) : settle(false, tree, "opening " + *p, error);
        Tree after = tree;
        after[*p].erase(n);
        const bool ok = key->DeleteValue(n);
        if (inBatch) {
            if (ok)
                tree = after;
            return settleInBatch(ok, "deleting " + *p + "\\" + n, key->LastError());
        }
        return settle(ok, after, "deleting " + *p + "\\" + n, key->LastError());
    }

    bool deleteKey()
    {
        const auto p = existingKey(m_committed);
        if (!p)
            return true;
        Tree after = m_committed;
        deleteBranch(after, *p);
        QString error;
        const bool ok = Key::DeleteKey(HKEY_CURRENT_USER, *p, &error);
        return settle(ok, after, "deleting key " + *p, error);
    }

    bool moveKey()
    {
        const auto from = existingKey(m_committed);
        const QString to = path();
        if (!from || m_committed.count(to) || inside(to, *from))
            return true;
        Tree after = m_committed;
        moveBranch(after, *from, to);
        QString error;
        const bool ok = Key::MoveKey(HKEY_CURRENT_USER, *from, to, &error);
        return settle(ok, after, "moving " + *from + " to " + to, error);
    }

    bool batch()
    {
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        if (!batch.Active())
            return settleInBatch(false, "beginning a batch", batch.Error());
        Tree tree = m_committed;
        for (auto n = 1 + below(6); n > 0; --n) {
            if (!(below(4) == 0 ? deleteValue(tree, true) : writeValue(tree, true)))
                return false;
            if (m_vfs.PoweredOff())
                return true; // never committed
        }
        if (below(5) == 0) {
            trace("a batch dropped", true);
            return true; // rolled back
        }
        const bool ok = batch.Commit();
        return settle(ok, tree, "committing a batch", batch.Error());
    }

    bool import()
    {
        QStringList text;
        Tree after = m_committed;
        for (auto sections = 1 + below(4); sections > 0; --sections) {
            const QString p = "import\\" + path();
            text << QString() << "[HKEY_CURRENT_USER\\" + p + "]";
            ensureKey(after, p);
            for (auto values = below(5); values > 0; --values) {
                const QString n = name();
                switch (below(3)) {
                case 0: {
                    const auto i = std::uint32_t(m_random());
                    text << n + "=dword:" + QString::number(i, 16).rightJustified(8, u'0');
                    after[p][n] = Value::Integer(std::int32_t(i));
                    break;
                }
                case 1: {
                    const QString s = QString(int(below(30)), QChar(u'a' + int(below(26))));
                    text << n + "=\"" + s + '"';
                    after[p][n] = Value::String(s);
                    break;
                }
                default: {
                    const QByteArray bytes(int(below(2000)), char(m_random()));
                    text << n + "=hex:" + QString::fromLatin1(bytes.toHex());
                    after[p][n] = Value::Binary(bytes);
                    break;
                }
                }
            }
        }
        QStringList errors;
        {
            TRegistryHandler handler;
            handler.SetOnError([&](QObject*, const QString& e) { errors << e; });
            handler.ImportConfiguration(&text, HKEY_CURRENT_USER, QString());
        }
        return settle(errors.isEmpty(), after, "an import", errors.join(u'\n'));
    }

    bool step()
    {
        const auto roll = below(100);
        if (roll < 40)
            return writeValue(m_committed, false);
        if (roll < 50)
            return deleteValue(m_committed, false);
        if (roll < 57)
            return deleteKey();
        if (roll < 62)
            return moveKey();
        if (roll < 82)
            return batch();
        if (roll < 90)
            return import();
        // A checkpoint: the log written back into the database.
        registry::Flush(HKEY_CURRENT_USER);
        return true;
    }

    PowerCutVfs& m_vfs;
    testsupport::powercut::Random& m_random;
    Tree m_committed;
    std::optional<Tree> m_inDoubt;
    std::string m_failure;
};

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = qgetenv("FOCIMO_SETTINGS_DIR");
        qputenv("FOCIMO_SETTINGS_DIR", m_dir.path().toUtf8());
        registry::CloseAll();
        registry::SetFileLayer(PowerCutVfs::Name);
    }
    void TearDown() override
    {
        registry::CloseAll();
        registry::SetFileLayer({});
        qputenv("FOCIMO_SETTINGS_DIR", m_oldDir);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldDir;
};

TEST_F(PowerCut, StoreKeepsEveryCommitThroughTenThousandCuts)
{
    const std::uint64_t seed = testsupport::powercut::SeedFromEnvironment();
    const std::int64_t cuts = testsupport::powercut::CutsFromEnvironment(DefaultCuts);
    const QString database = registry::DatabasePath(HKEY_CURRENT_USER);
    const auto replay = [&](std::int64_t cut) {
        return "seed " + std::to_string(seed) + ", cut " + std::to_string(cut + 1) + " of " + std::to_string(cuts)
            + " (replay: FOCIMO_CRASH_SEED=" + std::to_string(seed) + " FOCIMO_CRASH_CUTS=" + std::to_string(cut + 1)
            + ")";
    };
    QElapsedTimer timer;
    timer.start();
    std::int64_t cut = 0;
    std::int64_t inDoubtKept = 0;
    std::int64_t inDoubtLost = 0;
    for (std::uint64_t disk = 0; cut < cuts; ++disk) {
        // Each disk has a seed of its own: its cuts do not depend on how
        // many the disks before it took.
        testsupport::powercut::Random random(seed + disk * 0x9E3779B97F4A7C15ull);
        PowerCutVfs vfs(random(), random() % 2 == 0 ? 512 : 4096);
        // Closed before the layer goes, also when a check fails.
        struct CloseFirst {
            ~CloseFirst() { registry::CloseAll(); }
        } closeFirst;
        Tree stored{{QString(), {}}};
        for (int onDisk = 0; onDisk < CutsPerDisk && cut < cuts; ++onDisk, ++cut) {
            vfs.CutAt(std::int64_t(1 + random() % CutWindow));
            if (Tracing)
                std::fprintf(stderr, "cut %lld, at change %lld\n", static_cast<long long>(cut + 1),
                             static_cast<long long>(vfs.Changes()));
            Workload work(vfs, random, stored);
            const bool ran = work.run();
            // The machine is dead: whatever it had open is gone.
            registry::CloseAll();
            ASSERT_TRUE(ran) << work.failure() << "; " << replay(cut);
            ASSERT_EQ(vfs.OpenFiles(), 0) << "the store keeps files open after closing; " << replay(cut);
            vfs.RestorePower();

            std::string error;
            const std::optional<Tree> found = readStore(error);
            ASSERT_TRUE(found) << error << "; " << replay(cut);
            if (*found == work.committed()) {
                inDoubtLost += work.inDoubt().has_value();
            } else if (work.inDoubt() && *found == *work.inDoubt()) {
                ++inDoubtKept;
            } else {
                FAIL() << "after the cut the store holds what no sequence of commits left: "
                       << difference(work.committed(), *found)
                       << (work.inDoubt() ? "; against the interrupted call: " + difference(*work.inDoubt(), *found) :
                                            std::string())
                       << "; " << replay(cut);
            }
            ASSERT_EQ(integrity(database), "ok") << replay(cut);
            stored = *found;
        }
        registry::CloseAll();
    }
    const double seconds = double(timer.elapsed()) / 1000;
    std::printf("%lld power cuts in %.1f s (seed %llu); interrupted calls kept %lld, lost %lld\n",
                static_cast<long long>(cut), seconds, static_cast<unsigned long long>(seed),
                static_cast<long long>(inDoubtKept), static_cast<long long>(inDoubtLost));
    // Cuts that always fell before the calls had written anything would test
    // little: a good share must leave a call in doubt, and both ways.
    if (cut >= 500) {
        EXPECT_GT(inDoubtKept, cut / 100);
        EXPECT_GT(inDoubtLost, cut / 100);
    }
}

} // namespace
