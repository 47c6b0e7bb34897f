#include "platform/vcl/PageControl.h"

TPageControl::TPageControl(QWidget* parent)
    : QTabWidget(parent)
{
}

TTabSheet* TPageControl::AddPage(const QString& name, const QString& caption)
{
    auto* sheet = new TTabSheet(this);
    sheet->setObjectName(name);
    sheet->m_pageControl = this;
    sheet->m_caption = caption;
    addTab(sheet, caption);
    return sheet;
}

TTabSheet* TPageControl::Pages(int index) const
{
    return qobject_cast<TTabSheet*>(widget(index));
}

void TPageControl::SetTabWidth(int width)
{
    setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(width - 16));
}

TTabSheet::TTabSheet(QWidget* parent)
    : QWidget(parent)
{
}

QString TTabSheet::Caption() const
{
    return m_caption;
}

void TTabSheet::SetCaption(const QString& caption)
{
    m_caption = caption;
    if (m_pageControl) {
        const int i = m_pageControl->indexOf(this);
        if (i >= 0)
            m_pageControl->setTabText(i, caption);
    }
}

bool TTabSheet::TabVisible() const
{
    if (!m_pageControl)
        return true;
    return m_pageControl->isTabVisible(m_pageControl->indexOf(this));
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (m_pageControl)
        m_pageControl->setTabVisible(m_pageControl->indexOf(this), visible);
}
