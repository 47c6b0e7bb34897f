// The programs of the package behave alike on the command line: each tells
// the package's version, says when its output could not be written, and
// answers wrong usage the same way. Real processes, started as a shell
// would start them: standard output to a file, to /dev/full, or closed.
#include "customisation/CustomFileFormat.h"
#include "platform/shell/CommandLineTool.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

enum class Output {
    File, // standard output into a file, read back
    Full, // /dev/full: every write fails with "no space"
    Closed, // started with standard output closed (">&-")
};

struct Finished {
    int status = -1; // exit status; -1 when the program did not exit
    QByteArray out;
    QByteArray err;
};

QString tool(const char* name)
{
    return QStringLiteral(FOCIMO_TOOLS_DIR "/") + QLatin1String(name);
}

// Runs a program with input on standard input, its output as asked.
Finished run(const QString& program, const QStringList& args, Output output = Output::File,
             const QByteArray& input = {})
{
    Finished f;
    QTemporaryDir dir;
    const QByteArray in = QFile::encodeName(dir.filePath("in"));
    const QByteArray out = QFile::encodeName(dir.filePath("out"));
    const QByteArray err = QFile::encodeName(dir.filePath("err"));
    {
        QFile file(QString::fromLocal8Bit(in));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(input);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    switch (output) {
    case Output::File:
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
    case Output::Full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case Output::Closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, words[0].constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << program.toStdString();
    if (spawned != 0)
        return f;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status))
        f.status = WEXITSTATUS(status);
    const auto read = [](const QByteArray& path) {
        QFile file(QString::fromLocal8Bit(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    f.out = read(out);
    f.err = read(err);
    return f;
}

constexpr const char* Tools[] = {"focimo", "focimo-reg", "focimo-trace", "makecustomfile", "focimo-testkernel"};

TEST(ToolsMultiProcess, EveryToolTellsThePackagesVersion)
{
    for (const char* name : Tools) {
        SCOPED_TRACE(name);
        const Finished f = run(tool(name), {"--version"});
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.out, QByteArray(name) + ' ' + shell::PackageVersion() + '\n');
        EXPECT_EQ(f.err, "");
    }
    // The project's, in three parts, as the package's name has it.
    EXPECT_STREQ(shell::PackageVersion(), FOCIMO_PROJECT_VERSION);
    EXPECT_EQ(QString::fromLatin1(shell::PackageVersion()).split(u'.').size(), 3);
}

// Output that could not be written is an error with a message, never a
// success and never a silent failure.
TEST(ToolsMultiProcess, OutputThatCannotBeWrittenIsAnError)
{
    const QTemporaryDir dir;
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
    };
    std::vector<Case> cases;
    for (const char* name : Tools) {
        cases.push_back({name, {"--help"}, {}});
        cases.push_back({name, {"--version"}, {}});
    }
    cases.push_back({"focimo-trace", {"--list"}, {}});
    cases.push_back({"focimo", {"--batch", "-"}, "chip,resolution,distance,width\n1/3,1920x1080,10,5\n"});
    cases.push_back(
        {"focimo", {"--chip", "1/3", "--resolution", "1920x1080", "--lens", "4", "--distance", "10", "--json"}, {}});
    cases.push_back({"focimo-reg", {"export", "HKCU\\GLOBAL_REG_KEY\\ToolsTest"}, {}});
    // Something to export.
    ASSERT_EQ(run(tool("focimo-reg"), {"import", "-"}, Output::File,
                  "[HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\ToolsTest]\nPort=dword:00000050\n")
                  .status,
              0);
    for (const Case& c : cases) {
        for (const Output output : {Output::Full, Output::Closed}) {
            SCOPED_TRACE(std::string(c.name) + ' ' + c.args.join(' ').toStdString()
                         + (output == Output::Full ? " >/dev/full" : " >&-"));
            const Finished f = run(tool(c.name), c.args, output, c.input);
            EXPECT_EQ(f.status, 1);
            EXPECT_TRUE(f.err.contains(QByteArray(c.name) + ": cannot write to standard output")) << f.err.data();
            EXPECT_EQ(f.err.count("cannot write"), 1) << "said once: " << f.err.data();
        }
        // And the same run with an output that takes it succeeds.
        SCOPED_TRACE(std::string(c.name) + ' ' + c.args.join(' ').toStdString());
        const Finished ok = run(tool(c.name), c.args, Output::File, c.input);
        EXPECT_EQ(ok.status, 0) << ok.err.data();
        EXPECT_FALSE(ok.out.isEmpty());
    }
}

// Wrong usage: one line that names the problem, one that points to --help,
// status 2, nothing on standard output.
TEST(ToolsMultiProcess, WrongUsageIsOneLineAndAPointerToHelp)
{
    const struct {
        const char* name;
        QStringList args;
        const char* problem; // in the first line
    } cases[] = {
        {"focimo", {"--frobnicate"}, "unknown option --frobnicate"},
        {"focimo", {"--batch"}, "--batch needs a file name"},
        {"focimo-reg", {"--frobnicate"}, "unknown command --frobnicate"},
        {"focimo-reg", {}, "a command is missing"},
        {"focimo-reg", {"import"}, "import takes one FILE"},
        {"focimo-trace", {"--frobnicate"}, "no trace type --frobnicate"},
        {"focimo-trace", {"error", "--file", "-", "--follow"}, "--follow cannot follow standard input"},
        {"makecustomfile", {"--frobnicate"}, "unknown option --frobnicate"},
        {"makecustomfile", {"only-one.txt"}, "a description and an output file are needed"},
        {"makecustomfile", {}, "a description and an output file are needed"},
        {"focimo-testkernel", {"--frobnicate"}, "unknown argument --frobnicate"},
        {"focimo-testkernel", {"--answer-ping", "x"}, "--answer-ping wants a message code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ' ' + c.args.join(' ').toStdString());
        const Finished f = run(tool(c.name), c.args);
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.out, "");
        const QList<QByteArray> lines = f.err.split('\n');
        ASSERT_EQ(lines.size(), 3) << f.err.data(); // two lines and the end
        EXPECT_TRUE(lines[0].startsWith(QByteArray(c.name) + ": ")) << lines[0].data();
        EXPECT_TRUE(lines[0].contains(c.problem)) << lines[0].data();
        EXPECT_EQ(lines[1], QByteArray("Try '") + c.name + " --help'.");
        EXPECT_EQ(lines[2], "");
    }
}

// "-" is standard input where a program reads a file.
TEST(ToolsMultiProcess, ADashReadsStandardInput)
{
    const QTemporaryDir dir;
    const QByteArray description = "ProgramName = Vista Hybrid\n";
    const QString fromFile = dir.filePath("from-file.dat");
    const QString fromInput = dir.filePath("from-input.dat");
    {
        QFile f(dir.filePath("brand.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(description);
    }
    EXPECT_EQ(run(tool("makecustomfile"), {dir.filePath("brand.txt"), fromFile}).status, 0);
    const Finished f = run(tool("makecustomfile"), {"-", fromInput}, Output::File, description);
    EXPECT_EQ(f.status, 0) << f.err.data();
    // The same entry: its index alike, its text enciphered anew each time.
    QFile a(fromFile);
    QFile b(fromInput);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray madeFromFile = a.readAll();
    const QByteArray madeFromInput = b.readAll();
    constexpr int IndexBytes = 15; // the count and one entry's code, kind and length
    ASSERT_EQ(madeFromInput.size(), madeFromFile.size());
    EXPECT_EQ(madeFromInput.left(IndexBytes), madeFromFile.left(IndexBytes));
    EXPECT_EQ(customfile::DecipherText(QString::fromLatin1(madeFromInput.mid(IndexBytes))), "Vista Hybrid");
    EXPECT_EQ(customfile::DecipherText(QString::fromLatin1(madeFromFile.mid(IndexBytes))), "Vista Hybrid");

    // A description's problem names standard input as its file.
    const Finished bad = run(tool("makecustomfile"), {"-", dir.filePath("bad.dat")}, Output::File, "NoSuchName = 1\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.startsWith("makecustomfile: (standard input):")) << bad.err.data();
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.dat")));
}

// The test kernel is a test tool, and says so.
TEST(ToolsMultiProcess, TheTestKernelSaysWhatItIsAndHowToStopIt)
{
    const Finished help = run(tool("focimo-testkernel"), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: focimo-testkernel")) << help.out.data();
    EXPECT_TRUE(help.out.contains("Ctrl+C"));
    EXPECT_EQ(help.err, "");

    QProcess kernel;
    kernel.start(tool("focimo-testkernel"), {});
    ASSERT_TRUE(kernel.waitForStarted());
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.contains("ready\n") && kernel.state() == QProcess::Running && !deadline.hasExpired()) {
        kernel.waitForReadyRead(200);
        out += kernel.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("ready\n")) << out.data();
    kernel.terminate();
    ASSERT_TRUE(kernel.waitForFinished(10000));
    const QByteArray said = kernel.readAllStandardError();
    EXPECT_TRUE(said.contains("a stand-in kernel for tests")) << said.data();
    EXPECT_TRUE(said.contains("Stop it with Ctrl+C")) << said.data();
}

} // namespace
