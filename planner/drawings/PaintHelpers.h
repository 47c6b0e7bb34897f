#pragma once

// Pieces the side view, the top view and the report draw alike: legends,
// labels that stay readable over a drawing, the camera and the person, the
// mark where a drawing cuts something off, round steps for ticks.

#include "planner/drawings/DrawingStyle.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace planner {

struct LegendItem {
    enum Kind {
        Fill, // a swatch of the colour
        Hatch, // a hatched swatch
        Dashed, // a dashed line of the colour
        Note, // text only, in the colour
    };
    Kind Swatch = Fill;
    QColor Colour;
    QString Text;
};

// The height the items take when they flow in lines across width.
double LegendHeight(const std::vector<LegendItem>& items, double width, const QFont& font);
void PaintLegend(QPainter& painter, const QRectF& area, const std::vector<LegendItem>& items,
                 const DrawingStyle& style);

QColor WithAlpha(QColor colour, int alpha);

// The smallest of 1, 2 and 5 times a power of ten that is at least minimum
// (minimum > 0).
double NiceStep(double minimum);
// Decimals that show every multiple of step.
int StepDecimals(double step);

// Text on a pale plate, so that it reads over lines and fills. anchor is
// where the alignment puts the text (its centre, its left edge...); a valid
// within keeps the plate inside it where it fits. Returns the plate.
QRectF PaintLabel(QPainter& painter, const QPointF& anchor, Qt::Alignment alignment, const QString& text,
                  const QColor& colour, const DrawingStyle& style, const QRectF& within = QRectF());

// The plate PaintLabel would paint, without painting it.
QRectF LabelBox(const QPointF& anchor, Qt::Alignment alignment, const QString& text, const DrawingStyle& style,
                const QRectF& within = QRectF());

// box moved into area where it fits, else to its top left corner.
QRectF KeptInside(QRectF box, const QRectF& area);

// A camera at point, looking angleDeg below the screen's horizontal (0: to
// the right), size its length in pixels.
void PaintCamera(QPainter& painter, const QPointF& point, double angleDeg, double size, const QColor& colour);
// A standing person with the feet at foot, heightPx tall; a short mark when
// too small to draw as a figure.
void PaintPerson(QPainter& painter, const QPointF& foot, double heightPx, const QColor& colour);
// An arrow head at tip pointing in direction (degrees, 0 to the right,
// counter-clockwise): something goes on beyond the drawing.
void PaintClipMark(QPainter& painter, const QPointF& tip, double directionDeg, double size, const QColor& colour);
// The area with a centred message, for a camera that cannot be drawn.
void PaintMessage(QPainter& painter, const QRectF& area, const QString& text, const DrawingStyle& style);

} // namespace planner
