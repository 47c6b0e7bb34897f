#pragma once

// How the plan's table is edited and how its ratings look. The sensor and
// resolution cells open a list of the calculator's chip sizes and
// resolutions that also takes typed text (a datasheet's sensor, any
// resolution); the other cells a line. A key that opens the editor types
// over the cell's text, as in a spreadsheet. What is typed goes to the model
// as text: a refusal leaves the cell as it was and is reported through
// refused() with the model's reason; refused on Enter or Tab, the editor
// stays open with the typed text, so that it can be corrected. The rating cells are drawn as the
// calculator window's bars, a zoom lens's two ends as two halves, each
// marked by its verdict's pattern.

#include <QStyledItemDelegate>

class QPainter;

namespace planner {

class PlanCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PlanCellDelegate(QObject* parent = nullptr);

    // The bar inside a rating cell's rectangle.
    static QRect BarRect(const QRect& cell);
    // Paints a bar, a zoom's ends as two halves. Colour is not the only cue:
    // "just enough" is hatched one way, "too little" crossed, "good" plain,
    // so that the verdicts differ in greyscale and to colour-blind eyes.
    static void PaintBar(QPainter* painter, const QRect& bar, const QColor& wide, const QColor& tele);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Hands an open editor's text to the model and closes the editor when it
    // is taken; false when it is refused (the editor stays open).
    bool Finish(QWidget* editor);
    // Whether widget is an editor this delegate opened.
    static bool IsEditor(const QWidget* widget);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    // index: the cell; why: the model's reason.
    void refused(const QModelIndex& index, const QString& why) const;
    // A text was taken into the model (not sent when it was the same).
    void taken(const QModelIndex& index) const;

private:
    // Hands the editor's text to the model; false when it was refused.
    bool commit(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const;
};

} // namespace planner
