#pragma once

// The camera plan window: the project's cameras in a table, the selected
// camera drawn from the side and from above and what it will show, the
// project's fields, and the project file, camera lists, the PDF report and
// printing through the suite's file and message dialogs. Its texts come
// from the language files as the calculator's do: the components' captions
// by name, every other word (table headers, the drawings' and the report's
// words, messages) from MyVars1.

#include "planner/drawings/DrawingStyle.h"
#include "planner/model/PlanTableModel.h"
#include "planner/report/PlanReport.h"
#include "planner/site/SitePanel.h"
#include "platform/vcl/Form.h"

#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QLineEdit;
class QSplitter;
class QTableView;
class TLabel;
class TLumCustom;
class TLumTranslator;
class TMainMenu;
class TMenuItem;
class TMyVars;
class TPageControl;
class TPanel;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace planner {
class PlanCellDelegate;
class SampleScene;
class SideView;
class TopView;
} // namespace planner

// The words of the window that belong to no component.
struct TPlannerTexts {
    QString UnsavedQuestion = QStringLiteral("The camera plan \"%1\" has changes that are not saved. Save them?");
    QString Save = QStringLiteral("&Save");
    QString Discard = QStringLiteral("&Discard");
    QString Cancel = QStringLiteral("Cancel");
    QString Untitled = QStringLiteral("Untitled");
    QString PlanFiles = QStringLiteral("Camera plans");
    QString ListFiles = QStringLiteral("Camera lists");
    QString PdfFiles = QStringLiteral("PDF documents");
    QString AllFiles = QStringLiteral("All files");
    QString OpenTitle = QStringLiteral("Open a camera plan");
    QString SaveTitle = QStringLiteral("Save the camera plan");
    QString ImportTitle = QStringLiteral("Import a camera list");
    QString ExportTitle = QStringLiteral("Export the camera list");
    QString PdfTitle = QStringLiteral("Export the report as PDF");
    QString NotOpened = QStringLiteral("The camera plan could not be opened.");
    QString NotSaved = QStringLiteral("The camera plan could not be saved.");
    QString NotImported = QStringLiteral("The camera list could not be read.");
    QString NotExported = QStringLiteral("The camera list could not be written.");
    QString NotWritten = QStringLiteral("The report could not be written.");
    QString NotPrinted = QStringLiteral("The report could not be printed.");
    QString Imported = QStringLiteral("%1 cameras read from %2.");
    QString RowsRefused = QStringLiteral("%1 rows were not read:");
    QString Saved = QStringLiteral("Saved: %1");
    QString Written = QStringLiteral("Written: %1");
    QString Refused = QStringLiteral("Not taken: %1");
    QString Cameras = QStringLiteral("%1 cameras");
    // The counted texts above for one.
    QString ImportedOne = QStringLiteral("%1 camera read from %2.");
    QString RowsRefusedOne = QStringLiteral("%1 row was not read:");
    QString CamerasOne = QStringLiteral("%1 camera");
    QString Opened = QStringLiteral("Opened: %1");
    QString RemoveQuestion = QStringLiteral("Remove the %1 selected cameras?");
    QString Remove = QStringLiteral("&Remove");
    // The table's name for a screen reader.
    QString CameraTable = QStringLiteral("Cameras");
    // A new camera's name, before its number.
    QString NewCamera = QStringLiteral("Camera");
    // The site plan's words.
    planner::SitePanelTexts Site;
    planner::SiteTexts SitePlan;
};

class TPlannerForm : public TForm {
    Q_OBJECT

public:
    explicit TPlannerForm(QWidget* parent = nullptr);
    ~TPlannerForm() override;

    planner::PlanDocument* Document() const { return m_document.get(); }
    planner::PlanTableModel* Model() const { return m_model.get(); }

