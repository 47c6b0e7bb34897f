/*
 * Lets a test program rerun itself as a child in a named role. A registration object fills a
 * static map by name. StartChild launches the same executable with the role option, and
 * RunChildRoleIfAsked, given the program's arguments, either runs the role or returns -1 for a
 * normal run. The child reports to its parent through stdout lines (SayToParent), and the parent
 * reads them with WaitForChildLine.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace testsupport {

namespace {

constexpr const char* RoleOption = "--focimo-child-role=";

std::map<std::string, ChildRoleFunction>& roles()
{
    // A function-local static is built on first use, so registrations made by other files' static
    // initializers find it whatever their order.
    static std::map<std::string, ChildRoleFunction> r;
    return r;
}

bool& childFlag()
{
    static bool child = false;
    return child;
}

} // namespace

ChildRoleRegistration::ChildRoleRegistration(const char* name, ChildRoleFunction function)
{
    // A second registration under the same name replaces the first.
    roles()[name] = function;
}

std::unique_ptr<QProcess> StartChild(const QString& role, const QStringList& args, const QProcessEnvironment& extra)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Variables in extra override those of the parent's environment.
    env.insert(extra);
    p->setProcessEnvironment(env);
    // The child's stderr goes straight to the parent's, while stdout stays readable for
    // WaitForChildLine.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QString::fromLatin1(RoleOption) + role};
    arguments += args;
    p->start(QCoreApplication::applicationFilePath(), arguments);
    EXPECT_TRUE(p->waitForStarted(10000)) << "child role " << role.toStdString() << " did not start";
    return p;
}

int RunChildRoleIfAsked(int argc, char** argv)
{
    // The role option counts only as the first argument.
    if (argc < 2 || std::strncmp(argv[1], RoleOption, std::strlen(RoleOption)) != 0)
        return -1;
    childFlag() = true;
    const std::string name = argv[1] + std::strlen(RoleOption);
    const auto it = roles().find(name);
    if (it == roles().end()) {
        std::fprintf(stderr, "no child role named %s\n", name.c_str());
        return 2;
    }
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A count of one lets InitGoogleTest see only the program name, so the role's arguments are
    // not parsed as gtest flags.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    it->second(args);
    std::fflush(stdout);
    // Assertions outside a test case are recorded on the whole run.
    return ::testing::UnitTest::GetInstance()->Failed() ? 1 : 0;
}

bool IsChild()
{
    return childFlag();
}

void SayToParent(const char* line)
{
    std::printf("%s\n", line);
    // Flushed at once so a parent waiting on the line sees it now.
    std::fflush(stdout);
}

bool WaitForChildLine(QProcess& child, const QByteArray& line, int timeoutMs)
{
    QByteArray seen;
    while (!seen.contains(line)) {
        // The timeout applies to each wait for output, not to the whole search.
        if (!child.waitForReadyRead(timeoutMs))
            return false;
        seen += child.readAllStandardOutput();
    }
    return true;
}

} // namespace testsupport
