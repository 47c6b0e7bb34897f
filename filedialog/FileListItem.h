#pragma once

#include <QTreeWidgetItem>

class TLumFileDialogForm;

// One entry of the file list: name, size and the index of its icon in the
// window's image list (-1 until one is added). Its texts and icon are asked
// of the window when shown, so that filling a big folder stores only these.
class FileListItem : public QTreeWidgetItem {
public:
    FileListItem(const TLumFileDialogForm* form, const QString& name, qint64 size, int imageIndex);

    QString Name;
    qint64 Size;
    int ImageIndex;

    QVariant data(int column, int role) const override;

private:
    const TLumFileDialogForm* m_form;
};
