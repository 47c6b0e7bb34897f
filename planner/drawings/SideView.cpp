#include "planner/drawings/SideView.h"

#include "planner/drawings/PaintHelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace planner {

namespace {

constexpr double DegToRad = 0.017453292519943295769;
constexpr double Margin = 6;
constexpr double CoverageHeight = 6;
constexpr double BandHeight = 14;
constexpr double OtherBandHeight = 10;
constexpr double TickLength = 5;
// Heights are drawn larger when they would fill less than this share of the
// picture's height, up to this share.
constexpr double FlatShare = 1.0 / 3;
constexpr double RaisedShare = 0.75;
// Ground in view further than this many times the object's distance (or the
// camera's height) runs off the drawing instead of shrinking it.
constexpr double FarReach = 5;
constexpr double CameraRoom = 24;
constexpr double MaxLegendShare = 0.3;

int clampedEnd(const lens::CameraView& view, int end)
{
    return std::clamp(end, 0, std::max(view.EndCount, 1) - 1);
}

bool drawable(const lens::CameraView& view)
{
    return view.Ok() && view.EndCount >= 1 && view.EndCount <= 2;
}

double groundHeight(const QFontMetricsF& metrics, bool zoom)
{
    return CoverageHeight + BandHeight + (zoom ? OtherBandHeight : 0) + 2 + TickLength + std::ceil(metrics.height())
        + 2;
}

QRectF upperHalf(const QRectF& stripe)
{
    return QRectF(stripe.left(), stripe.top(), stripe.width(), stripe.height() / 2);
}

QRectF lowerHalf(const QRectF& stripe)
{
    return QRectF(stripe.left(), stripe.center().y(), stripe.width(), stripe.height() / 2);
}

// The legend: in full with every distance, or (Short) the levels' names
// only, for a drawing too small to give the full one room.
std::vector<LegendItem> legendItems(const lens::CameraSpec& spec, const lens::CameraView& view, int e,
                                    const DrawingStyle& style, int detail)
{
    const DrawingTexts& t = style.Texts;
    const PlanColours& c = style.Colours;
    const lens::LensEnd& end = view.Ends[e];
    std::vector<LegendItem> items;
    if (detail == SideViewLayout::NoLegend)
        return items;
    if (detail == SideViewLayout::ShortLegend) {
        for (int level = lens::DoriLevelCount - 1; level >= 0; --level)
            items.push_back({LegendItem::Fill, c.Dori[level], t.Dori[level]});
        return items;
    }
    for (int level = lens::DoriLevelCount - 1; level >= 0; --level)
        items.push_back({LegendItem::Fill, c.Dori[level], LevelText(end.Dori[level], level, style)});
    items.push_back({LegendItem::Note, c.Ink, t.BandRows});
    if (spec.Mounting && end.Ground) {
        const lens::GroundCoverage& g = *end.Ground;
        if (g.BlindM) {
            items.push_back({LegendItem::Fill, c.Blind, t.BlindZone.arg(style.Lengths.Text(*g.BlindM))});
            items.push_back(
                {LegendItem::Fill, c.Seen,
                 t.InView.arg(style.Lengths.Text(*g.BlindM), g.FarM ? style.Lengths.Text(*g.FarM) : t.Horizon)});
        } else {
            items.push_back({LegendItem::Fill, c.Ground, t.NothingInView});
        }
    }
    if (view.EndCount == 2) {
        const int other = 1 - e;
        const auto name = [&](int i) { return (i == 0 ? t.WideEnd : t.TeleEnd).arg(FocalText(view.Ends[i].FocalMm)); };
        items.push_back({LegendItem::Fill, WithAlpha(c.TitleBegin, 110), name(e)});
        items.push_back({LegendItem::Dashed, c.TitleEnd, t.OtherEndDashed.arg(name(other))});
        for (int level = lens::DoriLevelCount - 1; level >= 0; --level)
            items.push_back({LegendItem::Dashed, c.Dori[level], LevelText(view.Ends[other].Dori[level], level, style)});
    }
    return items;
}

// Where a ray from the camera at angleDeg below the horizontal meets the
// ground, in metres from the mast; none when it never comes down.
std::optional<double> groundPoint(double heightM, double angleDeg)
{
    const double down = std::sin(angleDeg * DegToRad);
    if (!(down > 1e-12))
        return std::nullopt;
    return heightM * std::cos(angleDeg * DegToRad) / down;
}

// The largest of 1, 2, 5, 10, 20, 50... that keeps raised heights within
// the picture.
int heightFactor(double naturalShare)
{
    if (!(naturalShare > 0) || naturalShare >= FlatShare)
        return 1;
    int factor = 1;
    for (int step = 1; step <= 100000; step *= 10) {
        for (const int f : {step, 2 * step, 5 * step}) {
            if (naturalShare * f <= RaisedShare)
                factor = f;
        }
    }
    return factor;
}

void paintTicks(QPainter& painter, const SideViewLayout& l, const DrawingStyle& style)
{
    const QFontMetricsF metrics(style.Font);
    const double pixelsPerUnit = l.PixelsPerMetreX * style.Lengths.MetresPerUnit;
    const double widest = std::max(metrics.horizontalAdvance(style.Lengths.Text(l.RightM, 1)),
                                   metrics.horizontalAdvance(style.Lengths.Text(l.LeftM, 1)));
    const double step = NiceStep((widest + 14) / pixelsPerUnit);
    const int decimals = StepDecimals(step);
    const double first = std::ceil(style.Lengths.ToUnit(l.LeftM) / step - 1e-9);
    const double last = std::floor(style.Lengths.ToUnit(l.RightM) / step + 1e-9);
    painter.save();
    painter.setFont(style.Font);
    painter.setPen(QPen(style.Colours.Ink, 1));
    // Crisp marks, a pixel wide.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (double k = first; k <= last; ++k) {
        const double units = k * step;
        const double x = l.X(units * style.Lengths.MetresPerUnit);
        painter.drawLine(QPointF(x, l.Ticks.top()), QPointF(x, l.Ticks.top() + TickLength));
        const QString text = NumberText(units, decimals) + style.Lengths.Suffix;
        const double w = metrics.horizontalAdvance(text);
        QRectF box(x - w / 2, l.Ticks.top() + TickLength, w, metrics.height());
        // Labels at the ends move inside rather than leave the drawing.
        if (box.left() < l.Picture.left() - Margin)
            box.moveLeft(l.Picture.left() - Margin);
        if (box.right() > l.Picture.right() + Margin)
            box.moveRight(l.Picture.right() + Margin);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

// A stretch [fromM, toM] of a stripe (none: without end on that side),
// cut at the picture's edges, with an arrow where it goes on beyond one.
void paintStretch(QPainter& painter, const SideViewLayout& l, const QRectF& stripe, std::optional<double> fromM,
                  std::optional<double> toM, const QColor& colour, const QColor& markColour)
{
    const bool beforeLeft = !fromM || *fromM < l.LeftM;
    const bool beyondRight = !toM || *toM > l.RightM;
    const double from = beforeLeft ? l.LeftM : *fromM;
    const double to = beyondRight ? l.RightM : *toM;
    if (!(to > from))
        return;
    painter.fillRect(QRectF(QPointF(l.X(from), stripe.top()), QPointF(l.X(to), stripe.bottom())), colour);
    const double mark = stripe.height() * 0.9;
    if (beyondRight)
        PaintClipMark(painter, QPointF(stripe.right(), stripe.center().y()), 0, mark, markColour);
    if (beforeLeft)
        PaintClipMark(painter, QPointF(stripe.left(), stripe.center().y()), 180, mark, markColour);
}

// Where the picture meets the ground, in front of the mast and behind it:
// the stretch between the edges' ground points (none: the horizon).
struct Seen {
    bool Any = false;
    std::optional<double> From;
    std::optional<double> To;
};

Seen seenGround(const SideViewLayout& l, const lens::GroundCoverage& g)
{
    Seen seen;
    const double lower = l.LowerEdgeDeg;
    const double upper = l.UpperEdgeDeg;
    // The whole view above the horizon, in front or behind.
    if (!(lower > 0) || !(upper < 180))
        return seen;
    seen.Any = true;
    const auto ground = [&](double angle) { return groundPoint(l.CameraHeightM, angle); };
    // The lens model's own figures in front of the mast, so that drawing
    // and table agree to the last digit.
    if (lower < 180)
        seen.From = lower < 90 && g.BlindM ? g.BlindM : ground(lower);
    if (upper > 0)
        seen.To = upper < 90 && g.FarM ? g.FarM : ground(upper);
    return seen;
}

} // namespace

SideViewLayout SideView::Layout(const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                                const SideViewOptions& options, const DrawingStyle& style)
{
    SideViewLayout l;
    if (!drawable(view) || !area.isValid())
        return l;
    const int e = clampedEnd(view, options.End);
    const lens::LensEnd& end = view.Ends[e];
    const QFontMetricsF metrics(style.Font);

    const QRectF inner = area.adjusted(Margin, Margin, -Margin, -Margin);
    // The full legend where it leaves the drawing most of the room, else
    // the short one, else none.
    double legendHeight = 0;
    l.LegendDetail = SideViewLayout::NoLegend;
    for (const int detail : {SideViewLayout::FullLegend, SideViewLayout::ShortLegend}) {
        if (!options.Legend)
            break;
        const double height = LegendHeight(legendItems(spec, view, e, style, detail), inner.width(), style.Font);
        if (height <= inner.height() * MaxLegendShare) {
            legendHeight = height;
            l.LegendDetail = detail;
            break;
        }
    }
    l.Legend = QRectF(inner.left(), inner.top(), inner.width(), legendHeight);
    const bool zoom = view.EndCount == 2;
    const double below = groundHeight(metrics, zoom);
    const double pictureTop = inner.top() + legendHeight + (legendHeight > 0 ? 4 : 0);
    l.Picture = QRectF(inner.left(), pictureTop, inner.width(), inner.bottom() - below - pictureTop);
    if (l.Picture.width() < 24 || l.Picture.height() < 16)
        return l;
    l.GroundY = l.Picture.bottom();
    l.Coverage = QRectF(l.Picture.left(), l.GroundY, l.Picture.width(), CoverageHeight);
    l.Bands = QRectF(l.Picture.left(), l.Coverage.bottom(), l.Picture.width(), BandHeight);
    l.HeadBand = upperHalf(l.Bands);
    l.FeetBand = lowerHalf(l.Bands);
    if (zoom) {
        l.OtherBands = QRectF(l.Picture.left(), l.Bands.bottom(), l.Picture.width(), OtherBandHeight);
        l.OtherHeadBand = upperHalf(l.OtherBands);
        l.OtherFeetBand = lowerHalf(l.OtherBands);
    }
    const double bandsBottom = zoom ? l.OtherBands.bottom() : l.Bands.bottom();
    l.Ticks = QRectF(l.Picture.left(), bandsBottom + 2, l.Picture.width(), inner.bottom() - bandsBottom - 2);

    l.End = e;
    l.Mounted = spec.Mounting.has_value() && end.Ground.has_value();
    l.ObjectHeightM = spec.Mounting ? spec.Mounting->ObjectHeightM : lens::DefaultObjectHeightM;
    l.CameraHeightM = l.Mounted ? spec.Mounting->HeightM : l.ObjectHeightM;
    l.ObjectDistanceM = end.DistanceM;
    const double tilt = l.Mounted ? end.Ground->TiltDeg : 0;
    l.LowerEdgeDeg = tilt + end.VerticalAngleDeg / 2;
    l.UpperEdgeDeg = tilt - end.VerticalAngleDeg / 2;

    // What must fit: the object, the mast and the ground in view, unless
    // that reaches so far that the rest would shrink to nothing.
    const double hc = l.CameraHeightM;
    const double ho = l.ObjectHeightM;
    const double blind = l.Mounted ? end.Ground->BlindM.value_or(0.0) : 0.0;
    const double far = l.Mounted ? end.Ground->FarM.value_or(0.0) : 0.0;
    const double base = std::max({l.ObjectDistanceM, blind, hc, ho, 1.0});
    double right = std::max({l.ObjectDistanceM, blind, 1.0});
    if (far <= FarReach * base)
        right = std::max(right, far);
    right *= 1.1;
    double left = -0.06 * right;
    // A camera that looks back past its mast: the ground behind it too.
    for (const double edge : {l.LowerEdgeDeg, l.UpperEdgeDeg}) {
        if (edge > 90 && edge < 180 && hc > 0) {
            const std::optional<double> behind = groundPoint(hc, edge);
            if (behind)
                left = std::min(left, std::max(*behind * 1.1, -base));
        }
    }
    const double top = std::max({hc, ho, 0.5}) * 1.2;

    double sx = l.Picture.width() / (right - left);
    // Room for the camera's body behind the mast.
    if (-left * sx < CameraRoom) {
        left = -CameraRoom / sx;
        sx = l.Picture.width() / (right - left);
    }
    const double sy = l.Picture.height() / top;
    if (sy < sx) {
        // Tall: the same scale both ways, more ground on either side.
        l.PixelsPerMetreX = l.PixelsPerMetreY = sy;
        left -= (l.Picture.width() / sy - (right - left)) / 3;
    } else {
        l.PixelsPerMetreX = sx;
        l.HeightFactor = heightFactor(top * sx / l.Picture.height());
        l.PixelsPerMetreY = sx * l.HeightFactor;
    }
    l.OriginX = l.Picture.left() - left * l.PixelsPerMetreX;
    l.LeftM = left;
    l.RightM = left + l.Picture.width() / l.PixelsPerMetreX;
    l.TopM = l.Picture.height() / l.PixelsPerMetreY;
    l.Drawable = std::isfinite(l.OriginX) && std::isfinite(l.RightM) && std::isfinite(l.TopM);
    return l;
}

void SideView::Paint(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                     const SideViewOptions& options, const DrawingStyle& style)
{
    const PlanColours& c = style.Colours;
    const DrawingTexts& t = style.Texts;
    const SideViewLayout l = Layout(area, spec, view, options, style);
    if (!l.Drawable) {
        const QString problem = view.Ok() ? QString() : QString::fromUtf8(lens::ProblemText(view.Problem));
        PaintMessage(painter, area, view.Ok() ? QString() : t.NotDrawable.arg(problem), style);
        return;
    }
    const lens::LensEnd& end = view.Ends[l.End];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.Font);
    painter.fillRect(area, c.Paper);
    painter.fillRect(l.Picture, c.Sky);
    painter.fillRect(QRectF(l.Coverage.topLeft(), (view.EndCount == 2 ? l.OtherBands : l.Bands).bottomRight()),
                     c.Ground);

