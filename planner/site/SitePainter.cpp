/*
 * Draws the site plan with QPainter in four stacked layers, and maps between plan metres and
 * screen pixels. SiteViewport turns plan points (y up, turned anticlockwise by TurnDeg) into
 * pixels around the area's middle, and SiteBounds with Fitting picks a viewport that shows
 * everything. Each layer function opens with beginSite's save and clip and ends with one restore.
 * Each also composes the plan transform with whatever transform the painter already carries.
 * Camera names and zone labels are placed through a LabelPlaces grid of taken boxes; the other
 * cameras' names are laid out without the selected camera, so the layers that omit it stay
 * unchanged while it moves.
 */
#include "planner/site/SitePainter.h"

#include "planner/drawings/PaintHelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace planner {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Joins a region's rings into one path; with the winding fill, rings that overlap with the same
// turning sense fill as one area. Rings of fewer than three points enclose nothing and are
// dropped.
QPainterPath pathOf(const SiteRegion& region)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const SiteRing& ring : region) {
        if (ring.size() < 3)
            continue;
        path.moveTo(ring[0].X, ring[0].Y);
        for (std::size_t i = 1; i < ring.size(); ++i)
            path.lineTo(ring[i].X, ring[i].Y);
        path.closeSubpath();
    }
    return path;
}

// A single polygon as a one-ring region, so the same dropping of degenerate rings applies.
QPainterPath pathOf(const std::vector<SitePoint>& polygon)
{
    return pathOf(SiteRegion{polygon});
}

// A pen whose width stays in device pixels whatever the transform; the plan layers draw with the
// painter scaled to metres, where an ordinary 1.5 wide pen would be 1.5 m across.
QPen cosmetic(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    return pen;
}

void paintGrid(QPainter& painter, const SiteViewport& viewport, const DrawingStyle& style)
{
    // Lines at a round step at least 24 px apart; every fifth stronger.
    // They run north and east, turned with the plan.
    const double step = NiceStep(24 / viewport.PixelsPerMetre);
    // The screen area's four corners in plan metres; with the plan turned their bounding box is
    // larger than the area, so lines drawn across it reach every edge and beginSite's clip cuts
    // the overflow.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const QRectF& area = viewport.Area;
    for (const QPointF& corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        const SitePoint p = viewport.ToPlan(corner);
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const QColor faint = WithAlpha(style.Colours.Ink, 22);
    const QColor strong = WithAlpha(style.Colours.Ink, 48);
    const auto line = [&](double value, SitePoint from, SitePoint to) {
        // Grid values are whole multiples of step, so rounding recovers the line's index despite
        // the drift of repeated adding; C++ keeps the sign in %, and -5 % 5 is 0, so lines west
        // and south of the origin also get every fifth one strong.
        const long long index = std::llround(value / step);
        painter.setPen(QPen(index % 5 == 0 ? strong : faint, 1));
        painter.drawLine(viewport.ToScreen(from), viewport.ToScreen(to));
    };
    // The first line at or past the low edge: with step 5 and minX -12, ceil(-2.4) is -2, so lines
    // start at -10.
    for (double x = std::ceil(minX / step) * step; x <= maxX; x += step)
        line(x, {x, minY}, {x, maxY});
    for (double y = std::ceil(minY / step) * step; y <= maxY; y += step)
        line(y, {minX, y}, {maxX, y});
}

void paintScaleBar(QPainter& painter, const SiteViewport& viewport, const DrawingStyle& style)
{
    // A round length in the window's unit, about a fifth of the width.
    const double unitMetres = style.Lengths.MetresPerUnit;
    // Rounded in the style's length unit, so the bar reads as a round number of that unit: a 1000
    // px wide area at 10 px per metre, with the unit in metres, asks NiceStep for 20.
    const double length = NiceStep(viewport.Area.width() / 5 / viewport.PixelsPerMetre / unitMetres) * unitMetres;
    const double px = length * viewport.PixelsPerMetre;
    // The bar sits 16 px in from the bottom-left corner. Its left half is hollow (paper), its
    // right half is filled with ink, and both are 6 px high. The length is labelled at its right
    // end, just above it.
    const QPointF start = viewport.Area.bottomLeft() + QPointF(16, -16);
    painter.save();
    painter.setPen(QPen(style.Colours.Ink, 1.5));
    painter.setBrush(style.Colours.Paper);
    painter.drawRect(QRectF(start.x(), start.y() - 6, px / 2, 6));
    painter.setBrush(style.Colours.Ink);
    painter.drawRect(QRectF(start.x() + px / 2, start.y() - 6, px / 2, 6));
    PaintLabel(painter, QPointF(start.x() + px, start.y() - 10), Qt::AlignRight | Qt::AlignBottom,
               style.Lengths.Text(length, StepDecimals(length / unitMetres)), style.Colours.Ink, style);
    painter.restore();
}

void paintNorthArrow(QPainter& painter, const SiteViewport& viewport, const DrawingStyle& style, const SiteTexts& texts)
{
    // Where north is on screen: the arrow turns with the plan around its
    // middle, the letter stays upright beside its tail.
    const QPointF middle = viewport.Area.topRight() + QPointF(-28, 27);
    painter.save();
    // Turning about the middle: Qt's positive rotate is clockwise on a y-down device, so -TurnDeg
    // turns the arrow anticlockwise, as ToScreen turns the plan.
    painter.translate(middle);
    painter.rotate(-viewport.TurnDeg);
    painter.translate(-middle);
    // The arrow runs from 13 px above the middle to its barbs 13 px below, with its notch 7 px
    // below, so it turns about its own middle.
    const QPointF tip = middle - QPointF(0, 13);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(8, 26));
    arrow.lineTo(tip + QPointF(0, 20));
    arrow.lineTo(tip + QPointF(-8, 26));
    arrow.closeSubpath();
    painter.setPen(QPen(style.Colours.Ink, 1));
    painter.setBrush(style.Colours.Ink);
    painter.drawPath(arrow);
    painter.restore();
    const double a = viewport.TurnDeg * Pi / 180;
    // The letter at the tail's side, as far from the middle as the tip is.
    const QPointF tail = middle + QPointF(std::sin(a), std::cos(a)) * 17;
    // Painted after restore, so the letter stays upright. While the tail points down (cos a ≥ 0)
    // the text hangs below its point, otherwise it stands above it. At TurnDeg 0 the point is 17
    // px straight below the middle.
    PaintLabel(painter, tail, Qt::AlignHCenter | (std::cos(a) >= 0 ? Qt::AlignTop : Qt::AlignBottom), texts.North,
               style.Colours.Ink, style);
}

