#pragma once

#include <QStringList>
#include <QTabBar>

namespace vcl {
// A row of tabs: titles and the selected tab. Not a component by itself;
// TTabSet and TTabControl are.
class TabStrip : public QTabBar {
public:
    using QTabBar::QTabBar;

    QStringList Tabs() const;
    void SetTabs(const QStringList& tabs);
    void SetTab(int index, const QString& text) { setTabText(index, text); }
    int TabIndex() const { return currentIndex(); }
    void SetTabIndex(int index) { setCurrentIndex(index); }
};
} // namespace vcl