    // The scene above the ground.
    painter.save();
    painter.setClipRect(l.Picture);
    const QPointF camera = l.Camera();
    // Long enough to leave the picture from the camera, which is in it, and
    // no longer: a dashed line is drawn dash by dash.
    const double reach = 1.01 * std::hypot(l.RightM - l.LeftM, l.TopM);
    const auto rayEnd = [&](double angleDeg) {
        return l.At(reach * std::cos(angleDeg * DegToRad), l.CameraHeightM - reach * std::sin(angleDeg * DegToRad));
    };
    if (view.EndCount == 2) {
        const lens::LensEnd& other = view.Ends[1 - l.End];
        const double otherTilt = l.Mounted && other.Ground ? other.Ground->TiltDeg : 0;
        painter.setPen(QPen(c.TitleEnd, 1.2, Qt::DashLine));
        painter.drawLine(camera, rayEnd(otherTilt - other.VerticalAngleDeg / 2));
        painter.drawLine(camera, rayEnd(otherTilt + other.VerticalAngleDeg / 2));
    }
    // The wedge out to beyond the picture's edges: its far side a few steps
    // of chords that all stay further than reach.
    QPainterPath wedge;
    wedge.moveTo(camera);
    constexpr int Steps = 8;
    const double step = (l.LowerEdgeDeg - l.UpperEdgeDeg) / Steps;
    const double beyond = reach / std::cos(step / 2 * DegToRad);
    for (int k = 0; k <= Steps; ++k) {
        const double angle = (l.UpperEdgeDeg + k * step) * DegToRad;
        wedge.lineTo(l.At(beyond * std::cos(angle), l.CameraHeightM - beyond * std::sin(angle)));
    }
    wedge.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(WithAlpha(c.TitleBegin, 70));
    painter.drawPath(wedge);
    painter.setPen(QPen(c.TitleEnd, 1.5));
    painter.drawLine(camera, rayEnd(l.UpperEdgeDeg));
    painter.drawLine(camera, rayEnd(l.LowerEdgeDeg));

