#pragma once

// One camera's results, as a person reads them on a terminal and as a
// script reads them.
//
// The table says what was given, then has a row per quantity with its unit
// and a column per focal length (one for a fixed lens or the required focal
// length, two for a zoom lens). Lengths have two decimals, angles one, the
// density none, as in camera lists; rows of the mounting only with one.
//
// The JSON object holds the same with every number at full precision:
// "sensor", "resolution", "lens", "distance_m", "scene_width_m" and
// "mounting" as given (null where not given), and "ends", one object per
// focal length with focal_mm, distance_m, slant_m, scene_width_m,
// scene_height_m, horizontal_angle_deg, vertical_angle_deg,
// density_px_per_m, "ratings" (group, person, face, details, plate: green,
// yellow or red), "ground" (null without a mounting; else tilt_deg,
// lower_edge_deg, upper_edge_deg, blind_m and far_m, null where the table
// says horizon, and object_in_view) and "dori" (detect, observe, recognise, identify, each with
// px_per_m, slant_m, distance_m, null where not reached, and focal_mm).

#include "lens/CameraGeometry.h"

#include <string>

namespace lens {

// Both take a view that Evaluate made of spec without a problem.
std::string CameraTable(const CameraSpec& spec, const CameraView& view);
std::string CameraJson(const CameraSpec& spec, const CameraView& view);

} // namespace lens
