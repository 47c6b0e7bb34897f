#pragma once

#include <QTreeWidget>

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
