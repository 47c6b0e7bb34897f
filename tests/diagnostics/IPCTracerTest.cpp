// The shared trace list in one process: its file, its ring and its reads.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"
#include "platform/ipc/MappedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Each test gets its own temporary folder, so the ring file starts absent and the fixed object
// names never meet another test's file.
class TIPCTracerTest : public ::testing::Test {
protected:
    QString logFile() const { return m_dir.path() + "/LumTest.log"; }

    std::unique_ptr<TIPCTracer> open(TIPCTracer::Access access = TIPCTracer::Access::ReadWrite) const
    {
        // Buffer, mutex and event names plus the file path; access defaults to ReadWrite, and
        // ReadOnly opens must never write.
        return std::make_unique<TIPCTracer>("TEST_TRACE_BUFFER", "TEST_TRACE_MUTEX", "TEST_TRACE_EVENT", logFile(), 1,
                                            access);
    }

    // The ring's bytes as another process maps them, to set up and inspect.
    TTraceEntrys& raw()
    {
        // Mapped once on first use and kept; writes through it reach the same bytes the tracer
        // uses, as another process's would.
        if (!m_raw)
            m_raw = ipc::MappedFile::Open(logFile(), sizeof(TTraceEntrys), ipc::MappedFile::Access::ReadWrite);
        return *static_cast<TTraceEntrys*>(m_raw->Data());
    }

    QByteArray fileBytes() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int countFlags(const TTraceEntrys& list)
    {
        // Counts unread flags, one byte per slot, where 1 means the entry has not been read yet.
        return int(std::count(std::begin(list.NewEntry), std::end(list.NewEntry), 1));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ipc::MappedFile> m_raw;
};

TEST_F(TIPCTracerTest, ANewLogFileIsTheRingsSizeInZerosForItsOwnerOnly)
{
    auto tracer = open();
    ASSERT_TRUE(tracer->Usable()) << tracer->OpenError().toStdString();
    // The file holds the header and flags in 3016 bytes, then 3000 entries of 288 bytes: 3016 +
    // 3000 * 288 = 867016, all zero when new.
    EXPECT_EQ(fileBytes(), QByteArray(867016, '\0'));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(logFile()).constData(), &st), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TIPCTracerTest, ALogFileOfAnotherSizeIsReplacedAndItsNeighboursStay)
{
    QFile bad(logFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(1000, 'x'));
    bad.close();
    QFile neighbour(m_dir.path() + "/LumOther.log");
    ASSERT_TRUE(neighbour.open(QIODevice::WriteOnly));
    neighbour.write("other");
    neighbour.close();

    auto tracer = open();
    ASSERT_TRUE(tracer->Usable());
    EXPECT_EQ(fileBytes(), QByteArray(867016, '\0'));
    ASSERT_TRUE(neighbour.open(QIODevice::ReadOnly));
    EXPECT_EQ(neighbour.readAll(), "other");
    // Exactly the log and its neighbour remain, so replacing the file leaves no extra file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(TIPCTracerTest, EntriesLieInTheFileInTheLittleEndianLayout)
{
    auto tracer = open();
    tracer->Add(u"Module", u"Object", u"first");
    tracer->Add(u"Module", u"Object", QString::fromUtf8("zweite Zeile \u00E4"));
    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 867016);
    // Reads an int32 at a byte offset, converted from little-endian.
    const auto at = [&](int offset) { return qFromLittleEndian<qint32>(bytes.constData() + offset); };
    EXPECT_EQ(at(0), 2); // Count
    EXPECT_EQ(at(4), 2); // LineNr
    EXPECT_EQ(at(8), 2); // ContinuousNr
    // The flag array starts at byte 12: slots 1 and 2 are unread, slot 3 is unused.
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ(bytes[14], 0);
    // Slot 1 begins at 3016, so slot 2 begins one entry of 288 bytes later, at 3304.
    const int slot2 = 3016 + 288;
    EXPECT_EQ(at(slot2), 2);
    EXPECT_EQ(at(slot2 + 4), 0);
    const double time = qFromLittleEndian<double>(bytes.constData() + slot2 + 8);
    EXPECT_GT(time, 40000.0); // some day after the year 2009
    // Text fields are zero-terminated UTF-8: module at +16, object at +51, message at +86, where ä
    // becomes C3 A4.
    EXPECT_EQ(bytes.mid(slot2 + 16, 7), QByteArray("Module\0", 7));
    EXPECT_EQ(bytes.mid(slot2 + 51, 7), QByteArray("Object\0", 7));
    EXPECT_EQ(bytes.mid(slot2 + 86, 17), QByteArray("zweite Zeile \xC3\xA4\0", 17));
    EXPECT_EQ(bytes.mid(slot2 + 286, 2), QByteArray(2, '\0'));
}

