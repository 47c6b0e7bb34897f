/*
 * A tree item that stores only name, size and icon index. It answers text, tooltip and icon
 * requests by asking the owning form each time the view reads them, so the form must outlive its
 * items.
 */
#include "filedialog/FileListItem.h"

#include "filedialog/LumFileDialogForm.h"

#include <QIcon>

FileListItem::FileListItem(const TLumFileDialogForm* form, const QString& name, qint64 size, int imageIndex)
    : QTreeWidgetItem(UserType)
    , Name(name)
    , Size(size)
    , ImageIndex(imageIndex)
    , m_form(form)
{
}

QVariant FileListItem::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_form->VTFilesGetText(this, column);
    case Qt::DecorationRole:
        if (column == 0) {
            const QIcon icon = m_form->ImageListIcon(m_form->VTFilesGetImageIndex(this));
            // A null icon becomes an empty QVariant, so the view draws no decoration.
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        // Any other role, including values stored with setData, is left to the base item.
        return QTreeWidgetItem::data(column, role);
    }
}
