#include "planner/window/PlanCellDelegate.h"

#include "lens/VizaDaziulate.h"
#include "planner/model/PlanTableModel.h"
#include "utilities/CameraChipSize.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace planner {

namespace {

// The cell an editor belongs to, kept on the editor.
const char* const kIndexProperty = "planCell";

QString editorText(const QWidget* editor)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return {};
}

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

QStringList resolutionTexts()
{
    QStringList texts;
    for (int v = 0; v < LensResolutionCount; ++v)
        texts << QString::fromStdString(ResolutionName(TLensResolution(v)));
    return texts;
}

} // namespace

PlanCellDelegate::PlanCellDelegate(QObject* parent) : QStyledItemDelegate(parent) { }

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
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(index.column() == ColSensor ? chipTexts() : resolutionTexts());
        combo->setFrame(false);
        combo->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
        // Tab and Enter reach the list's line, which has the keys, and
        // would move the focus without the list's cell being left.
        combo->lineEdit()->installEventFilter(const_cast<PlanCellDelegate*>(this));
        return combo;
    }
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!edit)
        edit = new QLineEdit(parent);
    edit->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    return edit;
}

void PlanCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
        // The view selects the text of a line it opens, not of a list's
        // line: without this a key that opens the list would add to the
        // text ("1920x10802560x1440") instead of typing over it.
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A key that opened the editor has already typed into it.
        if (!edit->isModified())
            edit->setText(text);
    }
}

bool PlanCellDelegate::commit(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!qobject_cast<QComboBox*>(editor) && !qobject_cast<QLineEdit*>(editor))
        return true;
    const QString text = editorText(editor);
    if (text == index.data(Qt::EditRole).toString())
        return true; // nothing changed: no undo step
    if (!model->setData(index, text, Qt::EditRole)) {
        auto* plan = qobject_cast<PlanTableModel*>(model);
        emit refused(index, plan ? plan->LastError() : QString());
        return false;
    }
    emit taken(index);
    return true;
}

void PlanCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    commit(editor, model, index);
}

bool PlanCellDelegate::IsEditor(const QWidget* widget)
{
    return widget && widget->property(kIndexProperty).value<QPersistentModelIndex>().isValid();
}

bool PlanCellDelegate::Finish(QWidget* editor)
{
    const QPersistentModelIndex index = editor->property(kIndexProperty).value<QPersistentModelIndex>();
    if (!index.isValid())
        return true;
    if (!commit(editor, const_cast<QAbstractItemModel*>(index.model()), index))
        return false;
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool PlanCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    // The keys of a list's line are the list's.
    auto* line = qobject_cast<QLineEdit*>(object);
    const bool listLine = line && qobject_cast<QComboBox*>(line->parentWidget()) && IsEditor(line->parentWidget());
    if (listLine)
        editor = line->parentWidget();
    if (listLine && event->type() != QEvent::KeyPress)
        return false;
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
            || key == Qt::Key_Backtab;
        const QPersistentModelIndex index = editor->property(kIndexProperty).value<QPersistentModelIndex>();
        if (leaves && index.isValid()) {
            auto* model = const_cast<QAbstractItemModel*>(index.model());
            // Taken: the view closes the editor as usual (the same text
            // again is no second edit). Refused: the editor stays with what
            // was typed, all of it selected, for the planner to correct.
            if (!commit(editor, model, index)) {
                if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
                    combo->lineEdit()->selectAll();
                else if (auto* edit = qobject_cast<QLineEdit*>(editor))
                    edit->selectAll();
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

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
    const QPalette::ColorRole role = (option.state & QStyle::State_Selected) ? QPalette::Highlight :
        (option.features & QStyleOptionViewItem::Alternate)                  ? QPalette::AlternateBase :
                                                                               QPalette::Base;
    painter->fillRect(option.rect, option.palette.brush(group, role));
    const QColor tele = index.data(PlanTableModel::RatingTeleColorRole).value<QColor>();
    PaintBar(painter, BarRect(option.rect), wide.value<QColor>(), tele.isValid() ? tele : wide.value<QColor>());
}

void PlanCellDelegate::PaintBar(QPainter* painter, const QRect& bar, const QColor& wide, const QColor& tele)
{
    // The pattern of a verdict, in dark lines 4 pixels apart: none for good,
    // "/" for just enough, crossed for too little.
    const auto mark = [painter](const QRect& part, const QColor& colour) {
        painter->fillRect(part, colour);
        const QRgb rgb = colour.rgb();
        const bool forward = rgb == RatingYellow || rgb == RatingRed;
        const bool backward = rgb == RatingRed;
        if (!forward)
            return;
        painter->save();
        painter->setClipRect(part);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(QColor(40, 40, 40), 1));
        const int h = part.height();
        for (int x = part.left() - h; x <= part.right() + h; x += 4) {
            painter->drawLine(QPoint(x, part.bottom()), QPoint(x + h - 1, part.bottom() - h + 1));
            if (backward)
                painter->drawLine(QPoint(x, part.top()), QPoint(x + h - 1, part.top() + h - 1));
        }
        painter->restore();
    };
    painter->save();
    painter->setPen(Qt::NoPen);
    if (tele != wide) {
        const int half = bar.width() / 2;
        mark(QRect(bar.left(), bar.top(), half, bar.height()), wide);
        mark(QRect(bar.left() + half, bar.top(), bar.width() - half, bar.height()), tele);
    } else {
        mark(bar, wide);
    }
    painter->restore();
}

} // namespace planner
