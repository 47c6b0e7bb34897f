/*
 * Draws one lens end's horizontal field of view seen from above, as a sector opening to the right
 * of a camera placed near the picture's left edge. Layout does all the measuring: it picks the
 * end, reserves a legend strip, and chooses how far out to draw and a pixels-per-metre scale.
 * Paint calls it first and shows only a message unless the layout comes back Drawable. Over the
 * sector come the DORI bands, the blind zone, distance rings, the other zoom end dashed, the
 * angle, camera and object, then the legend. The widget keeps only its options and hands painting
 * to Paint.
 */
#include "planner/TopView.h"

#include "planner/PaintHelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace planner {

namespace {

constexpr double DegToRad = 0.017453292519943295769;
constexpr double Margin = 6;
// A detect distance further than this many times the object's runs off the
// drawing.
constexpr double DetectReach = 3;

// Legend entries run from Identify down to Detect, then the blind-zone hatch under the same
// condition that makes Paint hatch it, so the legend lists only what is drawn.
std::vector<LegendItem> legendItems(const lens::CameraSpec& spec, const lens::CameraView& view, int e,
                                    const DrawingStyle& style)
{
    std::vector<LegendItem> items;
    for (int level = lens::DoriLevelCount - 1; level >= 0; --level)
        items.push_back({LegendItem::Fill, style.Colours.Dori[level], style.Texts.Dori[level]});
    const lens::LensEnd& end = view.Ends[e];
    if (spec.Mounting && end.Ground && end.Ground->BlindM && *end.Ground->BlindM > 0)
        items.push_back({LegendItem::Hatch, style.Colours.Blind, style.Texts.Blind});
    return items;
}

// The sector of the cone from the camera out to radius pixels.
QPainterPath sector(const QPointF& centre, double radius, double halfAngleDeg)
{
    QPainterPath path;
    path.moveTo(centre);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -halfAngleDeg,
               2 * halfAngleDeg);
    path.closeSubpath();
    return path;
}

} // namespace

TopViewLayout TopView::Layout(const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                              const TopViewOptions& options, const DrawingStyle& style)
{
    TopViewLayout l;
    // Only a view with one or two ends, in a valid area, gets a layout; otherwise the
    // default-constructed layout comes back.
    if (!view.Ok() || view.EndCount < 1 || view.EndCount > 2 || !area.isValid())
        return l;
    const int e = std::clamp(options.End, 0, view.EndCount - 1);
    const lens::LensEnd& end = view.Ends[e];
    const QRectF inner = area.adjusted(Margin, Margin, -Margin, -Margin);
    // A legend only where it leaves the drawing most of the room.
    double legendHeight = 0;
    if (options.Legend)
        legendHeight = LegendHeight(legendItems(spec, view, e, style), inner.width(), style.Font);
    if (legendHeight > inner.height() * 0.3)
        legendHeight = 0;
    l.Legend = QRectF(inner.left(), inner.top(), inner.width(), legendHeight);
    const double top = inner.top() + legendHeight + (legendHeight > 0 ? 4 : 0);
    l.Picture = QRectF(inner.left(), top, inner.width(), inner.bottom() - top);
    // Below 24 pixels either way only the legend and picture rectangles are set, and the function
    // returns before Drawable is computed.
    if (l.Picture.width() < 24 || l.Picture.height() < 24)
        return l;

    l.End = e;
    l.HalfAngleDeg = end.HorizontalAngleDeg / 2;
    const double object = std::max(end.DistanceM, 0.5);
    const std::optional<double> detect = end.Dori[lens::doriDetect].DistanceM;
    // The drawn radius is the object distance (at least 0.5 m) or the detect distance capped at
    // three times it, whichever is larger, plus 8%. For an object at 10 m and detect at 50 m:
    // min(50, 30) = 30, max(10, 30) = 30, and times 1.08 that is 32.4 m; with no detect distance
    // it is 10.8 m.
    l.RadiusM = std::max(object, std::min(detect.value_or(0.0), DetectReach * object)) * 1.08;

    // The widest cone (the wide end of a zoom) must fit across; its labels
    // need a little room around it.
    double half = l.HalfAngleDeg;
    for (int i = 0; i < view.EndCount; ++i)
        half = std::max(half, view.Ends[i].HorizontalAngleDeg / 2);
    const QFontMetricsF metrics(style.Font);
    const double pad = metrics.height() + 4;
    const double across = 2 * l.RadiusM * std::sin(std::min(half, 90.0) * DegToRad);
    const double back = 0.04 * l.RadiusM;
    const double width = l.Picture.width() - pad;
    const double height = l.Picture.height() - 2 * pad;
    if (width < 16 || height < 16)
        return l;
    // The scale is the smaller of two fits: the radius plus 4% behind the camera across the width,
    // and the widest cone's chord across the height less a label pad above and below. For a radius
    // of 32.4 m and a 45° half angle, across = 2 × 32.4 × 0.707 ≈ 45.8 m.
    l.PixelsPerMetre = std::min(width / (l.RadiusM + back), height / std::max(across, 1e-9));
    l.Camera = QPointF(l.Picture.left() + back * l.PixelsPerMetre + 2, l.Picture.center().y());
    l.Drawable = std::isfinite(l.PixelsPerMetre) && l.PixelsPerMetre > 0;
    return l;
}

