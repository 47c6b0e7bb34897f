#pragma once

// A project's site plan as numbers: the placed cameras as the coverage
// sees them, and how much of each zone reaches each level, for the window,
// the report and `focimo --coverage`.

#include "planner/model/PlanProject.h"
#include "planner/site/SiteCoverage.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace planner {

// Every camera of the project in its order: absent when it is not placed or
// its row computes nothing.
std::vector<std::optional<SiteCamera>> SiteCamerasOf(const PlanProject& project);

struct ZoneResult {
    QString Name;
    lens::TDoriLevel Level = lens::doriDetect;
    ZoneCoverage Coverage;
};
std::vector<ZoneResult> ProjectCoverage(const PlanProject& project);

// {"zones": [{"name": …, "level": …, "area_m2": …, "percent": {"detect": …,
// "observe": …, "recognise": …, "identify": …}}]}, shares in percent to two
// decimals, each the share of the zone reaching at least that level.
QByteArray CoverageJson(const std::vector<ZoneResult>& zones);
// A line a zone, for a terminal.
QString CoverageText(const std::vector<ZoneResult>& zones);
// Whether every zone reaches its own level all over.
bool AllZonesMet(const std::vector<ZoneResult>& zones);

} // namespace planner
