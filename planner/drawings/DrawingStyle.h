#pragma once

// How the plan drawings look and speak: the branding's colours, lengths in
// the unit the planner works in, and the few words they write (English until
// the window hands over its translations). The side view, the top view, the
// sample scene and the report all take one DrawingStyle.

#include "lens/CameraGeometry.h"
#include "planner/model/Units.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <optional>

class TLumCustom;

namespace planner {

struct PlanColours {
    // The branding's.
    QColor TitleBegin; // title gradient: report header band, the view wedge
    QColor TitleEnd; // camera, wedge edges
    QColor TitleText; // text on the title gradient
    QColor Accent; // headings, table header (the setup background)
    QColor AccentText; // text on Accent
    QColor Tint; // alternate table rows, picture frames
    QColor Warning; // clip marks, an object outside the picture
    // The drawing's own.
    QColor Ink; // labels, ticks, the person
    QColor Paper;
    QColor Sky;
    QColor Ground;
    QColor Blind; // ground under the camera that the picture misses
    QColor Seen; // ground the picture covers
    // Detect, observe, recognise, identify: far and pale to near and strong.
    std::array<QColor, lens::DoriLevelCount> Dori;
    // Indexed by TScenarioRating: red, yellow, green as the calculator's bars.
    std::array<QColor, 3> Ratings;

    // The built-in branding's colours.
    static PlanColours Defaults();
    // A branding's colours; null gives the defaults.
    static PlanColours FromCustom(const TLumCustom* custom);
};

// Lengths are kept in metres; this says how they are shown.
struct LengthFormat {
    double MetresPerUnit = 1;
    QString Suffix = QStringLiteral(" m");
    LengthUnit Unit = LengthUnit::Metre; // densities follow it: px/m or px/ft

    // The length in the unit, in the default locale's number format.
    QString Text(double metres, int decimals = 1) const;
    double ToUnit(double metres) const { return metres / MetresPerUnit; }

    static LengthFormat Metres();
    static LengthFormat Feet(); // 1 ft = 0.3048 m
};

// Every word the drawings write; %1 marks where a value goes.
struct DrawingTexts {
    std::array<QString, lens::DoriLevelCount> Dori = {QStringLiteral("Detect"), QStringLiteral("Observe"),
                                                      QStringLiteral("Recognise"), QStringLiteral("Identify")};
    // No longer written (the legends say where a level is seen): kept for
    // the rows of existing language files.
    QString DoriReach = QStringLiteral("%1 to %2"); // level, distance
    QString DoriMissed = QStringLiteral("%1: not reached");
    QString Blind = QStringLiteral("Blind zone");
    QString BlindZone = QStringLiteral("Blind zone %1"); // its length
    QString InView = QStringLiteral("Ground in view %1 to %2"); // from, to
    QString NothingInView = QStringLiteral("No ground in front of the mast in view");
    QString Horizon = QStringLiteral("the horizon");
    QString Object = QStringLiteral("Object %1");
    QString ObjectOutOfView = QStringLiteral("The object is outside the picture");
    QString Tilt = QStringLiteral("Tilt %1");
    QString NoMounting = QStringLiteral(
        "No mounting height: the camera is drawn at the object's height, looking level");
    QString HeightsExaggerated = QStringLiteral("Heights drawn %1 times larger");
    QString WideEnd = QStringLiteral("Wide end %1"); // focal length
    QString TeleEnd = QStringLiteral("Tele end %1");
    QString OtherEndDashed = QStringLiteral("%1 (dashed)");
    QString NotDrawable = QStringLiteral("Nothing to draw: %1"); // the lens model's problem
    QString ThisCamera = QStringLiteral("This camera");
    QString Density = QStringLiteral("%1 px/m");
    QString DensityFeet = QStringLiteral("%1 px/ft");
    // Where a level is seen: the person's feet in the picture from %2 to %3.
    QString DoriInView = QStringLiteral("%1 %2\u2013%3"); // level, from, to
    QString DoriNotInView = QStringLiteral("%1: not in view"); // reached only where nothing is seen
    QString DoriHeadOnly = QStringLiteral("%1: head only, %2\u2013%3"); // the feet never in view there
    QString BandRows = QStringLiteral("Upper half of a band: the head in view, lower half: the feet");
};

struct DrawingStyle {
    PlanColours Colours = PlanColours::Defaults();
    LengthFormat Lengths;
    DrawingTexts Texts;
    // The drawings' text, sized in pixels so that it scales with the painter
    // (the report paints at a fixed number of units per inch).
    QFont Font = defaultFont();

    static QFont defaultFont();

    // A density in the length unit's words: "250 px/m", "76.2 px/ft".
    QString DensityText(double pixelsPerMetre) const;
};

// Where a DORI level is shown on the ground: where the person's feet are in
// view at its density, else where the head is; none where neither is.
std::optional<lens::DistanceRange> LevelSeen(const lens::DoriReach& reach);
// A level's legend text: "Identify 6.9–17.4 m", "Identify: head only,
// 0.0–3.0 m", "Identify: not in view", "Identify: not reached".
QString LevelText(const lens::DoriReach& reach, int level, const DrawingStyle& style);

// Numbers as the drawings write them: the default locale, fixed decimals.
QString NumberText(double value, int decimals);
// "28.1°".
QString AngleText(double degrees);
// "12.0 mm".
QString FocalText(double mm);

} // namespace planner
