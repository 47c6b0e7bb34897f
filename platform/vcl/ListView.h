#pragma once

#include <QTreeWidget>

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