// The mean of the vertices, not the area's centroid; an empty polygon gives the origin, since n is
// kept at least 1.
QPointF centroid(const std::vector<SitePoint>& polygon)
{
    double x = 0, y = 0;
    for (const SitePoint& p : polygon) {
        x += p.X;
        y += p.Y;
    }
    const double n = double(std::max<std::size_t>(polygon.size(), 1));
    return {x / n, y / n};
}

} // namespace

// The offset from Centre is turned anticlockwise by TurnDeg, scaled, and flipped in y for the
// screen. At TurnDeg 90 and 10 px per metre, a point 1 m east of Centre lands 10 px above the
// area's middle.
QPointF SiteViewport::ToScreen(SitePoint p) const
{
    const double a = TurnDeg * Pi / 180, c = std::cos(a), s = std::sin(a);
    const double dx = p.X - Centre.X, dy = p.Y - Centre.Y;
    return {Area.center().x() + (dx * c - dy * s) * PixelsPerMetre,
            Area.center().y() - (dx * s + dy * c) * PixelsPerMetre};
}

SitePoint SiteViewport::ToPlan(const QPointF& p) const
{
    // The screen offset from the middle becomes right and up metres, then PlanStep turns it back,
    // which undoes ToScreen.
    const SitePoint step = PlanStep((p.x() - Area.center().x()) / PixelsPerMetre,
                                    (Area.center().y() - p.y()) / PixelsPerMetre);
    return {Centre.X + step.X, Centre.Y + step.Y};
}

SitePoint SiteViewport::PlanStep(double right, double up) const
{
    const double a = TurnDeg * Pi / 180, c = std::cos(a), s = std::sin(a);
    // Rotates by -TurnDeg, the inverse of ToScreen's turn: at 90°, 1 m up on screen is 1 m east in
    // the plan.
    return {right * c + up * s, up * c - right * s};
}

QTransform SiteViewport::PlanToScreen() const
{
    // The same mapping as ToScreen as a matrix, so paths drawn through it line up with points
    // mapped one by one: x' = cx + c(x - Cx) - s(y - Cy), y' = cy - s(x - Cx) - c(y - Cy), with c
    // and s already scaled by PixelsPerMetre.
    const double a = TurnDeg * Pi / 180, c = std::cos(a) * PixelsPerMetre, s = std::sin(a) * PixelsPerMetre;
    return QTransform(c, -s, -s, -c, Area.center().x() - c * Centre.X + s * Centre.Y,
                      Area.center().y() + s * Centre.X + c * Centre.Y);
}

