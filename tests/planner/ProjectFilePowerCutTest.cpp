// Saving a camera plan over an older one through simulated power cuts: at a
// cut before any step of the save the file is the old plan or the new one,
// whole, and never missing; once the save has returned, the new one.
#include "planner/model/ProjectFile.h"
#include "tests/planner/PlanSamples.h"

#include "tests/support/PowerCut.h"
#include "tests/support/PowerCutFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Number of save rounds when the environment does not set one through CutsFromEnvironment; the
// same variable also replays a failing run up to a given round, as the message at the end of each
// round shows.
constexpr int DefaultSaves = 200;
// How many outcomes of a power cut are judged at each step: each pass of look calls Cut up to this
// many times, stops at the first failure, and counts every call in cuts.
constexpr int OutcomesPerStep = 8;

// Returns nullopt when the file cannot be opened, so a plan that does not exist stays distinct
// from an empty file when the outcome of a cut is judged.
std::optional<QByteArray> contents(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Builds a plan of 0 to 39 cameras copied from the sample kinds. Names are drawn from 0 to 999, so
// two cameras may share a name. A count of zero gives a plan with no cameras.
planner::PlanProject randomProject(testsupport::powercut::Random& random)
{
    const std::vector<planner::PlanCamera> kinds = plansamples::variedCameras();
    planner::PlanProject project;
    project.Info.Title = QStringLiteral("Site %1").arg(random());
    for (auto i = random() % 40; i > 0; --i) {
        planner::PlanCamera camera = kinds[random() % kinds.size()];
        camera.Name = QStringLiteral("Camera %1").arg(random() % 1000);
        project.Cameras.push_back(camera);
    }
    return project;
}

TEST(ProjectFilePowerCut, SaveLeavesTheOldPlanOrTheNewOneWhole)
{
    const std::uint64_t seed = testsupport::powercut::SeedFromEnvironment();
    const std::int64_t saves = testsupport::powercut::CutsFromEnvironment(DefaultSaves);
    testsupport::powercut::Random random(seed);
    const std::unique_ptr<QTemporaryDir> tempFolder = testsupport::powercut::ScratchFolder();
    const QTemporaryDir& dir = *tempFolder;
    ASSERT_TRUE(dir.isValid());
    const QString plans = dir.filePath(QStringLiteral("plans"));
    ASSERT_TRUE(QDir().mkpath(plans));
    const QString file = plans + QStringLiteral("/school.focimo-plan.json");
    std::int64_t cuts = 0;

    for (std::int64_t n = 0; n < saves; ++n) {
        // Each round starts without the plan, so the previous round's file never serves as the old
        // plan.
        QFile::remove(file);
        QString error;
        // Four rounds in five save over an existing plan; in the fifth there is none, old stays
        // nullopt, and the save has to create the file.
        if (random() % 5 != 0) {
            ASSERT_TRUE(planner::WriteProjectFile(file, randomProject(random), &error)) << error.toStdString();
        }
        const std::optional<QByteArray> old = contents(file);
        const planner::PlanProject project = randomProject(random);
        // The exact bytes the save must leave behind; the judging compares every outcome against
        // these and against old.
        const QByteArray fresh = planner::ProjectToJson(project);

        std::string failure;
        {
            // The block size is 512 or 4096, chosen at random each round. The block closes before
            // the checks below, so those checks read the file after this object is gone.
            testsupport::PowerCutFileSystem fs(plans, random(), random() % 2 == 0 ? 512 : 4096);
            // Judges the file as a cut would leave it. Before the save returns, "!returned" adds
            // one to Changes(), so the step reported is the one about to happen.
            const auto look = [&](bool returned) {
                for (int i = 0; i < OutcomesPerStep && failure.empty(); ++i, ++cuts) {
                    failure = testsupport::PowerCutFileSystem::JudgeReplacement(fs.Cut(), "school.focimo-plan.json",
                                                                                old, fresh, returned);
                    if (!failure.empty())
                        failure += " after a cut at step " + std::to_string(fs.Changes() + !returned)
                            + (returned ? " (after the save returned)" : "");
                }
            };
            // Runs the judging before every change the save makes to the folder, so a cut is tried
            // ahead of each step.
            fs.BeforeEachChange([&] { look(false); });
            ASSERT_TRUE(planner::WriteProjectFile(file, project, &error)) << error.toStdString();
            // After the save has returned, a cut must leave the new plan only.
            look(true);
        }
        // The message gives the seed and the round count, which are enough to replay exactly this
        // failure.
        ASSERT_EQ(failure, std::string())
            << "save " << n + 1 << ", seed " << seed << " (replay: FOCIMO_CRASH_SEED=" << seed
            << " FOCIMO_CRASH_CUTS=" << n + 1 << ")";
        ASSERT_EQ(contents(file), fresh);
        // Hidden files are listed as well, so any temporary file left beside the plan makes this
        // check fail.
        ASSERT_EQ(QDir(plans).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("school.focimo-plan.json")});
    }
    // Reports the work done, including the seed, even when every round passes.
    std::printf("%lld saves, %lld power cuts (seed %llu)\n", static_cast<long long>(saves),
                static_cast<long long>(cuts), static_cast<unsigned long long>(seed));
}

} // namespace
