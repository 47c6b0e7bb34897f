// The store's files on disk: their rights, and what happens when a file is
// damaged or is not a database at all.
#include "platform/registry/RegistryStore.h"
#include "tests/platform_registry/StoreTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

using registry::Key;
using registry::ReadStatus;
using Access = registry::Key::Access;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Standard error of this process while `run` runs.
template<typename Run>
QString capturedStandardError(Run run)
{
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* file = std::tmpfile();
    ::dup2(::fileno(file), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(file);
    QByteArray text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, qsizetype(n));
    std::fclose(file);
    return QString::fromLocal8Bit(text);
}

class StoreFilesTest : public StoreTest {
protected:
    // Moves the store into a folder of its own below the test's.
    QString useFolder(const QString& name)
    {
        const QString folder = m_dir.filePath(name);
        qputenv("FOCIMO_SETTINGS_DIR", folder.toUtf8());
        registry::CloseAll();
        return folder;
    }
    // A store with one branch of values large enough to fill many pages,
    // everything written back into the database file and the log emptied.
    void fillAndSettle()
    {
        auto key = create("Data");
        ASSERT_TRUE(key);
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(key->WriteBinary(QStringLiteral("v%1").arg(i), QByteArray(900, char('a' + i % 26))));
        ASSERT_TRUE(batch.Commit());
        key.reset();
        registry::CloseAll();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    static QString path() { return registry::DatabasePath(HKEY_CURRENT_USER); }
    static void overwrite(qint64 offset, qint64 length)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(offset));
        QByteArray garbage(length, '\0');
        for (qint64 i = 0; i < length; ++i)
            garbage[i] = char((i * 7919 + 101) % 251);
        ASSERT_EQ(f.write(garbage), length);
    }
    // The databases set aside (their logs beside them not counted).
    static QStringList setAside()
    {
        const QStringList all = QDir(QFileInfo(path()).path())
                                    .entryList({QFileInfo(path()).fileName() + ".damaged-*"}, QDir::Files);
        return all.filter(QRegularExpression(R"(\.damaged-\d{8}-\d{6}$)"));
    }
};

TEST_F(StoreFilesTest, UserStoreIsTheOwnersAloneWhateverExistedBefore)
{
    const QString folder = useFolder("wide");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // Left over, readable by everyone; empty files are what SQLite
        // itself would start from.
        QFile f(path() + suffix);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path() + suffix).constData(), 0666), 0);
    }
    ASSERT_TRUE(create("Secret")->WriteString("CipherKey", "k"));
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const char* suffix : {"", "-wal", "-shm", "-lock"})
        EXPECT_EQ(modeOf(path() + suffix), 0600u) << suffix;
}

TEST_F(StoreFilesTest, NewStoresGetTheirRootsRights)
{
    struct Case {
        HKEY root;
        mode_t folder;
        mode_t file;
    };
    for (const Case& c : {Case{HKEY_CURRENT_USER, 0700, 0600}, Case{HKEY_LOCAL_MACHINE, 0755, 0644}}) {
        const QString folder = useFolder(registry::RootKeyName(c.root) + "/store");
        ASSERT_TRUE(create("Made", c.root)->WriteInteger("v", 1));
        EXPECT_EQ(modeOf(folder), c.folder) << registry::RootKeyName(c.root).toStdString();
        for (const char* suffix : {"", "-wal", "-shm", "-lock"})
            EXPECT_EQ(modeOf(registry::DatabasePath(c.root) + suffix), c.file) << suffix;
    }
}

// Damage is never read as absence: every read either gives what was stored
// or fails; the damage is told once, the file set aside, and the store
// starts afresh.
TEST_F(StoreFilesTest, DamagedStoreIsReportedSetAsideAndStartedAfresh)
{
    struct Case {
        const char* what;
        bool header;
    };
    for (const Case& c : {Case{"garbage in the middle", false}, Case{"damaged header", true}}) {
        SCOPED_TRACE(c.what);
        useFolder(c.what);
        fillAndSettle();
        const qint64 size = QFileInfo(path()).size();
        ASSERT_GT(size, 16 * 4096);
        if (c.header)
            overwrite(0, 100);
        else
            overwrite(size / 2 / 4096 * 4096, 4096);

        int failed = 0;
        QStringList errors;
        const QString stderrText = capturedStandardError([&] {
            const Key::Found found = Key::Find(HKEY_CURRENT_USER, "Data");
            EXPECT_NE(found.status, ReadStatus::NotFound) << "damage read as absence";
            if (!found.key) {
                ++failed;
                errors << found.error;
                return;
            }
            const QStringList names = found.key->ValueNames();
            if (names.isEmpty()) {
                ++failed;
                errors << found.key->LastError();
            } else {
                EXPECT_EQ(names.size(), 200);
            }
            for (int i = 0; i < 200; ++i) {
                const auto r = found.key->Read(QStringLiteral("v%1").arg(i));
                EXPECT_NE(r.status, ReadStatus::NotFound) << "value " << i << " read as absent";
                if (r.failed()) {
                    ++failed;
                    errors << r.error;
                } else {
                    EXPECT_EQ(r.value.bytes, QByteArray(900, char('a' + i % 26)));
                }
            }
        });
        ASSERT_GT(failed, 0) << "the damage went unnoticed";
        for (const QString& e : errors)
            EXPECT_TRUE(e.contains("damaged")) << e.toStdString();
        EXPECT_EQ(stderrText.count("is damaged"), 1) << stderrText.toStdString();

        // Kept under a dated name, never deleted; a fresh store takes over.
        const QStringList aside = setAside();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Data"));
        EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Data").status, ReadStatus::NotFound);
        ASSERT_TRUE(create("After")->WriteInteger("v", 1));
        registry::CloseAll();
        EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "After", false)->ReadInteger("v"), 1);
    }
}

