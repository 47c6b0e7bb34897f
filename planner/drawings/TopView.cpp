#include "planner/drawings/TopView.h"

#include "planner/drawings/PaintHelpers.h"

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
// The smallest cone drawn, for a camera that sees only the foot of its mast.
constexpr double MinRadiusM = 0.5;

// With every level's stretch (full), else the levels' names only.
std::vector<LegendItem> legendItems(const lens::CameraSpec& spec, const lens::CameraView& view, int e,
                                    const DrawingStyle& style, bool full)
{
    const PlanColours& c = style.Colours;
    const DrawingTexts& t = style.Texts;
    const lens::LensEnd& end = view.Ends[e];
    std::vector<LegendItem> items;
    for (int level = lens::DoriLevelCount - 1; level >= 0; --level)
        items.push_back(
            {LegendItem::Fill, c.Dori[level], full ? LevelText(end.Dori[level], level, style) : t.Dori[level]});
    if (spec.Mounting && end.Ground && end.Ground->BlindM && *end.Ground->BlindM > 0)
        items.push_back({LegendItem::Hatch, c.Blind, t.Blind});
    if (full && view.EndCount == 2) {
        const int other = 1 - e;
        const auto name = [&](int i) { return (i == 0 ? t.WideEnd : t.TeleEnd).arg(FocalText(view.Ends[i].FocalMm)); };
        items.push_back({LegendItem::Dashed, c.TitleEnd, t.OtherEndDashed.arg(name(other))});
        for (int level = lens::DoriLevelCount - 1; level >= 0; --level)
            items.push_back({LegendItem::Dashed, c.Dori[level], LevelText(view.Ends[other].Dori[level], level, style)});
    }
    return items;
}

// The ring of a cone between two radii in pixels.
QPainterPath ring(const QPointF& centre, double inner, double outer, double halfAngleDeg)
{
    QPainterPath path;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    path.arcMoveTo(outerBox, -halfAngleDeg);
    path.arcTo(outerBox, -halfAngleDeg, 2 * halfAngleDeg);
    if (inner > 0) {
        const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
        path.arcTo(innerBox, halfAngleDeg, -2 * halfAngleDeg);
    } else {
        path.lineTo(centre);
    }
    path.closeSubpath();
    return path;
}

