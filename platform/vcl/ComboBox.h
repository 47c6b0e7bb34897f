#pragma once

#include <QComboBox>
#include <QStringList>

// A drop-down list. Each entry may carry an integer (the original's
// Objects[]); with Sorted on, entries are kept in ascending text order and
// keep their data. Click is fired when the user chooses an entry, not when
// the program sets ItemIndex.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    enum TComboBoxStyle {
        csDropDown,
        csDropDownList
    };

    explicit TComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TComboBoxStyle style) { setEditable(style == csDropDown); }

    QStringList Items() const;
    void SetItems(const QStringList& items);
    int AddItem(const QString& text, qint64 data = 0);
    void Clear() { clear(); }
    qint64 ItemData(int index) const;

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Click();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyFontToList() const;

    bool m_sorted = false;
    // A new font reaches the drop-down list when the list is next needed:
    // QComboBox makes the whole list (a view and its model connections) as
    // soon as the font changes, which cost the calculator window's start
    // about 2 of its 60 million instructions.
    mutable bool m_listFontPending = false;
};