SiteViewport SiteViewport::Fitting(const QRectF& area, const QRectF& bounds, double marginPx, double turnDeg)
{
    SiteViewport v;
    v.Area = area;
    v.TurnDeg = turnDeg;
    // The middle of the bounds, turned back into the plan.
    v.Centre = v.PlanStep(bounds.center().x(), bounds.center().y());
    // A margin larger than the area leaves 1 px rather than nothing, and bounds narrower than 1 mm
    // count as 1 mm, so the scale is finite and positive. An 800 by 600 area with 24 px margins
    // and 100 by 50 m bounds gives min(752/100, 552/50) = 7.52 px per metre.
    const double w = std::max(area.width() - 2 * marginPx, 1.0);
    const double h = std::max(area.height() - 2 * marginPx, 1.0);
    v.PixelsPerMetre = std::min(w / std::max(bounds.width(), 1e-3), h / std::max(bounds.height(), 1e-3));
    return v;
}

SiteViewport SiteViewport::Showing(const QRectF& area, const SiteDrawing& drawing, double marginPx)
{
    return Fitting(area, SiteBounds(drawing), marginPx, SiteTurn(drawing.Plan));
}

double SiteTurn(const SitePlan* plan)
{
    // No plan, or no drawing under it: north stays up.
    return plan && plan->Background ? plan->Background->RotationDeg : 0;
}

QTransform DrawingToPlan(const SitePlan& plan)
{
    const double mpu = plan.Scale ? plan.Scale->MetresPerUnit() : UnscaledMetresPerUnit;
    const SiteBackground background = plan.Background.value_or(SiteBackground{});
    // The drawing's y runs down; turned clockwise around its corner, which
    // lies at the offset.
    QTransform t;
    // Points are scaled first, then turned, then moved, since QTransform applies the later calls
    // first. Units become metres with y flipped, are turned by the background's RotationDeg, and
    // the drawing's origin lands at Offset. Without a scale, each unit is UnscaledMetresPerUnit.
    t.translate(background.Offset.X, background.Offset.Y);
    t.rotate(-background.RotationDeg);
    t.scale(mpu, -mpu);
    return t;
}

QPointF AimHandle(const SiteViewport& viewport, const SiteMark& camera)
{
    const double a = viewport.ScreenAngle(camera.AzimuthDeg) * Pi / 180;
    return viewport.ToScreen(camera.Position) + QPointF(std::sin(a), -std::cos(a)) * AimHandlePx;
}

QRectF SiteBounds(const SiteDrawing& drawing)
{
    // Starting at ±HUGE_VAL, so an extent that nothing widened is caught at the end by the minX <=
    // maxX test.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    // Each point in the frame the screen shows: turned anticlockwise.
    const double a = SiteTurn(drawing.Plan) * Pi / 180, c = std::cos(a), s = std::sin(a);
    const auto add = [&](SitePoint plan) {
        if (!std::isfinite(plan.X) || !std::isfinite(plan.Y))
            return; // a camera not on the plan
        // The same anticlockwise turn as ToScreen, so the result is in right/up metres, the frame
        // Fitting expects.
        const SitePoint p{plan.X * c - plan.Y * s, plan.X * s + plan.Y * c};
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    };
    if (drawing.Plan) {
        for (const SiteWall& w : drawing.Plan->Walls) {
            add(w.From);
            add(w.To);
        }
        for (const SiteZone& z : drawing.Plan->Zones)
            std::for_each(z.Polygon.begin(), z.Polygon.end(), add);
        if (drawing.Picture && !drawing.Picture->Image.isNull()) {
            const QTransform t = DrawingToPlan(*drawing.Plan);
            // The picture's pixel size in drawing units; its four corners go through
            // DrawingToPlan, so a turned drawing contributes its turned rectangle.
            const double u = drawing.Picture->UnitsPerPixel;
            const double w = drawing.Picture->Image.width() * u, h = drawing.Picture->Image.height() * u;
            for (const QPointF& corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
                const QPointF p = t.map(corner);
                add({p.x(), p.y()});
            }
        }
    }
    // The cameras where they stand; what they see only when there is
    // nothing else, since a camera may see far beyond the site.
    for (const SiteMark& mark : drawing.Cameras)
        add(mark.Position);
    // Walls, zones or a picture count as content; only without all three do the detection-level
    // views widen the extent.
    const bool onlyCameras = !drawing.Plan
        || (drawing.Plan->Walls.empty() && drawing.Plan->Zones.empty()
            && !(drawing.Picture && !drawing.Picture->Image.isNull()));
    if (onlyCameras && drawing.Coverage) {
        for (std::size_t i = 0; i < drawing.Cameras.size(); ++i) {
            for (const SiteRing& ring : drawing.Coverage->CameraSees(i, lens::doriDetect))
                std::for_each(ring.begin(), ring.end(), add);
        }
    }
    // Nothing finite was added: a 20 m square centred on the origin. Otherwise each side is at
    // least 1 m, grown from the low corner, so a lone camera gives a 1 by 1 m box starting at it.
    if (!(minX <= maxX))
        return QRectF(-10, -10, 20, 20);
    return QRectF(minX, minY, std::max(maxX - minX, 1.0), std::max(maxY - minY, 1.0));
}

