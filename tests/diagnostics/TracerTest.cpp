// The tracer: types, folders, the debug switch and what it writes.
#include "diagnostics/Tracer.h"
#include "diagnostics/TraceTypes.h"
#include "platform/ipc/Namespace.h"
#include "platform/registry/RegistryStore.h"
#include "utilities/ConfigConstants.h"
#include "utilities/MessageHook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects the messages shown while it lives.
class ShownMessages {
public:
    ShownMessages()
    {
        // SetMessageHook returns the hook it replaces; the destructor puts it back, so messages
        // after this object is gone go where they went before.
        m_previous = SetMessageHook([this](TMessageKind kind, const QString&, const QString& text) {
            kinds.append(kind);
            texts.append(text);
        });
    }
    ~ShownMessages() { SetMessageHook(m_previous); }

    QList<TMessageKind> kinds;
    QStringList texts;

private:
    TMessageHook m_previous;
};

void setWriteDebugInfo(std::optional<int> value)
{
    // The key is opened with creation and write access. A value given is written as an integer,
    // and std::nullopt deletes the value so the tracer finds it absent.
    auto key = registry::Key::Open(cfgRootModules[1], cfgKeyKernel, true, registry::Key::Access::Write);
    ASSERT_TRUE(key);
    if (value)
        ASSERT_TRUE(key->WriteInteger("WriteDebugInfo", *value));
    else
        key->DeleteValue("WriteDebugInfo");
}

QStringList linesOf(TTracer& tracer)
{
    QStringList lines;
    tracer.CopyAllEntrysToList(&lines);
    return lines;
}

