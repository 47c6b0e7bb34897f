#pragma once

#include <QList>
#include <QObject>
#include <QString>

class TMenuItem;

// The common part of main and pop-up menus: the top-level items.
class TMenu : public QObject {
    Q_OBJECT
public:
    explicit TMenu(QObject* parent = nullptr);

    TMenuItem* AddItem(const QString& name, const QString& caption);
    int Count() const { return int(m_items.size()); }
    TMenuItem* Items(int index) const;

protected:
    virtual void itemAdded(TMenuItem*) { }

private:
    QList<TMenuItem*> m_items;
};
