// Object names become file names in the user's own folder.
#include "platform/ipc/Namespace.h"
#include "platform/ipc/SharedObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Names get the o- prefix, and slashes, backslashes, spaces, percent signs and non-ASCII
// characters are percent-escaped as UTF-8 bytes (Ä gives %C3%84), so Global\REGSYNC and
// Global_REGSYNC stay apart. Only a leading dot is escaped, so no file is hidden or names a parent
// folder.
TEST(NamespaceTest, NamesBecomeFileNamesThatStayInTheFolderAndNeverMeet)
{
    struct Case {
        QString name;
        QString file;
    };
    const Case cases[] = {
        {"DEBUG_TRACE_MUTEX", "o-DEBUG_TRACE_MUTEX"},
        {"Global\\REGSYNC", "o-Global%5CREGSYNC"},
        {"Global_REGSYNC", "o-Global_REGSYNC"},
        {"../../etc/passwd", "o-%2E.%2F..%2Fetc%2Fpasswd"},
        {".hidden", "o-%2Ehidden"},
        {"a b%", "o-a%20b%25"},
        {QString::fromUtf8("Ä"), "o-%C3%84"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ipc::FileNameForObject(c.name), c.file) << c.name.toStdString();
        EXPECT_FALSE(ipc::FileNameForObject(c.name).contains(u'/'));
    }
    // A 300-character name gives no file name at all.
    EXPECT_TRUE(ipc::FileNameForObject(QString(300, u'x')).isEmpty());
}

TEST(NamespaceTest, ObjectFolderIsTheUsersOwnBelowTheMovedNamespace)
{
    QString error;
    const QString folder = ipc::ObjectFolder(&error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    // The folder is objects under the namespace variable's path, private to the effective user
    // (mode 0700); logs go to logs/ beside it, with a trailing slash.
    EXPECT_EQ(folder, QFile::decodeName(qgetenv(ipc::NamespaceVariable)) + "/objects");
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(ipc::LogFolderOverride(), QFile::decodeName(qgetenv(ipc::NamespaceVariable)) + "/logs/");
}

TEST(NamespaceTest, AFileWhereTheFolderShouldBeStopsEveryObjectAndStaysAsItIs)
{
    const QByteArray saved = qgetenv(ipc::NamespaceVariable);
    const QString moved = QFile::decodeName(saved) + "/blocked";
    ASSERT_TRUE(QDir().mkpath(moved));
    QFile blocker(moved + "/objects");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    // The namespace now points at a folder whose objects entry is a plain file. The folder cannot
    // be made, so every object open fails with an error, while the file keeps its bytes.
    qputenv(ipc::NamespaceVariable, QFile::encodeName(moved));

    QString error;
    EXPECT_TRUE(ipc::ObjectFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ipc::SharedObject::Open("x", ipc::ObjectKind::Memory, 16, ipc::SharedObject::Mode::OpenOrCreate,
                                         nullptr, &error));
    // Restores the namespace before the last check so later tests use the usual folder.
    qputenv(ipc::NamespaceVariable, saved);
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "not a folder");
}

} // namespace