    // The line of sight to the object.
    const QPointF object = l.At(l.ObjectDistanceM, l.ObjectHeightM);
    painter.setPen(QPen(c.Ink, 1, Qt::DotLine));
    painter.drawLine(camera, object);

    if (l.Mounted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(112, 120, 132));
        const double w = std::max(2.0, std::min(4.0, l.PixelsPerMetreX * 0.15));
        painter.drawRect(QRectF(QPointF(l.X(0) - w / 2, camera.y()), QPointF(l.X(0) + w / 2, l.GroundY)));
    }
    const bool inView = !l.Mounted || end.Ground->ObjectInView;
    PaintPerson(painter, QPointF(l.X(l.ObjectDistanceM), l.GroundY), l.ObjectHeightM * l.PixelsPerMetreY,
                inView ? c.Ink : c.Warning);
    const double tiltOnScreen = std::atan2(
                                    std::sin((l.LowerEdgeDeg + l.UpperEdgeDeg) / 2 * DegToRad) * l.PixelsPerMetreY,
                                    std::cos((l.LowerEdgeDeg + l.UpperEdgeDeg) / 2 * DegToRad) * l.PixelsPerMetreX)
        / DegToRad;
    PaintCamera(painter, camera, tiltOnScreen, 18, c.TitleEnd);

    // The ground line.
    painter.setPen(QPen(c.Ink, 1.5));
    painter.drawLine(QPointF(l.Picture.left(), l.GroundY), QPointF(l.Picture.right(), l.GroundY));

    // Words in the scene.
    const QRectF room = l.Picture.adjusted(2, 2, -2, -2);
    PaintLabel(painter, object - QPointF(0, 6), Qt::AlignHCenter | Qt::AlignBottom,
               t.Object.arg(style.Lengths.Text(l.ObjectDistanceM)), inView ? c.Ink : c.Warning, style, room);
    if (l.Mounted) {
        const double mastPixels = l.GroundY - camera.y();
        if (mastPixels > 24)
            PaintLabel(painter, l.At(0, l.CameraHeightM / 2) + QPointF(6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       style.Lengths.Text(l.CameraHeightM), c.Ink, style, room);
        PaintLabel(painter, camera + QPointF(14, -10), Qt::AlignLeft | Qt::AlignBottom,
                   t.Tilt.arg(AngleText(end.Ground->TiltDeg)), c.TitleEnd, style, room);
    }
    QStringList notes;
    if (!l.Mounted)
        notes << t.NoMounting;
    if (l.HeightFactor > 1)
        notes << t.HeightsExaggerated.arg(l.HeightFactor);
    if (!inView)
        notes << t.ObjectOutOfView;
    double noteY = l.Picture.top() + 2;
    for (const QString& note : notes) {
        const QRectF box = PaintLabel(painter, QPointF(l.Picture.left() + 2, noteY), Qt::AlignLeft | Qt::AlignTop, note,
                                      note == t.ObjectOutOfView ? c.Warning : c.Ink, style);
        noteY = box.bottom() + 2;
    }
    painter.restore();

    // Under the ground: what the picture covers, then the DORI levels.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (l.Mounted) {
        const Seen seen = seenGround(l, *end.Ground);
        if (seen.Any) {
            if (seen.From && *seen.From > 0)
                paintStretch(painter, l, l.Coverage, 0.0, seen.From, c.Blind, c.Warning);
            paintStretch(painter, l, l.Coverage, seen.From, seen.To, c.Seen, c.Warning);
        }
    }
    // Each level where it is seen, the strongest over the weaker ones;
    // the head above, the feet below.
    const auto paintBands = [&](const lens::LensEnd& bandsEnd, const QRectF& head, const QRectF& feet) {
        for (int level = 0; level < lens::DoriLevelCount; ++level) {
            const lens::DoriReach& levelReach = bandsEnd.Dori[level];
            for (const auto& [range, row] :
                 {std::pair{levelReach.HeadInView, head}, std::pair{levelReach.FeetInView, feet}}) {
                if (range)
                    paintStretch(painter, l, row, range->FromM, range->ToM, c.Dori[level], c.Ink);
            }
        }
    };
    paintBands(end, l.HeadBand, l.FeetBand);
    if (view.EndCount == 2) {
        paintBands(view.Ends[1 - l.End], l.OtherHeadBand, l.OtherFeetBand);
        // Dashed as the other end's wedge.
        painter.setPen(QPen(c.TitleEnd, 1, Qt::DashLine));
        painter.drawLine(l.OtherBands.topLeft(), l.OtherBands.topRight());
    }
    painter.restore();
    paintTicks(painter, l, style);
    PaintLegend(painter, l.Legend, legendItems(spec, view, l.End, style, l.LegendDetail), style);
    painter.restore();
}

SideView::SideView(QWidget* parent) : CameraDrawing(parent) { }

void SideView::SetOptions(const SideViewOptions& options)
{
    m_options = options;
    update();
}

QSize SideView::sizeHint() const
{
    return QSize(640, 320);
}

QSize SideView::minimumSizeHint() const
{
    return QSize(240, 160);
}

void SideView::paintCamera(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec,
                           const lens::CameraView& view) const
{
    Paint(painter, area, spec, view, m_options, Style());
}

QStringList SideView::describe(const lens::CameraSpec& spec, const lens::CameraView& view) const
{
    // The full legend of the wide end, whatever room the drawing has.
    QStringList texts;
    for (const LegendItem& item : legendItems(spec, view, 0, Style(), SideViewLayout::FullLegend))
        texts << item.Text;
    return texts;
}

} // namespace planner
