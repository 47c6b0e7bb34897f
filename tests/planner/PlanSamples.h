#pragma once

// Cameras of every kind a plan holds, for the model, file and list tests.

#include "planner/model/PlanCamera.h"

#include <vector>

namespace plansamples {

inline planner::PlanCamera camera(const char* name, lens::CameraSpec spec, const char* purpose = "")
{
    planner::PlanCamera c;
    c.Name = QString::fromUtf8(name);
    c.Purpose = QString::fromUtf8(purpose);
    c.Spec = spec;
    return c;
}

inline lens::CameraSpec spec(TCameraChipSize chip, lens::Resolution pixels, std::optional<lens::LensSpec> lens,
                             std::optional<double> width, double distance,
                             std::optional<lens::MountingSpec> mounting = std::nullopt)
{
    lens::CameraSpec s;
    s.Sensor.Chip = chip;
    s.Pixels = pixels;
    s.Lens = lens;
    s.SceneWidthM = width;
    s.DistanceM = distance;
    s.Mounting = mounting;
    return s;
}

// A fixed and a zoom lens, a given scene width, datasheet sensors with and
// without a height, cameras with and without a mounting, a given and an
// aimed tilt, names with quotes, separators and line breaks, numbers that
// have no short decimal form.
inline std::vector<planner::PlanCamera> variedCameras()
{
    using lens::LensSpec;
    using lens::MountingSpec;
    std::vector<planner::PlanCamera> cams;
    cams.push_back(camera("Gate", spec(ccs1_2_7, {2560, 1440}, LensSpec{2.8, 12}, {}, 15, MountingSpec{4, 1.7, {}}),
                          "plates at the gate"));
    cams.push_back(camera("Hall, \"north\"", spec(ccs1_3, {1920, 1080}, {}, 6, 8)));
    auto yard = spec(ccsNONE, {1920, 1080}, {}, 12, 30, MountingSpec{6, 1.5, 10.5});
    yard.Sensor.WidthMm = 5.6;
    yard.Sensor.HeightMm = 3.1;
    cams.push_back(camera("Yard;\nback", yard, "people; cars"));
    auto door = spec(ccsNONE, {2592, 1944}, LensSpec{3.6, 3.6}, {}, 4.25, MountingSpec{2.8, 1.6, -5});
    door.Sensor.WidthMm = 5.76;
    cams.push_back(camera("T\u00fcr 1", door, "face at the door"));
    cams.push_back(camera(
        "Car park", spec(ccs1_2_8, {3840, 2160}, LensSpec{4, 4}, {}, 20.0 / 3.0, MountingSpec{0.1 + 0.2, 0, {}})));
    cams.push_back(camera("Roof", spec(css1, {1280, 720}, {}, 99.99, 999, MountingSpec{12, 1.7, 89.5})));
    return cams;
}

} // namespace plansamples