class TTracerTest : public ::testing::Test {
protected:
    // Every case counts the lines it wrote: the logs other tests of this
    // program left in the common folder go first.
    void SetUp() override
    {
        const QDir folder(CommonTraceFolder());
        for (const QString& name : folder.entryList({QStringLiteral("Lum*.log")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(folder.filePath(name))) << name.toStdString();
    }
    // The switch is removed after each case, so a value set here never turns debug lines on in
    // other tests.
    void TearDown() override { setWriteDebugInfo(std::nullopt); }

    // The fixed module and object names appear in every line such a tracer writes.
    static std::unique_ptr<TTracer> make(TTracerTyp typ)
    {
        auto tracer = std::make_unique<TTracer>();
        tracer->SetFilePath(tpCommonProgFiles);
        tracer->SetTracerTyp(typ);
        tracer->SetModuleName("KernelClient");
        tracer->SetObjectName("TLumKernelCli");
        return tracer;
    }
};

TEST_F(TTracerTest, DebugLinesNeedWriteDebugInfo)
{
    struct Case {
        std::optional<int> value;
        bool written;
    };
    // Absent or 0 writes no debug line; any other integer writes both.
    const Case cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {7, true}};
    for (const Case& c : cases) {
        setWriteDebugInfo(c.value);
        ShownMessages shown;
        auto tracer = make(tDebug);
        tracer->Clear();
        tracer->WriteMsg("debug line");
        tracer->WriteFormatMsg("n=%d", {5});
        EXPECT_EQ(linesOf(*tracer).size(), c.written ? 2 : 0) << (c.value ? *c.value : -1);
        // Debug lines are dropped silently: no message is shown whether they are written or not.
        EXPECT_TRUE(shown.texts.isEmpty());
    }
    // A text where an integer belongs counts as absent.
    auto key = registry::Key::Open(cfgRootModules[1], cfgKeyKernel, true, registry::Key::Access::Write);
    // The string is removed again by TearDown.
    ASSERT_TRUE(key->WriteString("WriteDebugInfo", "1"));
    EXPECT_FALSE(TTracer().DebugOn());
}

TEST_F(TTracerTest, OtherTypesAlwaysWriteIntoTheirOwnFileInTheCommonFolder)
{
    auto error = make(tError);
    auto log = make(tLog);
    // WriteMsg does no formatting, so "%s" stays literal. WriteFormatMsg turns "%%" into "%".
    error->WriteMsg("100% literal %s");
    log->WriteFormatMsg("%s has %d items, 100%%", {"list", 3});
    const QString folder = CommonTraceFolder();
    EXPECT_EQ(folder, ipc::LogFolderOverride());
    // Both logs have the same size after a single line each: the file is made at the ring's full
    // size.
    EXPECT_EQ(QFileInfo(folder + "LumError.log").size(), 867016);
    EXPECT_EQ(QFileInfo(folder + cfgLogFile).size(), 867016);
    const QStringList errorLines = linesOf(*error);
    ASSERT_EQ(errorLines.size(), 1);
    EXPECT_TRUE(errorLines[0].endsWith("KernelClient                  TLumKernelCli                 100% literal %s"));
    EXPECT_TRUE(linesOf(*log).value(0).endsWith(" list has 3 items, 100%"));
}

TEST_F(TTracerTest, FormatsTextsAndIntegersAndLeavesTheRestAlone)
{
    struct Case {
        const char* format;
        QVariantList args;
        const char* text;
    };
    // %x writes upper-case hex (255 gives FF). A conversion with no argument left, an unknown one
    // and a lone % are copied as they stand. An argument's own text is not scanned again.
    const Case cases[] = {
        {"%s=%d", {"a", -12}, "a=-12"}, {"%u %x", {7, 255}, "7 FF"}, {"%d %d", {1}, "1 %d"}, // no argument left
        {"%q %", {}, "%q %"},           {"100%%", {}, "100%"},       {"%s", {"%d"}, "%d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTracer::FormatMsg(c.format, c.args), QString::fromLatin1(c.text)) << c.format;
}

TEST_F(TTracerTest, SettingTheSameTypeKeepsTheListAndTheFolderOnlyCountsForTheNextType)
{
    auto tracer = make(tInfoLog);
    TIPCTracer* const list = tracer->Trace();
    ASSERT_TRUE(list);
    // Setting the same type again keeps the same list object.
    tracer->SetTracerTyp(tInfoLog);
    EXPECT_EQ(tracer->Trace(), list);

    QTemporaryDir elsewhere;
    // The folder set after the type does not move the list; its lines still go to the common
    // folder.
    tracer->SetFilePath(tpApplication);
    EXPECT_EQ(tracer->Trace(), list);
    tracer->WriteMsg("still in the common folder");
    EXPECT_EQ(linesOf(*tracer).size(), 1);
    EXPECT_TRUE(QFile::exists(CommonTraceFolder() + "LumInfoLog.log"));

    tracer->SetTracerTyp(tNone);
    EXPECT_EQ(tracer->Trace(), nullptr);
}

TEST_F(TTracerTest, ACustomLogGoesToItsOwnPath)
{
    QTemporaryDir dir;
    auto tracer = std::make_unique<TTracer>();
    // The custom path is set before the type; the file is then made at the ring's size.
    tracer->SetCustomLogFile(dir.path() + "/custom.trace");
    tracer->SetTracerTyp(tCustomLog);
    tracer->WriteMsg("custom");
    EXPECT_EQ(QFileInfo(dir.path() + "/custom.trace").size(), 867016);
    EXPECT_EQ(linesOf(*tracer).size(), 1);
}

TEST_F(TTracerTest, WithoutAListThePersonIsToldAndReadsDoNothing)
{
    ShownMessages shown;
    TTracer tracer;
    tracer.SetModuleName("Mod");
    tracer.SetObjectName("Obj");
    // Without a type there is no list. Each write shows an error naming module and object, while
    // CopyAllEntrysToList and Clear leave everything as it was.
    tracer.WriteMsg("lost");
    tracer.WriteFormatMsg("%s", {"lost too"});
    ASSERT_EQ(shown.texts.size(), 2);
    EXPECT_EQ(shown.kinds[0], TMessageKind::mkError);
    EXPECT_EQ(shown.texts[0], "Tracer is not assigned. ModuleName = Mod ObjectName = Obj");
    QStringList lines{"kept"};
    tracer.CopyAllEntrysToList(&lines);
    tracer.Clear();
    EXPECT_EQ(lines, QStringList{"kept"});
}

// A log folder of its own for one test, given back after it.
class OwnLogFolder {
public:
    // The base is a fresh temporary folder whose "logs" subfolder does not exist yet. The
    // destructor sets the variable back to the value it had.
    OwnLogFolder() : m_old(qgetenv("FOCIMO_IPC_DIR")) { qputenv("FOCIMO_IPC_DIR", QFile::encodeName(m_base.path())); }
    ~OwnLogFolder() { qputenv("FOCIMO_IPC_DIR", m_old); }
    QString logs() const { return m_base.path() + "/logs"; }

private:
    QTemporaryDir m_base;
    QByteArray m_old;
};

bool allZero(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // True only for a file that opens, has exactly `size` bytes, and holds nothing but zeros,
    // meaning the tracer wrote nothing into it.
    return bytes.size() == size && bytes.count('\0') == size;
}

// Trace lines go nowhere another user could have prepared: not through a
// link to a folder, nor into another user's folder or file, where that user
// would read them. The tests with another user's files need root.
TEST_F(TTracerTest, LogsGoNowhereAnotherUserMadeOrCanChange)
{
    OwnLogFolder own;
    QTemporaryDir elsewhere;
    // With the log folder a link to another folder, the tracer must refuse, name the link in its
    // error, and put nothing behind it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), own.logs()));
    auto tracer = make(tError);
    tracer->WriteMsg("secret");
    EXPECT_FALSE(tracer->Trace()->Usable());
    EXPECT_TRUE(tracer->Trace()->OpenError().contains("link")) << tracer->Trace()->OpenError().toStdString();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // The tracer is destroyed before the link it was refused by is removed.
    tracer.reset();
    ASSERT_TRUE(QFile::remove(own.logs()));

    // A folder of ours that others may write into is closed to them.
    ASSERT_TRUE(QDir().mkdir(own.logs()));
    // A folder with mode 0777 is still used, but the tracer removes its group and other write
    // bits.
    ASSERT_EQ(::chmod(QFile::encodeName(own.logs()).constData(), 0777), 0);
    tracer = make(tError);
    tracer->WriteMsg("mine");
    EXPECT_TRUE(tracer->Trace()->Usable()) << tracer->Trace()->OpenError().toStdString();
    EXPECT_EQ(QFileInfo(own.logs()).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    tracer.reset();
    ASSERT_TRUE(QDir(own.logs()).removeRecursively());

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const auto giveAway = [&](const QString& path) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        // Folders go to nobody with mode 0700 and files with 0666, so a file is writable by anyone
        // yet owned by another user.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0700 : 0666), 0);
    };
    // The log folder made by another user.
    ASSERT_TRUE(QDir().mkdir(own.logs()));
    giveAway(own.logs());
    tracer = make(tError);
    tracer->WriteMsg("secret");
    EXPECT_FALSE(tracer->Trace()->Usable());
    EXPECT_TRUE(QDir(own.logs()).isEmpty());
    tracer.reset();
    ASSERT_TRUE(QDir(own.logs()).removeRecursively());

    // Log files made by another user in our folder: one of the ring's size
    // and one of another size, which would otherwise be replaced.
    ASSERT_TRUE(QDir().mkdir(own.logs()));
    // Both a file of the ring's size and one of 1000 bytes must stay zero-filled and owned by
    // nobody, while the tracer refuses them and names the other user.
    for (qint64 size : {qint64(TIPCTracer::FileSize), qint64(1000)}) {
        SCOPED_TRACE(size);
        const QString file = own.logs() + "/LumError.log";
        QFile planted(file);
        // resize fills the new file with zeros.
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly) && planted.resize(size));
        planted.close();
        giveAway(file);
        tracer = make(tError);
        tracer->WriteMsg("secret");
        EXPECT_FALSE(tracer->Trace()->Usable());
        EXPECT_TRUE(tracer->Trace()->OpenError().contains("another user"))
            << tracer->Trace()->OpenError().toStdString();
        EXPECT_TRUE(allZero(file, size));
        EXPECT_EQ(QFileInfo(file).ownerId(), nobody->pw_uid);
        tracer.reset();
        ASSERT_TRUE(QFile::remove(file));
    }

    // A custom log in another user's folder.
    QTemporaryDir theirs;
    // Running as root, the tracer could create the file; that it does not exist afterwards shows
    // the tracer refused the folder on its own check.
    giveAway(theirs.path());
    tracer = std::make_unique<TTracer>();
    tracer->SetCustomLogFile(theirs.path() + "/custom.trace");
    tracer->SetTracerTyp(tCustomLog);
    tracer->WriteMsg("secret");
    EXPECT_FALSE(tracer->Trace()->Usable());
    EXPECT_FALSE(QFile::exists(theirs.path() + "/custom.trace"));
}

} // namespace
