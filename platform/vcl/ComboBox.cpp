#include "platform/vcl/ComboBox.h"

#include <QEvent>
#include <algorithm>
#include <vector>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] { emit Click(); });
}

void TComboBox::changeEvent(QEvent* event)
{
    // An editable box lays out its edit field anew at once; a list-only box
    // shows nothing of its list until the list opens.
    if (event->type() == QEvent::FontChange && !isEditable()) {
        m_listFontPending = true;
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void TComboBox::applyFontToList() const
{
    if (!m_listFontPending)
        return;
    m_listFontPending = false;
    // What QComboBox does on a font change: the list takes the box's font and
    // the remembered size hint is dropped.
    QEvent fontChange(QEvent::FontChange);
    const_cast<TComboBox*>(this)->QComboBox::changeEvent(&fontChange);
}

void TComboBox::showPopup()
{
    applyFontToList();
    QComboBox::showPopup();
}

QSize TComboBox::sizeHint() const
{
    applyFontToList();
    return QComboBox::sizeHint();
}

QSize TComboBox::minimumSizeHint() const
{
    applyFontToList();
    return QComboBox::minimumSizeHint();
}

QStringList TComboBox::Items() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(itemText(i));
    return out;
}

void TComboBox::SetItems(const QStringList& items)
{
    const int index = currentIndex();
    clear();
    for (const QString& s : items)
        AddItem(s);
    setCurrentIndex(std::min(index, count() - 1));
}

int TComboBox::AddItem(const QString& text, qint64 itemData)
{
    int at = count();
    if (m_sorted) {
        // First entry whose text is greater: equal texts keep their order.
        at = 0;
        while (at < count() && itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    insertItem(at, text, itemData);
    return at;
}

qint64 TComboBox::ItemData(int index) const
{
    return itemData(index).toLongLong();
}

void TComboBox::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    if (!sorted || count() < 2)
        return;
    struct Entry {
        QString text;
        QVariant data;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < count(); ++i)
        entries.push_back({itemText(i), itemData(i)});
    const QVariant selected = currentIndex() >= 0 ? QVariant(currentIndex()) : QVariant();
    const QString selectedText = currentText();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.text.compare(b.text, Qt::CaseInsensitive) < 0; });
    const bool blocked = blockSignals(true);
    clear();
    for (const Entry& e : entries)
        addItem(e.text, e.data);
    if (selected.isValid())
        setCurrentIndex(findText(selectedText));
    blockSignals(blocked);
}