void TopView::Paint(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                    const TopViewOptions& options, const DrawingStyle& style)
{
    const PlanColours& c = style.Colours;
    const DrawingTexts& t = style.Texts;
    const TopViewLayout l = Layout(area, spec, view, options, style);
    // When the view is fine but the layout is not drawable (area too small), the message is empty;
    // only a view problem is named.
    if (!l.Drawable) {
        const QString problem = view.Ok() ? QString() : QString::fromUtf8(lens::ProblemText(view.Problem));
        PaintMessage(painter, area, view.Ok() ? QString() : t.NotDrawable.arg(problem), style);
        return;
    }
    const lens::LensEnd& end = view.Ends[l.End];
    const double radius = l.RadiusM * l.PixelsPerMetre;
    const double half = l.HalfAngleDeg;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.Font);
    painter.fillRect(area, c.Paper);
    painter.fillRect(l.Picture, c.Sky);
    painter.setClipRect(l.Picture);

    // The cone, then the levels from the furthest in, the blind zone over
    // them.
    const QPainterPath cone = sector(l.Camera, radius, half);
    painter.setPen(Qt::NoPen);
    QColor wedge = c.TitleBegin;
    wedge.setAlpha(70);
    painter.setBrush(wedge);
    painter.drawPath(cone);
    for (int level = 0; level < lens::DoriLevelCount; ++level) {
        const std::optional<double> reach = end.Dori[level].DistanceM;
        if (!reach || !(*reach > 0))
            continue;
        // Each band is cut at the drawn radius; one reaching past it also gets a clip mark just
        // beyond the radius on the centre line.
        const double r = std::min(*reach, l.RadiusM) * l.PixelsPerMetre;
        QColor band = c.Dori[level];
        band.setAlpha(225);
        painter.setBrush(band);
        painter.drawPath(sector(l.Camera, r, half));
        if (*reach > l.RadiusM)
            PaintClipMark(painter, l.At(l.RadiusM, 0) + QPointF(2, 0), 0, 8, c.Ink);
    }
    if (spec.Mounting && end.Ground && end.Ground->BlindM && *end.Ground->BlindM > 0) {
        painter.setBrush(QBrush(c.Blind, Qt::BDiagPattern));
        painter.drawPath(sector(l.Camera, std::min(*end.Ground->BlindM, l.RadiusM) * l.PixelsPerMetre, half));
    }

    // Rings of round distances, labelled along the lower edge.
    const QFontMetricsF metrics(style.Font);
    const double pixelsPerUnit = l.PixelsPerMetre * style.Lengths.MetresPerUnit;
    // Ring spacing is the width of the radius's label (the furthest ring's) plus 16 pixels, turned
    // into length units and rounded by NiceStep, so neighbouring labels have room.
    const double step = NiceStep((metrics.horizontalAdvance(style.Lengths.Text(l.RadiusM, 1)) + 16) / pixelsPerUnit);
    const int decimals = StepDecimals(step);
    // The 1e-9 keeps a ring that falls exactly on the radius despite rounding; the loop also stops
    // after 200 rings.
    const double lastRing = std::floor(style.Lengths.ToUnit(l.RadiusM) / step + 1e-9);
    const double cosHalf = std::cos(half * DegToRad);
    const double sinHalf = std::sin(half * DegToRad);
    for (double k = 1; k <= lastRing && k <= 200; ++k) {
        const double metres = k * step * style.Lengths.MetresPerUnit;
        const double r = metres * l.PixelsPerMetre;
        painter.setPen(QPen(WithAlpha(c.Ink, 90), 1));
        painter.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, hence the factor 16.
        painter.drawArc(QRectF(l.Camera.x() - r, l.Camera.y() - r, 2 * r, 2 * r), int(-half * 16), int(2 * half * 16));
        const QPointF at = l.At(metres * cosHalf, -metres * sinHalf);
        PaintLabel(painter, at + QPointF(0, 3), Qt::AlignHCenter | Qt::AlignTop,
                   NumberText(k * step, decimals) + style.Lengths.Suffix, c.Ink, style, l.Picture);
    }

    // The other end of a zoom, the edges, the camera and the object.
    painter.setBrush(Qt::NoBrush);
    if (view.EndCount == 2) {
        // With two ends, End is 0 or 1, so 1 - End is the other one; its sector is drawn dashed at
        // the same radius.
        const double otherHalf = view.Ends[1 - l.End].HorizontalAngleDeg / 2;
        painter.setPen(QPen(c.TitleEnd, 1.2, Qt::DashLine));
        painter.drawPath(sector(l.Camera, radius, otherHalf));
    }
    painter.setPen(QPen(c.TitleEnd, 1.5));
    painter.drawPath(cone);
    painter.setPen(QPen(c.TitleEnd, 1));
    // The angle arc is 34 pixels at most and never more than 30% of the sector's radius, so it
    // stays inside small drawings.
    const double angleRadius = std::min(34.0, radius * 0.3);
    painter.drawArc(QRectF(l.Camera.x() - angleRadius, l.Camera.y() - angleRadius, 2 * angleRadius, 2 * angleRadius),
                    int(-half * 16), int(2 * half * 16));
    PaintLabel(painter, l.Camera + QPointF(angleRadius + 4, 3), Qt::AlignLeft | Qt::AlignTop,
               AngleText(end.HorizontalAngleDeg), c.TitleEnd, style, l.Picture);
    PaintCamera(painter, l.Camera, 0, 16, c.TitleEnd);

    const QPointF object = l.At(end.DistanceM, 0);
    const double dot = 5;
    painter.setPen(QPen(c.Paper, 1.5));
    painter.setBrush(c.Ink);
    painter.drawEllipse(object, dot, dot);
    PaintLabel(painter, object - QPointF(0, dot + 3), Qt::AlignHCenter | Qt::AlignBottom,
               t.Object.arg(style.Lengths.Text(end.DistanceM)), c.Ink, style, l.Picture);
    // Clipping to the picture is lifted so the legend above it can be painted.
    painter.setClipping(false);
    if (l.Legend.height() > 0)
        PaintLegend(painter, l.Legend, legendItems(spec, view, l.End, style), style);
    painter.restore();
}

TopView::TopView(QWidget* parent) : CameraDrawing(parent) { }

void TopView::SetOptions(const TopViewOptions& options)
{
    m_options = options;
    update();
}

QSize TopView::sizeHint() const
{
    return QSize(360, 320);
}

QSize TopView::minimumSizeHint() const
{
    return QSize(160, 140);
}

void TopView::paintCamera(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec,
                          const lens::CameraView& view) const
{
    Paint(painter, area, spec, view, m_options, Style());
}

} // namespace planner
