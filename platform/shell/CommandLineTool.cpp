#include "platform/shell/CommandLineTool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

const char* PackageVersion()
{
    return FOCIMO_PACKAGE_VERSION;
}

void GuardStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the one closed, as the streams below it
        // are open by now.
        const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        // Not inherited closed: a child we start sees a failing stream as we
        // do.
        ::fcntl(fd, F_SETFD, 0);
    }
}

int PrintVersion(const char* program)
{
    std::printf("%s %s\n", program, PackageVersion());
    return FinishStandardOutput(program, 0);
}

int WrongUsage(const char* program, const QString& problem)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, problem.toLocal8Bit().constData(), program);
    std::fflush(stderr);
    return 2;
}

int FinishStandardOutput(const char* program, int status)
{
    // Said once, however often the program asks.
    static bool told = false;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int why = errno;
    if (!told && flushed && !std::ferror(stdout))
        return status;
    if (told)
        return status == 0 ? 1 : status;
    told = true;
    if (why != 0)
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(why));
    else
        std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    std::fflush(stderr);
    return status == 0 ? 1 : status;
}

} // namespace shell
