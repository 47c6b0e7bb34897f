#pragma once

#include <QListWidget>
#include <QStringList>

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
