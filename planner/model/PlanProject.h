#pragma once

// A whole camera plan as the project file holds it: what the report says
// about the project, the unit its lengths are shown in, and the cameras in
// their order.

#include "planner/model/PlanCamera.h"
#include "planner/model/Units.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace planner {

enum class InfoField {
    Title,
    Client,
    Site,
    Author
};
inline constexpr int InfoFieldCount = 4;

struct ProjectInfo {
    QString Title;
    QString Client;
    QString Site;
    QString Author;

    QString& operator[](InfoField field)
    {
        switch (field) {
        case InfoField::Title:
            return Title;
        case InfoField::Client:
            return Client;
        case InfoField::Site:
            return Site;
        case InfoField::Author:
            break;
        }
        return Author;
    }
    const QString& operator[](InfoField field) const { return const_cast<ProjectInfo&>(*this)[field]; }
    friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

struct PlanProject {
    ProjectInfo Info;
    LengthUnit Unit = LengthUnit::Metre;
    std::vector<PlanCamera> Cameras;
    // The site's drawing, walls and zones (Info.Site is its address).
    SitePlan Site;
    QJsonObject Extra; // members of the file this version does not know
};

} // namespace planner
