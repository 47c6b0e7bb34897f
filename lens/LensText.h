#pragma once

// Chip sizes, resolutions, lenses and numbers as people write them, read
// and written the same way by camera lists, the command line and the
// windows.

#include "lens/CameraGeometry.h"
#include "utilities/CameraChipSize.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace lens {

// A chip size as the calculator lists it ("1/2.7"), the inch sign optional:
// ", the double prime, the closing quotation mark or two apostrophes.
std::optional<TCameraChipSize> ParseChipSize(std::string_view text);

// "2560x1440": pixels across, "x" (either case) or the multiplication sign,
// pixels down; blanks anywhere. Each number within MinPixels..MaxPixels;
// why says what is wrong otherwise.
std::optional<Resolution> ParseResolution(std::string_view text, std::string& why);
std::string ResolutionText(Resolution pixels); // "2560x1440"

// A number with a decimal dot, as on a command line ("4", "2.8", "-10",
// "1e2"); why says what is wrong otherwise.
std::optional<double> ParseNumber(std::string_view text, std::string& why);

// A lens: one focal length ("4") or a zoom range ("2.8-12", an en dash as
// well), in mm, "mm" after it allowed. Each focal length greater than 0;
// the ends are kept in the order given.
std::optional<LensSpec> ParseLens(std::string_view text, std::string& why);

// A range as messages and help texts tell it: "1 to 999 m".
std::string RangeText(Limits limits, std::string_view unit);

// A value quoted in a message, cut after 40 characters: "1/9", "xxx...".
std::string Quoted(std::string_view text);

// Text without blanks and tabs at either end.
std::string_view Trimmed(std::string_view text);

// What std::to_chars writes for value in the fixed form with decimals
// digits after the dot (the exact value rounded half to even), character
// for character, several times faster for the lengths and angles that
// camera lists write by the hundred thousand.
std::to_chars_result FixedToChars(char* first, char* last, double value, int decimals);

} // namespace lens
