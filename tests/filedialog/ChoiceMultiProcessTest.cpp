#include "filedialog/LumFileDialog.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The suite's own window is used exactly while a program named like the
// shell program runs: here a copy of sleep under that name.
TEST(FileDialogChoiceMultiProcess, TheOwnWindowWhileTheShellProgramRuns)
{
    TLumFileDialog::SetChoice(TFileDialogChoice::Automatic);
    ASSERT_FALSE(TLumFileDialog::UsesOwnWindow()) << "a shell program runs on this machine already";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    const QString shell = dir.filePath(QStringLiteral("Tamsel"));
    ASSERT_TRUE(QFile::copy(sleep, shell));
    ASSERT_TRUE(QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess process;
    process.start(shell, {QStringLiteral("60")});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(TLumFileDialog::UsesOwnWindow());

    // Forced choices win either way.
    TLumFileDialog::SetChoice(TFileDialogChoice::Desktop);
    EXPECT_FALSE(TLumFileDialog::UsesOwnWindow());
    TLumFileDialog::SetChoice(TFileDialogChoice::Automatic);

    process.kill();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_FALSE(TLumFileDialog::UsesOwnWindow());
    TLumFileDialog::SetChoice(TFileDialogChoice::OwnWindow);
    EXPECT_TRUE(TLumFileDialog::UsesOwnWindow());
    TLumFileDialog::SetChoice(TFileDialogChoice::Automatic);
}

} // namespace
