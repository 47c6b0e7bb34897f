/*
 * Helpers shared by the drawings; each function that paints saves and restores the painter, so the
 * caller's pen, brush, font and transform survive. Legends are laid out by one flow routine, used
 * by both the height measure and the painter. Given the same font and width, the measured height
 * therefore matches what is painted. Labels are sized by LabelBox, optionally pushed into an area
 * by KeptInside, then drawn on a translucent plate by PaintLabel. NiceStep and StepDecimals pick a
 * tick spacing and the decimals needed to print it.
 */
#include "planner/drawings/PaintHelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace planner {

namespace {

// Legend spacing in painter units: swatch width, the gap between swatch and text, and the gap
// between items.
constexpr double SwatchWidth = 16;
constexpr double SwatchGap = 5;
constexpr double ItemGap = 16;

double itemWidth(const LegendItem& item, const QFontMetricsF& metrics)
{
    const double text = metrics.horizontalAdvance(item.Text);
    // A Note item has no swatch, so its width is the text alone.
    return item.Swatch == LegendItem::Note ? text : SwatchWidth + SwatchGap + text;
}

// Places the items in lines; calls place(item, x, lineIndex) for each.
template<typename Place>
int flow(const std::vector<LegendItem>& items, double width, const QFontMetricsF& metrics, Place place)
{
    int line = 0;
    double x = 0;
    for (const LegendItem& item : items) {
        const double w = itemWidth(item, metrics);
        // A new line starts only when the item overflows and something already sits on the current
        // line. An item wider than width is therefore placed alone on a line, with no empty line
        // before it.
        if (x > 0 && x + w > width) {
            ++line;
            x = 0;
        }
        place(item, x, line);
        x += w + ItemGap;
    }
    return items.empty() ? 0 : line + 1;
}

} // namespace

double LegendHeight(const std::vector<LegendItem>& items, double width, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const int lines = flow(items, width, metrics, [](const LegendItem&, double, int) {});
    // Each line is the font height plus 2, rounded up: a height of 13.4 gives 16, so three lines
    // need 48.
    return lines * std::ceil(metrics.height() + 2);
}

void PaintLegend(QPainter& painter, const QRectF& area, const std::vector<LegendItem>& items, const DrawingStyle& style)
{
    painter.save();
    painter.setFont(style.Font);
    const QFontMetricsF metrics(style.Font);
    // Must match LegendHeight's line height, so the painted lines fill exactly the measured
    // height.
    const double lineHeight = std::ceil(metrics.height() + 2);
    flow(items, area.width(), metrics, [&](const LegendItem& item, double x, int line) {
        const double top = area.top() + line * lineHeight;
        const double mid = top + lineHeight / 2;
        double textX = area.left() + x;
        if (item.Swatch != LegendItem::Note) {
            // A 16 by 10 swatch, centred on the line's middle.
            const QRectF swatch(textX, mid - 5, SwatchWidth, 10);
            switch (item.Swatch) {
            case LegendItem::Fill:
                painter.setPen(QPen(item.Colour.darker(125), 1));
                painter.setBrush(item.Colour);
                painter.drawRect(swatch);
                break;
            case LegendItem::Hatch:
                painter.setPen(QPen(item.Colour, 1));
                painter.setBrush(QBrush(item.Colour, Qt::BDiagPattern));
                painter.drawRect(swatch);
                break;
            case LegendItem::Dashed:
                painter.setPen(QPen(item.Colour, 1.5, Qt::DashLine));
                painter.drawLine(QPointF(swatch.left(), mid), QPointF(swatch.right(), mid));
                break;
            case LegendItem::Note:
                break;
            }
            textX += SwatchWidth + SwatchGap;
        }
        // A Note's text takes the item's colour; other items use ink for the text and give the
        // colour to the swatch.
        painter.setPen(item.Swatch == LegendItem::Note ? item.Colour : style.Colours.Ink);
        painter.drawText(QRectF(textX, top, area.right() - textX, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         item.Text);
    });
    painter.restore();
}

QColor WithAlpha(QColor colour, int alpha)
{
    // colour is taken by value, so the caller's colour is unchanged.
    colour.setAlpha(alpha);
    return colour;
}

double NiceStep(double minimum)
{
    // Zero, negative, NaN and infinite inputs give 1; the negated comparison is what catches NaN.
    if (!(minimum > 0) || !std::isfinite(minimum))
        return 1;
    // For minimum 0.037, log10 is about -1.43, its floor is -2 and power is 0.01. The factors give
    // 0.01, 0.02 and 0.05, and 0.05 is the first that is at least 0.037.
    const double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack for powers of ten that log10 misses by a rounding.
        if (factor * power >= minimum * (1 - 1e-9))
            return factor * power;
    }
    return 10 * power;
}