TEST_F(TIPCTracerTest, TheRingWrapsAfter3000EntriesAndTheNumbersAfter100000000)
{
    auto tracer = open();
    for (int i = 1; i <= 3001; ++i)
        tracer->Add(u"M", u"O", QString::number(i));
    TEntry last = tracer->lastAddedEntry();
    EXPECT_EQ(last.Nr, 3001u);
    EXPECT_STREQ(last.Msg, "3001");
    // Count stops at 3000, and LineNr is the 1-based slot of the newest entry, so entry 3001
    // overwrote slot 1.
    EXPECT_EQ(raw().Count, 3000);
    EXPECT_EQ(raw().LineNr, 1);
    EXPECT_EQ(raw().Entry[0].Nr, 3001u);

    raw().ContinuousNr = 99999998;
    tracer->Add(u"M", u"O", u"a");
    tracer->Add(u"M", u"O", u"b");
    tracer->Add(u"M", u"O", u"c");
    // Numbers run to 100000000 and then start again at 1.
    EXPECT_EQ(raw().ContinuousNr, 1);
    EXPECT_EQ(raw().Entry[1].Nr, 99999999u);
    EXPECT_EQ(raw().Entry[2].Nr, 100000000u);
    EXPECT_EQ(raw().Entry[3].Nr, 1u);

    // Oldest first by slot: the entries numbered 100000000 ("00000000") and
    // 1 come after 99999999, not before everything else.
    QStringList lines;
    // Entries 1..3000 filled slots 1..3000, entry 3001 took slot 1, and the next three took slots
    // 2 to 4. Reading from slot 5 on gives 2996 lines, then slot 1 at index 2996 and slots 2 to 4
    // at indices 2997 to 2999.
    tracer->CopyAllEntrysToList(&lines);
    ASSERT_EQ(lines.size(), 3000);
    EXPECT_TRUE(lines[0].startsWith("00000005")) << lines[0].toStdString();
    EXPECT_TRUE(lines[2996].startsWith("00003001"));
    EXPECT_TRUE(lines[2997].startsWith("99999999"));
    EXPECT_TRUE(lines[2998].startsWith("00000000"));
    EXPECT_TRUE(lines[2999].startsWith("00000001"));
    EXPECT_TRUE(lines[2999].endsWith(" c"));
}

// Each read follows three new entries. After the clearing reads, the next three reads each leave 3
// more unread, so 9 are unread and 15 entries exist when the final GetAllEntrys copies them.
TEST_F(TIPCTracerTest, FullReadsMarkEverythingSeenAndOtherReadsNothing)
{
    auto tracer = open();
    auto copy = std::make_unique<TTraceEntrys>();
    const auto addThree = [&] {
        for (int i = 0; i < 3; ++i)
            tracer->Add(u"M", u"O", u"x");
    };
    struct Read {
        const char* name;
        std::function<void()> read;
        bool clears;
    };
    const Read reads[] = {
        {"GetAllEntrys", [&] { tracer->GetAllEntrys(*copy); }, true},
        {"CopyAllEntrysToList", [&] { tracer->CopyAllEntrysToList(nullptr); }, true},
        {"lastAddedEntry", [&] { tracer->lastAddedEntry(); }, false},
        {"PeekAllEntrys", [&] { EXPECT_TRUE(tracer->PeekAllEntrys(*copy)); }, false},
        {"read-only CopyAllEntrysToList",
         [&] {
             QStringList lines;
             open(TIPCTracer::Access::ReadOnly)->CopyAllEntrysToList(&lines);
             // A read-only list sees one line per filled slot, at most 3000.
             EXPECT_EQ(lines.size(), std::min(raw().Count, 3000));
         },
         false},
    };
    for (const Read& r : reads) {
        addThree();
        ASSERT_GT(countFlags(raw()), 0);
        const int before = countFlags(raw());
        r.read();
        EXPECT_EQ(countFlags(raw()), r.clears ? 0 : before) << r.name;
    }
    tracer->GetAllEntrys(*copy);
    EXPECT_EQ(copy->Count, 15);
    EXPECT_EQ(countFlags(*copy), 9); // the copy holds the flags as they were
}