namespace {

// Each camera's view, level by level, and its outline: the selected
// camera's alone (selected), or every other one's.
void paintViews(QPainter& painter, const QTransform& toScreen, const SiteDrawing& drawing, const DrawingStyle& style,
                bool selected)
{
    SiteCoverage* coverage = drawing.Coverage;
    if (!coverage)
        return;
    const PlanColours& colours = style.Colours;
    painter.save();
    painter.setTransform(toScreen);
    for (std::size_t i = 0; i < drawing.Cameras.size(); ++i) {
        // Each camera is drawn by exactly one of the two calls, selected or not; cameras that
        // compute nothing have no view.
        if ((int(i) == drawing.SelectedCamera) != selected || !drawing.Cameras[i].Computable)
            continue;
        // With the overlay, the levels are painted as best-level bands in PaintSiteBelow, and only
        // the outline remains here. Levels go in index order, each over the ones before. The
        // selected camera's fills are more opaque (120 against 70).
        if (!drawing.Overlay) {
            painter.setPen(Qt::NoPen);
            for (int level = 0; level < lens::DoriLevelCount; ++level) {
                painter.setBrush(WithAlpha(colours.Dori[std::size_t(level)], selected ? 120 : 70));
                painter.drawPath(pathOf(coverage->CameraSees(i, level)));
            }
        }
        // The outline is the edge of the detection level, kept in device pixels by the cosmetic
        // pen.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(cosmetic(selected ? colours.TitleEnd : WithAlpha(colours.Ink, 110), selected ? 2 : 1));
        painter.drawPath(pathOf(coverage->CameraSees(i, lens::doriDetect)));
    }
    painter.restore();
}

// Places for the plan's words, so that none covers another or a camera's
// mark: boxes taken so far, found through a grid of the screen.
class LabelPlaces {
public:
    // Registers the box in every 48 px cell it touches; an empty box takes no room.
    void Take(const QRectF& box)
    {
        if (box.isEmpty())
            return;
        const int index = int(m_boxes.size());
        m_boxes.push_back(box);
        forCells(box, [&](std::uint64_t cell) {
            m_cells[cell].push_back(index);
            return true;
        });
    }
    // How much of box the boxes taken cover (counted once a box).
    double Covered(const QRectF& box) const
    {
        double covered = 0;
        // m_seen is scratch, mutable so Covered can stay const; it stops a box that spans several
        // cells from being counted once per cell.
        m_seen.clear();
        forCells(box, [&](std::uint64_t cell) {
            if (const auto it = m_cells.find(cell); it != m_cells.end()) {
                for (const int i : it->second) {
                    // Boxes that only share an edge have an empty intersection and count as not
                    // covering. Overlapping taken boxes are each counted, so the sum ranks places
                    // rather than giving an exact area.
                    const QRectF common = m_boxes[std::size_t(i)].intersected(box);
                    if (!common.isEmpty() && std::find(m_seen.begin(), m_seen.end(), i) == m_seen.end()) {
                        m_seen.push_back(i);
                        covered += common.width() * common.height();
                    }
                }
            }
            return true;
        });
        return covered;
    }
    // The first free of the places, taken; else the least covered.
    QRectF Place(const std::vector<QRectF>& places)
    {
        // places must not be empty. A strict < keeps the earlier place on ties, and the first
        // fully free place ends the search: with coverings 30, 0, 0 the second is taken.
        QRectF chosen = places.front();
        double least = HUGE_VAL;
        for (const QRectF& box : places) {
            const double covered = Covered(box);
            if (covered < least) {
                least = covered;
                chosen = box;
            }
            if (covered == 0)
                break;
        }
        // Taking the chosen box makes every later label avoid it.
        Take(chosen);
        return chosen;
    }

private:
    static constexpr double CellPx = 48;
    template<typename Visit>
    static bool forCells(const QRectF& box, Visit visit)
    {
        // Cells include the box's right and bottom edges: a box from x 40 to 100 touches cells 0,
        // 1 and 2.
        const auto cell = [](double v) { return std::int32_t(std::floor(v / CellPx)); };
        for (std::int32_t x = cell(box.left()); x <= cell(box.right()); ++x) {
            for (std::int32_t y = cell(box.top()); y <= cell(box.bottom()); ++y) {
                // The column goes in the high 32 bits and the row in the low ones. Through uint32,
                // a negative index becomes a distinct large value, so cells left of or above the
                // origin get their own keys.
                if (!visit(std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y)))
                    return false;
            }
        }
        return true;
    }
    std::vector<QRectF> m_boxes;
    std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
    mutable std::vector<int> m_seen;
};

