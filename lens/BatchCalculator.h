#pragma once

// Whole camera lists from the command line: a CSV file with one camera a row
// in, the same rows with the results of the camera geometry added out.
//
// The file is UTF-8 or UTF-16 (as spreadsheets save "Unicode text"). The
// header row tells the separator: commas, semicolons or tabs, whichever
// splits it into the most known column names. It names the columns in any
// order and letter case: "chip" (as the window lists chip sizes, with or
// without the inch sign), "resolution" (pixels across and down, such as
// 1920x1080, 16 to 20000 each) and two of "distance" (m), "width" (m) and
// "focal" (mm), or all three when the rows differ in what they give: each
// row then fills two of them. A focal length may be a zoom range ("2.8-12",
// an en dash as well), which gives a row for each end, the shorter focal
// length first. Other columns are carried along. Lengths may have decimals:
// a dot in a comma-separated file, a comma in a semicolon-separated one,
// either with tabs; a mark that could as well separate thousands ("1.000")
// is an error. Distances and widths, given or computed, must lie within the
// window's ranges.
//
// Optional columns say where the camera hangs and which sensor it has:
// "height" (the camera above the ground, m), "object_height" (m, 1.7 when
// empty), "tilt" (degrees below the horizontal; empty: aimed at the
// object), "sensor_width" and "sensor_height" (mm, a datasheet's sensor
// instead of a chip size: a row fills either chip or sensor_width; an empty
// sensor_height follows from the resolution). Empty cells of these columns
// are not given; an object height or tilt needs a height in its row. With a
// height, "distance" is the horizontal distance D from the mast to the
// object (0 to 999 m: a camera may look at an object right below it; 1 to
// 999 m without a height), and the focal length, width and density belong to the slant
// distance S = sqrt(D^2 + (height - object_height)^2); a distance computed
// from focal and width is sqrt(S^2 - (height - object_height)^2), and an
// error when S is shorter than the height between camera and object.
//
// Each output row repeats the input row and adds focal, distance, width (the
// computed one filled in), angle, density and the ratings group, person,
// face, details and plate (green, yellow or red, by the window's
// thresholds). A list whose header names any of the optional columns also
// gets vangle, scene_height, slant, tilt, blind, far (the ground the
// picture covers in front of the mast, "horizon" where it reaches it) and
// detect, observe, recognise and identify (the horizontal distance up to
// which each DORI level is reached, "none" where it is not, even right
// under the camera); slant, tilt, blind and far are empty in rows without a
// height. lens/CameraGeometry.h defines them all. Lengths have two decimals,
// angles one, the density none. The output is UTF-8 with the input's
// separator; its decimal mark is the comma in a semicolon-separated file and
// the dot otherwise, in every locale.

#include "lens/CameraGeometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lens {

struct BatchSummary {
    std::int64_t rows = 0; // camera rows read
    std::int64_t failed = 0; // of those, rows with an error (left out)
    bool unusable = false; // no usable header: nothing was computed
    bool stopped = false; // a limit or a reading error ended the list early
    char separator = ','; // the input's, which the output keeps
    std::int64_t zooms = 0; // computed rows with a zoom lens, written twice (RunBatch)
};

// What a list read as a stream may hold. A row longer than Row bytes (a
// line, or the lines of a quoted field that spans them) and an input longer
// than Input bytes stop the reading with an error naming the line; the rows
// before are computed. A field longer than Field bytes fails its row.
struct BatchLimits {
    std::size_t Row = 64 * 1024;
    std::size_t Field = 4 * 1024;
    std::uint64_t Input = std::uint64_t(1) << 30;
};

// Reads at most size bytes into buffer: how many, 0 at the end, -1 when
// reading failed (the reason in why).
using ByteSource = std::function<std::int64_t(char* buffer, std::size_t size, std::string& why)>;

// Computes a list read from input as RunBatch below does, a row at a time:
// memory stays the same whatever the list's length. Each piece of the
// output goes to output as it is made. UTF-16 is converted as it comes, so
// damage in it stops the reading where it is found.
BatchSummary RunBatch(const ByteSource& input, const std::function<void(std::string_view)>& output,
                      const std::string& sourceName, const std::function<void(const std::string&)>& error,
                      const BatchLimits& limits = {});

// Computes every row of input (the text of a CSV file) into output, whose
// lines end as the input's header line does (CR LF or LF). Each
// problem is reported through error as one line, naming the line and, where
// there is one, the column: "<source>:<line>: column <n> (<name>): ...".
// Control characters of the input that a message quotes are escaped (\x1b).
// The text is whole in memory already: no limits.
BatchSummary RunBatch(std::string_view input, std::string& output, const std::string& sourceName,
                      const std::function<void(const std::string&)>& error);

// One camera row of a list as read: the row's fields, the camera they
// describe and what the geometry makes of it (without a problem).
struct ListedCamera {
    std::int64_t line = 0;
    const std::vector<std::string>* fields = nullptr;
    CameraSpec spec;
    CameraView view;
};

// Reads a list as RunBatch does, with the same errors, and hands over each
// camera instead of writing it: header gets the header row once it is
// usable, camera every row that reads and computes. A non-empty answer of
// camera refuses the row: it is reported as the row's error and counted as
// failed. The window's ranges for computed distances and widths are
// RunBatch's own and not checked here.
BatchSummary ReadCameraList(std::string_view input, const std::string& sourceName,
                            const std::function<void(const std::string&)>& error,
                            const std::function<void(const std::vector<std::string>& header)>& header,
                            const std::function<std::string(const ListedCamera&)>& camera);

} // namespace lens
