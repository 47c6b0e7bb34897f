#pragma once

// Opening a file the user named, for reading. Whatever the name stands for,
// the open returns at once: a FIFO without a writer would otherwise block
// the caller for good, and a device such as /dev/zero never ends. Anything
// but a regular file is refused with a reason that says what it is; the
// caller names the file. Streams the user asks for ("-", /dev/fd/N) do not
// come here: their readers have limits of their own.

#include <QByteArray>
#include <QString>

class QFile;

namespace shell {

// A descriptor (O_RDONLY, close-on-exec, blocking again once it is known to
// be a regular file) or -1 with the reason in *error, such as "it is a FIFO
// (named pipe), not a file", "it is a symbolic-link loop" or "it does not
// exist".
int OpenRegularFile(const QString& path, QString* error = nullptr);
// The same, but a pipe or socket named as a descriptor of this process
// ("/dev/fd/3", "/dev/stdin", "/proc/self/fd/3", as the shell's "<(...)"
// gives them) is taken as the stream it is. A named FIFO is still refused:
// it may never get a writer.
int OpenRegularFileOrStream(const QString& path, QString* error = nullptr);
// The same, opened into file (which then owns the descriptor).
bool OpenRegularFile(QFile& file, const QString& path, QString* error = nullptr);
// At most maxBytes + 1 bytes of the file, so that the caller can tell a file
// that is too big; false with the reason in *error.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error = nullptr);
// The reason of a refusal with the file's name in it: "<path> is a FIFO
// (named pipe), not a file", "<path> does not exist", "<path> cannot be
// read: <reason>".
QString NamedReason(const QString& path, const QString& reason);
// What the type bits of st_mode say a file is, as "a FIFO (named pipe)".
QString FileKind(unsigned mode);

} // namespace shell
