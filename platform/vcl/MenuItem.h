#pragma once

#include <QAction>
#include <QList>
#include <memory>

class QMenu;

// A menu entry. Its sub-items are its children, in order; an item that has
// any shows them in a sub-menu. A caption of "-" makes a separator.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* parent = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TMenuItem* AddItem(const QString& name, const QString& caption);
    int Count() const { return int(m_items.size()); }
    TMenuItem* Items(int index) const;

private:
    QList<TMenuItem*> m_items;
    std::unique_ptr<QMenu> m_subMenu;
};
