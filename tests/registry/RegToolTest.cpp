// focimo-reg as an administrator runs it: a real process on the same stores.
#include "platform/registry/RegistryStore.h"
#include "platform/shell/AtomicFile.h"
#include "registry/RegistryLock.h"
#include "tests/support/ChildProcess.h"
#include "utilities/ConfigConstants.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <csignal>

using registry::Key;

namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun regTool(const QStringList& args, QProcessEnvironment env = {}, const QByteArray& input = {})
{
    QProcess p;
    if (env.isEmpty())
        env = QProcessEnvironment::systemEnvironment();
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/focimo-reg", args);
    EXPECT_TRUE(p.waitForStarted(60000));
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class RegToolMultiProcessTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString cameras = "HKEY_CURRENT_USER\\" + cfgKeyGlobal + "WorkConfig\\";
};

TEST_F(RegToolMultiProcessTest, CopiesOneCameraToAnother)
{
    const QString path = cfgKeyGlobal + "WorkConfig\\Camera01";
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, path, true)->WriteString("Name", "Gate"));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, path + "\\Motion", true)->WriteInteger("Level", 3));
    const QString file = dir.filePath("camera.txt");

    ToolRun r = regTool({"export", cameras + "Camera01", "-o", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(),
              "\n[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01]\nName=\"Gate\"\n\n"
              "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01\\Motion]\n"
              "Level=dword:00000003\n");

    r = regTool({"import", file, "--target", cameras + "Camera02"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, path.chopped(2) + "02\\Motion").key->ReadInteger("Level"), 3);

    // Without a target the text goes back where it came from.
    ASSERT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, path));
    r = regTool({"import", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, path).key->ReadString("Name"), "Gate");
}

// The keys as export writes them, with the placeholder for the program's
// own key (with or without its separator), name the same keys.
TEST_F(RegToolMultiProcessTest, TakesThePlaceholderOfTheGlobalKey)
{
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, cfgKeyGlobal + "Kernel", true)->WriteInteger("Port", 80));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, cfgKeyGlobal, true)->WriteString("Top", "1"));
    const QString kernelText = "\n[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\Kernel]\nPort=dword:00000050\n";
    for (const QString& key :
         {QString("HKCU\\GLOBAL_REG_KEY\\Kernel"), QString("HKEY_CURRENT_USER\\global_reg_key\\Kernel\\")}) {
        SCOPED_TRACE(key.toStdString());
        const ToolRun r = regTool({"export", key});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, kernelText);
    }
    for (const QString& key : {QString("HKCU\\GLOBAL_REG_KEY"), QString("HKCU\\GLOBAL_REG_KEY\\")}) {
        SCOPED_TRACE(key.toStdString());
        const ToolRun r = regTool({"export", key});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("\n[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\]\nTop=\"1\"\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith(kernelText)) << r.out.toStdString();
    }
    ToolRun r = regTool({"compare", "HKCU\\GLOBAL_REG_KEY\\Kernel", "HKCU\\" + cfgKeyGlobal + "Kernel"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = regTool({"import", "-", "--target", "HKCU\\GLOBAL_REG_KEY\\Copy"}, {}, kernelText.toUtf8());
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, cfgKeyGlobal + "Copy").key->ReadInteger("Port"), 80);
}

