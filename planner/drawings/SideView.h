#pragma once

// One camera seen from the side, to scale: the ground, the mast at 0 with
// the camera on top, the wedge of the picture from the camera (its upper
// and lower edge at the tilt less and plus half the vertical angle), the
// ground it covers (the blind zone from the mast to where the lower edge
// meets the ground, then the ground in view up to the far edge or the
// horizon), a standing person of the object's height at the object's
// distance, and under the ground the DORI levels as bands where each is
// seen (lens::DoriReach::HeadInView in a band's upper half, FeetInView in
// its lower half), with distance ticks and a legend that gives each level's
// stretch.
//
// A zoom lens is drawn at one end (the wide end unless told otherwise) in
// full, the other end's wedge dashed and its bands in a thinner stripe
// below; the legend names both ends and lists both ends' levels. A camera
// without a mounting height is drawn at the object's height looking level,
// and says so.
//
// The scale fits the object and the ground in view; what lies beyond (a far
// edge kilometres away, the horizon, a DORI level reached far off) runs to
// the edge of the drawing and ends in an arrow, and the legend gives the
// distance. Heights are to the same scale as distances, unless they would
// fill less than a third of the height: then they are drawn 2, 5, 10...
// times larger, and the drawing says so (lines stay lines, so the edges
// still meet the ground where they do).

#include "lens/CameraGeometry.h"
#include "planner/drawings/CameraDrawing.h"
#include "planner/drawings/DrawingStyle.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace planner {

struct SideViewOptions {
    int End = 0; // the lens end drawn in full (0 the wide end, 1 the tele end of a zoom lens)
    bool Legend = true;
};

// Where the drawing puts things, in the painter's units.
struct SideViewLayout {
    enum LegendDetail {
        NoLegend,
        ShortLegend, // the DORI levels' names
        FullLegend, // with every distance, the blind zone, the ground in view, a zoom's ends
    };
    bool Drawable = false;
    int LegendDetail = NoLegend; // as much as leaves the drawing room
    QRectF Legend;
    QRectF Picture; // the scene above the ground, to scale
    QRectF Coverage; // the stripe under the ground line: blind zone and ground in view
    QRectF Bands; // the DORI bands of the end drawn in full
    QRectF HeadBand; // its upper half: the head in view
    QRectF FeetBand; // its lower half: the feet in view
    QRectF OtherBands; // a zoom's other end's bands (empty for one end), halved the same way
    QRectF OtherHeadBand;
    QRectF OtherFeetBand;
    QRectF Ticks;
    double GroundY = 0; // the ground line
    double OriginX = 0; // the mast
    double PixelsPerMetreX = 0;
    double PixelsPerMetreY = 0;
    int HeightFactor = 1; // PixelsPerMetreY / PixelsPerMetreX
    double LeftM = 0; // the metres at the picture's left and right edge and top
    double RightM = 0;
    double TopM = 0;
    int End = 0;
    bool Mounted = false;
    double CameraHeightM = 0;
    double ObjectHeightM = 0;
    double ObjectDistanceM = 0;
    double LowerEdgeDeg = 0; // below the horizontal
    double UpperEdgeDeg = 0;

    double X(double metres) const { return OriginX + metres * PixelsPerMetreX; }
    double Y(double metres) const { return GroundY - metres * PixelsPerMetreY; }
    QPointF At(double alongM, double upM) const { return {X(alongM), Y(upM)}; }
    QPointF Camera() const { return At(0, CameraHeightM); }
};

class SideView : public CameraDrawing {
    Q_OBJECT

public:
    explicit SideView(QWidget* parent = nullptr);

    void SetOptions(const SideViewOptions& options);
    const SideViewOptions& Options() const { return m_options; }

    static SideViewLayout Layout(const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                                 const SideViewOptions& options, const DrawingStyle& style);
    static void Paint(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec, const lens::CameraView& view,
                      const SideViewOptions& options, const DrawingStyle& style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintCamera(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec,
                     const lens::CameraView& view) const override;
    QStringList describe(const lens::CameraSpec& spec, const lens::CameraView& view) const override;

private:
    SideViewOptions m_options;
};

} // namespace planner
