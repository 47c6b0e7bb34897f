// A connection meeting damage: reporting it once and setting the file aside.

#include "platform/registry/Connection.h"

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>

namespace registry {

using namespace internal;

namespace {

// Under a lock on the folder, so that two processes meeting the same damage
// do not both move files: the second finds another file at the path.
void setAside(Connection& c)
{
    const QByteArray dirName = encoded(QFileInfo(c.path).path());
    const int dir = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ::flock(dir, LOCK_EX);
    struct stat st { };
    if (::stat(encoded(c.path).constData(), &st) == 0 && st.st_dev == c.device && st.st_ino == c.inode) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = c.path + QStringLiteral(".damaged-") + stamp;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = c.path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        if (::rename(encoded(c.path).constData(), encoded(aside).constData()) == 0) {
            // The log belongs to the damaged file; the index goes too, so
            // that the fresh store starts one of its own.
            for (const char* suffix : {"-wal", "-shm"})
                ::rename(encoded(c.path + suffix).constData(), encoded(aside + suffix).constData());
            c.damage += QStringLiteral("; set aside as %1, a fresh store is started").arg(aside);
        }
    }
    ::flock(dir, LOCK_UN);
    ::close(dir);
}

} // namespace

int Connection::note(int rc)
{
    if (!isDamage(rc) || damaged)
        return rc;
    damage = QStringLiteral("The settings store %1 is damaged (%2)").arg(path, QString::fromUtf8(sqlite3_errstr(rc)));
    if (canWrite())
        setAside(*this);
    // Once per file and process: a store that cannot be set aside (read
    // only) is met again by every later call.
    static std::mutex reportedMutex;
    static std::set<std::pair<dev_t, ino_t>> reported;
    bool first;
    {
        std::lock_guard lock(reportedMutex);
        first = reported.emplace(device, inode).second;
    }
    if (first)
        std::fprintf(stderr, "%s\n", damage.toLocal8Bit().constData());
    damaged = true;
    return rc;
}

} // namespace registry