// A complete export, of the program's key or of the whole root, goes whole
// below another key.
TEST_F(RegToolMultiProcessTest, ACompleteExportGoesWholeBelowATarget)
{
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, cfgKeyGlobal, true)->WriteString("Top", "1"));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, cfgKeyGlobal + "WorkConfig\\Camera01", true)->WriteString("Name", "Gate"));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, cfgKeyGlobal + "Kernel", true)->WriteInteger("Port", 80));
    const QString file = dir.filePath("complete.txt");
    ToolRun r = regTool({"export", "HKCU\\GLOBAL_REG_KEY", "-o", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = regTool({"import", file, "--target", "HKCU\\Restored"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Restored").key->ReadString("Top"), "1");
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Restored\\WorkConfig\\Camera01").key->ReadString("Name"), "Gate");
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Restored\\Kernel").key->ReadInteger("Port"), 80);
    r = regTool({"compare", "HKCU\\GLOBAL_REG_KEY", "HKCU\\Restored"});
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();

    r = regTool({"export", "HKCU", "-o", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = regTool({"import", file, "--target", "HKCU\\Whole"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Whole\\" + cfgKeyGlobal + "Kernel").key->ReadInteger("Port"), 80);
}

// As diff: nothing and 0 when equal; the values that differ and 1 when not;
// 2 when a side cannot be read.
TEST_F(RegToolMultiProcessTest, CompareShowsWhatDiffersAsDiffDoes)
{
    const auto write = [](const QString& path, const QString& name, int v) {
        ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, path, true)->WriteInteger(name, v));
    };
    for (const QString& side : {QString("A"), QString("B")}) {
        write(side, "Mode", 1);
        write(side, "Speed", 5);
        write(side + "\\Motion", "Level", 3);
        write(side + "\\Motion", "Zone", 7);
    }
    ToolRun r = regTool({"compare", "HKCU\\A", "HKCU\\B"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    write("B", "Speed", 6);
    write("B\\Motion", "Extra", 1);
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, "A\\Motion", false, Key::Access::Write)->DeleteValue("Zone"));
    r = regTool({"compare", "HKCU\\A", "HKEY_CURRENT_USER\\B"});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "--- HKCU\\A\n+++ HKEY_CURRENT_USER\\B\n"
              "-Speed=dword:00000005\n+Speed=dword:00000006\n"
              "+Motion\\Zone=dword:00000007\n+Motion\\Extra=dword:00000001\n");

    for (const QStringList& args :
         {QStringList{"compare", "HKCU\\A", "HKCU\\Missing"}, QStringList{"compare", "HKCU\\Missing", "HKCU\\A"}}) {
        r = regTool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("HKCU\\Missing")) << r.err.toStdString();
    }
}

// Written as the text format says, but every such line named, and 1.
TEST_F(RegToolMultiProcessTest, ImportNamesUnreadableNumbers)
{
    const QString file = dir.filePath("damaged.txt");
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("\n[HKEY_CURRENT_USER\\Damaged]\nGood=dword:00000001\nCount=dword:1O\nName=\"x\"\n"
               "Bytes=hex:01ZZ03\nRatio=float:half\n");
    text.close();
    const ToolRun r = regTool({"import", file});
    EXPECT_EQ(r.status, 1);
    const QStringList told = r.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(told.size(), 3) << r.err.toStdString();
    EXPECT_TRUE(told[0].startsWith("focimo-reg: " + file + ":4: ") && told[0].contains("\"Count\""))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].startsWith("focimo-reg: " + file + ":6: ") && told[1].contains("\"Bytes\""))
        << told[1].toStdString();
    EXPECT_TRUE(told[2].startsWith("focimo-reg: " + file + ":7: ") && told[2].contains("\"Ratio\""))
        << told[2].toStdString();
    auto key = Key::Find(HKEY_CURRENT_USER, "Damaged").key;
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadInteger("Good"), 1);
    EXPECT_EQ(key->ReadInteger("Count"), 0);
    EXPECT_EQ(key->ReadBinary("Bytes"), QByteArray("\x01\x00\x03", 3));
    EXPECT_EQ(key->ReadBinary("Ratio"), QByteArray(8, '\0'));
}

