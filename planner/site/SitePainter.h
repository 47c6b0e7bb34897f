#pragma once

// The site plan drawn: the drawing under it (or a grid), what each camera
// sees coloured by DORI level in the side view's colours, its blind zone,
// the walls, the zones with their shares and the parts that fall short of
// their level, the cameras with their names, the scale bar and the north
// arrow. The window, the exported pictures and the report's site page all
// draw through PaintSite.

#include "planner/drawings/DrawingStyle.h"
#include "planner/drawings/PaintHelpers.h"
#include "planner/site/SiteCoverage.h"
#include "planner/site/SitePlan.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <vector>

class QPainter;

namespace planner {

struct SiteDrawing;

// Plan metres to the painter's pixels: the plan's point Centre at the
// middle of the area, PixelsPerMetre across. North is up unless the drawing
// under the plan is turned: the drawing then reads upright and the plan
// turns TurnDeg anticlockwise (the north arrow shows where north is).
struct SiteViewport {
    QRectF Area;
    SitePoint Centre;
    double PixelsPerMetre = 10;
    double TurnDeg = 0;

    QPointF ToScreen(SitePoint p) const;
    SitePoint ToPlan(const QPointF& p) const;
    QTransform PlanToScreen() const;
    // The plan's way for a step of right and up metres on screen.
    SitePoint PlanStep(double right, double up) const;
    // An azimuth as the screen shows it, clockwise from up, and back.
    double ScreenAngle(double azimuthDeg) const { return azimuthDeg - TurnDeg; }
    double Azimuth(double screenAngleDeg) const { return screenAngleDeg + TurnDeg; }
    // The viewport that shows bounds (in the frame turned by turnDeg, as
    // SiteBounds gives them) whole in area, with a margin of marginPx all
    // round.
    static SiteViewport Fitting(const QRectF& area, const QRectF& bounds, double marginPx = 24, double turnDeg = 0);
    // The whole of a drawing, turned as its drawing under the plan says.
    static SiteViewport Showing(const QRectF& area, const SiteDrawing& drawing, double marginPx = 24);
};

// A loaded drawing: its picture, and how many of the drawing's own units
// (pixels, points) one pixel of the picture spans.
struct SitePicture {
    QImage Image;
    double UnitsPerPixel = 1;
    int PageCount = 1; // of a PDF
};

// Where the drawing under the plan lies: its units to plan metres. Without
// a scale a unit is taken for 5 cm, so that a drawing shows before the
// planner sets one.
inline constexpr double UnscaledMetresPerUnit = 0.05;
QTransform DrawingToPlan(const SitePlan& plan);

// One placed camera as the plan shows it.
struct SiteMark {
    QString Name;
    SitePoint Position;
    double AzimuthDeg = 0;
    bool Computable = true; // false: its row computes nothing, no cone
    // A camera of the table that is not on the plan has no finite position.
    friend bool operator==(const SiteMark&, const SiteMark&) = default;
};

// The words the plan writes; %1 where a value goes.
struct SiteTexts {
    QString North = QStringLiteral("N");
    QString Blind = QStringLiteral("Blind zone");
    QString Shortfall = QStringLiteral("Short of the zone's level");
    QString ZoneShare = QStringLiteral("%1: %2 % %3"); // name, percent, level
    QString Wall = QStringLiteral("Wall");
};

struct SiteDrawing {
    const SitePlan* Plan = nullptr;
    const SitePicture* Picture = nullptr; // null: a grid
    std::vector<SiteMark> Cameras; // in the coverage's order
    SiteCoverage* Coverage = nullptr;
    int SelectedCamera = -1;
    int SelectedWall = -1;
    int SelectedZone = -1;
    bool Overlay = false; // the best level reached everywhere, not the cones
    SiteTexts Texts;
};

// The handle that turns the selected camera: this far from its mark, in the
// direction it looks.
inline constexpr double AimHandlePx = 40;
QPointF AimHandle(const SiteViewport& viewport, const SiteMark& camera);

void PaintSite(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing, const DrawingStyle& style);

// Where the plan's words go, so that none covers another or a camera's mark:
// a camera's name below its mark, else above, right or left of it; a zone's
// label at the zone's middle, else near it where it is free. The other
// cameras' names are placed without the selected camera, so that they stay
// where they are while it is dragged; its name and the zones' labels keep
// clear of them, and of its ring and handle. Where no place is free the
// least covered is taken. Past MaxPlacedNames cameras in sight, names stay
// below their marks (empty boxes here). By camera and by zone; an empty
// box: out of sight, or nothing to write.
inline constexpr std::size_t MaxPlacedNames = 300;
struct SiteLabels {
    std::vector<QRectF> Names;
    std::vector<QRectF> Zones;
};
SiteLabels PlaceSiteLabels(const SiteViewport& viewport, const SiteDrawing& drawing, const DrawingStyle& style);
// The same in four layers, for a view that keeps two of them while the
// selected camera is dragged (what it sees and the zones' shares change,
// nothing else): below, the paper, the drawing or the grid and every
// camera's view but the selected one's (with the overlay, which every
// camera changes, its bands too); in the middle, the selected camera's view
// and the zones; then the walls and every camera's mark and name but the
// selected one's; on top, the selected camera's mark and handle, the scale
// bar and the north arrow.
void PaintSiteBelow(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                    const DrawingStyle& style);
void PaintSiteMiddle(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                     const DrawingStyle& style);
void PaintSiteMarks(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                    const DrawingStyle& style);
void PaintSiteTop(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                  const DrawingStyle& style);
// What the colours and marks mean, for PaintLegend beside the plan.
std::vector<LegendItem> SiteLegend(const SiteDrawing& drawing, const DrawingStyle& style);

// How far the screen turns the plan: the drawing's own turn.
double SiteTurn(const SitePlan* plan);

// The plan's extent in the frame the screen shows (turned by SiteTurn):
// the walls, zones and cameras and the drawing under it (what the cameras
// see only when that is all there is); a 20 m square round the origin when
// empty.
QRectF SiteBounds(const SiteDrawing& drawing);

} // namespace planner