// How far the cone reaches: the far edge of the ground in view or the
// detect distance, the nearer; the detect distance where the ground runs
// to the horizon; the object's distance where neither ends.
double coneRadius(const lens::LensEnd& end)
{
    const std::optional<double> detect = end.Dori[lens::doriDetect].DistanceM;
    const std::optional<double> far = end.FeetInView ? end.FeetInView->ToM : std::nullopt;
    double radius = end.DistanceM;
    if (far && detect)
        radius = std::min(*far, *detect);
    else if (far || detect)
        radius = far ? *far : *detect;
    return std::max(radius, MinRadiusM);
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
    if (!view.Ok() || view.EndCount < 1 || view.EndCount > 2 || !area.isValid())
        return l;
    const int e = std::clamp(options.End, 0, view.EndCount - 1);
    const lens::LensEnd& end = view.Ends[e];
    const QRectF inner = area.adjusted(Margin, Margin, -Margin, -Margin);
    // A legend only where it leaves the drawing most of the room: in full,
    // else the levels' names.
    double legendHeight = 0;
    for (const bool full : {true, false}) {
        if (!options.Legend)
            break;
        legendHeight = LegendHeight(legendItems(spec, view, e, style, full), inner.width(), style.Font);
        l.FullLegend = full;
        if (legendHeight <= inner.height() * 0.3)
            break;
        legendHeight = 0;
    }
    l.Legend = QRectF(inner.left(), inner.top(), inner.width(), legendHeight);
    const double top = inner.top() + legendHeight + (legendHeight > 0 ? 4 : 0);
    l.Picture = QRectF(inner.left(), top, inner.width(), inner.bottom() - top);
    if (l.Picture.width() < 24 || l.Picture.height() < 24)
        return l;

    l.End = e;
    l.HalfAngleDeg = end.HorizontalAngleDeg / 2;
    if (view.EndCount == 2)
        l.OtherHalfAngleDeg = view.Ends[1 - e].HorizontalAngleDeg / 2;
    l.RadiusM = coneRadius(end);

    // The widest cone (the wide end of a zoom) must fit; its labels need a
    // little room around it. A cone of half angle a and radius R takes R
    // along the axis (from R cos a behind the camera past 90 degrees) and
    // 2 R sin a across (2 R past 90).
    const double half = std::clamp(std::max(l.HalfAngleDeg, l.OtherHalfAngleDeg), 0.0, 180.0);
    const QFontMetricsF metrics(style.Font);
    const double pad = metrics.height() + 4;
    const double behind = std::max(0.0, -std::cos(half * DegToRad)) * l.RadiusM;
    const double across = 2 * l.RadiusM * (half >= 90 ? 1.0 : std::sin(half * DegToRad));
    const double back = std::max(0.04 * l.RadiusM, behind);
    const double width = l.Picture.width() - 2 * pad;
    const double height = l.Picture.height() - 2 * pad;
    if (width < 16 || height < 16)
        return l;
    l.PixelsPerMetre = std::min(width / (l.RadiusM + back), height / std::max(across, 1e-9));
    // Centred in the drawing both ways.
    const double spareX = width - (l.RadiusM + back) * l.PixelsPerMetre;
    l.Camera = QPointF(l.Picture.left() + pad + spareX / 2 + back * l.PixelsPerMetre, l.Picture.center().y());
    l.Drawable = std::isfinite(l.PixelsPerMetre) && l.PixelsPerMetre > 0;
    return l;
}

