/*
 * Exercises the system helpers one area per test: finding processes by name and windows by
 * process, reading version records, compressing buffers, names and GUIDs, replacing old dialog
 * fonts, waiting while events run, and the message hook. Some tests start a real child process or
 * rely on timers firing inside the event loop, so they take measurable time. Every failure case of
 * compression is checked for its zero length or untouched output.
 */
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "utilities/Compression.h"
#include "utilities/Fonts.h"
#include "utilities/MessageHook.h"
#include "utilities/ProcessWindow.h"
#include "utilities/Processes.h"
#include "utilities/SystemUtils.h"
#include "utilities/Versions.h"
#include "utilities/Waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace {

TEST(Processes, MatchByTheFirstFifteenCharacters)
{
    // Empty or blank names never match, whichever flag is given.
    EXPECT_FALSE(IsProcessRunning("", false));
    EXPECT_FALSE(IsProcessRunning("   ", true));
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(IsProcessRunning(self.toUpper(), false));
    // Matching ignores case, and with the flag set a trailing ".exe" on the name still matches
    // this executable.
    EXPECT_TRUE(IsProcessRunning(self + ".exe", true));
    // Other cases of this program may run at the same time: the first
    // match in process order is this one or an older copy.
    const auto first = GetProcessIdByName(self);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, QCoreApplication::applicationPid());
    EXPECT_FALSE(IsProcessRunning("no-such-program-here", false));
    EXPECT_EQ(GetProcessIdByName("no-such-program-here"), 0);

    // A long-named copy of a system program.
    const QString sleep = QStandardPaths::findExecutable("sleep");
    if (sleep.isEmpty())
        GTEST_SKIP() << "no sleep program";
    QTemporaryDir dir;
    // A 25-character name, longer than the fifteen characters the lookup compares.
    const QString longName = dir.filePath("sleeper_process_long_name");
    ASSERT_TRUE(QFile::copy(sleep, longName));
    QProcess p;
    p.start(longName, {"30"});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(IsProcessRunning("sleeper_processXXXXX", false)); // 20 characters, same first 15
    EXPECT_TRUE(IsProcessRunning("Sleeper_Process", false));
    // A difference in the fifteenth character fails the match.
    EXPECT_FALSE(IsProcessRunning("sleeper_procesX", false));
    // The full long name still finds the copy, whose first fifteen characters it shares.
    EXPECT_EQ(GetProcessIdByName("sleeper_process_long_name"), p.processId());
    // The copy is killed and reaped so its 30-second sleep does not outlive the test.
    p.kill();
    p.waitForFinished();
}

TEST(Processes, OwnWindowIsFoundOthersAreNot)
{
    TForm form;
    form.show();
    EXPECT_EQ(FindProcessWindow(QCoreApplication::applicationPid()), &form);
    // Process 1 owns no window of this application, so nothing is found.
    EXPECT_EQ(FindProcessWindow(1), nullptr);
}

TEST(Versions, OwnExecutableAndFilesWithoutRecord)
{
    // A blank name means this program's own executable, whose record has major version 1.
    const TModuleVersion own = GetModuleVersion("  ");
    EXPECT_EQ(own.MajorVers, 1u);
    EXPECT_EQ(GetModuleVersion(QCoreApplication::applicationFilePath()), own);
    QString text;
    TModuleVersion v;
    GetModuleVersionString(text, v, "");
    EXPECT_TRUE(text.startsWith("1.0.0.0"));
    // A shell binary, a missing file and a plain text file all give the empty record rather than
    // an error.
    for (const char* none : {"/bin/sh", "/no/such/file", "/etc/hostname"})
        EXPECT_EQ(GetModuleVersion(none), TModuleVersion{}) << none;
}

TEST(Compression, RoundTripAndEveryFailure)
{
    QByteArray data;
    // Long runs of 'a' broken by small byte values make data that packs smaller than itself.
    for (int i = 0; i < 50000; ++i)
        data += char(i % 251 < 200 ? 'a' : i % 7);
    // CompressBound sizes a destination large enough for any input of that length.
    std::vector<char> packed(CompressBound(std::size_t(data.size())));
    const std::size_t n = CompressToBuffer(data.constData(), std::size_t(data.size()), packed.data(), packed.size());
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, std::size_t(data.size()));

    std::unique_ptr<std::uint8_t[]> out;
    std::size_t length = 99;
    DecompressBuffer(packed.data(), n, out, length);
    ASSERT_TRUE(out);
    ASSERT_EQ(length, std::size_t(data.size()));
    EXPECT_EQ(std::memcmp(out.get(), data.constData(), length), 0);

    // Too small a destination: nothing copied.
    std::vector<char> small(n - 1, 'x');
    EXPECT_EQ(CompressToBuffer(data.constData(), std::size_t(data.size()), small.data(), small.size()), 0u);
    EXPECT_EQ(small, std::vector<char>(n - 1, 'x'));
    EXPECT_EQ(CompressToBuffer(nullptr, 5, packed.data(), packed.size()), 0u);
    EXPECT_EQ(CompressToBuffer(data.constData(), 5, nullptr, 100), 0u);

    // On failure DecompressBuffer sets length to 0; for null input it also leaves out empty.
    DecompressBuffer(nullptr, 10, out, length);
    EXPECT_FALSE(out);
    EXPECT_EQ(length, 0u);
    DecompressBuffer(packed.data(), n / 2, out, length); // truncated
    EXPECT_EQ(length, 0u);
    std::vector<char> damaged(packed.begin(), packed.begin() + std::ptrdiff_t(n));
    damaged[n / 2] ^= 0x55;
    DecompressBuffer(damaged.data(), n, out, length);
    EXPECT_EQ(length, 0u);
    DecompressBuffer("garbage", 7, out, length);
    EXPECT_EQ(length, 0u);
    // More than the caller allows is refused, not allocated.
    DecompressBuffer(packed.data(), n, out, length, 1000);
    EXPECT_EQ(length, 0u);

    std::vector<char> dest(CompressBound(std::size_t(data.size())));
    std::size_t inPlace = std::size_t(data.size());
    // inPlace carries the input length in and the packed length out, and the bytes match
    // CompressToBuffer's.
    CompressInPlace(data.constData(), dest.data(), inPlace);
    EXPECT_EQ(inPlace, n);
    EXPECT_EQ(std::memcmp(dest.data(), packed.data(), n), 0);
}

