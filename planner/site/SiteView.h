#pragma once

// The site plan on screen: PaintSite within the widget, zoomed with the
// wheel (or + and -), moved by dragging an empty spot, Home to see it all.
// The planner works on it with the mouse or the keyboard:
// - Select: click a camera, a wall or a zone; drag a camera to move it, its
//   handle to aim it; drag a wall or a zone to move it. Arrow keys move the
//   selected camera 0.1 m (with Shift 1 m); with Ctrl they turn it 1 degree
//   (with Ctrl+Shift 15). Delete removes the selected wall or zone.
// - Wall: each click adds a corner of a polyline; a double click or Enter
//   ends it, Esc drops it.
// - Zone: each click adds a corner; a double click or Enter closes it.
// - Scale: two clicks on the drawing; the owner then asks their distance.
// Without a mouse, in these three the arrow keys move a cross (0.1 m, with
// Shift 1 m) and Space sets a corner or point where it is.
// - Drawing: dragging (or the arrow keys: 0.1 m, with Shift 1 m) moves the
//   drawing under the plan.
// The arrow keys go the way they point on screen, also when the plan is
// shown turned (a turned drawing reads upright).
// The view changes nothing itself: it says what the planner did, the owner
// (the plan window) makes it an undo step and hands the view the result.
// While something is dragged it says so at every move ("finished" false),
// so that the owner can show it, and once more when the mouse lets go.

#include "planner/site/SitePainter.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace planner {

class SiteView : public QWidget {
    Q_OBJECT

public:
    enum class Tool {
        Select,
        Wall,
        Zone,
        Scale,
        Drawing
    };

    explicit SiteView(QWidget* parent = nullptr);

    // What to draw; the owner keeps it up to date and calls update().
    SiteDrawing& Drawing() { return m_drawing; }
    void SetStyle(const DrawingStyle& style);
    const DrawingStyle& Style() const { return m_style; }

    void SetTool(Tool tool);
    Tool CurrentTool() const { return m_tool; }
    // The corners of a wall or zone being drawn.
    const std::vector<SitePoint>& Sketch() const { return m_sketch; }

    const SiteViewport& Viewport() const { return m_viewport; }
    // Shows the whole plan.
    void FitAll();
    void ZoomBy(double factor, const QPointF& around);

    void SelectCamera(int index);
    // How far the plan is turned on screen (SiteTurn); the middle stays.
    void SetTurn(double turnDeg);

    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {120, 60}; }

signals:
    void CameraSelected(int index);
    void WallSelected(int index);
    void ZoneSelected(int index);
    void CameraDragged(int index, planner::SitePoint at, bool finished);
    void CameraAimed(int index, double azimuthDeg, bool finished);
    void WallDragged(int index, planner::SitePoint by, bool finished);
    void ZoneDragged(int index, planner::SitePoint by, bool finished);
    void WallDrawn(const std::vector<planner::SitePoint>& corners);
    void ZoneDrawn(const std::vector<planner::SitePoint>& corners);
    void DeleteRequested();
    // The drawing under the plan moved by so many metres.
    void DrawingDragged(planner::SitePoint by, bool finished);
    // Two points of the drawing, in its own units.
    void ScalePointsChosen(planner::SitePoint from, planner::SitePoint to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag {
        None,
        Camera,
        Aim,
        Wall,
        Zone,
        Drawing,
        Pan
    };
    int cameraAt(const QPointF& p) const;
    int wallAt(const QPointF& p) const;
    int zoneAt(const QPointF& p) const;
    void select(int camera, int wall, int zone);
    void addCorner(SitePoint at);
    void finishSketch();
    double azimuthTowards(const QPointF& p) const;

    // Two layers are kept between frames, each with what it was drawn
    // from: below (PaintSiteBelow), the drawing and the other cameras'
    // views; and the walls with the other cameras' marks (PaintSiteMarks).
    // While they hold, a frame draws only the selected camera's view, the
    // zones and the selected mark between and on them: dragging the
    // selected camera keeps both.
    struct ViewKey {
        QRectF Area;
        SitePoint Centre;
        double PixelsPerMetre = 0;
        double TurnDeg = 0;
        qreal PixelRatio = 0;
        std::uint64_t Style = 0;
        int Selected = -1;
        friend bool operator==(const ViewKey&, const ViewKey&) = default;
    };
    struct BelowKey {
        ViewKey View;
        qint64 Picture = 0;
        QTransform Placement;
        double Opacity = 0;
        std::vector<std::uint64_t> Cameras; // versions, 0 when not drawn
        friend bool operator==(const BelowKey&, const BelowKey&) = default;
    };
    struct MarksKey {
        ViewKey View;
        std::vector<SiteWall> Walls;
        int SelectedWall = -1;
        std::vector<SiteMark> Marks; // the selected one left empty
        friend bool operator==(const MarksKey&, const MarksKey&) = default;
    };
    ViewKey viewKey() const;
    // The layer drawn again by paint when key differs from the kept one.
    template<typename Key, typename Paint>
    void keepLayer(QImage& layer, Key& kept, Key key, bool opaque, Paint paint);

    SiteDrawing m_drawing;
    DrawingStyle m_style;
    std::uint64_t m_styleVersion = 0;
    QImage m_below;
    BelowKey m_belowKey;
    QImage m_marks;
    MarksKey m_marksKey;
    SiteViewport m_viewport;
    bool m_fitted = false;
    Tool m_tool = Tool::Select;
    std::vector<SitePoint> m_sketch;
    QPointF m_hover;
    SitePoint m_cursor; // where Space sets a corner
    Drag m_drag = Drag::None;
    int m_dragIndex = -1;
    QPointF m_pressAt;
    SitePoint m_pressPlan;
    SitePoint m_dragOrigin; // the camera's place when the drag began
    bool m_moved = false;
};

} // namespace planner
