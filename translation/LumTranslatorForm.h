#pragma once

#include "customisation/LumCustom.h"
#include "platform/vcl/Form.h"
#include "translation/LanguageDatabase.h"
#include "utilities/TextHash.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <unordered_map>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLumFileDialog;
class TMenuItem;

namespace ldb {
class LanguageApplier;
}

// The translation editor: while it is open a click on any control of the
// application loads that control here instead of acting on it; its texts
// are changed with a live preview, collected as pending rows and
// merge-saved into a language database file.
class TLumTranslatorForm : public TForm {
    Q_OBJECT
public:
    explicit TLumTranslatorForm(QWidget* parent = nullptr);
    ~TLumTranslatorForm() override;

    // Settings handed over by the translator at start.
    QPointer<TLumCustom> fLumCustom;
    QString ProgramIdent;
    QStringList ForbiddenForms;
    bool AllowPageControlBrowse = true;
    bool IsGerman = false;
    ldb::LanguageApplier* Applier = nullptr; // Open applies through it

    std::function<void(const QString& Text)> OnTransFormError;

    // Switches edit mode on and shows the editor for a window.
    void TransAktiv(QWidget* control);
    void SetEditorLanguage(bool german);
    void SetTitle(const QString& title);

    // Fills the component, menu and variable trees for a window; with a
    // search text, adds what matches to the search result trees instead.
    void FindAllControls(QWidget* form, const QString& searchText = QString());
    // Picks the control under the mouse; true when the click is swallowed.
    bool Edit_Control(const QPoint& globalPos);
    void EditComponent(QObject* component);
    void UpdateLangList(const QString& FormID, const QString& Class, const QString& HelpID, int CharsetIndex,
                        const QString& Items, QString Hint, QString Caption, const QString& ID);
    void FindUntranslated(const QString& fileName);
    void Search(const QString& text);

    QList<TLangRow> PendingRows() const;
    bool EditModus() const { return m_editModus; }
    bool DoneChanges() const { return m_doneChanges; }

    // Controls, by the names the system gives them.
    QLabel* LabelTitle;
    QLabel* LabelSelLang;
    QToolBar* ToolBar1;
    QToolButton* ToolOpen;
    QToolButton* ToolSave;
    QToolButton* ToolClean;
    QMenu* PopupCheck;
    QAction* popCleanDB;
    QAction* popNoneTrans;
    QTabWidget* PageControl;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    QLabel* LabelClassForm;
    QLabel* LabelClassName;
    QLabel* LabelClassID;
    QToolButton* OpenFormBtn;
    QToolButton* OpenObjForm;
    QToolButton* SpbDoSearch;
    QStackedWidget* Notebook1;
    QLabel* LabelRO;
    QTreeWidget* Objekte;
    QLabel* LabelCaption;
    QLineEdit* NewCaption;
    QLabel* LabelHint;
    QLineEdit* NewHint;
    QComboBox* ComboCharset1;
    QLabel* LabelHelp1;
    QLineEdit* NewHelpID;
    QPushButton* BtnSaveCapHint;
    QPushButton* BtnCapHintUndo;
    QLabel* LabelPlaceholder;
    QLabel* LabelKeyWords;
    QListWidget* Liste;
    QComboBox* ComboCharSet2;
    QLabel* LabelHelp2;
    QLineEdit* NewHelpID2;
    QPushButton* BtnSaveLists;
    QLabel* LabelCaption2;
    QLineEdit* NewCaption2;
    QLabel* LabelHint2;
    QLineEdit* NewHint2;
    QComboBox* ComboCharset3;
    QLabel* LabelHelp3;
    QLineEdit* NewHelpID3;
    QListWidget* Liste2;
    QPushButton* BtnSaveRadiogroup;
    QLineEdit* EditSearch;
    QToolButton* ToolSearch;
    QTreeWidget* SuchTree;
    QTreeWidget* SuchMenu;
    QTreeWidget* SuchVars;
    QTreeWidget* MenuTree;
    QTreeWidget* VarTree;
    QTreeWidget* LangList;
    QMenu* PopupMenu;
    QAction* popDelete;
    QCheckBox* AutoAccept;
    QMenu* popFormSelect;
    TLumFileDialog* OpenDialog;
    TLumFileDialog* SaveDialog;

    void ToolOpenClick();
    void ToolSaveClick();
    void CleanDBClick();
    void NoneTransClick();

signals:
    void EditorClosed();

protected:
    // The application-wide message hook of edit mode.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildKeyboard();
    void error(const QString& text);
    void remindUnsaved();
    bool isApplicationWindow(const QWidget* top) const;
    bool isForbidden(const QWidget* form) const;
    QList<QWidget*> otherForms() const;
    QString putIn(const QString& text) const;
    QString fill(const QString& text) const;
    void resetCategories();
    QTreeWidgetItem* categoryNode(QTreeWidget* tree, const QString& text);
    void addMenuItems(QTreeWidget* tree, QTreeWidgetItem* parent, QObject* level, const QString& searchText);
    void addUntranslatedMenuItems(QTreeWidgetItem* parent, QObject* level, const QStringList& lines);
    void addVarNode(QTreeWidget* tree, QObject* vars, const QStringList& onlyMatching = {}, bool all = true);
    void nodeEdited(QTreeWidgetItem* item);
    void listEdited(QListWidget* list, QListWidgetItem* item);
    void fieldChanged();
    void acceptSimple();
    void acceptLists();
    void acceptRadios();
    void autoAccept(QPushButton* button);
    void rebuildFormSelect();
    QString chooseFile(TLumFileDialog* dialog);
    // The file dialogs' filter, in the editor's language.
    QString languageFilter() const;
    // Asks, in the editor's language, whether to merge into a file that
    // exists.
    bool confirmMerge(const QString& fileName);

    bool m_editModus = false;
    bool m_transFormAktiv = false;
    bool m_editorBlock = false;
    bool m_doneChanges = false;
    QPointer<QObject> EditorClass;
    QString EditorCName;
    QString UndoCaption;
    QString UndoHint;
    QString MenuForm;
    QString LastOpenWindow;
    QString RemoveStrTitel;
    QString RemoveStrCompo;
    // By tree and category text; texts hashed with texthash, as Qt's hash of
    // a short text is dear on some machines.
    QHash<QTreeWidget*, std::unordered_map<QString, QTreeWidgetItem*, texthash::UnitsHash, texthash::UnitsEqual>>
        m_categories;
    bool m_filterInstalled = false;
    QSet<int> m_keysDown; // keys pressed in the auto-accepting fields
};
