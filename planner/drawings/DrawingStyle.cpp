/*
 * Builds the drawing colours from a branding's colour settings, and formats lengths, densities,
 * angles, focal lengths and DORI legend entries. All numbers go through NumberText, which uses the
 * default locale with fixed decimals and never prints a negative zero.
 */
#include "planner/drawings/DrawingStyle.h"

#include "customisation/LumCustom.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace planner {

namespace {

QColor mixed(const QColor& a, const QColor& b, double share)
{
    // Linear blend per channel: share 0 gives a, share 1 gives b; 200 mixed towards white at 0.6
    // gives 200 + 55 × 0.6 = 233. The result is opaque.
    const auto mix = [share](int x, int y) { return int(std::lround(x + (y - x) * share)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

PlanColours fromSettings(const TVexColorSettings& c)
{
    PlanColours p;
    // Each branding colour comes from its settings through ColorFromBGR; the remaining colours are
    // fixed.
    p.TitleBegin = ColorFromBGR(c.fColorTitleBegin);
    p.TitleEnd = ColorFromBGR(c.fColorTitleEnd);
    p.TitleText = ColorFromBGR(c.fColorTitleText);
    p.Accent = ColorFromBGR(c.fColorSetupBG);
    p.AccentText = ColorFromBGR(c.FColorSetupTxt1);
    // The header text colour is a pale tint already; paler still it shades
    // rows without fighting the text on them.
    p.Tint = mixed(ColorFromBGR(c.fColorSetupTxtHeader), Qt::white, 0.6);
    p.Warning = ColorFromBGR(c.fColorSetupTxtWarn);
    p.Ink = QColor(52, 64, 84);
    p.Paper = Qt::white;
    p.Sky = QColor(247, 249, 252);
    p.Ground = QColor(196, 186, 168);
    p.Blind = QColor(150, 150, 150);
    p.Seen = p.TitleEnd;
    p.Dori = {QColor(170, 214, 128), QColor(250, 214, 80), QColor(245, 146, 48), QColor(214, 52, 44)};
    p.Ratings = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 221, 0)};
    return p;
}

} // namespace

PlanColours PlanColours::Defaults()
{
    return fromSettings(TVexColorSettings());
}

PlanColours PlanColours::FromCustom(const TLumCustom* custom)
{
    // A branding without colour settings falls back to the defaults, just as a null one does.
    if (custom == nullptr || custom->Colors() == nullptr)
        return Defaults();
    return fromSettings(*custom->Colors());
}

QString LengthFormat::Text(double metres, int decimals) const
{
    return NumberText(ToUnit(metres), decimals) + Suffix;
}

LengthFormat LengthFormat::Metres()
{
    return LengthFormat();
}

LengthFormat LengthFormat::Feet()
{
    return LengthFormat{MetresPerFoot, QStringLiteral(" ft"), LengthUnit::Foot};
}

QString DrawingStyle::DensityText(double pixelsPerMetre) const
{
    const double value = DensityToUnit(pixelsPerMetre, Lengths.Unit);
    // Whole pixels per metre stay whole (the DORI levels' 62.5 does not).
    const bool whole = Lengths.Unit == LengthUnit::Metre && std::fabs(value - std::round(value)) < 1e-9;
    return (Lengths.Unit == LengthUnit::Foot ? Texts.DensityFeet : Texts.Density).arg(NumberText(value, whole ? 0 : 1));
}

QFont DrawingStyle::defaultFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

std::optional<lens::DistanceRange> LevelSeen(const lens::DoriReach& reach)
{
    return reach.FeetInView ? reach.FeetInView : reach.HeadInView;
}

QString LevelText(const lens::DoriReach& reach, int level, const DrawingStyle& style)
{
    const DrawingTexts& t = style.Texts;
    // An out-of-range level takes the nearest level's name.
    const QString name = t.Dori[std::size_t(std::clamp(level, 0, lens::DoriLevelCount - 1))];
    // Cases are checked in order: not reached, reached but never seen, seen with the feet, seen by
    // the head only.
    if (!reach.DistanceM)
        return t.DoriMissed.arg(name);
    const std::optional<lens::DistanceRange> seen = LevelSeen(reach);
    if (!seen)
        return t.DoriNotInView.arg(name);
    // A seen level's range always ends (at the level's distance at most).
    const double to = seen->ToM.value_or(*reach.DistanceM);
    const QString from = NumberText(style.Lengths.ToUnit(seen->FromM), 1);
    return (reach.FeetInView ? t.DoriInView : t.DoriHeadOnly).arg(name, from, style.Lengths.Text(to));
}

QString NumberText(double value, int decimals)
{
    // "-0.0" says nothing that "0.0" does not.
    const double step = std::pow(10.0, -decimals) / 2;
    // step is half the last shown place: with one decimal, -0.04 becomes 0 and prints "0.0".
    if (std::fabs(value) < step)
        value = 0;
    return QLocale().toString(value, 'f', decimals);
}

QString AngleText(double degrees)
{
    return NumberText(degrees, 1) + QChar(0x00B0);
}

QString FocalText(double mm)
{
    return NumberText(mm, 1) + QStringLiteral(" mm");
}

} // namespace planner