// Whatever 16-bit units a name holds, export writes it and import reads it
// back as it was: nothing is dropped in silence.
TEST_F(RegToolMultiProcessTest, NamesOfAnyUnitsGoThroughTheText)
{
    const QString key = QString("Odd\\A") + QChar(0xFFFE) + "B";
    const QString value = QString("x") + QChar(0xFFFF) + "y";
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, key, true)->WriteString(value, "nonchar"));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, "Odd", false, Key::Access::Write)->WriteInteger(value, 7));
    const QString file = dir.filePath("odd.txt");
    ToolRun r = regTool({"export", "HKCU\\Odd", "-o", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_EQ(text,
              "\n[HKEY_CURRENT_USER\\Odd]\n" + value + "=dword:00000007\n\n[HKEY_CURRENT_USER\\" + key + "]\n" + value
                  + "=\"nonchar\"\n");
    r = regTool({"import", file, "--target", "HKCU\\Copy"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Copy\\" + key.mid(4), false)->ReadString(value), "nonchar");
    r = regTool({"compare", "HKCU\\Odd", "HKCU\\Copy"});
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();

    // A surrogate without its partner has no UTF-8: told, and 1.
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, "Odd", false, Key::Access::Write)->WriteString("lone", QChar(0xD800)));
    r = regTool({"export", "HKCU\\Odd"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("line 4") && r.err.contains("surrogate")) << r.err.toStdString();
}

// A file that is no text, or breaks a limit, is refused where it does so,
// and none of it is kept, not even the sound sections before.
TEST_F(RegToolMultiProcessTest, ImportRefusesWhatIsNoTextAndKeepsNothing)
{
    const QByteArray before = "\n[HKEY_CURRENT_USER\\Before]\nv=dword:00000001\n";
    struct Case {
        const char* name;
        QByteArray text;
        const char* where; // the line named, or "" for the whole file
    };
    const std::array cases{
        Case{"nul.txt", before + QByteArray("w=\"a\0b\"\n", 8), ":4: "},
        Case{"latin1.txt",
             before
                 + "w=\"Stra\xDF"
                   "e\"\n",
             ":4: "},
        Case{"surrogate.txt", before + "w=\"\xED\xA0\x80\"\n", ":4: "},
        Case{"utf16.txt", QByteArray("\xFF\xFE[\0H\0]\0", 8), ":1: "},
        Case{"long-line.txt", before + "w=\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"\n", ":4: "},
        Case{"huge-value.txt", before + "w=hex:" + QByteArray(2 * 1024 * 1024 + 2, '0') + "\n", ":4: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const ToolRun r = regTool({"import", file.fileName()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.startsWith("focimo-reg: " + file.fileName() + c.where)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("nothing is imported")) << r.err.toStdString();
        EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Before"));
    }

    // Longer than the whole text may be: a file is refused before it is read,
    // standard input where it passes the limit.
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(before);
    ASSERT_TRUE(big.resize(65 * 1024 * 1024));
    big.close();
    ToolRun r = regTool({"import", big.fileName()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("focimo-reg: " + big.fileName() + ": ")) << r.err.toStdString();
    QByteArray comments = before;
    const QByteArray comment = "; " + QByteArray(1021, '-') + "\n";
    while (comments.size() <= 64 * 1024 * 1024)
        comments += comment;
    r = regTool({"import", "-"}, {}, comments);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("64 MiB") && r.err.contains("nothing is imported")) << r.err.toStdString();
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Before"));
}

// A text that would write nothing, or nothing but keys, most likely is the
// wrong file: said, status 1, and not even its keys are made. An export of
// keys without values is imported as it is.
TEST_F(RegToolMultiProcessTest, ImportOfNothingItCanReadSaysSo)
{
    const struct {
        const char* what;
        QByteArray text;
        const char* said; // "" for a text that is imported
    } cases[] = {
        {"empty", "", "the text holds nothing to import"},
        {"only blank lines", "\n  \n\r\n", "the text holds nothing to import"},
        {"values without a section header", "Name=\"Gate\"\nLevel=dword:00000003\n", "no section header"},
        {"another program's INI file", "[General]\nname=Gate\nlevel=3\n", "no line below its section headers"},
        {"values before the first header only", "Name=\"Gate\"\n[HKEY_CURRENT_USER\\Nothing]\nx\n",
         "no line below its section headers"},
        {"keys without values, as an export of empty keys", "\n[HKEY_CURRENT_USER\\Nothing]\n", ""},
        {"a value of a kind the text has no form for", "\n[HKEY_CURRENT_USER\\Nothing]\n\"\"\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = regTool({"import", "-"}, {}, c.text);
        if (*c.said == '\0') {
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, "Nothing"));
            Key::DeleteKey(HKEY_CURRENT_USER, "Nothing");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        // The handler names each value it had no key for before.
        const QString said = r.err.split(u'\n', Qt::SkipEmptyParts).last();
        EXPECT_TRUE(said.startsWith("focimo-reg: (standard input): ")) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(r.err.endsWith("; nothing is imported\n")) << r.err.toStdString();
        EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "General"));
        EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Nothing"));
    }
}

// What is no file is refused at once with what it is (the watchdog of
// regTool is generous and times nothing); a pipe the shell names as
// /dev/fd/N is read as standard input is; and a message that quotes the
// text shows its control characters instead of sending them to the
// terminal.
TEST_F(RegToolMultiProcessTest, ImportRefusesWhatIsNoFileReadsPipesAndEscapesWhatItQuotes)
{
    const QString fifo = dir.filePath("settings.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const auto& [input, what] : {std::pair{fifo, "it is a FIFO (named pipe), not a file"},
                                      std::pair{QStringLiteral("/dev/zero"), "it is a device, not a file"},
                                      std::pair{dir.path(), "it is a folder, not a file"}}) {
        const ToolRun r = regTool({"import", input});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, QStringLiteral("focimo-reg: cannot read %1: %2\n").arg(input, QLatin1String(what)));
    }

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("REG", QCoreApplication::applicationDirPath() + "/focimo-reg");
    shell.setProcessEnvironment(env);
    // printf makes the ESC and BEL of the value's name.
    shell.start("bash",
                {"-c",
                 "\"$REG\" import <(printf '\\n[HKEY_CURRENT_USER\\\\Piped]\\nGood=dword:00000002\\n"
                 "\"A\\033]0;owned\\aB\"=dword:1O\\n')"});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 1);
    const QByteArray error = shell.readAllStandardError();
    EXPECT_TRUE(error.contains(":4: unreadable number: value \"\"A\\x1b]0;owned\\x07B\"\"")) << error.toStdString();
    EXPECT_FALSE(error.contains('\x1b'));
    EXPECT_FALSE(error.contains('\x07'));
    auto key = Key::Find(HKEY_CURRENT_USER, "Piped").key;
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadInteger("Good"), 2);
}

