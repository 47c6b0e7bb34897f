/*
 * Base widget that keeps a camera's spec, its evaluated view and a style; each setter stores its
 * value, refreshes the screen-reader description from the subclass's describe and schedules a
 * repaint. Painting fills the paper when no spec is set, and otherwise gives the whole widget to
 * the subclass's paintCamera.
 */
#include "planner/drawings/CameraDrawing.h"

#include <QPainter>

namespace planner {

CameraDrawing::CameraDrawing(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraDrawing::SetCamera(const lens::CameraSpec& spec, const lens::CameraView& view)
{
    m_spec = spec;
    m_view = view;
    updateDescription();
    update();
}

void CameraDrawing::ClearCamera()
{
    m_spec.reset();
    m_view = lens::CameraView();
    updateDescription();
    update();
}

void CameraDrawing::SetStyle(const DrawingStyle& style)
{
    m_style = style;
    updateDescription();
    update();
}

void CameraDrawing::updateDescription()
{
    setAccessibleDescription(m_spec && m_view.Ok() ? describe(*m_spec, m_view).join(QStringLiteral("; ")) : QString());
}

void CameraDrawing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_spec) {
        painter.fillRect(rect(), m_style.Colours.Paper);
        return;
    }
    paintCamera(painter, QRectF(rect()), *m_spec, m_view);
}

} // namespace planner
