#pragma once

#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>

class QVBoxLayout;

// One radio button of a TRadioGroup. It is the group's, not the form's own
// control: whoever edits it works on the group.
class TGroupButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TGroupButton(QWidget* parent = nullptr);
};

// A group box holding one radio button per item; ItemIndex is the checked one.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }

    QStringList Items() const;
    void SetItems(const QStringList& items);
    int Count() const { return int(m_buttons.size()); }
    QString Item(int index) const;
    void SetItem(int index, const QString& text);
    TGroupButton* Button(int index) const;

    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QVBoxLayout* m_layout = nullptr;
    QList<TGroupButton*> m_buttons;
};

// A list of texts; ItemIndex is the selected row (-1 for none).
class TListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);
    QString Item(int index) const;
    void SetItem(int index, const QString& text);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }
};

// A list whose rows carry check boxes.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);
    QString Item(int index) const;
    void SetItem(int index, const QString& text);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
};

namespace vcl {
// A row of tabs: titles and the selected tab. Not a component by itself;
// TTabSet and TTabControl below are.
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

// Rows of tabs without pages; the two differ in the original's looks only.
class TTabSet : public vcl::TabStrip {
    Q_OBJECT
public:
    explicit TTabSet(QWidget* parent = nullptr);
};

class TTabControl : public vcl::TabStrip {
    Q_OBJECT
public:
    explicit TTabControl(QWidget* parent = nullptr);
};

// A report-style list view; what the system reads and writes are its
// column captions.
class TListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    int AddColumn(const QString& caption);
    int ColumnCount() const { return columnCount(); }
    QString ColumnCaption(int index) const;
    void SetColumnCaption(int index, const QString& caption);
};

// The tree of the suite's file lists. Its header columns carry a text and a
// hint each; the header shows the hints only with its show-hint option on.
class TVirtualStringTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TVirtualStringTree(QWidget* parent = nullptr);

    int AddColumn(const QString& text, const QString& hint = QString());
    int HeaderColumnCount() const { return columnCount(); }
    QString ColumnText(int index) const;
    void SetColumnText(int index, const QString& text);
    QString ColumnHint(int index) const;
    void SetColumnHint(int index, const QString& hint);

    bool HeaderShowHint() const { return m_headerShowHint; }
    void SetHeaderShowHint(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_headerShowHint = false;
};
