#include "lens/LensText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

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
    // By hand: find_first_not_of searches its set for every character,
    // and a camera list trims each of its cells.
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && (s[first] == ' ' || s[first] == '\t'))
        ++first;
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t'))
        --last;
    return s.substr(first, last - first);
}

std::to_chars_result FixedToChars(char* first, char* last, double value, int decimals)
{
    static constexpr double Scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    static constexpr std::uint64_t WholeScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double magnitude = std::fabs(value);
    // Below 4e9 the product with the scale stays under 2^52, where every
    // step below is exact; anything else (and not a number) as the library
    // writes it.
    if (decimals < 0 || decimals > 6 || !(magnitude < 4e9) || last - first < 32)
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    const double scale = Scale[decimals];
    // The exact product magnitude * scale is p + error.
    const double p = magnitude * scale;
    std::uint64_t n = 0;
    if (p >= 0.25) {
        n = std::uint64_t(p); // p rounded down
        // How far the rounded product is past the half: exact, as p - n
        // is (and, for p below 1, p - 0.5 by Sterbenz's lemma).
        const double half = (p - double(n)) - 0.5;
        // The product's rounding error is at most p * 2^-53: only a product
        // closer to the half than that needs it worked out.
        if (std::fabs(half) > p * 0x1p-52) {
            n += half > 0;
        } else {
            const double error = std::fma(magnitude, scale, -p);
            if (half > -error || (half == -error && (n & 1) != 0))
                ++n;
        }
    }
    char* out = first;
    if (std::signbit(value))
        *out++ = '-';
    // The digits after the mark from the right; the division by a constant
    // scale, not by one looked up (a true division is slow).
    const auto split = [&](auto wholeScale) {
        const std::uint64_t whole = n / wholeScale;
        std::uint64_t fraction = n - whole * wholeScale;
        out = std::to_chars(out, last, whole).ptr;
        *out++ = '.';
        for (int i = decimals - 1; i >= 0; --i) {
            out[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        out += decimals;
    };
    switch (decimals) {
    case 0:
        out = std::to_chars(out, last, n).ptr;
        break;
    case 1:
        split(std::integral_constant<std::uint64_t, 10>());
        break;
    case 2:
        split(std::integral_constant<std::uint64_t, 100>());
        break;
    default:
        split(WholeScale[decimals]);
        break;
    }
    return {out, std::errc()};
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
    // The names without their inch sign, made once: a camera list reads a
    // chip size in each row.
    static const std::array<std::string, ChipSizeCount> names = [] {
        std::array<std::string, ChipSizeCount> n;
        for (int c = 1; c < ChipSizeCount; ++c) {
            n[std::size_t(c)] = ChipSizeName(TCameraChipSize(c));
            n[std::size_t(c)].pop_back();
        }
        return n;
    }();
    for (int c = 1; c < ChipSizeCount; ++c) {
        if (names[std::size_t(c)] == s)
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
