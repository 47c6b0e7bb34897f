/*
 * Turns a PlanProject into placed cameras and per-zone coverage, then renders those results as
 * JSON, as terminal text or as one answer on whether all zones are met. SiteCamerasOf feeds a
 * SiteCoverage together with the site's walls, and ProjectCoverage queries it zone by zone; the
 * formatters only read the resulting ZoneResults.
 */
#include "planner/site/ProjectSite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace planner {

namespace {

// Rounds to two decimals for the JSON: 12.3456 becomes 12.35.
double hundredths(double value)
{
    return std::round(value * 100) / 100;
}

QString levelName(int level)
{
    // level must be a valid index into lens::DoriNames.
    const std::string_view name = lens::DoriNames[std::size_t(level)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

std::vector<std::optional<SiteCamera>> SiteCamerasOf(const PlanProject& project)
{
    std::vector<std::optional<SiteCamera>> cameras;
    cameras.reserve(project.Cameras.size());
    for (const PlanCamera& camera : project.Cameras)
        cameras.push_back(camera.Place ? MakeSiteCamera(camera.Spec, *camera.Place) : std::nullopt);
    return cameras;
}

std::vector<ZoneResult> ProjectCoverage(const PlanProject& project)
{
    SiteCoverage coverage;
    // Cameras and walls are set before any zone is asked for.
    coverage.SetCameras(SiteCamerasOf(project));
    coverage.SetWalls(project.Site.Walls);
    std::vector<ZoneResult> results;
    for (const SiteZone& zone : project.Site.Zones)
        results.push_back({zone.Name, zone.Level, coverage.Zone(zone)});
    return results;
}

QByteArray CoverageJson(const std::vector<ZoneResult>& zones)
{
    QJsonArray list;
    for (const ZoneResult& z : zones) {
        QJsonObject percent;
        // Every level is written for each zone, not only the zone's own level.
        for (int level = 0; level < lens::DoriLevelCount; ++level)
            percent.insert(levelName(level), hundredths(z.Coverage.Percent[std::size_t(level)]));
        list.append(QJsonObject{{QStringLiteral("name"), z.Name},
                                {QStringLiteral("level"), levelName(z.Level)},
                                {QStringLiteral("area_m2"), hundredths(z.Coverage.AreaM2)},
                                {QStringLiteral("percent"), percent}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("zones"), list}}).toJson(QJsonDocument::Indented);
}

QString CoverageText(const std::vector<ZoneResult>& zones)
{
    if (zones.empty())
        return QStringLiteral("The plan has no zones.\n");
    QString text;
    for (const ZoneResult& z : zones) {
        // An unnamed zone shows as (no name); the area and the shares carry one decimal, where the
        // JSON has two.
        text += QStringLiteral("%1 (%2, %3 m2):")
                    .arg(z.Name.isEmpty() ? QStringLiteral("(no name)") : z.Name, levelName(z.Level),
                         QString::number(z.Coverage.AreaM2, 'f', 1));
        for (int level = 0; level < lens::DoriLevelCount; ++level)
            text += QStringLiteral(" %1 %2 %")
                        .arg(levelName(level), QString::number(z.Coverage.Percent[std::size_t(level)], 'f', 1));
        text += z.Coverage.Met ? QStringLiteral(" - reaches its level\n") : QStringLiteral(" - falls short\n");
    }
    return text;
}

bool AllZonesMet(const std::vector<ZoneResult>& zones)
{
    // An empty list counts as met.
    return std::all_of(zones.begin(), zones.end(), [](const ZoneResult& z) { return z.Coverage.Met; });
}

} // namespace planner