constexpr double NameGapPx = 16;
// Half the side of the square kept clear round a camera mark, and also how far the corner places
// sit from the mark.
constexpr double MarkHalfPx = 12;

bool markInSight(const SiteViewport& viewport, const QPointF& at)
{
    // Marks up to 60 px outside the area still count, so one just past an edge is drawn and its
    // name placed.
    return viewport.Area.adjusted(-60, -60, 60, 60).contains(at);
}

// A camera's name below its mark, else above, right or left of it, else
// at one of its corners.
std::vector<QRectF> namePlaces(const SiteViewport& viewport, const QPointF& at, const QString& name,
                               const DrawingStyle& style)
{
    // A null box from LabelBox gives no candidates; the camera's entry in the layout then stays
    // empty.
    const QRectF below = LabelBox(at + QPointF(0, NameGapPx), Qt::AlignHCenter | Qt::AlignTop, name, style);
    if (below.isNull())
        return {};
    const double w = below.width(), h = below.height(), x = at.x(), y = at.y(), g = NameGapPx, c = MarkHalfPx;
    // In order of preference: below, above, right and left, NameGapPx from the mark; then the
    // corners beyond the mark's square: upper right, upper left, lower right, lower left.
    std::vector<QRectF> places{below,
                               QRectF(x - w / 2, y - g - h, w, h),
                               QRectF(x + g, y - h / 2, w, h),
                               QRectF(x - g - w, y - h / 2, w, h),
                               QRectF(x + c, y - c - h, w, h),
                               QRectF(x - c - w, y - c - h, w, h),
                               QRectF(x + c, y + c, w, h),
                               QRectF(x - c - w, y + c, w, h)};
    for (QRectF& place : places)
        place = KeptInside(place, viewport.Area);
    return places;
}

QRectF markBox(const QPointF& at, double half = MarkHalfPx)
{
    // A square of side 2·half centred on the point; the default 24 px covers a camera mark.
    return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half);
}

// The places of the cameras' names: the other cameras' first, each where
// it first fits, alike in every layer and without the selected camera, so
// that the layer keeping them stays right while that one is dragged; then,
// with withSelected, the selected camera's, clear of them. Empty boxes:
// the name goes below its mark.
struct NameLayout {
    LabelPlaces Places;
    std::vector<QRectF> Boxes; // by camera
};

NameLayout layOutNames(const SiteViewport& viewport, const SiteDrawing& drawing, const DrawingStyle& style,
                       bool withSelected)
{
    NameLayout layout;
    layout.Boxes.resize(drawing.Cameras.size());
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < drawing.Cameras.size(); ++i) {
        // Only cameras other than the selected one, so their places are the same whether or not
        // the selected camera is laid out, and stay put while it is dragged.
        if (int(i) != drawing.SelectedCamera && markInSight(viewport, viewport.ToScreen(drawing.Cameras[i].Position)))
            others.push_back(i);
    }
    // Too many marks: every box stays empty (names below their marks) and nothing is taken, so
    // zone labels are then placed only against each other.
    if (others.size() > MaxPlacedNames)
        return layout;
    // Every mark is taken before any name is placed, so no name is put over a later camera's mark.
    for (const std::size_t i : others)
        layout.Places.Take(markBox(viewport.ToScreen(drawing.Cameras[i].Position)));
    for (const std::size_t i : others) {
        const SiteMark& mark = drawing.Cameras[i];
        // Names are placed in camera order; earlier cameras get first choice.
        if (const auto places = namePlaces(viewport, viewport.ToScreen(mark.Position), mark.Name, style);
            !places.empty())
            layout.Boxes[i] = layout.Places.Place(places);
    }
    const std::size_t selected = std::size_t(drawing.SelectedCamera);
    if (!withSelected || drawing.SelectedCamera < 0 || selected >= drawing.Cameras.size())
        return layout;
    const SiteMark& mark = drawing.Cameras[selected];
    const QPointF at = viewport.ToScreen(mark.Position);
    if (!markInSight(viewport, at))
        return layout;
    // Its ring and its handle are kept clear too.
    layout.Places.Take(markBox(at, 15));
    // 15 matches the ring's radius in paintMark, and 7 covers the handle's 6 px circle.
    layout.Places.Take(markBox(AimHandle(viewport, mark), 7));
    if (const auto places = namePlaces(viewport, at, mark.Name, style); !places.empty())
        layout.Boxes[selected] = layout.Places.Place(places);
    return layout;
}

