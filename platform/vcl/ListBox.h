#pragma once

#include <QListWidget>
#include <QStringList>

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
