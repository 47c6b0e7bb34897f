#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <memory>

class QMenu;
class QMenuBar;
class QPoint;
class QWidget;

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

// The menu bar of a form, shown along its top edge.
class TMainMenu : public TMenu {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* form);
    ~TMainMenu() override;
    QMenuBar* MenuBar() const { return m_bar; }

protected:
    void itemAdded(TMenuItem* item) override;

private:
    std::unique_ptr<QMenuBar> m_ownBar; // only without a form to own the bar
    QMenuBar* m_bar = nullptr;
};

// A context menu, popped up on request.
class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QObject* parent = nullptr);
    ~TPopupMenu() override;

    QMenu* Menu() const { return m_menu.get(); }
    void Popup(const QPoint& globalPos);

protected:
    void itemAdded(TMenuItem* item) override;

private:
    std::unique_ptr<QMenu> m_menu;
};
