/*
 * Reads and replaces the tab titles as one list, in tab order.
 */
#include "platform/vcl/TabStrip.h"

namespace vcl {

QStringList TabStrip::Tabs() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(tabText(i));
    return out;
}

void TabStrip::SetTabs(const QStringList& tabs)
{
    // Removes from the end, so indices still to be removed stay valid; an empty list leaves no
    // tabs.
    while (count() > 0)
        removeTab(count() - 1);
    for (const QString& t : tabs)
        addTab(t);
}

} // namespace vcl