QString zoneLabel(const SiteDrawing& drawing, std::size_t z, const DrawingStyle& style)
{
    const SiteZone& zone = drawing.Plan->Zones[z];
    // Without coverage, or for a zone the coverage does not know, the name alone. Otherwise the
    // ZoneShare pattern gets the percentage for the zone's own level, with one decimal in the
    // current locale. Needs drawing.Plan, which placeZoneLabels checks.
    if (!drawing.Coverage || z >= drawing.Coverage->ZoneCount())
        return zone.Name;
    const ZoneCoverage& shares = drawing.Coverage->Shares(z);
    return drawing.Texts.ZoneShare.arg(zone.Name, QLocale().toString(shares.Percent[zone.Level], 'f', 1),
                                       style.Texts.Dori[zone.Level]);
}

// Each zone's label at the zone's middle, else up to three lines above or
// below, or aside, where what is placed leaves it free; the least covered
// of those places when none is. Empty boxes: zones without a label.
std::vector<QRectF> placeZoneLabels(LabelPlaces& places, const SiteViewport& viewport, const SiteDrawing& drawing,
                                    const DrawingStyle& style, std::vector<QString>* texts = nullptr)
{
    std::vector<QRectF> boxes;
    if (!drawing.Plan)
        return boxes;
    const auto& zones = drawing.Plan->Zones;
    boxes.resize(zones.size());
    if (texts)
        texts->resize(zones.size());
    std::vector<QRectF> candidates;
    for (std::size_t z = 0; z < zones.size(); ++z) {
        const QString label = zoneLabel(drawing, z, style);
        // PlanToScreen without the painter's transform: boxes are in viewport pixels, as
        // PaintLabel later draws them through the painter.
        const QRectF middle = LabelBox(viewport.PlanToScreen().map(centroid(zones[z].Polygon)), Qt::AlignCenter, label,
                                       style);
        // Such a zone keeps an empty box and no text.
        if (middle.isNull())
            continue;
        candidates.clear();
        // 21 candidates: the middle column first, then 0.6 of a width to the left and to the
        // right. Each column tries the middle height, then one, two and three label heights up and
        // down in turn.
        for (const double across : {0.0, -0.6, 0.6}) {
            for (const double lines : {0.0, -1.0, 1.0, -2.0, 2.0, -3.0, 3.0})
                candidates.push_back(
                    KeptInside(middle.translated(across * middle.width(), lines * middle.height()), viewport.Area));
        }
        // places is shared with the cameras' layout, so zone labels avoid the marks, the names and
        // each earlier zone's label.
        boxes[z] = places.Place(candidates);
        if (texts)
            (*texts)[z] = label;
    }
    return boxes;
}

// A camera's mark and name; the selected one with its handle.
void paintMark(QPainter& painter, const SiteViewport& viewport, const SiteMark& mark, bool selected,
               const DrawingStyle& style, const QRectF& nameBox)
{
    const PlanColours& colours = style.Colours;
    const QPointF at = viewport.ToScreen(mark.Position);
    if (!markInSight(viewport, at))
        return;
    // Cameras that compute nothing are drawn in the Blind colour.
    const QColor colour = mark.Computable ? colours.TitleEnd : colours.Blind;
    // The selected camera gets a dotted line to its aim handle, the handle as a 6 px paper-filled
    // circle, and a 15 px ring round the mark; these are the sizes layOutNames keeps clear.
    if (selected) {
        painter.setPen(QPen(colours.TitleEnd, 1.5, Qt::DotLine));
        painter.drawLine(at, AimHandle(viewport, mark));
        painter.setPen(QPen(colours.TitleEnd.darker(140), 1.5));
        painter.setBrush(colours.Paper);
        painter.drawEllipse(AimHandle(viewport, mark), 6, 6);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, 15, 15);
    }
    // ScreenAngle keeps the camera's aim true when the plan is turned.
    PaintCamera(painter, at, viewport.ScreenAngle(mark.AzimuthDeg) - 90, 18, colour);
    // Unplaced, the name goes below its mark.
    const QRectF box = !nameBox.isEmpty() ?
        nameBox :
        LabelBox(at + QPointF(0, NameGapPx), Qt::AlignHCenter | Qt::AlignTop, mark.Name, style, viewport.Area);
    // The box is already placed, so the text is painted from its top-left corner.
    PaintLabel(painter, box.topLeft(), Qt::AlignLeft | Qt::AlignTop, mark.Name, colours.Ink, style, viewport.Area);
}

