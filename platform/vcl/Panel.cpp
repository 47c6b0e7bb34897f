/*
 * Draws a raised frame and then its caption, centred in the contents area.
 */
#include "platform/vcl/Panel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TPanel::SetCaption(const QString& caption)
{
    m_caption = caption;
    // Repaints so the new caption shows at once.
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}
