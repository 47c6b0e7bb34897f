#pragma once

// Tests that need several processes run this same test program again in a
// child role. A role is a function registered by name with FOCIMO_CHILD_ROLE;
// it is not a test case, so test discovery never lists it. The child keeps
// the parent's environment (settings folder, object namespace), runs the role
// and exits: 0 when no assertion failed, 1 otherwise.
//
//   FOCIMO_CHILD_ROLE(writer) { ... args[0] ... }
//   auto child = testsupport::StartChild("writer", {"3"});
//   ASSERT_TRUE(child->waitForFinished(60000));

#include <QProcess>
#include <QStringList>

#include <memory>

namespace testsupport {

using ChildRoleFunction = void (*)(const QStringList& args);

struct ChildRoleRegistration {
    ChildRoleRegistration(const char* name, ChildRoleFunction function);
};

// Starts this program in a child role with the given arguments and waits
// until it has started. Its standard error goes to ours; its standard output
// is readable through the process. Extra variables are added to the
// environment the child inherits.
std::unique_ptr<QProcess> StartChild(const QString& role, const QStringList& args = {},
                                     const QProcessEnvironment& extra = {});

// Called by the test main before anything else: when the command line asks
// for a child role, runs it and returns the exit code; otherwise -1.
int RunChildRoleIfAsked(int argc, char** argv);

// True in a process started by StartChild.
bool IsChild();

// A child tells its parent how far it got: one line on standard output,
// flushed at once.
void SayToParent(const char* line);

// Waits until the child has printed a line containing the text; false when
// it prints nothing more within the time-out.
bool WaitForChildLine(QProcess& child, const QByteArray& line, int timeoutMs = 30000);

} // namespace testsupport

#define FOCIMO_CHILD_ROLE(name)                                                                                        \
    static void focimoChildRole_##name(const QStringList& args);                                                       \
    static const ::testsupport::ChildRoleRegistration focimoChildRoleRegistration_##name(#name,                        \
                                                                                         &focimoChildRole_##name);     \
    static void focimoChildRole_##name([[maybe_unused]] const QStringList& args)
