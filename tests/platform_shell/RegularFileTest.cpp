// Opening a named file for reading: whatever the name stands for, the open
// returns at once, and anything but a regular file is refused with what it
// is.
#include "platform/shell/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The open in a thread of its own, so that an open that blocks fails the
// test instead of hanging it; the watchdog is generous, it times nothing.
std::pair<int, QString> openWithWatchdog(const QString& path)
{
    // std::launch::async puts the open on its own thread at once, so a blocked open stalls only
    // that thread and the main thread can stop waiting after the timeout.
    auto opened = std::async(std::launch::async, [path] {
        QString why;
        const int fd = shell::OpenRegularFile(path, &why);
        return std::make_pair(fd, why);
    });
    if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // ADD_FAILURE records the failure but lets the test go on, so the writer below can still
        // release the stuck open.
        ADD_FAILURE() << path.toStdString() << ": the open did not return";
        // Let the blocked open go on: a writer ends it.
        QFile writer(path);
        (void)writer.open(QIODevice::WriteOnly);
    }
    // get() waits for the thread to finish and hands back its pair; after a timeout it returns
    // only once the writer has let the open complete.
    return opened.get();
}

TEST(RegularFileTest, OnlyRegularFilesOpenAndEverythingElseSaysWhatItIs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plan.json");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    const QString fifo = dir.filePath("fifo");
    // A FIFO opened for reading normally blocks until a writer appears, so this entry is the one
    // the watchdog is there for.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.filePath("sock");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // The name must be strictly shorter than sun_path; the address was zero-initialised, so the
    // byte after the copied name stays the terminating zero.
    ASSERT_LT(std::size_t(socketName.size()), sizeof address.sun_path);
    std::copy(socketName.begin(), socketName.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QString loop = dir.filePath("loop");
    // loop is made to point at loop2 before loop2 exists, then loop2 points back at loop, which
    // closes the cycle.
    ASSERT_TRUE(QFile::link(dir.filePath("loop2"), loop));
    ASSERT_TRUE(QFile::link(loop, dir.filePath("loop2")));
    const QString dangling = dir.filePath("dangling");
    // Nothing named gone is ever created, so this link never resolves.
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dangling));
    const QString linkToFile = dir.filePath("link");
    ASSERT_TRUE(QFile::link(file, linkToFile));

    const struct {
        QString path;
        const char* reason; // empty: opens
    } cases[] = {
        {file, ""},
        {linkToFile, ""},
        {fifo, "it is a FIFO (named pipe), not a file"},
        {dir.path(), "it is a folder, not a file"},
        {QStringLiteral("/dev/zero"), "it is a device, not a file"},
        {QStringLiteral("/dev/null"), "it is a device, not a file"},
        {socketPath, "it is a socket, not a file"},
        {loop, "it is a symbolic-link loop"},
        {dangling, "it is a symbolic link to something that does not exist"},
        {dir.filePath("missing"), "it does not exist"},
        {QString(), "no file was named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto [fd, why] = openWithWatchdog(c.path);
        // An empty reason marks a path that must open; every other row expects -1 and exactly that
        // wording.
        if (*c.reason == '\0') {
            ASSERT_GE(fd, 0) << why.toStdString();
            // The returned descriptor must be in ordinary blocking mode, whatever flags the open
            // itself used.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "a regular file reads as usual";
            char text[2] = {};
            // The file holds the two bytes {} so a full read returns 2, also through the symbolic
            // link.
            EXPECT_EQ(::read(fd, text, 2), 2);
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(why.toStdString(), c.reason);
        }
    }
    ::close(sock);
}

// ReadRegularFile reads at most limit + 1 bytes: with a limit of 10, the 100-byte file gives 11
// bytes, which shows it is too long without reading all of it; with 1000 it gives all 100.
TEST(RegularFileTest, ReadingStopsOneBeyondTheLimit)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("big");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
    }
    QByteArray bytes;
    QString why;
    ASSERT_TRUE(shell::ReadRegularFile(file, 10, bytes, &why)) << why.toStdString();
    EXPECT_EQ(bytes.size(), 11);
    ASSERT_TRUE(shell::ReadRegularFile(file, 1000, bytes, &why));
    EXPECT_EQ(bytes.size(), 100);
    // /dev/zero would never reach an end, so it must be refused as a device before any reading.
    EXPECT_FALSE(shell::ReadRegularFile(QStringLiteral("/dev/zero"), 10, bytes, &why));
    EXPECT_EQ(why, QStringLiteral("it is a device, not a file"));
}

} // namespace