TEST_F(TIPCTracerTest, ReadingOnlyNeverWritesNorCreates)
{
    // A read-only open of a missing file is unusable and does not create the file.
    auto absent = open(TIPCTracer::Access::ReadOnly);
    EXPECT_FALSE(absent->Usable());
    EXPECT_FALSE(QFile::exists(logFile()));

    open()->Add(u"M", u"O", u"kept");
    const QByteArray before = fileBytes();
    auto reader = open(TIPCTracer::Access::ReadOnly);
    ASSERT_TRUE(reader->Usable());
    // Add and Clear through a read-only list are ignored, and even a full read leaves the bytes,
    // flags included, unchanged.
    reader->Add(u"M", u"O", u"refused");
    reader->Clear();
    auto copy = std::make_unique<TTraceEntrys>();
    reader->GetAllEntrys(*copy);
    EXPECT_EQ(copy->Count, 1);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(TIPCTracerTest, ClearEmptiesTheRingAndNumbersStartAgain)
{
    auto tracer = open();
    for (int i = 0; i < 5; ++i)
        tracer->Add(u"M", u"O", u"x");
    tracer->Clear();
    EXPECT_EQ(fileBytes(), QByteArray(867016, '\0'));
    tracer->Add(u"M", u"O", u"again");
    EXPECT_EQ(tracer->lastAddedEntry().Nr, 1u);
    // A second list opened on the same file sees the cleared numbering at once.
    EXPECT_EQ(open()->lastAddedEntry().Nr, 1u); // a second list of the file sees it at once
}

TEST_F(TIPCTracerTest, AListWithoutFileAcceptsEverythingWithoutEffect)
{
    // A folder at the file's path makes the open fail; every call then returns without touching
    // its output, and the folder is left in place.
    ASSERT_TRUE(QDir().mkpath(logFile() + "/inside")); // a folder where the file should be
    auto tracer = open();
    EXPECT_FALSE(tracer->Usable());
    EXPECT_FALSE(tracer->OpenError().isEmpty());
    tracer->Add(u"M", u"O", u"lost");
    tracer->Clear();
    auto copy = std::make_unique<TTraceEntrys>();
    copy->Count = 77;
    tracer->GetAllEntrys(*copy);
    EXPECT_EQ(copy->Count, 77);
    QStringList lines{"untouched"};
    tracer->CopyAllEntrysToList(&lines);
    EXPECT_EQ(lines, QStringList{"untouched"});
    EXPECT_EQ(tracer->lastAddedEntry().Nr, 0u);
    EXPECT_TRUE(QDir(logFile() + "/inside").exists());
}

TEST_F(TIPCTracerTest, ADamagedHeadIsWrittenOnSafely)
{
    struct Case {
        std::int32_t count;
        std::int32_t lineNr;
        std::int32_t continuousNr;
        int slot; // where the next entry goes
        std::uint32_t nr;
    };
    // Expected results after forged header values: a negative or too large Count, or INT32_MIN,
    // makes the next entry go to slot 1 with number 1. A full ring takes LineNr + 1, and 100000000
    // wraps to 1. While the ring fills, the slot follows Count (5 gives slot 6), not LineNr.
    const Case cases[] = {
        {-5, -9, -3, 1, 1},
        {INT32_MAX, INT32_MAX, INT32_MAX, 1, 1},
        {INT32_MIN, 2999, 100000000, 1, 1},
        {3000, 2999, 100000000, 3000, 1},
        {12, 12, 41, 13, 42},
        {5, 100, 7, 6, 8}, // LineNr disagrees while the ring fills
    };
    auto tracer = open();
    for (const Case& c : cases) {
        raw().Count = c.count;
        raw().LineNr = c.lineNr;
        raw().ContinuousNr = c.continuousNr;
        tracer->Add(u"M", u"O", u"after damage");
        EXPECT_EQ(raw().LineNr, c.slot);
        EXPECT_EQ(raw().ContinuousNr, std::int32_t(c.nr));
        EXPECT_GE(raw().Count, 1);
        EXPECT_LE(raw().Count, 3000);
        EXPECT_EQ(raw().Entry[c.slot - 1].Nr, c.nr);
        QStringList lines;
        tracer->CopyAllEntrysToList(&lines);
        // Even after damage, a listing never has more lines than slots.
        EXPECT_LE(lines.size(), 3000);
    }
}

} // namespace