    // Starts over with these cameras, as a new project that is not modified.
    void StartWith(std::vector<planner::PlanCamera> cameras);
    // Opens a project file; when it cannot be read the message dialog says
    // why (and *error, when given) and the plan stays as it was.
    bool OpenFile(const QString& path, QString* error = nullptr);
    // Adds cameras at the end, as one undo step, and selects them.
    bool AddCameras(const std::vector<planner::PlanCamera>& cameras);
    bool SaveFile(const QString& path);

    // The folder the file dialogs open in: the one last chosen in them,
    // at first the current file's.
    QString DialogFolder() const { return m_dialogFolder; }
    void SetDialogFolder(const QString& folder) { m_dialogFolder = folder; }

    // How long the message dialog waits before it answers by itself
    // (0: for ever); for runs without anyone at the screen.
    void SetMessageTimeOut(std::uint32_t ms) { m_messageTimeOut = ms; }

    // Applies this window's rows of language files, each over the ones
    // before (the window does this with the calculator's files when it is
    // first shown).
    void ApplyLanguageFiles(const QStringList& files);
    // The language files applied when the window was first shown.
    QString AppliedLanguageFile() const { return m_appliedLanguageFile; }
    const TPlannerTexts& Texts() const { return m_texts; }
    planner::DrawingStyle Style() const;
    planner::ReportTexts ReportWords() const { return m_reportTexts; }

    // The unit new plans show, as stored in the settings (metres when
    // nothing or something unreadable is stored), and storing it.
    static planner::LengthUnit StoredUnit();
    static bool StoreUnit(planner::LengthUnit unit, QString* error = nullptr);

    // Where a window without a stored place opens on a screen with this
    // available area: as much as it needs, never more than the area less
    // the room its frame and title bar take.
    static QRect DefaultGeometry(const QRect& available);
    // rect moved and, where it must, shrunk into the available area.
    static QRect FitInto(const QRect& rect, const QRect& available);
    // Stores the window's size, splitter and column widths, as the window
    // does when it closes; the next window opens with them.
    bool StoreWindowState(QString* error = nullptr) const;

    // Controls, by the names the language files use.
    TPanel* PanelTop = nullptr; // the calculator's black bar
    TLabel* LabelTitle = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* MenuFile = nullptr;
    TMenuItem* MenuNew = nullptr;
    TMenuItem* MenuOpen = nullptr;
    TMenuItem* MenuSave = nullptr;
    TMenuItem* MenuSaveAs = nullptr;
    TMenuItem* MenuImport = nullptr;
    TMenuItem* MenuExport = nullptr;
    TMenuItem* MenuExportPdf = nullptr;
    TMenuItem* MenuPrint = nullptr;
    TMenuItem* MenuClose = nullptr;
    TMenuItem* MenuEdit = nullptr;
    TMenuItem* MenuUndo = nullptr;
    TMenuItem* MenuRedo = nullptr;
    TMenuItem* MenuAdd = nullptr;
    TMenuItem* MenuDuplicate = nullptr;
    TMenuItem* MenuRemove = nullptr;
    TMenuItem* MenuMoveUp = nullptr;
    TMenuItem* MenuMoveDown = nullptr;
    TMenuItem* MenuView = nullptr;
    TMenuItem* MenuMetres = nullptr;
    TMenuItem* MenuFeet = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* ToolNew = nullptr;
    TToolButton* ToolOpen = nullptr;
    TToolButton* ToolSave = nullptr;
    TToolButton* ToolAdd = nullptr;
    TToolButton* ToolDuplicate = nullptr;
    TToolButton* ToolRemove = nullptr;
    TToolButton* ToolMoveUp = nullptr;
    TToolButton* ToolMoveDown = nullptr;
    TToolButton* ToolUndo = nullptr;
    TToolButton* ToolRedo = nullptr;
    TToolButton* ToolPdf = nullptr;
    TToolButton* ToolPrint = nullptr;
    TPanel* PanelProject = nullptr; // the project's fields
    TLabel* LabelProjectTitle = nullptr;
    TLabel* LabelClient = nullptr;
    TLabel* LabelSite = nullptr;
    TLabel* LabelAuthor = nullptr;
    // Plain lines, not the translator's edits: what the planner typed is
    // no text of the program's.
    QLineEdit* EditProjectTitle = nullptr;
    QLineEdit* EditClient = nullptr;
    QLineEdit* EditSite = nullptr;
    QLineEdit* EditAuthor = nullptr;
    QSplitter* Splitter = nullptr;
    QTableView* TableCameras = nullptr;
    TPageControl* PageControlViews = nullptr;
    TTabSheet* TabSide = nullptr;
    TTabSheet* TabTop = nullptr;
    TTabSheet* TabSample = nullptr;
    TTabSheet* TabSite = nullptr;
    planner::SideView* SideView = nullptr;
    planner::TopView* TopView = nullptr;
    planner::SampleScene* Sample = nullptr;
    planner::SitePanel* SitePlan = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    // Delete in the table: empties the current cell (the table's own key,
    // not a menu entry, so that editors keep the key).
    QAction* ClearCellAction = nullptr;