// The import takes "REGSYNC" as the modules' handlers do: while a module
// holds it, nothing of the import is written; once it is free, all is.
TEST_F(RegToolMultiProcessTest, ImportWaitsForTheModulesLock)
{
    auto holder = testsupport::StartChild("lockholder", {"2500"});
    ASSERT_TRUE(holder->waitForReadyRead(60000));
    ASSERT_EQ(holder->readAll(), "held\n");
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + "/focimo-reg", {"import", "-"});
    ASSERT_TRUE(tool.waitForStarted(60000));
    tool.write("[HKEY_CURRENT_USER\\Synced]\nv=dword:00000001\n");
    tool.closeWriteChannel();
    EXPECT_FALSE(tool.waitForFinished(1000));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Synced"));
    ASSERT_TRUE(holder->waitForFinished(60000));
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Synced", false)->ReadInteger("v"), 1);
}

// An import killed while it reads its text (it holds the lock, its
// transaction open) keeps nothing, and the lock is free again.
TEST_F(RegToolMultiProcessTest, AKilledImportKeepsNothingAndFreesTheLock)
{
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + "/focimo-reg", {"import", "-"});
    ASSERT_TRUE(tool.waitForStarted(60000));
    tool.write("[HKEY_CURRENT_USER\\Killed]\nv=dword:00000001\n[HKEY_CURRENT_USER\\Killed\\Sub]\nw=\"x\"\n");
    ASSERT_TRUE(tool.waitForBytesWritten(60000));
    TRegistryLock lock("REGSYNC");
    QElapsedTimer waited;
    waited.start();
    while (lock.Get(0)) { // not yet taken by the import
        lock.Release();
        ASSERT_LT(waited.elapsed(), 60000);
        QThread::msleep(5);
    }
    ::kill(pid_t(tool.processId()), SIGKILL);
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(lock.Get(2000));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Killed"));
}

