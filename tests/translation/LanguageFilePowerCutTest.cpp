// The merge-save of a language file through simulated power cuts: at a cut
// before any of its steps the file is the old one or the new one, whole, and
// never missing; once the save has returned, the new one.
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"

#include "platform/shell/AtomicFile.h"
#include "tests/support/PowerCut.h"
#include "tests/support/PowerCutFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <optional>

namespace {

// Number of saves when the environment gives no count; each save starts from its own random old
// file, rows and leftover.
constexpr int DefaultSaves = 300;
// Each call of look judges up to this many cut outcomes at the current point, stopping at the
// first failure.
constexpr int OutcomesPerStep = 8;

// Gives nullopt when the file can't be opened, so a missing file is told apart from an empty one
// when it is passed as the old file to JudgeReplacement.
std::optional<QByteArray> contents(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

TEST(LanguageFilePowerCut, SaveLeavesTheOldFileOrTheNewOneWhole)
{
    // Seed and count come from the environment, so the failure message's FOCIMO_CRASH_SEED and
    // FOCIMO_CRASH_CUTS can replay the same run.
    const std::uint64_t seed = testsupport::powercut::SeedFromEnvironment();
    const std::int64_t saves = testsupport::powercut::CutsFromEnvironment(DefaultSaves);
    testsupport::powercut::Random random(seed);
    const std::unique_ptr<QTemporaryDir> tempFolder = testsupport::powercut::ScratchFolder();
    const QTemporaryDir& dir = *tempFolder;
    ASSERT_TRUE(dir.isValid());
    const QString languages = dir.filePath(QStringLiteral("Languages"));
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(languages) && QDir().mkpath(scratch));
    const QString file = languages + QStringLiteral("/german.ldb");
    // The rehearsal copy is kept outside the Languages folder, which at the end must hold
    // german.ldb alone.
    const QString rehearsal = scratch + QStringLiteral("/german.ldb");
    std::int64_t cuts = 0;

    for (std::int64_t n = 0; n < saves; ++n) {
        // The file as it was: none, or some rows in one of the encodings.
        QFile::remove(file);
        // Four saves in five start from an existing file; the others create it, with old left as
        // nullopt.
        if (random() % 5 != 0) {
            TLdbText text;
            text.Encoding = TLdbEncoding(random() % 4);
            // Zero to 59 rows whose labels (0 to 79) overlap the saved rows' IDs, so a save both
            // replaces and appends lines.
            for (auto i = random() % 60; i > 0; --i)
                text.Lines << QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|Label%1|Text %2|||1|")
                                  .arg(random() % 80)
                                  .arg(random());
            ASSERT_TRUE(WriteLdbFile(file, text));
        }
        // A killed save's temporary, which this save removes.
        if (random() % 4 == 0) {
            // A random hex suffix below 4096 gives each leftover its own name next to german.ldb.
            QFile leftover(file + QStringLiteral(".saving-1-%1").arg(random() % 4096, 0, 16));
            ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
            leftover.write("half a save");
            // Marked through the open handle with shell::TemporaryMark; the final listing proves
            // the save removed it.
            ASSERT_EQ(::fsetxattr(leftover.handle(), shell::TemporaryMark, "1", 1, 0), 0);
        }
        // Read after the leftover is made, so old holds just german.ldb's bytes, or nullopt when
        // it is absent.
        const std::optional<QByteArray> old = contents(file);
        QList<TLangRow> rows;
        for (auto i = 1 + random() % 5; i > 0; --i) {
            TLangRow row;
            row.FormID = QStringLiteral("VodiDivovavezoForm");
            row.Class = QStringLiteral("TLabel");
            row.ID = QStringLiteral("Label%1").arg(random() % 80);
            row.Caption = QStringLiteral("Übersetzt %1").arg(random());
            rows.append(row);
        }
        // What the save makes of the file, rehearsed on a copy.
        QFile::remove(rehearsal);
        if (old) {
            ASSERT_TRUE(QFile::copy(file, rehearsal));
        }
        QString error;
        // Saving the same rows into a copy of the same start gives fresh, the only outcome allowed
        // once the real save returns.
        ASSERT_TRUE(SaveEntries(rehearsal, rows, QStringLiteral("<FOCIMO>"), &error)) << error.toStdString();
        const QByteArray fresh = *contents(rehearsal);

        std::string failure;
        {
            // Blocks of 512 or 4096 bytes; the scope ends before the checks below, so fs is gone
            // when the real folder is read.
            testsupport::PowerCutFileSystem fs(languages, random(), random() % 2 == 0 ? 512 : 4096);
            const auto look = [&](bool returned) {
                for (int i = 0; i < OutcomesPerStep && failure.empty(); ++i, ++cuts) {
                    failure = testsupport::PowerCutFileSystem::JudgeReplacement(fs.Cut(), "german.ldb", old, fresh,
                                                                                returned);
                    if (!failure.empty())
                        failure += " after a cut at step " + std::to_string(fs.Changes() + !returned)
                            + (returned ? " (after the save returned)" : "");
                }
            };
            // Runs before every change the save makes, so a cut is judged before each of its
            // steps.
            fs.BeforeEachChange([&] { look(false); });
            ASSERT_TRUE(SaveEntries(file, rows, QStringLiteral("<FOCIMO>"), &error)) << error.toStdString();
            // Once the save has returned, only fresh passes.
            look(true);
        }
        ASSERT_EQ(failure, std::string())
            << "save " << n + 1 << ", seed " << seed << " (replay: FOCIMO_CRASH_SEED=" << seed
            << " FOCIMO_CRASH_CUTS=" << n + 1 << ")";
        // With the cuts over, the real file holds exactly the rehearsed bytes.
        ASSERT_EQ(contents(file), fresh);
        ASSERT_EQ(QDir(languages).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("german.ldb")});
    }
    std::printf("%lld saves, %lld power cuts (seed %llu)\n", static_cast<long long>(saves),
                static_cast<long long>(cuts), static_cast<unsigned long long>(seed));
}

} // namespace