TEST(SystemUtils, NamesAndGuids)
{
    EXPECT_FALSE(GetComputerNameStr().isEmpty());
    EXPECT_FALSE(GetUserNameStr().isEmpty());
    QUuid a, b;
    ASSERT_TRUE(CreateNewGuid(a));
    ASSERT_TRUE(CreateNewGuid(b));
    EXPECT_FALSE(SameGuid(a, b));
    // Parsing a's text form back gives a GUID that compares equal.
    EXPECT_TRUE(SameGuid(a, QUuid(a.toString())));
}

TEST(Fonts, OnlyOldDialogFontsOfKnownClassesChange)
{
    EXPECT_TRUE(IsOldDialogFont("Tahoma"));
    EXPECT_TRUE(IsOldDialogFont("MS Sans Serif"));
    // The font-name check is case-sensitive.
    EXPECT_FALSE(IsOldDialogFont("tahoma"));
    EXPECT_FALSE(IsOldDialogFont("Arial"));

    TForm form;
    form.setFont(QFont("DejaVu Sans"));
    auto* tahoma = new TLabel(&form);
    QFont f("Tahoma", 13);
    f.setBold(true);
    tahoma->setFont(f);
    auto* arial = new TLabel(&form);
    arial->setFont(QFont("Arial"));
    auto* plain = new QTreeView(&form); // not a class of the list
    plain->setFont(QFont("Tahoma"));
    // Only the Tahoma label, a listed class, moves to Segoe UI and keeps its size and bold weight;
    // the Arial label and the tree view keep their fonts.
    SetSegoeFonts(&form);
    EXPECT_EQ(tahoma->font().family(), "Segoe UI");
    EXPECT_EQ(tahoma->font().pointSize(), 13);
    EXPECT_TRUE(tahoma->font().bold());
    EXPECT_EQ(arial->font().family(), "Arial");
    EXPECT_EQ(plain->font().family(), "Tahoma");

    // A window whose own font is not installed is left alone.
    TForm other;
    other.setFont(QFont("No Such Font Family"));
    auto* label = new TLabel(&other);
    label->setFont(QFont("Tahoma"));
    SetSegoeFonts(&other);
    EXPECT_EQ(label->font().family(), "Tahoma");
    // A null window is accepted without a crash.
    SetSegoeFonts(nullptr);
}

TEST(Waiting, EventsRunWhileWaiting)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    // The timer can fire during the wait only because ProcessMessagesFor keeps running the event
    // loop.
    ProcessMessagesFor(80);
    EXPECT_TRUE(fired);
    EXPECT_GE(t.elapsed(), 80);
    // Zero and negative times are accepted.
    ProcessMessagesFor(0);
    ProcessMessagesFor(-5);

    bool flag = true;
    QTimer::singleShot(150, [&] { flag = false; });
    // The timer clears the flag after 150 ms, well inside the 2000 ms allowed.
    EXPECT_TRUE(WaitForFlagClear(flag, 2000));
    EXPECT_FALSE(flag);

    flag = true;
    EXPECT_FALSE(WaitForFlagClear(flag, 200)); // time runs out
    flag = false;
    EXPECT_TRUE(WaitForFlagClear(flag, 50)); // clear at once, even with no whole step
}

} // namespace

// The hook takes the place of the message dialog, so the test can capture the kind, title and text
// that ShowMessage sends.
TEST(MessageHook, InstalledHookShowsTheMessageAndCanBeRestored)
{
    std::vector<std::tuple<TMessageKind, QString, QString>> shown;
    const TMessageHook before = SetMessageHook(
        [&](TMessageKind kind, const QString& title, const QString& text) { shown.emplace_back(kind, title, text); });
    ShowMessage(TMessageKind::mkError, "Tracer", "No list for 100%");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::get<0>(shown[0]), TMessageKind::mkError);
    EXPECT_EQ(std::get<1>(shown[0]), "Tracer");
    EXPECT_EQ(std::get<2>(shown[0]), "No list for 100%");

    // Taking the hook out again hands back the one installed, and messages
    // no longer reach it.
    const TMessageHook mine = SetMessageHook(before);
    // SetMessageHook returns the hook it replaces, so reinstalling the old one hands back the
    // capturing lambda, which must be non-empty.
    EXPECT_TRUE(mine);
    ShowMessage(TMessageKind::mkWarning, "Tracer", "after");
    EXPECT_EQ(shown.size(), 1u);
}
