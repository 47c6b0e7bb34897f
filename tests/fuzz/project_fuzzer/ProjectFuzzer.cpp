// Camera plan files on arbitrary bytes: a file is either refused with a
// message that names it, the project handed in untouched, or read into
// cameras a plan may hold, which are written and read again unchanged. A
// file taken is taken the same by the general reading (a member the
// one-pass reading does not know sends it there).
#include "planner/model/ProjectFile.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameProject(const planner::PlanProject& a, const planner::PlanProject& b)
{
    if (!(a.Info == b.Info) || a.Unit != b.Unit || a.Extra != b.Extra || a.Cameras.size() != b.Cameras.size())
        return false;
    for (std::size_t i = 0; i < a.Cameras.size(); ++i) {
        if (!planner::SameCamera(a.Cameras[i], b.Cameras[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    planner::PlanProject project;
    project.Info.Title = QStringLiteral("before");
    QString error;
    if (!planner::ProjectFromJson(bytes, QStringLiteral("plan.json"), project, &error)) {
        check(error.startsWith(QStringLiteral("plan.json ")));
        check(project.Info.Title == QStringLiteral("before") && project.Cameras.empty());
        return 0;
    }
    check(error.isEmpty());
    check(project.Cameras.size() <= std::size_t(planner::MaxProjectCameras));
    for (const planner::PlanCamera& camera : project.Cameras)
        check(planner::CheckCamera(camera).isEmpty());

    const qsizetype open = bytes.indexOf('{');
    if (open >= 0 && !bytes.contains("focimo_fuzz_member")) {
        const QByteArray general = bytes.first(open + 1).toByteArray() + "\"focimo_fuzz_member\": 0, "
            + bytes.sliced(open + 1).toByteArray();
        planner::PlanProject slow;
        check(planner::ProjectFromJson(general, QStringLiteral("general.json"), slow, &error));
        slow.Extra.remove(QStringLiteral("focimo_fuzz_member"));
        check(sameProject(slow, project) && slow.Site == project.Site);
    }

    const QByteArray written = planner::ProjectToJson(project);
    planner::PlanProject again;
    check(planner::ProjectFromJson(written, QStringLiteral("again.json"), again, &error));
    check(sameProject(again, project));
    check(planner::ProjectToJson(again) == written);
    return 0;
}
