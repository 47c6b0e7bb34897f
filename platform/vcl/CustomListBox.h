#pragma once

#include <QListWidget>
#include <QStringList>

// What the plain and the checked list share: rows of text, ItemIndex the
// selected row (-1 for none). SetItems is the one thing they do differently.
class TCustomListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCustomListBox(QWidget* parent = nullptr);

    QStringList Items() const;
    virtual void SetItems(const QStringList& items);
    QString Item(int index) const;
    void SetItem(int index, const QString& text);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }

protected:
    // The row at index, or nullptr outside the list.
    QListWidgetItem* row(int index) const;
};
