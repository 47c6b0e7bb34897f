#include "lens/LensText.h"

#include <charconv>
#include <cmath>

namespace lens {

namespace {

// A value quoted in a message is cut to this length.
constexpr std::size_t QuoteLength = 40;

bool allDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

std::string_view Trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::string Quoted(std::string_view s)
{
    std::string out = "\"";
    out += s.substr(0, QuoteLength);
    if (s.size() > QuoteLength)
        out += "...";
    return out + '"';
}

std::string RangeText(Limits limits, std::string_view unit)
{
    const auto shortest = [](double value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    };
    return shortest(limits.Minimum) + " to " + shortest(limits.Maximum) + ' ' + std::string(unit);
}

std::optional<TCameraChipSize> ParseChipSize(std::string_view text)
{
    std::string_view s = Trimmed(text);
    for (std::string_view sign : {"\"", "\xE2\x80\xB3" /* double prime */, "\xE2\x80\x9D" /* closing quote */, "''"}) {
        if (s.size() >= sign.size() && s.substr(s.size() - sign.size()) == sign) {
            s = Trimmed(s.substr(0, s.size() - sign.size()));
            break;
        }
    }
    if (s.empty())
        return std::nullopt;
    for (int c = 1; c < ChipSizeCount; ++c) {
        std::string name = ChipSizeName(TCameraChipSize(c));
        name.pop_back(); // the inch sign
        if (name == s)
            return TCameraChipSize(c);
    }
    return std::nullopt;
}

std::optional<Resolution> ParseResolution(std::string_view text, std::string& why)
{
    std::string s;
    s.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t')
            s += c == 'X' ? 'x' : c;
    }
    // "1920×1080" with the multiplication sign as well.
    if (const auto times = s.find("\xC3\x97"); times != std::string::npos)
        s.replace(times, 2, "x");
    const auto x = s.find('x');
    const std::string_view across = std::string_view(s).substr(0, x == std::string::npos ? 0 : x);
    const std::string_view down = x == std::string::npos ? std::string_view() : std::string_view(s).substr(x + 1);
    if (!allDigits(across) || !allDigits(down)) {
        why = "unknown resolution " + Quoted(Trimmed(text)) + ": write pixels across x down, such as 1920x1080";
        return std::nullopt;
    }
    // More digits than any pixel count in range has are out of range too.
    const auto number = [](std::string_view digits) {
        std::int32_t value = MaxPixels + 1;
        if (digits.size() <= 6)
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    };
    const Resolution r{number(across), number(down)};
    if (r.Width < MinPixels || r.Width > MaxPixels || r.Height < MinPixels || r.Height > MaxPixels) {
        why = Quoted(Trimmed(text)) + ": a resolution has " + std::to_string(MinPixels) + " to "
            + std::to_string(MaxPixels) + " pixels across and down";
        return std::nullopt;
    }
    return r;
}

std::string ResolutionText(Resolution pixels)
{
    return std::to_string(pixels.Width) + 'x' + std::to_string(pixels.Height);
}

std::optional<double> ParseNumber(std::string_view text, std::string& why)
{
    const std::string_view s = Trimmed(text);
    if (s.empty()) {
        why = "is empty";
        return std::nullopt;
    }
    if (s.find(',') != std::string_view::npos) {
        why = Quoted(s) + " is not a number: the decimal mark is the dot, and thousands are not separated";
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        why = Quoted(s) + " is out of range";
        return std::nullopt;
    }
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        why = Quoted(s) + " is not a number";
        return std::nullopt;
    }
    return value;
}

std::optional<LensSpec> ParseLens(std::string_view text, std::string& why)
{
    std::string_view s = Trimmed(text);
    if (s.size() >= 2 && (s.substr(s.size() - 2) == "mm" || s.substr(s.size() - 2) == "MM"))
        s = Trimmed(s.substr(0, s.size() - 2));
    if (s.empty()) {
        why = "is empty";
        return std::nullopt;
    }
    // A zoom range: two focal lengths joined by a hyphen or an en dash. A
    // hyphen at the very start is a minus sign, and an error below.
    std::string_view first = s;
    std::string_view second;
    for (const std::string_view dash : {std::string_view("\xE2\x80\x93"), std::string_view("-")}) {
        if (const auto at = s.find(dash, 1); at != std::string_view::npos) {
            first = s.substr(0, at);
            second = s.substr(at + dash.size());
            if (second.empty()) {
                why = Quoted(Trimmed(text))
                    + " is no lens: write one focal length, such as 4, or a range, such as 2.8-12";
                return std::nullopt;
            }
            break;
        }
    }
    LensSpec lens;
    std::string problem;
    const auto focal = [&](std::string_view part, double& into) {
        const auto value = ParseNumber(part, problem);
        if (!value) {
            why = Quoted(Trimmed(text)) + " is no lens: write one focal length, such as 4, or a range, such as 2.8-12";
            return false;
        }
        if (!(*value > 0)) {
            why = Quoted(Trimmed(text)) + ": a focal length must be greater than 0";
            return false;
        }
        into = *value;
        return true;
    };
    if (!focal(first, lens.MinMm))
        return std::nullopt;
    lens.MaxMm = lens.MinMm;
    if (!second.empty() && !focal(second, lens.MaxMm))
        return std::nullopt;
    return lens;
}

} // namespace lens
