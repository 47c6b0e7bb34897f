// Files mapped at a fixed size: created full of zeros, replaced when their
// size is wrong, and nothing else touched.
#include "platform/ipc/MappedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

using ipc::MappedFile;

namespace {

// Size for the mappings opened in full; the wrong-size cases below are empty, smaller and one byte
// larger than it.
constexpr std::size_t Size = 867016;

class MappedFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    // A file that cannot be opened yields a marker text, so comparisons with expected contents
    // fail visibly instead of matching an empty array.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // ASSERT_TRUE here leaves only this helper, not the calling test.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Each test gets its own fresh temporary folder, removed with the fixture.
    QTemporaryDir m_dir;
};

// A new file comes back full of zeros at the requested size, readable and writable by its owner
// alone. Whatever was used while creating it is gone, leaving one entry in the folder.
TEST_F(MappedFileTest, ANewFileHasTheSizeInZerosForItsOwnerOnly)
{
    auto file = MappedFile::Open(path("new.log"), Size, MappedFile::Access::ReadWrite);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->FileExisted());
    ASSERT_EQ(file->Size(), Size);
    const auto* bytes = static_cast<const unsigned char*>(file->Data());
    EXPECT_TRUE(std::all_of(bytes, bytes + Size, [](unsigned char b) { return b == 0; }));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(path("new.log")).constData(), &st), 0);
    EXPECT_EQ(std::size_t(st.st_size), Size);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1); // no temporary left
}

// Both mappings see the same bytes at once, and after FlushAsync a plain file read sees them too.
TEST_F(MappedFileTest, TwoMappingsOfOneFileShareTheBytesAndKeepThemOnDisk)
{
    auto a = MappedFile::Open(path("shared.log"), 4096, MappedFile::Access::ReadWrite);
    auto b = MappedFile::Open(path("shared.log"), 4096, MappedFile::Access::ReadWrite);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(b->FileExisted());
    std::memcpy(static_cast<char*>(a->Data()) + 100, "seen", 4);
    EXPECT_EQ(std::memcmp(static_cast<const char*>(b->Data()) + 100, "seen", 4), 0);
    a->FlushAsync();
    EXPECT_EQ(contents(path("shared.log")).mid(100, 4), "seen");
}

TEST_F(MappedFileTest, AFileOfAnotherSizeIsReplacedByAnEmptyOne)
{
    // Empty, shorter and longer files are each replaced by exactly Size zero bytes, which Replaced
    // reports.
    for (const int wrong : {0, 1000, int(Size) + 1}) {
        const QString file = path(QStringLiteral("wrong%1.log").arg(wrong));
        write(file, QByteArray(wrong, 'x'));
        auto mapped = MappedFile::Open(file, Size, MappedFile::Access::ReadWrite);
        ASSERT_TRUE(mapped) << wrong;
        EXPECT_TRUE(mapped->Replaced());
        EXPECT_EQ(contents(file), QByteArray(int(Size), '\0'));
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A folder, a symbolic link or a missing parent folder makes Open fail without changing anything
// on disk; the error text is filled when asked for.
TEST_F(MappedFileTest, WhatIsNoFileIsLeftAlone)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(path("folder.log/inside")));
    EXPECT_FALSE(MappedFile::Open(path("folder.log"), Size, MappedFile::Access::ReadWrite));
    EXPECT_TRUE(QDir(path("folder.log/inside")).exists());

    // A link where the file should be: neither it nor its target changes.
    write(path("target"), "keep me");
    ASSERT_TRUE(QFile::link(path("target"), path("link.log")));
    QString error;
    EXPECT_FALSE(MappedFile::Open(path("link.log"), Size, MappedFile::Access::ReadWrite, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(path("target")), "keep me");
    EXPECT_TRUE(QFileInfo(path("link.log")).isSymLink());

    // A folder that does not exist is not made.
    EXPECT_FALSE(MappedFile::Open(path("missing/x.log"), Size, MappedFile::Access::ReadWrite));
    EXPECT_FALSE(QDir(path("missing")).exists());
}

// Read-only access neither creates a missing file nor replaces one of the wrong size; it maps only
// a file already of the requested size.
TEST_F(MappedFileTest, ReadingOnlyCreatesAndReplacesNothing)
{
    EXPECT_FALSE(MappedFile::Open(path("absent.log"), Size, MappedFile::Access::ReadOnly));
    EXPECT_FALSE(QFile::exists(path("absent.log")));
    write(path("short.log"), "short");
    EXPECT_FALSE(MappedFile::Open(path("short.log"), Size, MappedFile::Access::ReadOnly));
    EXPECT_EQ(contents(path("short.log")), "short");

    write(path("right.log"), QByteArray(4096, 'r'));
    auto mapped = MappedFile::Open(path("right.log"), 4096, MappedFile::Access::ReadOnly);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(static_cast<const char*>(mapped->Data())[4095], 'r');
}

} // namespace
