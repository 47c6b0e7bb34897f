#include "platform/vcl/ComboBox.h"

#include <algorithm>
#include <vector>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] { emit Click(); });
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