int StepDecimals(double step)
{
    // Adds decimals until step times 10^decimals is within 1e-6 of a whole number, capped at 6: 5
    // gives 0, 0.1 gives 1, 0.25 gives 2.
    int decimals = 0;
    while (decimals < 6
           && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

QRectF LabelBox(const QPointF& anchor, Qt::Alignment alignment, const QString& text, const DrawingStyle& style,
                const QRectF& within)
{
    // A null rectangle, which PaintLabel takes as nothing to draw.
    if (text.isEmpty())
        return QRectF();
    const QFontMetricsF metrics(style.Font);
    // 6 wider and 2 taller than the text, as the plate's margin.
    const QSizeF size(metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
    QPointF topLeft = anchor;
    // HCenter wins over Right, and without either the anchor is the left edge; vertically, top is
    // the default. With AlignHCenter|AlignBottom, a 40 by 16 box anchored at (100, 50) gets its
    // top left at (80, 34).
    if (alignment & Qt::AlignHCenter)
        topLeft.rx() -= size.width() / 2;
    else if (alignment & Qt::AlignRight)
        topLeft.rx() -= size.width();
    if (alignment & Qt::AlignVCenter)
        topLeft.ry() -= size.height() / 2;
    else if (alignment & Qt::AlignBottom)
        topLeft.ry() -= size.height();
    const QRectF box(topLeft, size);
    return within.isValid() ? KeptInside(box, within) : box;
}

QRectF KeptInside(QRectF box, const QRectF& area)
{
    // The right or bottom limit is applied first, then the left or top one. A box larger than area
    // therefore ends at area's left or top edge: width 50 in 0..30 gives left 0.
    box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() - box.width())));
    box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() - box.height())));
    return box;
}

QRectF PaintLabel(QPainter& painter, const QPointF& anchor, Qt::Alignment alignment, const QString& text,
                  const QColor& colour, const DrawingStyle& style, const QRectF& within)
{
    const QRectF box = LabelBox(anchor, alignment, text, style, within);
    if (box.isNull())
        return box;
    painter.save();
    painter.setFont(style.Font);
    // Paper at alpha 215 of 255, so the drawing shows faintly through the plate.
    QColor plate = style.Colours.Paper;
    plate.setAlpha(215);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

void PaintCamera(QPainter& painter, const QPointF& point, double angleDeg, double size, const QColor& colour)
{
    painter.save();
    painter.translate(point);
    // Qt's positive rotation turns clockwise on screen, so positive angleDeg points the camera
    // below the horizontal.
    painter.rotate(angleDeg);
    painter.setPen(QPen(colour.darker(140), 1));
    painter.setBrush(colour);
    // The body behind the point, the lens at it.
    painter.drawRoundedRect(QRectF(-size, -size * 0.28, size * 0.8, size * 0.56), size * 0.1, size * 0.1);
    // The body spans x from -size to -0.2·size and the lens from -0.2·size to 0. The camera is
    // thus size long and ends at point.
    QPainterPath lens;
    lens.moveTo(-size * 0.2, -size * 0.18);
    lens.lineTo(0, -size * 0.26);
    lens.lineTo(0, size * 0.26);
    lens.lineTo(-size * 0.2, size * 0.18);
    lens.closeSubpath();
    painter.drawPath(lens);
    painter.restore();
}

void PaintPerson(QPainter& painter, const QPointF& foot, double heightPx, const QColor& colour)
{
    painter.save();
    if (heightPx < 14) {
        // Too small for a figure: a post with a head.
        const double h = std::max(heightPx, 3.0);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(foot, foot - QPointF(0, h));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(foot - QPointF(0, h), 2.5, 2.5);
        painter.restore();
        return;
    }
    const double h = heightPx;
    const double x = foot.x();
    const double top = foot.y() - h;
    // The head radius is 6.6% of the height: 100 pixels gives a 6.6-pixel radius, centred 6.6
    // below the top.
    const double head = h * 0.066;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(x, top + head), head, head * 1.12);
    QPainterPath body;
    // Neck, torso with the arms, then the legs.
    body.addRect(QRectF(x - h * 0.03, top + h * 0.12, h * 0.06, h * 0.06));
    body.addRoundedRect(QRectF(x - h * 0.12, top + h * 0.15, h * 0.24, h * 0.36), h * 0.05, h * 0.05);
    body.addRoundedRect(QRectF(x - h * 0.095, top + h * 0.46, h * 0.085, h * 0.54), h * 0.03, h * 0.03);
    body.addRoundedRect(QRectF(x + h * 0.01, top + h * 0.46, h * 0.085, h * 0.54), h * 0.03, h * 0.03);
    // Winding fill, so where neck, torso and legs overlap they fill solid instead of cancelling
    // into holes.
    body.setFillRule(Qt::WindingFill);
    painter.drawPath(body);
    painter.restore();
}

void PaintClipMark(QPainter& painter, const QPointF& tip, double directionDeg, double size, const QColor& colour)
{
    painter.save();
    painter.translate(tip);
    // Negated because Qt rotates clockwise on screen, while directionDeg counts counter-clockwise.
    painter.rotate(-directionDeg);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    // The tip is at the origin and the base is size behind it, 1.2·size wide, so before rotation
    // the arrow points along +x.
    arrow.lineTo(-size, -size * 0.6);
    arrow.lineTo(-size, size * 0.6);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    painter.restore();
}

void PaintMessage(QPainter& painter, const QRectF& area, const QString& text, const DrawingStyle& style)
{
    painter.save();
    painter.fillRect(area, style.Colours.Paper);
    painter.setFont(style.Font);
    painter.setPen(style.Colours.Ink);
    // The whole area is cleared to paper first; the 8-pixel inset keeps wrapped text off its
    // edges.
    painter.drawText(area.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

} // namespace planner
