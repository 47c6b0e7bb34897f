#pragma once

// Whole camera lists from the command line: a CSV file with one camera a row
// in, the same rows with the lens model's results added out.
//
// The file is UTF-8 or UTF-16 (as spreadsheets save "Unicode text"). The
// header row tells the separator: commas, semicolons or tabs, whichever
// splits it into the most known column names. It names the columns in any
// order and letter case: "chip" (as the window lists chip sizes, with or
// without the inch sign), "resolution" (e.g. 1920x1080) and two of
// "distance" (m), "width" (m) and "focal" (mm). Other columns are carried
// along. Lengths may have decimals: a dot in a comma-separated file, a comma
// in a semicolon-separated one, either with tabs; a mark that could as well
// separate thousands ("1.000") is an error. Distances and widths, given or
// computed, must lie within the window's ranges.
//
// Each output row repeats the input row and adds focal, distance, width (the
// computed one filled in), angle, density and the ratings group, person,
// face, details and plate (green, yellow or red, by the window's
// thresholds). Lengths have two decimals, the angle one, the density none.
// The output is UTF-8 with the input's separator; its decimal mark is the
// comma in a semicolon-separated file and the dot otherwise, in every
// locale.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lens {

struct BatchSummary {
    std::int64_t rows = 0; // camera rows read
    std::int64_t failed = 0; // of those, rows with an error (left out)
    bool unusable = false; // no usable header: nothing was computed
    char separator = ','; // the input's, which the output keeps
};

// Computes every row of input (the text of a CSV file) into output. Each
// problem is reported through error as one line, naming the line and, where
// there is one, the column: "<source>:<line>: column <n> (<name>): ...".
BatchSummary RunBatch(std::string_view input, std::string& output, const std::string& sourceName,
                      const std::function<void(const std::string&)>& error);

} // namespace lens
