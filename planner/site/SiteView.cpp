/*
 * Shows a site plan (background drawing, walls, zones, cameras) and turns mouse, wheel and key
 * input into selection, panning, zooming, sketched corners and signals. The view never edits the
 * plan itself: drags emit CameraDragged, WallDragged, ZoneDragged or DrawingDragged with false
 * while moving and true on release, and the handler applies them. A press records where it started
 * on screen and on the plan, and every later move measures its offset from that press. Painting
 * either draws everything at once, or keeps two cached layers (below and marks) and repaints only
 * the middle and top each frame.
 */
#include "planner/site/SiteView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace planner {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Hit radii are in screen pixels, so picking feels the same at any zoom.
constexpr double CameraHitPx = 14;
constexpr double HandleHitPx = 9;
constexpr double WallHitPx = 6;
constexpr double DragStartPx = 3;

// Projects p onto the segment and clamps t to [0,1], so past an end the distance is to that end:
// a=(0,0), b=(10,0), p=(15,3) gives t=1.5→1 and distance hypot(5,3)≈5.83. A zero-length segment
// gives t=0, the distance to a.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// fmod keeps the sign of its input, so -30 stays -30 and becomes 330, while 725 becomes 5; the
// result is in [0,360).
double normalised(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360 : degrees;
}

} // namespace

// StrongFocus lets the keyboard draw and move cameras; mouse tracking delivers moves without a
// button held, so the sketch's dashed end follows the pointer. WA_OpaquePaintEvent stops Qt
// clearing the widget before paintEvent.
SiteView::SiteView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// DrawingStyle is not compared in the layer keys; bumping the version makes both keys differ, so
// both layers repaint next time.
void SiteView::SetStyle(const DrawingStyle& style)
{
    m_style = style;
    ++m_styleVersion;
    update();
}

// Everything about the view that both cached layers depend on, including the selected camera,
// which both layers treat apart from the others.
SiteView::ViewKey SiteView::viewKey() const
{
    return {m_viewport.Area,     m_viewport.Centre, m_viewport.PixelsPerMetre, m_viewport.TurnDeg,
            devicePixelRatioF(), m_styleVersion,    m_drawing.SelectedCamera};
}

