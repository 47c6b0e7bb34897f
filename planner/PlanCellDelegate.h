#pragma once

// How the plan's table is edited and how its ratings look. The sensor and
// resolution cells open a list of the calculator's chip sizes and
// resolutions that also takes typed text (a datasheet's sensor, any
// resolution); the other cells a line. What is typed goes to the model as
// text: a refusal leaves the cell as it was and is reported through
// refused() with the model's reason. The rating cells are drawn as the
// calculator window's bars, a zoom lens's two ends as two halves.

#include <QStyledItemDelegate>

namespace planner {

class PlanCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PlanCellDelegate(QObject* parent = nullptr);

    // The bar inside a rating cell's rectangle.
    static QRect BarRect(const QRect& cell);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // index: the cell; why: the model's reason.
    void refused(const QModelIndex& index, const QString& why) const;
};

} // namespace planner