// A store that cannot be opened (a folder where its file should be, which
// stops root too): every command fails with 1 and says why.
TEST_F(RegToolMultiProcessTest, FailuresAreNamedAndGiveOne)
{
    const QString file = dir.filePath("in.txt");
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("[HKEY_CURRENT_USER\\Target]\r\na=\"1\"\r\nb=dword:2\r\n");
    text.close();

    QDir(dir.path()).mkpath("broken/user.db");
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("FOCIMO_SETTINGS_DIR", dir.filePath("broken"));

    ToolRun r = regTool({"import", file}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("\"a\"") && r.err.contains("\"b\"")) << r.err.toStdString();
    r = regTool({"export", "HKCU\\Target"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
    r = regTool({"compare", "HKCU\\Target", "HKCU\\Target"}, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.isEmpty());

    // The same text into a sound store, with a missing file and key beside.
    r = regTool({"import", file});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Target").key->ReadString("a"), "1");
    EXPECT_EQ(regTool({"import", dir.filePath("none.txt")}).status, 1);
    EXPECT_EQ(regTool({"export", "HKCU\\NoSuchKey"}).status, 1);
    EXPECT_EQ(regTool({"export", "HKCU\\Target", "-o", dir.filePath("no/such/folder.txt")}).status, 1);
}

// The export replaces its file as every file the programs replace: through
// a link, keeping the file's rights, with the data and the folder synced
// (the power-cut tests of shell::AtomicFile), and it removes what a killed
// export left beside the file.
TEST_F(RegToolMultiProcessTest, ExportReplacesTheFileAsEveryReplacementDoes)
{
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, "Replaced", true)->WriteInteger("Level", 7));
    const QString file = dir.filePath("export.txt");
    const QString link = dir.filePath("latest.txt");
    const QString leftover = file + ".saving-4242-beef";
    for (const QString& path : {file, leftover}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // As the replacement that was killed marked it.
    ASSERT_EQ(::setxattr(QFile::encodeName(leftover).constData(), shell::TemporaryMark, "1", 1, 0), 0);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(file, link));

    const ToolRun r = regTool({"export", "HKCU\\Replaced", "-o", link});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "\n[HKEY_CURRENT_USER\\Replaced]\nLevel=dword:00000007\n");
    EXPECT_EQ(QFile::permissions(file),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' '), "export.txt latest.txt");
}

TEST_F(RegToolMultiProcessTest, WrongUsageGivesTwo)
{
    const QList<QStringList> wrong{
        {},
        {"frobnicate"},
        {"export"},
        {"export", "HKCU\\a", "HKCU\\b"},
        {"export", "HKCU\\a", "-o"},
        {"export", "NOROOT\\a"},
        {"import"},
        {"import", "f.txt", "--target"},
        {"import", "f.txt", "--target", "SOMEWHERE\\x"},
        {"compare", "HKCU\\a"},
        {"compare", "HKCU\\a", "BAD\\b"},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = regTool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains("--help"));
    }
    const ToolRun help = regTool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"export", "import", "compare", "--target", "-o", "GLOBAL_REG_KEY", "Exit status"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    EXPECT_TRUE(help.err.isEmpty());
}

} // namespace
