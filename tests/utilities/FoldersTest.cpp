/*
 * Checks how the folder helpers turn a numbered kind into a path and how the wait helpers search
 * for files by wildcard pattern. Each kind is read with and without a trailing delimiter, and
 * kinds outside the table fall back to the root.
 */
#include "utilities/Folders.h"
#include "utilities/ConfigConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Folders, KindsAndTheDelimiterRule)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    struct Case {
        int kind;
        QString path;
    };
    // Kinds with a fixed expected path; with the delimiter flag each gains exactly one trailing
    // slash.
    const Case cases[] = {
        {0, "/etc"},
        {4, "/etc/Media"},
        {6, "/var/lib/" + cfgCompanyName},
        {8, "/opt/" + cfgCompanyName + "/" + cfgProgramName},
        {10, QCoreApplication::applicationDirPath()},
        {11, "/var/lib"},
        {12, data},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSystemFolder(c.kind, false), c.path) << c.kind;
        EXPECT_EQ(GetSystemFolder(c.kind, true), c.path + "/") << c.kind;
    }
    EXPECT_TRUE(GetSystemFolder(7, false).endsWith("/drivers"));
    EXPECT_FALSE(GetSystemFolder(9, false).isEmpty());
    EXPECT_FALSE(GetSystemFolder(5, true).endsWith("//"));
    // Kinds below zero or past the table give "/" either way, so the flag never adds a second
    // slash.
    for (int unknown : {-1, 13, 99}) {
        EXPECT_EQ(GetSystemFolder(unknown, true), "/");
        EXPECT_EQ(GetSystemFolder(unknown, false), "/");
    }
    EXPECT_EQ(GetSpecialFolder(nullptr, 0x24), "/etc/");
    EXPECT_EQ(GetSpecialFolder(nullptr, 12345), "");
}

TEST(Folders, WaitFileExistsAndGoneWithPatterns)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("report [1].log");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_TRUE(WaitFileExists(file, 0));
    EXPECT_TRUE(WaitFileExists(dir.filePath("*.log"), 0));
    EXPECT_TRUE(WaitFileExists(dir.filePath("report ?1?.*"), 0)); // brackets are plain characters
    EXPECT_FALSE(WaitFileExists(dir.filePath("*.txt"), 0));
    EXPECT_TRUE(WaitFileGone(dir.filePath("*.txt"), 0));
    // The file still matches "report*" after the two retries, so WaitFileGone reports failure.
    EXPECT_FALSE(WaitFileGone(dir.filePath("report*"), 2));
    EXPECT_FALSE(WaitFileExists(dir.filePath("nodir/*.log"), 0));

    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(WaitFileExists(dir.filePath("missing.txt"), 3));
    // The count of 3 asks for searches after the first one, each followed by a pause; the lower
    // bound stays under the sum of those pauses.
    EXPECT_GE(t.elapsed(), 25); // three further searches, 10 ms after each
}

} // namespace