    TLumCustom* LumCustom1 = nullptr;
    TLumTranslator* LumTranslator1 = nullptr;
    TMyVars* MyVars1 = nullptr;

    // The window's actions, as the menu and the tool bar call them.
    void NewPlan();
    void Open();
    bool Save();
    bool SaveAs();
    void ImportList();
    void ExportList();
    void ExportPdf();
    void Print();
    void AddCamera();
    void DuplicateCameras();
    // Asks first when more than one camera would go.
    void RemoveCameras();
    // Empties the current cell where a cell may be empty (the tilt aims at
    // the object again); says why not elsewhere.
    void ClearCell();
    void MoveCameras(int step);
    void SetUnit(planner::LengthUnit unit);

    // The report as the window would write it.
    planner::PlanReport Report() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The report's site page, when the plan has a site plan.
    std::optional<planner::ReportSite> siteForReport() const;
    void createControls();
    void createMenu();
    void createToolBar();
    TPanel* createProjectFields();
    void connectDocument();
    void FormShow();
    void applyLanguage();
    void applyTexts();
    void markSiteTexts();
    // The names a screen reader says for the controls whose name is no
    // caption of their own, in the window's language.
    void updateAccessibleNames();

    // Asks about unsaved changes; true when the plan may go.
    bool mayDiscard();
    // Hands an open cell editor's and the project fields' text to the plan
    // before anything looks at whether it is modified; false when the
    // editor's text is refused (the editor then stays open).
    bool commitPendingEdits();
    // The stored size and place, or the default one, within the screen.
    void placeWindow();
    // The stored splitter and column widths, or room for kRowsShown rows.
    void restoreWindowState();
    int showMessage(const QString& text, int type, bool question = false);
    void showError(const QString& what, const QString& why);
    QString fileFilter(const QString& kind, const QString& mask) const;
    QString askFile(bool save, const QString& title, const QString& filter, const QString& extension,
                    const QString& name = {});

    QList<int> selectedRows() const;
    void selectRows(const QList<int>& rows);
    int currentRow() const;
    void updateTitle();
    void updateActions();
    void updateViews();
    void fitColumns();
    void updateInfoFields();
    void updateUnit();
    void reportRefusal(const QString& why);
    void showStatus(const QString& text);

    std::unique_ptr<planner::PlanDocument> m_document;
    std::unique_ptr<planner::PlanTableModel> m_model;
    planner::PlanCellDelegate* m_delegate = nullptr;
    TPlannerTexts m_texts;
    planner::DrawingTexts m_drawingTexts;
    planner::ReportTexts m_reportTexts;
    planner::PlanTableTexts m_tableTexts;
    QString m_appliedLanguageFile;
    QString m_dialogFolder;
    std::uint32_t m_messageTimeOut = 0;
    bool m_shown = false;
    bool m_updatingFields = false;
    bool m_placed = false; // the window's place is set, stored or default
};
