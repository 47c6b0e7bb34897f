/*
 * Edits and draws the cells of the plan table. Sensor and resolution cells get an editable combo
 * box filled with the calculator's chip sizes or resolutions; the other cells get a line edit.
 * Both editors are loaded from the model's edit text, and on commit their text goes back as text:
 * unchanged text is dropped, and a refusal by the model emits refused with the PlanTableModel's
 * last error. Cells that carry a RatingColorRole value are painted as a bar, split into two halves
 * when the tele colour differs; all other cells use the base painting.
 */
#include "planner/PlanCellDelegate.h"

#include "lens/VizaDaziulate.h"
#include "planner/PlanTableModel.h"
#include "utilities/CameraChipSize.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace planner {

namespace {

// One entry per chip enumerator except none, in enumerator order, each the SensorText of a default
// SensorSpec with only Chip set.
QStringList chipTexts()
{
    QStringList texts;
    for (int v = 0; v < ChipSizeCount; ++v) {
        if (TCameraChipSize(v) == ccsNONE)
            continue;
        lens::SensorSpec sensor;
        sensor.Chip = TCameraChipSize(v);
        texts << SensorText(sensor);
    }
    return texts;
}

// One entry per resolution enumerator, e.g. "1920x1080".
QStringList resolutionTexts()
{
    QStringList texts;
    for (int v = 0; v < LensResolutionCount; ++v)
        texts << QString::fromStdString(ResolutionName(TLensResolution(v)));
    return texts;
}

} // namespace

PlanCellDelegate::PlanCellDelegate(QObject* parent) : QStyledItemDelegate(parent) { }

// Example: a 20-pixel-high cell gets min(9, max(3, 16)) = 9, a 6-pixel cell max(3, 2) = 3; the bar
// is inset 3 pixels on each side, at least 1 wide, and centred vertically.
QRect PlanCellDelegate::BarRect(const QRect& cell)
{
    // The calculator's bars are 9 pixels high with a little air around.
    const int height = std::min(9, std::max(3, cell.height() - 4));
    return {cell.left() + 3, cell.center().y() - height / 2, std::max(1, cell.width() - 6), height};
}

QWidget* PlanCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (index.column() == ColSensor || index.column() == ColResolution) {
        auto* combo = new QComboBox(parent);
        // Editable so a value missing from the list can be typed; NoInsert keeps typed values out
        // of the list.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(index.column() == ColSensor ? chipTexts() : resolutionTexts());
        combo->setFrame(false);
        return combo;
    }
    // Falls back to a plain QLineEdit when the base editor is not one, so the editor is always a
    // combo box or a line edit, the two types setEditorData and setModelData handle.
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    return edit ? edit : new QLineEdit(parent);
}

void PlanCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for text not in the list, clearing the selection; setEditText then
        // still shows the model's text, e.g. a typed resolution.
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A key that opened the editor has already typed into it.
        if (!edit->isModified())
            edit->setText(text);
    }
}

void PlanCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Editors of any other type commit nothing.
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else
        return;
    if (text == index.data(Qt::EditRole).toString())
        return; // nothing changed: no undo step
    // The reason is empty when the model is not a PlanTableModel.
    if (!model->setData(index, text, Qt::EditRole)) {
        auto* plan = qobject_cast<PlanTableModel*>(model);
        emit refused(index, plan ? plan->LastError() : QString());
    }
}

// Only cells with a valid RatingColorRole are drawn here; the rating colour is the wide end's,
// RatingTeleColorRole the tele end's.
void PlanCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant wide = index.data(PlanTableModel::RatingColorRole);
    if (!wide.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own background (selected, alternate or plain), not the
    // model's colour, then the bar.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled :
        (option.state & QStyle::State_Active)                                  ? QPalette::Active :
                                                                                 QPalette::Inactive;
    // The base paint is skipped for rating cells, so the selection and alternating-row background
    // are filled here from the view's state.
    const QPalette::ColorRole role = (option.state & QStyle::State_Selected) ? QPalette::Highlight :
        (option.features & QStyleOptionViewItem::Alternate)                  ? QPalette::AlternateBase :
                                                                               QPalette::Base;
    painter->fillRect(option.rect, option.palette.brush(group, role));
    const QColor tele = index.data(PlanTableModel::RatingTeleColorRole).value<QColor>();
    const QRect bar = BarRect(option.rect);
    // save and restore keep NoPen from reaching whatever the shared painter draws next.
    painter->save();
    painter->setPen(Qt::NoPen);
    if (tele.isValid() && tele != wide.value<QColor>()) {
        // On odd widths the extra pixel goes to the tele half: 45 splits into 22 and 23.
        const int half = bar.width() / 2;
        painter->fillRect(QRect(bar.left(), bar.top(), half, bar.height()), wide.value<QColor>());
        painter->fillRect(QRect(bar.left() + half, bar.top(), bar.width() - half, bar.height()), tele);
    } else {
        painter->fillRect(bar, wide.value<QColor>());
    }
    painter->restore();
}

} // namespace planner
