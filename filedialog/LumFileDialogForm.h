#pragma once

#include "filedialog/FileKindIcons.h"
#include "platform/vcl/Form.h"

#include <QIcon>
#include <QList>
#include <QStringList>

class FileListItem;
class QSplitter;
class QTreeWidgetItem;
class TBevel;
class TButton;
class TComboBox;
class TLabel;
class TLabeledEdit;
class TLumCustom;
class TPanel;
class TPopupMenu;
class TShape;
class TShellTreeView;
class TStatusBar;
class TVirtualStringTree;

// The suite's own file window: folder tree, file list with name, size and
// icon, name field, filter list, OK and Cancel, captions in German or
// English after the system language.
class TLumFileDialogForm : public TForm {
    Q_OBJECT
public:
    explicit TLumFileDialogForm(QWidget* parent = nullptr);
    ~TLumFileDialogForm() override;

    // What the component copies in before showing and reads back after.
    QStringList m_Files; // the chosen full paths
    bool m_bMultiSelect = false;
    int m_iFilterIndex = 0; // 1-based; 0 without filter
    QString m_strFileMask; // the patterns applied, separated by ";"
    QStringList m_lstFilter; // masks, parallel to ComboBoxFilter's items
    QString m_strTitle;
    QString m_strFileName; // the full path OK returns
    QString m_strInitalDir;
    bool m_bSaveMode = false;
    QString m_strFilter;

    TShape* ShapeTopBar;
    TLabel* LabelTitle;
    TPanel* Panel1;
    TShellTreeView* ShellTreeView1;
    QSplitter* Splitter1;
    TVirtualStringTree* VTFiles;
    TBevel* Bevel1;
    TLabeledEdit* editFileName;
    TComboBox* ComboBoxFilter;
    TButton* btnOk;
    TButton* btnCancel;
    TStatusBar* StatusBar1;
    TLumCustom* LumCustom;
    TPopupMenu* PopupMenu1;
    QList<QIcon> ImageList1;

    // The folder whose files the list shows (no trailing delimiter).
    QString SelectedFolder() const { return m_selectedFolder; }
    // Why the list is empty when the folder could not be listed, else empty.
    QString FolderError() const { return m_folderError; }
    // Selects a folder in the tree, which fills the list; false when there
    // is no such folder.
    bool SelectFolder(const QString& path);

    void FillFileList();
    void UpdateOkButton();

    QString VTFilesGetText(const QTreeWidgetItem* node, int column) const;
    int VTFilesGetImageIndex(const QTreeWidgetItem* node) const;
    QIcon ImageListIcon(int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void layoutControls();
    void FormCreate();
    void FormShow();
    void ShellTreeView1Change(const QString& path);
    void VTFilesChange();
    void VTFilesDblClick();
    void editFileNameChange();
    void editFileNameKeyUp();
    void ComboBoxFilterChange();
    void btnOkClick();
    void btnCancelClick();
    void ShapeTopBarMouseDown();
    bool folderUsable() const;
    void keepFolderInView();

    QString m_selectedFolder;
    QString m_folderError;
    bool m_german = false;
    // Set when the window chose the tree's folder, cleared when the user
    // works the tree: till then the folder is kept in view while the tree
    // fills in the background.
    bool m_keepFolderInView = false;
    FileKindIcons m_icons;
};
