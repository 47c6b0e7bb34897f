// focimo-reg as an administrator runs it: a real process on the same stores.
#include "platform/registry/RegistryStore.h"
#include "utilities/ConfigConstants.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using registry::Key;

namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun regTool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/focimo-reg", args);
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

    r = regTool({"compare", cameras + "Camera01", cameras + "Camera01"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "equal\n");

    r = regTool({"import", file, "--target", cameras + "Camera02"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, path.chopped(2) + "02\\Motion").key->ReadInteger("Level"), 3);
    r = regTool({"compare", cameras + "Camera01", "HKCU\\" + cfgKeyGlobal + "WorkConfig\\Camera02"});
    EXPECT_EQ(r.out, "equal\n");

    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, path, false, Key::Access::Write)->WriteString("Name", "Yard"));
    r = regTool({"compare", cameras + "Camera01", cameras + "Camera02"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "different\n");

    // Without a target the text goes back where it came from.
    ASSERT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, path));
    r = regTool({"import", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, path).key->ReadString("Name"), "Gate");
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
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());

    // The same text into a sound store, with a missing file and key beside.
    r = regTool({"import", file});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Key::Find(HKEY_CURRENT_USER, "Target").key->ReadString("a"), "1");
    EXPECT_EQ(regTool({"import", dir.filePath("none.txt")}).status, 1);
    EXPECT_EQ(regTool({"export", "HKCU\\NoSuchKey"}).status, 1);
    EXPECT_EQ(regTool({"export", "HKCU\\Target", "-o", dir.filePath("no/such/folder.txt")}).status, 1);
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
    for (const char* word : {"export", "import", "compare", "--target", "-o"})
        EXPECT_TRUE(help.out.contains(word)) << word;
}

} // namespace
