#pragma once

#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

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