void TopView::Paint(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                    const TopViewOptions& options, const DrawingStyle& style)
{
    const PlanColours& c = style.Colours;
    const DrawingTexts& t = style.Texts;
    const TopViewLayout l = Layout(area, spec, view, options, style);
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
        const std::optional<lens::DistanceRange> seen = LevelSeen(end.Dori[level]);
        if (!seen || !seen->ToM || !(*seen->ToM > seen->FromM) || seen->FromM >= l.RadiusM)
            continue;
        const double to = std::min(*seen->ToM, l.RadiusM);
        QColor band = c.Dori[level];
        band.setAlpha(225);
        painter.setBrush(band);
        painter.drawPath(ring(l.Camera, seen->FromM * l.PixelsPerMetre, to * l.PixelsPerMetre, half));
    }
    if (spec.Mounting && end.Ground && end.Ground->BlindM && *end.Ground->BlindM > 0) {
        painter.setBrush(QBrush(c.Blind, Qt::BDiagPattern));
        painter.drawPath(sector(l.Camera, std::min(*end.Ground->BlindM, l.RadiusM) * l.PixelsPerMetre, half));
    }

    // Rings of round distances, labelled along the lower edge.
    const QFontMetricsF metrics(style.Font);
    const double pixelsPerUnit = l.PixelsPerMetre * style.Lengths.MetresPerUnit;
    const double step = NiceStep((metrics.horizontalAdvance(style.Lengths.Text(l.RadiusM, 1)) + 16) / pixelsPerUnit);
    const int decimals = StepDecimals(step);
    const double lastRing = std::floor(style.Lengths.ToUnit(l.RadiusM) / step + 1e-9);
    const double cosHalf = std::cos(half * DegToRad);
    const double sinHalf = std::sin(half * DegToRad);
    for (double k = 1; k <= lastRing && k <= 200; ++k) {
        const double metres = k * step * style.Lengths.MetresPerUnit;
        const double r = metres * l.PixelsPerMetre;
        painter.setPen(QPen(WithAlpha(c.Ink, 90), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(l.Camera.x() - r, l.Camera.y() - r, 2 * r, 2 * r), int(-half * 16), int(2 * half * 16));
        const QPointF at = l.At(metres * cosHalf, -metres * sinHalf);
        PaintLabel(painter, at + QPointF(0, 3), Qt::AlignHCenter | Qt::AlignTop,
                   NumberText(k * step, decimals) + style.Lengths.Suffix, c.Ink, style, l.Picture);
    }

    // The other end of a zoom, the edges, the camera and the object.
    painter.setBrush(Qt::NoBrush);
    if (view.EndCount == 2) {
        const double otherHalf = l.OtherHalfAngleDeg;
        const lens::LensEnd& other = view.Ends[1 - l.End];
        // The other end's levels as dashed rings in their colours, within
        // the drawn cone's length.
        for (int level = 0; level < lens::DoriLevelCount; ++level) {
            const std::optional<lens::DistanceRange> seen = LevelSeen(other.Dori[level]);
            if (!seen || !seen->ToM || !(*seen->ToM > seen->FromM) || seen->FromM >= l.RadiusM)
                continue;
            const double to = std::min(*seen->ToM, l.RadiusM);
            painter.setPen(QPen(c.Dori[level].darker(115), 1.6, Qt::DashLine));
            painter.drawPath(ring(l.Camera, seen->FromM * l.PixelsPerMetre, to * l.PixelsPerMetre, otherHalf));
        }
        painter.setPen(QPen(c.TitleEnd, 1.2, Qt::DashLine));
        painter.drawPath(sector(l.Camera, radius, otherHalf));
    }
    painter.setPen(QPen(c.TitleEnd, 1.5));
    painter.drawPath(cone);
    painter.setPen(QPen(c.TitleEnd, 1));
    const double angleRadius = std::min(34.0, radius * 0.3);
    painter.drawArc(QRectF(l.Camera.x() - angleRadius, l.Camera.y() - angleRadius, 2 * angleRadius, 2 * angleRadius),
                    int(-half * 16), int(2 * half * 16));
    PaintLabel(painter, l.Camera + QPointF(angleRadius + 4, 3), Qt::AlignLeft | Qt::AlignTop,
               AngleText(end.HorizontalAngleDeg), c.TitleEnd, style, l.Picture);
    PaintCamera(painter, l.Camera, 0, 16, c.TitleEnd);

    // An object beyond the drawing: an arrow at its edge on the axis.
    const QPointF object = l.At(end.DistanceM, 0);
    const double dot = 5;
    const QString objectText = t.Object.arg(style.Lengths.Text(end.DistanceM));
    if (object.x() <= l.Picture.right() - dot) {
        painter.setPen(QPen(c.Paper, 1.5));
        painter.setBrush(c.Ink);
        painter.drawEllipse(object, dot, dot);
        PaintLabel(painter, object - QPointF(0, dot + 3), Qt::AlignHCenter | Qt::AlignBottom, objectText, c.Ink, style,
                   l.Picture);
    } else {
        const QPointF edge(l.Picture.right() - 1, l.Camera.y());
        PaintClipMark(painter, edge, 0, 10, c.Ink);
        PaintLabel(painter, edge - QPointF(0, dot + 3), Qt::AlignRight | Qt::AlignBottom, objectText, c.Ink, style,
                   l.Picture);
    }
    painter.setClipping(false);
    if (l.Legend.height() > 0)
        PaintLegend(painter, l.Legend, legendItems(spec, view, l.End, style, l.FullLegend), style);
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

QStringList TopView::describe(const lens::CameraSpec& spec, const lens::CameraView& view) const
{
    // The full legend of the wide end, whatever room the drawing has.
    QStringList texts;
    for (const LegendItem& item : legendItems(spec, view, 0, Style(), true))
        texts << item.Text;
    return texts;
}

} // namespace planner
