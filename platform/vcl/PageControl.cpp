#include "platform/vcl/PageControl.h"

#include <QTabBar>

namespace {
// Tabs of one fixed width when the page control asks for it. Done in the tab
// bar rather than with a style sheet, which would drag every control on the
// pages through the slow style-sheet polish.
class FixedWidthTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    int tabWidth = 0;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        if (tabWidth > 0 && shape() == QTabBar::RoundedNorth)
            size.setWidth(tabWidth);
        return size;
    }
};
} // namespace

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new FixedWidthTabBar(this));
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
    static_cast<FixedWidthTabBar*>(tabBar())->tabWidth = width;
    tabBar()->update();
}

int TPageControl::TabWidth() const
{
    return static_cast<const FixedWidthTabBar*>(tabBar())->tabWidth;
}

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) { }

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