// A store this process may not write is left where it is: every call fails,
// the damage is told once.
TEST_F(StoreFilesTest, DamagedReadOnlyStoreStaysAndIsToldOnce)
{
    fillAndSettle();
    overwrite(0, 100);
    registry::SetRootReadOnly(HKEY_CURRENT_USER, true);
    const QString stderrText = capturedStandardError([] {
        for (int i = 0; i < 3; ++i) {
            const Key::Found found = Key::Find(HKEY_CURRENT_USER, "Data");
            EXPECT_EQ(found.status, ReadStatus::Failed);
            EXPECT_TRUE(found.error.contains("damaged")) << found.error.toStdString();
        }
    });
    EXPECT_EQ(stderrText.count("is damaged"), 1) << stderrText.toStdString();
    EXPECT_TRUE(setAside().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path()));
}

TEST_F(StoreFilesTest, UnopenableStoreFailsRatherThanReadsEmpty)
{
    // A folder where the database should be: fails for root too.
    ASSERT_TRUE(QDir().mkpath(path()));
    const Key::Found found = Key::Find(HKEY_CURRENT_USER, "Anything");
    EXPECT_EQ(found.status, ReadStatus::Failed);
    EXPECT_FALSE(found.error.isEmpty());
    QString error;
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, "Anything", true, Access::Write, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path()).isDir()) << "nothing is moved for what is not damage";
}

TEST_F(StoreFilesTest, ReadResultsTellMissingFromFound)
{
    auto key = create("Here");
    ASSERT_TRUE(key->WriteInteger("v", 3));
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Nowhere").status, ReadStatus::NotFound);
    const Key::Found found = Key::Find(HKEY_CURRENT_USER, "here");
    ASSERT_EQ(found.status, ReadStatus::Found);
    EXPECT_EQ(found.key->Read("V").value, registry::Value::Integer(3));
    EXPECT_EQ(found.key->Read("w").status, ReadStatus::NotFound);

    // A store not made yet is "not stored", not a failure.
    useFolder("empty");
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Here").status, ReadStatus::NotFound);
    EXPECT_FALSE(QFileInfo::exists(path())) << "reading makes no store";
}

// A commit that appends to the log must also flush the file's length and
// block map; one that writes over blocks the log already holds flushes its
// data alone. So most committed writes leave the log's length alone (it
// grows a stretch at a time), also right after the store was closed, which
// cuts the log down.
TEST_F(StoreFilesTest, CommitsWriteOverTheLogsOwnBlocks)
{
    const QString log = path() + "-wal";
    for (int round = 0; round < 2; ++round) {
        auto key = create("Window");
        ASSERT_TRUE(key->WriteInteger("Left", 0));
        qint64 length = QFileInfo(log).size();
        int lengthened = 0;
        const auto count = [&] {
            const qint64 now = QFileInfo(log).size();
            lengthened += now != length;
            length = now;
        };
        for (int i = 1; i <= 40; ++i) {
            ASSERT_TRUE(key->WriteInteger("Left", i));
            count();
            ASSERT_TRUE(key->WriteString(QStringLiteral("Name%1").arg(i), QStringLiteral("x").repeated(i * 40)));
            count();
        }
        EXPECT_LE(lengthened, 8) << "of 80 commits, round " << round;
        EXPECT_EQ(key->ReadInteger("Left"), 40);
        key.reset();
        registry::CloseAll();
    }
}

// The log's zeros past its last frame end it, for the process that finds
// the files as a crash left them (no shared index) as for everyone else.
TEST_F(StoreFilesTest, LogWithRoomToSpareReadsWholeAfterACrash)
{
    auto key = create("Window");
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(key->WriteInteger(QStringLiteral("v%1").arg(i), i));
    ASSERT_GT(QFileInfo(path() + "-wal").size(), 64 * 1024);
    // Copied while open: every commit is in the log, none written back.
    const QString folder = m_dir.filePath("crashed");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(path() + suffix, folder + "/user.db" + suffix));
    key.reset();
    useFolder("crashed");
    const Key::Found found = Key::Find(HKEY_CURRENT_USER, "Window");
    ASSERT_EQ(found.status, ReadStatus::Found);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(found.key->ReadInteger(QStringLiteral("v%1").arg(i)), i);
    registry::CloseAll();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// A disk without room for the log's zeros keeps what room it has for the
// commit: the zeros that could be written are given back, and the commit
// appends its pages. (The file size limit stands in for a full disk; it
// holds for root too.)
TEST_F(StoreFilesTest, CommitSucceedsWhereTheLogsZerosFindNoRoom)
{
    auto key = create("Window");
    ASSERT_TRUE(key->WriteInteger("Left", 1));
    key.reset();
    registry::CloseAll(); // cuts the log down
    const QString log = path() + "-wal";
    ASSERT_LT(QFileInfo(log).size(), 4096);
    constexpr rlim_t Room = 40000; // a few frames, not the zeros
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = Room;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    key = create("Window");
    const bool written = key && key->WriteInteger("Left", 2);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(written) << key->LastError().toStdString();
    EXPECT_LT(QFileInfo(log).size(), qint64(Room) - 8192) << "the zeros that found room are left";
    EXPECT_EQ(key->ReadInteger("Left"), 2);
}

} // namespace