// Repaints the layer only when it is null or its key differs, then stores the key. The image is
// sized in device pixels so it stays sharp on high-DPI screens; only the transparent layer is
// cleared first, so what it leaves unpainted shows the frame beneath.
template<typename Key, typename Paint>
void SiteView::keepLayer(QImage& layer, Key& kept, Key key, bool opaque, Paint paint)
{
    if (!layer.isNull() && key == kept)
        return;
    const qreal ratio = devicePixelRatioF();
    // The lower layer covers all (copied, not blended, onto the frame).
    layer = QImage((QSizeF(size()) * ratio).toSize(),
                   opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    if (!opaque)
        layer.fill(Qt::transparent);
    QPainter painter(&layer);
    paint(painter);
    kept = std::move(key);
}

// Switching tools drops any unfinished sketch and puts the keyboard cross back at the view's
// centre.
void SiteView::SetTool(Tool tool)
{
    m_tool = tool;
    m_sketch.clear();
    m_cursor = m_viewport.Centre;
    setCursor(tool == Tool::Select ? Qt::ArrowCursor : tool == Tool::Drawing ? Qt::SizeAllCursor : Qt::CrossCursor);
    update();
}

void SiteView::FitAll()
{
    // Before the view has its size (a tab not shown yet) the whole plan is
    // fitted when it gets one.
    m_fitted = width() > 50 && height() > 50;
    // Showing gives a viewport that fits the drawing into the widget; while m_fitted stays false,
    // paintEvent and resizeEvent fit again.
    m_viewport = SiteViewport::Showing(QRectF(rect()), m_drawing);
    update();
}

void SiteView::ZoomBy(double factor, const QPointF& around)
{
    // The plan point under around is taken before and after the scale changes and the centre is
    // shifted by the difference; the scale stays within 1e-3 to 1e5 pixels per metre.
    const SitePoint fixed = m_viewport.ToPlan(around);
    m_viewport.PixelsPerMetre = std::clamp(m_viewport.PixelsPerMetre * factor, 1e-3, 1e5);
    // The point under the mouse stays where it is.
    const SitePoint now = m_viewport.ToPlan(around);
    m_viewport.Centre.X += fixed.X - now.X;
    m_viewport.Centre.Y += fixed.Y - now.Y;
    update();
}

// Selection from outside: unlike select it emits nothing, and it repaints only when the selection
// actually changes.
void SiteView::SelectCamera(int index)
{
    if (m_drawing.SelectedCamera == index && m_drawing.SelectedWall < 0 && m_drawing.SelectedZone < 0)
        return;
    m_drawing.SelectedCamera = index;
    m_drawing.SelectedWall = -1;
    m_drawing.SelectedZone = -1;
    update();
}

void SiteView::SetTurn(double turnDeg)
{
    if (m_viewport.TurnDeg == turnDeg)
        return;
    m_viewport.TurnDeg = turnDeg;
    update();
}

// All three indexes are always stored, but signals go out only on a change. CameraSelected also
// fires with -1 when everything is cleared, so listeners learn of a deselection; select(-1, 2, -1)
// emits WallSelected(2) alone.
void SiteView::select(int camera, int wall, int zone)
{
    const bool changed = camera != m_drawing.SelectedCamera || wall != m_drawing.SelectedWall
        || zone != m_drawing.SelectedZone;
    m_drawing.SelectedCamera = camera;
    m_drawing.SelectedWall = wall;
    m_drawing.SelectedZone = zone;
    if (!changed)
        return;
    update();
    if (camera >= 0 || (wall < 0 && zone < 0))
        emit CameraSelected(camera);
    if (wall >= 0)
        emit WallSelected(wall);
    if (zone >= 0)
        emit ZoneSelected(zone);
}

// The nearest camera within CameraHitPx; with <=, a later camera at the same distance wins.
int SiteView::cameraAt(const QPointF& p) const
{
    int best = -1;
    double bestDistance = CameraHitPx;
    for (std::size_t i = 0; i < m_drawing.Cameras.size(); ++i) {
        const QPointF at = m_viewport.ToScreen(m_drawing.Cameras[i].Position);
        const double d = std::hypot(p.x() - at.x(), p.y() - at.y());
        if (d <= bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

int SiteView::wallAt(const QPointF& p) const
{
    if (!m_drawing.Plan)
        return -1;
    const auto& walls = m_drawing.Plan->Walls;
    // Walls are tried from the last to the first, and the first within WallHitPx is taken, not the
    // nearest.
    for (std::size_t i = walls.size(); i-- > 0;) {
        if (distanceToSegment(p, m_viewport.ToScreen(walls[i].From), m_viewport.ToScreen(walls[i].To)) <= WallHitPx)
            return int(i);
    }
    return -1;
}

int SiteView::zoneAt(const QPointF& p) const
{
    if (!m_drawing.Plan)
        return -1;
    const auto& zones = m_drawing.Plan->Zones;
    for (std::size_t i = zones.size(); i-- > 0;) {
        QPolygonF polygon;
        for (const SitePoint& corner : zones[i].Polygon)
            polygon << m_viewport.ToScreen(corner);
        // Odd-even filling counts the overlap of a self-crossing polygon as outside.
        if (polygon.containsPoint(p, Qt::OddEvenFill))
            return int(i);
    }
    return -1;
}

// Uses m_dragIndex, so it only holds during an Aim drag. atan2(dx, -dy) measures clockwise from
// screen up, since screen y grows downward: a point straight above gives 0, one to the right 90.
double SiteView::azimuthTowards(const QPointF& p) const
{
    const QPointF at = m_viewport.ToScreen(m_drawing.Cameras[std::size_t(m_dragIndex)].Position);
    return normalised(m_viewport.Azimuth(std::atan2(p.x() - at.x(), at.y() - p.y()) * 180 / Pi));
}

void SiteView::paintEvent(QPaintEvent*)
{
    if (!m_fitted)
        FitAll();
    QPainter painter(this);
    if (!m_drawing.Coverage || m_drawing.Overlay) {
        // The overlay's bands change with every camera: nothing to keep.
        PaintSite(painter, m_viewport, m_drawing, m_style);
    } else {
        // Dragging the selected camera changes its view and the zones'
        // shares alone: the layers below and between are kept.
        const ViewKey view = viewKey();
        // The selected camera and cameras that cannot be computed give version 0, so dragging the
        // selected camera leaves this key unchanged and the layer is reused.
        BelowKey below{view, 0, {}, 0, {}};
        if (m_drawing.Plan && m_drawing.Picture && !m_drawing.Picture->Image.isNull()) {
            below.Picture = m_drawing.Picture->Image.cacheKey();
            below.Placement = DrawingToPlan(*m_drawing.Plan);
            below.Opacity = m_drawing.Plan->Background ? m_drawing.Plan->Background->Opacity : 1.0;
        }
        // The selected camera's mark is blanked to an empty SiteMark in the key, so moving or
        // aiming it alone does not repaint the marks layer.
        MarksKey marks{view, {}, m_drawing.SelectedWall, m_drawing.Cameras};
        if (m_drawing.Plan)
            marks.Walls = m_drawing.Plan->Walls;
        for (std::size_t i = 0; i < m_drawing.Cameras.size(); ++i) {
            const bool selected = int(i) == m_drawing.SelectedCamera;
            below.Cameras.push_back(
                !selected && m_drawing.Cameras[i].Computable ? m_drawing.Coverage->CameraVersion(i) : 0);
            if (selected)
                marks.Marks[i] = SiteMark{};
        }
        keepLayer(m_below, m_belowKey, std::move(below), true,
                  [this](QPainter& layer) { PaintSiteBelow(layer, m_viewport, m_drawing, m_style); });
        keepLayer(m_marks, m_marksKey, std::move(marks), false,
                  [this](QPainter& layer) { PaintSiteMarks(layer, m_viewport, m_drawing, m_style); });
        // Order matters: below, middle, marks, then top.
        painter.drawImage(QPointF(0, 0), m_below);
        PaintSiteMiddle(painter, m_viewport, m_drawing, m_style);
        painter.drawImage(QPointF(0, 0), m_marks);
        PaintSiteTop(painter, m_viewport, m_drawing, m_style);
    }
    // The placed corners plus m_hover as the live end that follows the mouse or the keyboard
    // cross.
    if (!m_sketch.empty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPolygonF line;
        for (const SitePoint& p : m_sketch)
            line << m_viewport.ToScreen(p);
        line << m_hover;
        painter.setPen(QPen(m_style.Colours.TitleEnd, 2, Qt::DashLine));
        painter.drawPolyline(line);
        painter.setBrush(m_style.Colours.Paper);
        for (const QPointF& corner : line)
            painter.drawEllipse(corner, 3, 3);
    }
    if (m_tool != Tool::Select && m_tool != Tool::Drawing && hasFocus()) {
        // Where Space sets the next corner.
        const QPointF at = m_viewport.ToScreen(m_cursor);
        painter.setPen(QPen(m_style.Colours.Warning, 1.5));
        painter.drawLine(at - QPointF(9, 0), at + QPointF(9, 0));
        painter.drawLine(at - QPointF(0, 9), at + QPointF(0, 9));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// Only the area changes; scale and plan centre stay, so a resize shows more or less around the
// same point.
void SiteView::resizeEvent(QResizeEvent*)
{
    if (!m_fitted) {
        FitAll();
        return;
    }
    const SitePoint centre = m_viewport.Centre;
    m_viewport.Area = QRectF(rect());
    m_viewport.Centre = centre;
}

// Middle button always pans. Sketch tools add a corner on press and move the keyboard cross there.
// With Select, the selected camera's aim handle wins over cameras, then cameras, walls and zones
// are tried in that order; a press on nothing clears the selection and pans.
void SiteView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    m_pressAt = p;
    m_pressPlan = m_viewport.ToPlan(p);
    m_moved = false;
    m_drag = Drag::None;
    if (event->button() == Qt::MiddleButton) {
        m_drag = Drag::Pan;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    switch (m_tool) {
    case Tool::Wall:
    case Tool::Zone:
    case Tool::Scale:
        m_hover = p;
        m_cursor = m_pressPlan;
        addCorner(m_pressPlan);
        return;
    case Tool::Drawing:
        if (m_drawing.Plan && m_drawing.Plan->Background)
            m_drag = Drag::Drawing;
        return;
    case Tool::Select:
        break;
    }
    const int selected = m_drawing.SelectedCamera;
    if (selected >= 0 && std::size_t(selected) < m_drawing.Cameras.size()) {
        const QPointF handle = AimHandle(m_viewport, m_drawing.Cameras[std::size_t(selected)]);
        if (std::hypot(p.x() - handle.x(), p.y() - handle.y()) <= HandleHitPx) {
            m_drag = Drag::Aim;
            m_dragIndex = selected;
            return;
        }
    }
    if (const int camera = cameraAt(p); camera >= 0) {
        select(camera, -1, -1);
        m_drag = Drag::Camera;
        m_dragIndex = camera;
        m_dragOrigin = m_drawing.Cameras[std::size_t(camera)].Position;
    } else if (const int wall = wallAt(p); wall >= 0) {
        select(-1, wall, -1);
        m_drag = Drag::Wall;
        m_dragIndex = wall;
    } else if (const int zone = zoneAt(p); zone >= 0) {
        select(-1, -1, zone);
        m_drag = Drag::Zone;
        m_dragIndex = zone;
    } else {
        select(-1, -1, -1);
        m_drag = Drag::Pan;
    }
}

void SiteView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (!m_sketch.empty()) {
        m_hover = p;
        update();
    }
    if (m_drag == Drag::None)
        return;
    // A drag begins only after DragStartPx, so a plain click selects without nudging anything.
    if (!m_moved && std::hypot(p.x() - m_pressAt.x(), p.y() - m_pressAt.y()) < DragStartPx)
        return;
    m_moved = true;
    const SitePoint at = m_viewport.ToPlan(p);
    // The offset from the press, not from the last move, so each signal carries the whole
    // displacement so far.
    const SitePoint by{at.X - m_pressPlan.X, at.Y - m_pressPlan.Y};
    switch (m_drag) {
    case Drag::Camera:
        emit CameraDragged(m_dragIndex, {m_dragOrigin.X + by.X, m_dragOrigin.Y + by.Y}, false);
        break;
    case Drag::Aim:
        emit CameraAimed(m_dragIndex, azimuthTowards(p), false);
        break;
    case Drag::Wall:
        emit WallDragged(m_dragIndex, by, false);
        break;
    case Drag::Zone:
        emit ZoneDragged(m_dragIndex, by, false);
        break;
    case Drag::Drawing:
        emit DrawingDragged(by, false);
        break;
    case Drag::Pan:
        // Shifting the centre by the offset puts the pressed plan point back under the pointer, so
        // the next offset is measured afresh.
        m_viewport.Centre.X -= by.X;
        m_viewport.Centre.Y -= by.Y;
        update();
        break;
    case Drag::None:
        break;
    }
}

// A click that never moved emits nothing, and a pan has no final signal; otherwise the drag is
// re-emitted with true from the release position.
void SiteView::mouseReleaseEvent(QMouseEvent* event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (!m_moved || event->button() == Qt::MiddleButton)
        return;
    const SitePoint at = m_viewport.ToPlan(event->position());
    const SitePoint by{at.X - m_pressPlan.X, at.Y - m_pressPlan.Y};
    switch (drag) {
    case Drag::Camera:
        emit CameraDragged(m_dragIndex, {m_dragOrigin.X + by.X, m_dragOrigin.Y + by.Y}, true);
        break;
    case Drag::Aim:
        emit CameraAimed(m_dragIndex, azimuthTowards(event->position()), true);
        break;
    case Drag::Wall:
        emit WallDragged(m_dragIndex, by, true);
        break;
    case Drag::Zone:
        emit ZoneDragged(m_dragIndex, by, true);
        break;
    case Drag::Drawing:
        emit DrawingDragged(by, true);
        break;
    case Drag::Pan:
    case Drag::None:
        break;
    }
}

void SiteView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click with another tool goes to the default handling.
    if (m_tool == Tool::Wall || m_tool == Tool::Zone) {
        // The press before the double click has added the last corner.
        finishSketch();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SiteView::addCorner(SitePoint at)
{
    m_sketch.push_back(at);
    // After two points the Scale tool maps both back through the inverse of DrawingToPlan into the
    // drawing's own units, emits them and starts over.
    if (m_tool == Tool::Scale && m_sketch.size() == 2 && m_drawing.Plan) {
        const QTransform toDrawing = DrawingToPlan(*m_drawing.Plan).inverted();
        const QPointF a = toDrawing.map(QPointF(m_sketch[0].X, m_sketch[0].Y));
        const QPointF b = toDrawing.map(QPointF(m_sketch[1].X, m_sketch[1].Y));
        m_sketch.clear();
        update();
        emit ScalePointsChosen({a.x(), a.y()}, {b.x(), b.y()});
    }
    update();
}

// Consecutive corners within 1e-9 m of each other are dropped; a wall needs 2 corners and a zone 3
// after that, else the sketch is discarded silently.
void SiteView::finishSketch()
{
    std::vector<SitePoint> corners;
    for (const SitePoint& p : m_sketch) {
        if (corners.empty() || std::hypot(p.X - corners.back().X, p.Y - corners.back().Y) > 1e-9)
            corners.push_back(p);
    }
    m_sketch.clear();
    update();
    if (m_tool == Tool::Wall && corners.size() >= 2)
        emit WallDrawn(corners);
    else if (m_tool == Tool::Zone && corners.size() >= 3)
        emit ZoneDrawn(corners);
}

void SiteView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units: up zooms by 1.25, down by 0.8; a touchpad's partial deltas
    // give fractional powers.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        ZoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void SiteView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event->key();
    // Enter and Esc act on the sketch only while it has corners.
    if (!m_sketch.empty()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            finishSketch();
            return;
        }
        if (key == Qt::Key_Escape) {
            m_sketch.clear();
            update();
            return;
        }
    }
    switch (key) {
    case Qt::Key_Plus:
        ZoomBy(1.25, QRectF(rect()).center());
        return;
    case Qt::Key_Minus:
        ZoomBy(0.8, QRectF(rect()).center());
        return;
    case Qt::Key_Home:
        FitAll();
        return;
    case Qt::Key_Delete:
        // Delete asks only for a selected wall or zone; otherwise the key goes on to the default
        // handling.
        if (m_drawing.SelectedWall >= 0 || m_drawing.SelectedZone >= 0) {
            emit DeleteRequested();
            return;
        }
        break;
    default:
        break;
    }
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // An arrow's step on the plan: 0.1 m, with Shift 1 m, the way it points
    // on screen.
    const double length = shift ? 1.0 : 0.1;
    // Computed for every key; a key that is not an arrow gives a zero step.
    const SitePoint step = m_viewport.PlanStep(key == Qt::Key_Right    ? length :
                                                   key == Qt::Key_Left ? -length :
                                                                         0,
                                               key == Qt::Key_Up       ? length :
                                                   key == Qt::Key_Down ? -length :
                                                                         0);
    if (m_tool == Tool::Drawing) {
        if (arrow && m_drawing.Plan && m_drawing.Plan->Background) {
            // With the Drawing tool, each arrow press moves the background at once as a finished
            // drag.
            emit DrawingDragged(step, true);
            return;
        }
    } else if (m_tool != Tool::Select) {
        // Drawing without a mouse: the arrows move the cross, Space sets a
        // corner there, Enter ends, Esc drops.
        if (arrow) {
            m_cursor.X += step.X;
            m_cursor.Y += step.Y;
            m_hover = m_viewport.ToScreen(m_cursor);
            update();
            return;
        }
        if (key == Qt::Key_Space) {
            addCorner(m_cursor);
            return;
        }
    }
    const int camera = m_drawing.SelectedCamera;
    if (arrow && camera >= 0 && std::size_t(camera) < m_drawing.Cameras.size()) {
        const SiteMark& mark = m_drawing.Cameras[std::size_t(camera)];
        // Ctrl turns the camera by 1°, with Shift 15°; without Ctrl the arrow moves it by the
        // step, both as finished changes.
        if (ctrl) {
            // Right and Up turn clockwise, Left and Down back.
            const double degrees = shift ? 15 : 1;
            const double sign = key == Qt::Key_Right || key == Qt::Key_Up ? 1 : -1;
            emit CameraAimed(camera, normalised(mark.AzimuthDeg + sign * degrees), true);
        } else {
            emit CameraDragged(camera, {mark.Position.X + step.X, mark.Position.Y + step.Y}, true);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace planner
