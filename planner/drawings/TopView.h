#pragma once

// One camera seen from above: the camera at a point, the cone of its
// horizontal angle out to the far edge of the ground in view or the
// distance up to which it detects, whichever is nearer (the detect distance
// when the ground reaches the horizon), scaled to fill the drawing at any
// angle; the DORI levels as rings within the cone where each is seen
// (planner::LevelSeen), the blind zone hatched, the object on the axis (an
// arrow at the edge when it lies beyond) and rings of round distances. A
// zoom lens is drawn at one end in full, the other end's cone and its
// levels' rings dashed; the legend lists both ends' levels.

#include "lens/CameraGeometry.h"
#include "planner/drawings/CameraDrawing.h"
#include "planner/drawings/DrawingStyle.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace planner {

struct TopViewOptions {
    int End = 0; // as SideViewOptions::End
    bool Legend = true;
};

struct TopViewLayout {
    bool Drawable = false;
    QRectF Legend;
    bool FullLegend = false; // every level's stretch, and a zoom's other end's; else the levels' names
    QRectF Picture;
    QPointF Camera;
    double PixelsPerMetre = 0;
    double HalfAngleDeg = 0; // of the end drawn in full
    double RadiusM = 0; // the cone's length
    double OtherHalfAngleDeg = 0; // of a zoom's other end (0 for one end)
    int End = 0;

    // A point alongM in front of the camera and acrossM to its left.
    QPointF At(double alongM, double acrossM) const
    {
        return {Camera.x() + alongM * PixelsPerMetre, Camera.y() - acrossM * PixelsPerMetre};
    }
};

class TopView : public CameraDrawing {
    Q_OBJECT

public:
    explicit TopView(QWidget* parent = nullptr);

    void SetOptions(const TopViewOptions& options);
    const TopViewOptions& Options() const { return m_options; }

    static TopViewLayout Layout(const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                                const TopViewOptions& options, const DrawingStyle& style);
    static void Paint(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                      const TopViewOptions& options, const DrawingStyle& style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintCamera(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec,
                     const lens::CameraView& view) const override;
    QStringList describe(const lens::CameraSpec& spec, const lens::CameraView& view) const override;

private:
    TopViewOptions m_options;
};

} // namespace planner