void beginSite(QPainter& painter, const SiteViewport& viewport, const DrawingStyle& style)
{
    // Each layer function ends with one restore matching this save, so clip, font and hints do not
    // leak to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(viewport.Area);
    painter.setFont(style.Font);
}

} // namespace

// Layers bottom to top; a view that keeps some of them must paint all four in this order.
void PaintSite(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing, const DrawingStyle& style)
{
    PaintSiteBelow(painter, viewport, drawing, style);
    PaintSiteMiddle(painter, viewport, drawing, style);
    PaintSiteMarks(painter, viewport, drawing, style);
    PaintSiteTop(painter, viewport, drawing, style);
}

void PaintSiteBelow(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                    const DrawingStyle& style)
{
    beginSite(painter, viewport, style);
    painter.fillRect(viewport.Area, style.Colours.Paper);
    // Plan metres to the device, through whatever the painter was given (a
    // report's page scale).
    const QTransform toScreen = viewport.PlanToScreen() * painter.transform();

    // The drawing under the plan, or a grid in metres.
    if (drawing.Plan && drawing.Picture && !drawing.Picture->Image.isNull()) {
        painter.save();
        painter.setOpacity(drawing.Plan->Background ? drawing.Plan->Background->Opacity : 1.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Pixels to drawing units, units to plan metres, metres to the device. Opacity comes from
        // the background, full without one.
        QTransform picture;
        picture.scale(drawing.Picture->UnitsPerPixel, drawing.Picture->UnitsPerPixel);
        painter.setTransform(picture * DrawingToPlan(*drawing.Plan) * toScreen);
        painter.drawImage(QPointF(0, 0), drawing.Picture->Image);
        painter.restore();
    } else {
        // The grid appears when there is no plan or no loaded image.
        paintGrid(painter, viewport, style);
    }

    // The best level everywhere, or each camera's view level by level; the
    // selected one comes above, on top.
    if (drawing.Coverage && drawing.Overlay) {
        painter.save();
        painter.setTransform(toScreen);
        painter.setPen(Qt::NoPen);
        // Best-level bands at alpha 150, the shade SiteLegend shows; each level is painted over
        // the previous one.
        for (int level = 0; level < lens::DoriLevelCount; ++level) {
            painter.setBrush(WithAlpha(style.Colours.Dori[std::size_t(level)], 150));
            painter.drawPath(pathOf(drawing.Coverage->BestLevel(level)));
        }
        painter.restore();
    }
    // The other cameras' views, or only their outlines under the overlay.
    paintViews(painter, toScreen, drawing, style, false);
    painter.restore();
}

void PaintSiteMiddle(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                     const DrawingStyle& style)
{
    beginSite(painter, viewport, style);
    const PlanColours& colours = style.Colours;
    // Taken before any setTransform, which replaces rather than adds to the painter's transform,
    // so a report's page scale survives.
    const QTransform toScreen = viewport.PlanToScreen() * painter.transform();
    SiteCoverage* coverage = drawing.Coverage;
    // The selected camera's view lies above the others' from PaintSiteBelow.
    paintViews(painter, toScreen, drawing, style, true);

    // Zones: dashed in their level's colour, the parts short of it hatched;
    // their labels clear of the cameras and their names.
    if (drawing.Plan) {
        const auto& zones = drawing.Plan->Zones;
        std::vector<QString> texts;
        std::vector<QRectF> labels;
        if (!zones.empty()) {
            // Laid out with the selected camera, so zone labels stay clear of every mark and name
            // as the layers above paint them.
            NameLayout names = layOutNames(viewport, drawing, style, true);
            labels = placeZoneLabels(names.Places, viewport, drawing, style, &texts);
        }
        for (std::size_t z = 0; z < zones.size(); ++z) {
            const SiteZone& zone = zones[z];
            // Each zone's dashed outline and label take a darker shade of its level's colour.
            const QColor colour = colours.Dori[zone.Level].darker(150);
            painter.save();
            painter.setTransform(toScreen);
            // Parts short of the zone's level are hatched only when the coverage knows this zone.
            if (coverage && z < coverage->ZoneCount()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QBrush(colours.Warning, Qt::BDiagPattern));
                painter.drawPath(pathOf(coverage->Shortfall(z)));
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(cosmetic(colour, int(z) == drawing.SelectedZone ? 3 : 1.5, Qt::DashLine));
            painter.drawPath(pathOf(zone.Polygon));
            painter.restore();
            // Empty: no label for this zone.
            if (!labels[z].isEmpty())
                PaintLabel(painter, labels[z].topLeft(), Qt::AlignLeft | Qt::AlignTop, texts[z], colour, style,
                           viewport.Area);
        }
    }
    painter.restore();
}

void PaintSiteMarks(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                    const DrawingStyle& style)
{
    beginSite(painter, viewport, style);
    const PlanColours& colours = style.Colours;
    if (drawing.Plan) {
        painter.save();
        // Walls are drawn in plan metres with cosmetic pens; the selected wall is wider (5 against
        // 3.5 px) and in the title colour.
        painter.setTransform(viewport.PlanToScreen() * painter.transform());
        const auto& walls = drawing.Plan->Walls;
        for (std::size_t w = 0; w < walls.size(); ++w) {
            const bool selected = int(w) == drawing.SelectedWall;
            painter.setPen(cosmetic(selected ? colours.TitleEnd : colours.Ink, selected ? 5 : 3.5));
            painter.drawLine(QPointF(walls[w].From.X, walls[w].From.Y), QPointF(walls[w].To.X, walls[w].To.Y));
        }
        painter.restore();
    }
    // Without the selected camera, so these boxes match the ones layOutNames gives the others when
    // it is included, and this layer need not change while it moves.
    const NameLayout names = layOutNames(viewport, drawing, style, false);
    for (std::size_t i = 0; i < drawing.Cameras.size(); ++i) {
        if (int(i) != drawing.SelectedCamera)
            paintMark(painter, viewport, drawing.Cameras[i], false, style, names.Boxes[i]);
    }
    painter.restore();
}

void PaintSiteTop(QPainter& painter, const SiteViewport& viewport, const SiteDrawing& drawing,
                  const DrawingStyle& style)
{
    beginSite(painter, viewport, style);
    // With no camera selected, or an index past the list, only the scale bar and north arrow are
    // painted.
    if (drawing.SelectedCamera >= 0 && std::size_t(drawing.SelectedCamera) < drawing.Cameras.size()) {
        const std::size_t selected = std::size_t(drawing.SelectedCamera);
        // The full layout is rebuilt, but only the selected camera's box is used, placed clear of
        // the others' names that PaintSiteMarks painted.
        const NameLayout names = layOutNames(viewport, drawing, style, true);
        paintMark(painter, viewport, drawing.Cameras[selected], true, style, names.Boxes[selected]);
    }
    paintScaleBar(painter, viewport, style);
    paintNorthArrow(painter, viewport, style, drawing.Texts);
    painter.restore();
}

std::vector<LegendItem> SiteLegend(const SiteDrawing& drawing, const DrawingStyle& style)
{
    std::vector<LegendItem> items;
    // One filled entry per level at the overlay's alpha of 150, then the hatch for shortfall; the
    // drawing supplies only the shortfall's words.
    for (int level = 0; level < lens::DoriLevelCount; ++level)
        items.push_back({LegendItem::Fill, WithAlpha(style.Colours.Dori[std::size_t(level)], 150),
                         style.Texts.Dori[std::size_t(level)]});
    items.push_back({LegendItem::Hatch, style.Colours.Warning, drawing.Texts.Shortfall});
    return items;
}

SiteLabels PlaceSiteLabels(const SiteViewport& viewport, const SiteDrawing& drawing, const DrawingStyle& style)
{
    // The same layout PaintSiteMiddle and PaintSiteTop compute, so the returned boxes are where
    // the words are painted.
    NameLayout names = layOutNames(viewport, drawing, style, true);
    SiteLabels labels;
    labels.Zones = placeZoneLabels(names.Places, viewport, drawing, style);
    labels.Names = std::move(names.Boxes);
    return labels;
}

} // namespace planner
