/*
 * The plan window: a table of cameras, edited through PlanCellDelegate over a PlanTableModel that
 * wraps the window's PlanDocument, with tabs below that draw the current row's camera and the site
 * plan. Edits go to the document, and its signals, connected in connectDocument, refresh the
 * title, the enabled commands, the project fields and the drawings; the command handlers only ask
 * the document for a change and then select the rows it affected. Texts live in MyVars1's rows in
 * the order textSlots lists them; language files are applied on the first show, and applyTexts
 * hands the result to the model, the drawings and the site panel. Window geometry, splitter,
 * column widths and the length unit are kept under the user's settings key: geometry is placed in
 * the constructor, the rest restored after the language on the first show. New, Open and closing
 * first commit open cell editors and project fields, then ask about unsaved changes.
 */
#include "planner/window/PlannerForm.h"

#include "customisation/LumCustom.h"
#include "dialogs/MessageDialogs.h"
#include "filedialog/LumFileDialog.h"
#include "planner/drawings/SampleScene.h"
#include "planner/drawings/SideView.h"
#include "planner/drawings/TopView.h"
#include "planner/model/PlanCsv.h"
#include "planner/report/PrintThroughDialog.h"
#include "planner/site/ProjectSite.h"
#include "planner/site/SiteExport.h"
#include "planner/window/PlanCellDelegate.h"
#include "platform/registry/RegistryStore.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"
#include "translation/LanguageApplier.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslator.h"
#include "translation/MyVars.h"
#include "translation/TranslatorShortcut.h"
#include "utilities/ConfigConstants.h"
#include "utilities/Fonts.h"
#include "utilities/SettingsBeep.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using namespace planner;

namespace {

// Registry value names under cfgKeyMultiScreen: the unit as text ("ft" reads as feet, anything
// else as metres), the geometry and splitter as binary blobs, the column widths as a
// comma-separated list of integers.
const QString kUnitValue = QStringLiteral("PlannerLengthUnit");
const QString kGeometryValue = QStringLiteral("PlannerGeometry");
const QString kSplitterValue = QStringLiteral("PlannerSplitter");
const QString kColumnsValue = QStringLiteral("PlannerColumns");
// The rows the table shows at least at the window's first size.
constexpr int kRowsShown = 10;
// A two-part extension: the filters become "*.focimo-plan.json", and ExportPdf cuts it off, with
// its dot, before adding ".pdf" to a suggested name.
const QString kPlanExtension = QStringLiteral("focimo-plan.json");
// Also the key that picks this window's lines out of a language file: ApplyLanguageFiles keeps
// only lines whose form ID equals it, ignoring case.
const QString kFormName = QStringLiteral("PlannerForm");

// Every free text of the window in the order of MyVars1's rows: the table's
// headers and words, the drawings' words, the report's, the window's own.
// New texts go at the end, so that the rows of existing language files keep
// their meaning.
std::vector<QString*> textSlots(PlanTableTexts& table, DrawingTexts& drawing, ReportTexts& report,
                                TPlannerTexts& window, PlanEditTexts& edit)
{
    // Pointers into the five structs passed in, valid only while those structs live; a row's
    // number is its position here, which MyVars1->GetVar and MarkControl both use.
    std::vector<QString*> targets;
    // The loops take as many rows as Headers, Ratings, Dori and Columns hold, so a change in the
    // length of any of these arrays shifts the row of every text listed after it.
    for (QString& header : table.Headers)
        targets.push_back(&header);
    for (QString& rating : table.Ratings)
        targets.push_back(&rating);
    // Groups are appended in a fixed order; inserting a text anywhere but at the end would move
    // every later text to another row of existing language files.
    targets.insert(targets.end(), {&table.Horizon, &table.NotReached});
    for (QString& level : drawing.Dori)
        targets.push_back(&level);
    targets.insert(targets.end(),
                   {&drawing.DoriReach, &drawing.DoriMissed, &drawing.Blind, &drawing.BlindZone, &drawing.InView,
                    &drawing.NothingInView, &drawing.Horizon, &drawing.Object, &drawing.ObjectOutOfView, &drawing.Tilt,
                    &drawing.NoMounting, &drawing.HeightsExaggerated, &drawing.WideEnd, &drawing.TeleEnd,
                    &drawing.OtherEndDashed, &drawing.NotDrawable, &drawing.ThisCamera, &drawing.Density});
    targets.insert(targets.end(),
                   {&report.Untitled, &report.Site, &report.Author, &report.Date, &report.CameraCount, &report.Cameras,
                    &report.CameraHeading, &report.SideView, &report.TopView, &report.Sample, &report.Page,
                    &report.None, &report.Horizon, &report.Facts, &report.RequiredLens, &report.RatingsKey,
                    &report.Problem});
    for (QString& column : report.Columns)
        targets.push_back(&column);
    targets.insert(targets.end(),
                   {&window.UnsavedQuestion, &window.Save,        &window.Discard,    &window.Cancel,
                    &window.Untitled,        &window.PlanFiles,   &window.ListFiles,  &window.PdfFiles,
                    &window.AllFiles,        &window.OpenTitle,   &window.SaveTitle,  &window.ImportTitle,
                    &window.ExportTitle,     &window.PdfTitle,    &window.NotOpened,  &window.NotSaved,
                    &window.NotImported,     &window.NotExported, &window.NotWritten, &window.NotPrinted,
                    &window.Imported,        &window.RowsRefused, &window.Saved,      &window.Written,
                    &window.Refused,         &window.Cameras});
    // The report's labels, the density in feet, the counted texts for one.
    targets.insert(targets.end(),
                   {&report.Client,           &report.CameraCountOne, &report.ProjectTitle,   &report.Purpose,
                    &report.Sensor,           &report.Resolution,     &report.Lens,           &report.LensComputed,
                    &report.MountingHeight,   &report.ObjectHeight,   &report.Tilt,           &report.TiltAimed,
                    &report.Distance,         &report.SceneWidth,     &report.Computed,       &drawing.DensityFeet,
                    &table.DensityFeetHeader, &window.ImportedOne,    &window.RowsRefusedOne, &window.CamerasOne});
    targets.insert(targets.end(),
                   {&window.Opened,       &window.RemoveQuestion, &window.Remove,          &edit.NotEditable,
                    &edit.NoNumber,       &edit.NotANumber,       &edit.OutOfRange,        &edit.Distance,
                    &edit.SceneWidth,     &edit.MountingHeight,   &edit.ObjectHeight,      &edit.Tilt,
                    &edit.Degrees,        &edit.NoSensor,         &edit.NoResolution,      &edit.NoLens,
                    &edit.TypeSceneWidth, &edit.TypeLens,         &edit.TiltNeedsMounting, &edit.ObjectNeedsMounting,
                    &edit.NeedsSensor,    &edit.NeedsResolution});
    targets.insert(targets.end(),
                   {&drawing.DoriInView, &drawing.DoriNotInView, &drawing.DoriHeadOnly, &drawing.BandRows});
    // What a screen reader says of the rating bars and the table, a new
    // camera's name, the sensor cell of a camera without one.
    targets.insert(targets.end(),
                   {&table.Verdicts[0], &table.Verdicts[1], &table.Verdicts[2], &window.CameraTable, &window.NewCamera,
                    &table.ChooseSensor});
    // The site plan.
    SitePanelTexts& site = window.Site;
    targets.insert(targets.end(),
                   {&site.Select,
                    &site.Wall,
                    &site.Zone,
                    &site.Scale,
                    &site.Place,
                    &site.Unplace,
                    &site.Drawing,
                    &site.Overlay,
                    &site.Export,
                    &site.Needs,
                    &site.ZoneColumn,
                    &site.AreaColumn,
                    &site.ZoneName,
                    &site.PlaceStep,
                    &site.MoveStep,
                    &site.AimStep,
                    &site.TakeOffStep,
                    &site.WallStep,
                    &site.ZoneStep,
                    &site.MoveWallStep,
                    &site.MoveZoneStep,
                    &site.ChangeZoneStep,
                    &site.DeleteStep,
                    &site.ScaleStep,
                    &site.DrawingStep,
                    &site.ScaleTitle,
                    &site.ScaleQuestion,
                    &site.DrawingTitle,
                    &site.DrawingFiles,
                    &site.ExportTitle,
                    &site.PictureFiles,
                    &site.NotRead,
                    &site.NotExported,
                    &site.NeedsPlacedCamera,
                    &site.ViewName,
                    &site.ZonesName,
                    &window.SitePlan.North,
                    &window.SitePlan.Blind,
                    &window.SitePlan.Shortfall,
                    &window.SitePlan.ZoneShare,
                    &window.SitePlan.Wall});
    // Appended after the site plan's block rather than inside it, since a text placed between
    // would change the rows that follow.
    targets.insert(targets.end(), {&site.FocalSet, &site.FocalStep});
    targets.insert(targets.end(),
                   {&site.MoveDrawing, &site.NoDrawing, &site.Page, &site.Turn, &site.Fade, &site.Embed,
                    &site.MoveDrawingStep, &site.TurnDrawingStep, &site.FadeDrawingStep, &site.NoDrawingStep,
                    &site.ByPathStep, &site.TooLargeToKeep});
    targets.insert(targets.end(), {&site.East, &site.North, &site.Azimuth});
    return targets;
}

// All of the window's texts, and their rows.
struct WindowTexts {
    // Default-constructed, each member holds the texts the window shows without a language file;
    // defaultTexts and applyTexts both start from these.
    PlanTableTexts Table;
    DrawingTexts Drawing;
    ReportTexts Report;
    TPlannerTexts Window;
    PlanEditTexts Edit;
    // The pointers returned point into this instance, so a caller must keep the WindowTexts alive
    // while it reads or writes through them.
    std::vector<QString*> Slots() { return textSlots(Table, Drawing, Report, Window, Edit); }
};

// The untranslated texts, one per row, in Slots' order; MyVars1 is seeded with these so that every
// row exists before any language file is applied.
QStringList defaultTexts()
{
    WindowTexts all;
    QStringList texts;
    for (const QString* text : all.Slots())
        texts << *text;
    return texts;
}

// The widest text a zoom lens's result usually gives in a column, with
// both ends; empty for columns without text results.
QString zoomSample(int column)
{
    switch (column) {
    case ColFocal:
    case ColHorizontalAngle:
    case ColVerticalAngle:
    case ColCameraTilt:
        return QStringLiteral("-88.8 / 188.8");
    case ColScene:
        return QStringLiteral("888.8 \u00D7 88.8 / 88.8 \u00D7 88.8");
    case ColDensity:
        return QStringLiteral("8888 / 88888");
    case ColDetect:
    case ColObserve:
    case ColRecognise:
    case ColIdentify:
    case ColBlind:
    case ColFar:
    case ColSlant:
        return QStringLiteral("888.8 / 888.8");
    default:
        return {};
    }
}

// Set in pixels rather than points, so its height in pixels is eleven whatever the screen's scale.
QFont baseFont()
{
    // The calculator window's.
    QFont base(QStringLiteral("Tahoma"));
    base.setPixelSize(11);
    return base;
}

// A label with the given object name and caption; the name is Latin-1, as the literals passed in
// are.
TLabel* makeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new TLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->SetCaption(caption);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// The order matters: the controls must exist before connectDocument reaches the table's selection
// model, and Reset comes after the connections so that its wasReset signal already refreshes the
// views, fields and unit. The texts are still the untranslated defaults here; languages are
// applied on the first show.
TPlannerForm::TPlannerForm(QWidget* parent)
    : TForm(parent)
    , m_document(std::make_unique<PlanDocument>())
    , m_model(std::make_unique<PlanTableModel>(m_document.get()))
{
    setObjectName(kFormName);
    // Closing does not delete the window, so its document and state stay for the next time it is
    // shown.
    setAttribute(Qt::WA_DeleteOnClose, false);
    createControls();
    connectDocument();
    // An empty plan in the unit stored as the planner's preference, so a new window starts in feet
    // when feet were last chosen.
    PlanProject empty;
    empty.Unit = StoredUnit();
    m_document->Reset(empty);
    updateTitle();
    updateActions();
    updateUnit();
    updateViews();
    updateAccessibleNames();
    placeWindow();
}

// Members are destroyed after this body and before the base class deletes the child widgets, so
// the document and model die first. Cutting every connection into this window keeps teardown
// signals from reaching its lambdas, and detaching the table keeps it from reading a destroyed
// model.
TPlannerForm::~TPlannerForm()
{
    // The table and the drawings go before the document they show.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    disconnect(m_document.get(), nullptr, this, nullptr);
    TableCameras->setModel(nullptr);
}

// Builds the window top to bottom in layout order: title bar, menu, tool bar, project fields, the
// splitter with table and drawings, status bar; then customisation, translator and the text rows.
void TPlannerForm::createControls()
{
    SetCaption(QStringLiteral("Camera plan"));
    setFont(baseFont());
    setMinimumSize(640, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The calculator's black bar with the title in white. Panels hold the
    // labels, so that the translation editor finds them under a click.
    PanelTop = new TPanel(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFrameStyle(QFrame::NoFrame);
    PanelTop->setFixedHeight(37);
    PanelTop->setAutoFillBackground(true);
    QPalette barPalette = PanelTop->palette();
    barPalette.setColor(QPalette::Window, Qt::black);
    PanelTop->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(PanelTop);
    barLayout->setContentsMargins(12, 0, 12, 0);
    LabelTitle = makeLabel(PanelTop, "LabelTitle", QStringLiteral("Camera plan"));
    QFont title(QStringLiteral("Segoe UI"));
    title.setPixelSize(16);
    title.setBold(true);
    LabelTitle->setFont(title);
    LabelTitle->SetFontColor(Qt::white);
    barLayout->addWidget(LabelTitle);
    barLayout->addStretch();
    layout->addWidget(PanelTop);

    // The menu before the tool bar: each tool button triggers a menu action, which must already
    // exist.
    createMenu();
    layout->addWidget(MainMenu1->MenuBar());
    createToolBar();
    layout->addWidget(ToolBar1);
    layout->addWidget(createProjectFields());

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    TableCameras = new QTableView(Splitter);
    TableCameras->setObjectName(QStringLiteral("TableCameras"));
    TableCameras->setModel(m_model.get());
    m_delegate = new PlanCellDelegate(TableCameras);
    TableCameras->setItemDelegate(m_delegate);
    TableCameras->setSelectionBehavior(QAbstractItemView::SelectItems);
    TableCameras->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets typing on a cell open its editor; the delegate then lets that key type
    // over the cell's text.
    TableCameras->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    TableCameras->setAlternatingRowColors(true);
    TableCameras->verticalHeader()->setDefaultSectionSize(22);
    // WidgetShortcut limits Delete to the table having focus, so the key still reaches line edits
    // and the drawings elsewhere in the window.
    ClearCellAction = new QAction(TableCameras);
    ClearCellAction->setObjectName(QStringLiteral("ClearCellAction"));
    ClearCellAction->setShortcut(QKeySequence(QKeySequence::Delete));
    ClearCellAction->setShortcutContext(Qt::WidgetShortcut);
    TableCameras->addAction(ClearCellAction);
    connect(ClearCellAction, &QAction::triggered, this, [this] { ClearCell(); });
    // Measured on the untranslated headers for now; applyTexts and updateUnit fit the columns
    // again once the language or unit is known.
    fitColumns();

    PageControlViews = new TPageControl(Splitter);
    PageControlViews->setObjectName(QStringLiteral("PageControlViews"));
    TabSide = PageControlViews->AddPage(QStringLiteral("TabSide"), QStringLiteral("Side view"));
    TabTop = PageControlViews->AddPage(QStringLiteral("TabTop"), QStringLiteral("Top view"));
    TabSample = PageControlViews->AddPage(QStringLiteral("TabSample"), QStringLiteral("What the camera shows"));
    TabSite = PageControlViews->AddPage(QStringLiteral("TabSite"), QStringLiteral("Site plan"));
    // Each drawing fills its tab, with a 4-pixel margin.
    const auto fill = [](QWidget* page, QWidget* drawing) {
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(4, 4, 4, 4);
        pageLayout->addWidget(drawing);
    };
    SideView = new planner::SideView(TabSide);
    SideView->setObjectName(QStringLiteral("SideView"));
    fill(TabSide, SideView);
    TopView = new planner::TopView(TabTop);
    TopView->setObjectName(QStringLiteral("TopView"));
    fill(TabTop, TopView);
    Sample = new planner::SampleScene(TabSample);
    Sample->setObjectName(QStringLiteral("Sample"));
    fill(TabSample, Sample);
    SitePlan = new planner::SitePanel(m_document.get(), TabSite);
    SitePlan->setObjectName(QStringLiteral("SitePlan"));
    fill(TabSite, SitePlan);
    // The site panel asks through these callbacks, so its file dialogs share this window's filters
    // and remembered folder, and its errors and notices go to the same dialogs and status bar.
    SitePlan->AskFile = [this](bool save, const QString& caption, const QString& kind, const QString& masks,
                               const QString& extension) {
        return askFile(save, caption, fileFilter(kind, masks), extension);
    };
    SitePlan->AskNumber = [this](const QString& caption, const QString& question) -> std::optional<double> {
        bool ok = false;
        // Starts at 10, accepts 0.001 to 1e6 with three decimals; a cancelled dialog gives
        // nullopt.
        const double value = QInputDialog::getDouble(this, caption, question, 10, 0.001, 1e6, 3, &ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    SitePlan->ShowError = [this](const QString& what, const QString& why) { showError(what, why); };
    SitePlan->Refused = [this](const QString& why) { reportRefusal(why); };
    SitePlan->Notice = [this](const QString& text) { showStatus(text); };
    // Making the row current runs updateViews through currentRowChanged, which hands the row back
    // to the site panel as its current camera.
    connect(SitePlan, &planner::SitePanel::CameraChosen, this, [this](int row) { selectRows({row}); });
    // The table takes two parts of the splitter's spare height, the drawings three.
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 3);
    layout->addWidget(Splitter, 1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 0, 120 pixels, holds the camera count written by updateTitle and updateActions; panel
    // 1 holds messages from showStatus, reportRefusal and the file commands.
    StatusBar1->AddPanel(120);
    StatusBar1->AddPanel(0);
    layout->addWidget(StatusBar1);

    LumCustom1 = new TLumCustom(this);
    LumCustom1->setObjectName(QStringLiteral("LumCustom1"));
    // Set before the customisation file is read; updateTitle falls back to "Focimo" when the name
    // ends up empty.
    LumCustom1->fProgramName = LumCustom1->fProgramNameShort = QStringLiteral("Focimo");
    // The branding's title colours on the bar, as the suite's own windows
    // show them; without a customisation file the calculator's black bar.
    if (LumCustom1->LoadCustomFile(QString(), false) && LumCustom1->Colors()) {
        const TVexColorSettings& colours = *LumCustom1->Colors();
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, ColorFromBGR(colours.fColorTitleBegin));
        gradient.setColorAt(1, ColorFromBGR(colours.fColorTitleEnd));
        QPalette branded = PanelTop->palette();
        branded.setBrush(QPalette::Window, QBrush(gradient));
        PanelTop->setPalette(branded);
        LabelTitle->SetFontColor(ColorFromBGR(colours.fColorTitleText));
    }
    LumTranslator1 = new TLumTranslator(this);
    LumTranslator1->setObjectName(QStringLiteral("LumTranslator1"));
    LumTranslator1->SetLumCustom(LumCustom1);
    LumTranslator1->SetProgramIdent(QStringLiteral("<FOCIMO>"));
    LumTranslator1->SetTranslatorLanguage(tlAutoDetect);
    LumTranslator1->SetPageControlBrowsing(true);
    LumTranslator1->SetDefaultForm(this);
    MyVars1 = new TMyVars(this);
    MyVars1->setObjectName(QStringLiteral("MyVars1"));
    // Seeded before markSiteTexts, which looks up rows by their position in the same slot list.
    MyVars1->SetStrings(defaultTexts());
    MyVars1->SetLineBreaks(false);
    markSiteTexts();

    SetSegoeFonts(this);

    new TTranslatorShortcut(this, LumTranslator1);
    // The delegate's refusals and acceptances go to the status panel: a refusal shows its reason,
    // the next accepted edit clears it.
    connect(m_delegate, &PlanCellDelegate::refused, this,
            [this](const QModelIndex&, const QString& why) { reportRefusal(why); });
    // A refusal's message goes with the next edit that is taken.
    connect(m_delegate, &PlanCellDelegate::taken, this, [this] { showStatus({}); });
}

void TPlannerForm::createMenu()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Each command is an action on the window as well as a menu item, with its shortcuts, and is
    // returned so that updateActions can enable and disable it.
    const auto item = [this](TMenuItem* menu, const char* name, const QString& caption, QList<QKeySequence> keys,
                             auto slot) {
        TMenuItem* i = menu->AddItem(QString::fromLatin1(name), caption);
        i->setShortcuts(keys);
        addAction(i); // the keys work wherever the focus is in the window
        connect(i, &QAction::triggered, this, slot);
        return i;
    };
    MenuFile = MainMenu1->AddItem(QStringLiteral("MenuFile"), QStringLiteral("&File"));
    MenuNew = item(MenuFile, "MenuNew", QStringLiteral("&New"), {QKeySequence::New}, [this] { NewPlan(); });
    MenuOpen = item(MenuFile, "MenuOpen", QStringLiteral("&Open..."), {QKeySequence::Open}, [this] { Open(); });
    MenuSave = item(MenuFile, "MenuSave", QStringLiteral("&Save"), {QKeySequence::Save}, [this] { Save(); });
    MenuSaveAs = item(MenuFile, "MenuSaveAs", QStringLiteral("Save &as..."),
                      {QKeySequence(QStringLiteral("Ctrl+Shift+S"))}, [this] { SaveAs(); });
    // A caption of "-" adds a separator; N1 to N3 only give the separators names.
    MenuFile->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    MenuImport = item(MenuFile, "MenuImport", QStringLiteral("&Import camera list..."), {}, [this] { ImportList(); });
    MenuExport = item(MenuFile, "MenuExport", QStringLiteral("&Export camera list..."), {}, [this] { ExportList(); });
    MenuExportPdf = item(MenuFile, "MenuExportPdf", QStringLiteral("Export PDF &report..."), {},
                         [this] { ExportPdf(); });
    MenuPrint = item(MenuFile, "MenuPrint", QStringLiteral("&Print..."), {QKeySequence::Print}, [this] { Print(); });
    MenuFile->AddItem(QStringLiteral("N2"), QStringLiteral("-"));
    MenuClose = item(MenuFile, "MenuClose", QStringLiteral("&Close"), {QKeySequence(QStringLiteral("Ctrl+W"))},
                     [this] { close(); });

    MenuEdit = MainMenu1->AddItem(QStringLiteral("MenuEdit"), QStringLiteral("&Edit"));
    // Undo and redo act on the document's undo stack; their enabled state follows canUndoChanged
    // and canRedoChanged through updateActions.
    MenuUndo = item(MenuEdit, "MenuUndo", QStringLiteral("&Undo"), {QKeySequence(QStringLiteral("Ctrl+Z"))},
                    [this] { m_document->UndoStack()->undo(); });
    MenuRedo = item(MenuEdit, "MenuRedo", QStringLiteral("&Redo"),
                    {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))},
                    [this] { m_document->UndoStack()->redo(); });
    MenuEdit->AddItem(QStringLiteral("N3"), QStringLiteral("-"));
    MenuAdd = item(MenuEdit, "MenuAdd", QStringLiteral("&Add camera"), {QKeySequence(QStringLiteral("Ins"))},
                   [this] { AddCamera(); });
    MenuDuplicate = item(MenuEdit, "MenuDuplicate", QStringLiteral("&Duplicate"),
                         {QKeySequence(QStringLiteral("Ctrl+D"))}, [this] { DuplicateCameras(); });
    // Delete empties a cell, as in a spreadsheet; removing cameras is a
    // command of its own.
    MenuRemove = item(MenuEdit, "MenuRemove", QStringLiteral("Re&move"), {QKeySequence(QStringLiteral("Ctrl+Del"))},
                      [this] { RemoveCameras(); });
    MenuMoveUp = item(MenuEdit, "MenuMoveUp", QStringLiteral("Move u&p"), {QKeySequence(QStringLiteral("Ctrl+Up"))},
                      [this] { MoveCameras(-1); });
    MenuMoveDown = item(MenuEdit, "MenuMoveDown", QStringLiteral("Move do&wn"),
                        {QKeySequence(QStringLiteral("Ctrl+Down"))}, [this] { MoveCameras(1); });

    // The two unit items are checkable but not grouped; updateUnit sets both checks from the
    // document's unit, so exactly one shows as checked after each call.
    MenuView = MainMenu1->AddItem(QStringLiteral("MenuView"), QStringLiteral("&Units"));
    MenuMetres = item(MenuView, "MenuMetres", QStringLiteral("&Metres"), {}, [this] { SetUnit(LengthUnit::Metre); });
    MenuFeet = item(MenuView, "MenuFeet", QStringLiteral("&Feet"), {}, [this] { SetUnit(LengthUnit::Foot); });
    MenuMetres->setCheckable(true);
    MenuFeet->setCheckable(true);
}

void TPlannerForm::createToolBar()
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // Each button triggers its menu action, so button, menu item and shortcut run the same
    // handler; updateActions copies the items' enabled state onto the buttons.
    const auto button = [this](const char* name, const QString& caption, const QString& hint, TMenuItem* action) {
        TToolButton* b = ToolBar1->AddButton(QString::fromLatin1(name), caption, hint);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
        return b;
    };
    ToolNew = button("ToolNew", QStringLiteral("New"), QStringLiteral("Start a new camera plan (Ctrl+N)"), MenuNew);
    ToolOpen = button("ToolOpen", QStringLiteral("Open"), QStringLiteral("Open a camera plan (Ctrl+O)"), MenuOpen);
    ToolSave = button("ToolSave", QStringLiteral("Save"), QStringLiteral("Save the camera plan (Ctrl+S)"), MenuSave);
    ToolBar1->addSeparator();
    ToolAdd = button("ToolAdd", QStringLiteral("Add"), QStringLiteral("Add a camera (Ins)"), MenuAdd);
    ToolDuplicate = button("ToolDuplicate", QStringLiteral("Duplicate"),
                           QStringLiteral("Duplicate the selected cameras (Ctrl+D)"), MenuDuplicate);
    ToolRemove = button("ToolRemove", QStringLiteral("Remove"),
                        QStringLiteral("Remove the selected cameras (Ctrl+Del)"), MenuRemove);
    ToolMoveUp = button("ToolMoveUp", QStringLiteral("Up"), QStringLiteral("Move the selected cameras up (Ctrl+Up)"),
                        MenuMoveUp);
    ToolMoveDown = button("ToolMoveDown", QStringLiteral("Down"),
                          QStringLiteral("Move the selected cameras down (Ctrl+Down)"), MenuMoveDown);
    ToolBar1->addSeparator();
    ToolUndo = button("ToolUndo", QStringLiteral("Undo"), QStringLiteral("Undo the last change (Ctrl+Z)"), MenuUndo);
    ToolRedo = button("ToolRedo", QStringLiteral("Redo"), QStringLiteral("Redo what was undone (Ctrl+Y)"), MenuRedo);
    ToolBar1->addSeparator();
    ToolPdf = button("ToolPdf", QStringLiteral("PDF"), QStringLiteral("Export the report as PDF"), MenuExportPdf);
    ToolPrint = button("ToolPrint", QStringLiteral("Print"), QStringLiteral("Print the report (Ctrl+P)"), MenuPrint);
}

// Four label and edit pairs side by side in one grid row, the edits' columns taking the spare
// width. The fields and kinds arrays are paired by index and the loop runs to InfoFieldCount, so
// both arrays must hold that many entries.
TPanel* TPlannerForm::createProjectFields()
{
    auto* panel = new TPanel(this);
    panel->setObjectName(QStringLiteral("PanelProject"));
    panel->setFrameStyle(QFrame::NoFrame);
    PanelProject = panel;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    LabelProjectTitle = makeLabel(panel, "LabelProjectTitle", QStringLiteral("Project"));
    LabelClient = makeLabel(panel, "LabelClient", QStringLiteral("Client"));
    LabelSite = makeLabel(panel, "LabelSite", QStringLiteral("Site"));
    LabelAuthor = makeLabel(panel, "LabelAuthor", QStringLiteral("Prepared by"));
    EditProjectTitle = makeEdit(panel, "EditProjectTitle");
    EditClient = makeEdit(panel, "EditClient");
    EditSite = makeEdit(panel, "EditSite");
    EditAuthor = makeEdit(panel, "EditAuthor");
    const std::pair<TLabel*, QLineEdit*> fields[] = {{LabelProjectTitle, EditProjectTitle},
                                                     {LabelClient, EditClient},
                                                     {LabelSite, EditSite},
                                                     {LabelAuthor, EditAuthor}};
    const InfoField kinds[] = {InfoField::Title, InfoField::Client, InfoField::Site, InfoField::Author};
    for (int i = 0; i < InfoFieldCount; ++i) {
        grid->addWidget(fields[i].first, 0, 2 * i);
        grid->addWidget(fields[i].second, 0, 2 * i + 1);
        grid->setColumnStretch(2 * i + 1, 1);
        fields[i].first->setBuddy(fields[i].second);
        QLineEdit* edit = fields[i].second;
        const InfoField kind = kinds[i];
        // A field's text reaches the document only when editing finishes and the text differs, so
        // leaving a field unchanged makes no undo step.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, kind] {
            // m_updatingFields is set while updateInfoFields writes the document's values into the
            // fields, so those writes are not sent back as edits.
            if (!m_updatingFields && edit->text() != m_document->Info()[kind])
                m_document->SetInfo(kind, edit->text());
        });
    }
    return panel;
}

void TPlannerForm::connectDocument()
{
    // Each document change refreshes only what it can affect.
    PlanDocument* d = m_document.get();
    const auto views = [this] {
        updateViews();
        updateActions();
    };
    // A changed camera matters to the drawings only when it is the one they show.
    connect(d, &PlanDocument::cameraChanged, this, [this](int row) {
        if (row == currentRow())
            updateViews();
    });
    // Inserting, removing and moving shift row numbers, so both the current camera's drawings and
    // the move and remove commands' enabled state may change.
    connect(d, &PlanDocument::camerasInserted, this, views);
    connect(d, &PlanDocument::camerasRemoved, this, views);
    connect(d, &PlanDocument::cameraMoved, this, views);
    // A reset replaces everything: drawings, commands, the project fields and the unit's checks
    // and column widths.
    connect(d, &PlanDocument::wasReset, this, [this, views] {
        views();
        updateInfoFields();
        updateUnit();
    });
    connect(d, &PlanDocument::infoChanged, this, [this] { updateInfoFields(); });
    connect(d, &PlanDocument::unitChanged, this, [this] { updateUnit(); });
    connect(d, &PlanDocument::modifiedChanged, this, [this] { updateTitle(); });
    connect(d, &PlanDocument::filePathChanged, this, [this] { updateTitle(); });
    connect(d->UndoStack(), &QUndoStack::canUndoChanged, this, [this] { updateActions(); });
    connect(d->UndoStack(), &QUndoStack::canRedoChanged, this, [this] { updateActions(); });
    // A new current row changes what the drawings show; a new selection changes which commands
    // apply.
    connect(TableCameras->selectionModel(), &QItemSelectionModel::currentRowChanged, this, views);
    connect(TableCameras->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
}

// ---- language ----

void TPlannerForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // only the first one sent by the program runs FormShow, and m_shown is never cleared, so a
    // window closed and shown again keeps its language and layout.
    TForm::showEvent(event);
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The language is applied before the window state is restored: applyTexts fits the columns to the
// translated headers, and the stored widths, read afterwards, then take precedence over those
// fitted ones.
void TPlannerForm::FormShow()
{
    // The calculator's language, from the same files in the same order.
    const QStringList files = StartLanguageFiles();
    // Numbers as the language shown writes them, not as the desktop's.
    ApplyNumberLocale(files);
    ApplyLanguageFiles(files);
    // The files applied, joined with commas.
    m_appliedLanguageFile = files.join(QStringLiteral(", "));
    restoreWindowState();
}

void TPlannerForm::ApplyLanguageFiles(const QStringList& files)
{
    // Only this window's rows: the calculator, when it is open, keeps the
    // texts it computed since its own language step.
    ldb::LanguageApplier applier;
    // The applier needs the customisation and the program's identity, the same ones the translator
    // was set up with.
    applier.fLumCustom = LumCustom1;
    applier.ProgramIdent = LumTranslator1->ProgramIdent();
    for (const QString& file : files) {
        TLdbText text;
        // A file that cannot be read is skipped, and the next file is still applied.
        if (!ReadLdbFile(file, text))
            continue;
        QStringList mine;
        for (const QString& line : std::as_const(text.Lines)) {
            TLdbFields fields;
            // A line that does not parse into fields is left out as well as one for another form.
            if (ParseLineFields(line, fields) && fields.FormID.compare(kFormName, Qt::CaseInsensitive) == 0)
                mine << line;
        }
        applier.ApplyLines(mine);
    }
    // Applying the lines changes MyVars1's rows; applyTexts then copies them into the texts the
    // window and its parts use.
    applyTexts();
}

// Nothing is translated here; it only ties controls to rows for the translator's editor.
void TPlannerForm::markSiteTexts()
{
    // The site plan's controls are the panel's own, not components of the
    // window: each is marked with the row its words come from, so that the
    // translator's editor opens that row when one is picked.
    WindowTexts all;
    const std::vector<QString*> targets = all.Slots();
    for (const auto& [control, text] : SitePlan->TextedControls()) {
        // TextedControls pairs each control with a pointer to a member of SitePanelTexts; taking
        // that member's address in the same instance whose slots were listed finds the matching
        // pointer, whose position is the row. A member not listed in textSlots finds no row and
        // leaves its control unmarked.
        const auto row = std::find(targets.begin(), targets.end(), &(all.Window.Site.*text));
        if (row != targets.end())
            MyVars1->MarkControl(control, int(row - targets.begin()));
    }
}

void TPlannerForm::applyTexts()
{
    // A fresh set of default texts each time, so a row without a translation falls back to the
    // default, not to what a previous language put there.
    WindowTexts all;
    const std::vector<QString*> targets = all.Slots();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // GetVar is given the default; an empty result keeps it as well, so a language cannot
        // blank a text.
        const QString text = MyVars1->GetVar(int(i), *targets[i]);
        if (!text.isEmpty())
            *targets[i] = text;
    }
    // Kept as copies: the pointers in targets die with all at the end of this call.
    m_tableTexts = all.Table;
    m_drawingTexts = all.Drawing;
    m_reportTexts = all.Report;
    m_texts = all.Window;
    m_model->SetTexts(m_tableTexts);
    m_model->SetEditTexts(all.Edit);
    m_document->SetNewCameraName(m_texts.NewCamera);
    // The site panel gets its own texts and the site drawing's words; both belong to the window's
    // texts.
    SitePlan->SetTexts(m_texts.Site, m_texts.SitePlan);
    fitColumns();
    updateTitle();
    updateViews();
    updateAccessibleNames();
}

void TPlannerForm::updateAccessibleNames()
{
    // Removes the ampersands that mark keyboard mnemonics, which a screen reader should not speak.
    const auto plain = [](QString caption) { return caption.remove(u'&'); };
    for (TLabel* label : {LabelProjectTitle, LabelClient, LabelSite, LabelAuthor}) {
        if (QWidget* field = label->buddy())
            field->setAccessibleName(plain(label->Caption()));
    }
    // The drawings are named after their tab captions, which the translator may have changed, so
    // this runs again after every language step.
    TableCameras->setAccessibleName(m_texts.CameraTable);
    // A drawing is named as its tab; its description is its legend.
    SideView->setAccessibleName(plain(TabSide->Caption()));
    TopView->setAccessibleName(plain(TabTop->Caption()));
    Sample->setAccessibleName(plain(TabSample->Caption()));
}

// ---- settings ----

LengthUnit TPlannerForm::StoredUnit()
{
    // Metres unless the key exists and its value is text equal to "ft", spaces and case ignored; a
    // missing key or any other kind of value also gives metres.
    const registry::Key::Found found = registry::Key::Find(HKEY_CURRENT_USER, cfgKeyMultiScreen);
    if (!found.key)
        return LengthUnit::Metre;
    const registry::ReadResult<registry::Value> value = found.key->Read(kUnitValue);
    if (value.found() && value.value.kind == registry::rkString
        && value.value.text.trimmed().compare(QStringLiteral("ft"), Qt::CaseInsensitive) == 0)
        return LengthUnit::Foot;
    return LengthUnit::Metre;
}

bool TPlannerForm::StoreUnit(LengthUnit unit, QString* error)
{
    QString why;
    // Opened with create set to true, so the first store also makes the settings key.
    auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, true, registry::Key::Access::Write, &why);
    // Written as UnitSymbol's text; StoredUnit reads back only "ft" as feet.
    if (key && key->WriteString(kUnitValue, UnitSymbol(unit)))
        return true;
    // When the key opened, the write failed, and its error replaces the one from opening.
    if (key)
        why = key->LastError();
    if (error)
        *error = why;
    return false;
}

namespace {

// Where a window's inside may lie in an available area: the frame and its
// title bar, which the window's geometry does not count, stay on the screen.
QRect clientArea(const QRect& available)
{
    // Leaves 8 pixels at the sides and bottom and 32 at the top for the frame and title bar. On an
    // available area at (0, 0) of 1920 × 1040 the inside may lie at (8, 32) with 1904 × 1000; an
    // area too small for these margins is used whole.
    const QRect inner = available.adjusted(8, 32, -8, -8);
    return inner.isValid() && !inner.isEmpty() ? inner : available;
}

// The settings key, or null when it does not exist; nothing is created here.
std::unique_ptr<registry::Key> settingsKey()
{
    return registry::Key::Find(HKEY_CURRENT_USER, cfgKeyMultiScreen).key;
}

QByteArray storedBytes(const registry::Key* key, const QString& name)
{
    if (!key)
        return {};
    const registry::ReadResult<registry::Value> value = key->Read(name);
    // Only a binary value counts; a missing key or value, or one of another kind, gives empty
    // bytes, which callers take as nothing stored.
    return value.found() && value.value.kind == registry::rkBinary ? value.value.bytes : QByteArray();
}

} // namespace

QRect TPlannerForm::DefaultGeometry(const QRect& available)
{
    // 1180 × 760 when it fits, shrunk to the inside otherwise, and centred there: on an inside of
    // 1350 × 688 the window gets 1180 × 688.
    const QRect inner = clientArea(available);
    QRect placed(QPoint(), QSize(1180, 760).boundedTo(inner.size()));
    placed.moveCenter(inner.center());
    return FitInto(placed, inner);
}

QRect TPlannerForm::FitInto(const QRect& rect, const QRect& available)
{
    // An empty area gives no bounds, so the rectangle stays as it was.
    if (available.isEmpty())
        return rect;
    // The size shrinks to the area, never below 1 × 1. The right and bottom edges are pulled in
    // first and the left and top edges last, so the top-left corner wins if the two conflict.
    QRect fitted(rect.topLeft(), rect.size().boundedTo(available.size()).expandedTo(QSize(1, 1)));
    // A rectangle at (1800, 100) of 400 × 300 in an area at (0, 0) of 1920 × 1040 ends at x 2199,
    // so it moves left until its right edge is at 1919, starting at 1520.
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

bool TPlannerForm::StoreWindowState(QString* error) const
{
    QString why;
    auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, true, registry::Key::Access::Write, &why);
    if (key) {
        // One width per column, in column order; restoreWindowState accepts the list only when it
        // has as many entries.
        QStringList widths;
        for (int c = 0; c < ColumnCount; ++c)
            widths << QString::number(TableCameras->columnWidth(c));
        // The three writes run in order and stop at the first that fails, whose error is reported;
        // the values written before it stay.
        if (key->WriteBinary(kGeometryValue, saveGeometry()) && key->WriteBinary(kSplitterValue, Splitter->saveState())
            && key->WriteString(kColumnsValue, widths.join(u',')))
            return true;
        why = key->LastError();
    }
    if (error)
        *error = why;
    return false;
}

void TPlannerForm::placeWindow()
{
    // screen() may be null before the window is shown; then the primary screen, and without any
    // screen a 1180 × 760 area.
    QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = on ? on->availableGeometry() : QRect(0, 0, 1180, 760);
    // A missing or unreadable stored geometry gives the default placement on this screen.
    const auto key = settingsKey();
    const QByteArray stored = storedBytes(key.get(), kGeometryValue);
    if (stored.isEmpty() || !restoreGeometry(stored))
        setGeometry(DefaultGeometry(available));
    // A window stored on a larger screen or at another scale comes back
    // whole, on this one.
    const QRect fitted = FitInto(geometry(), clientArea(available));
    // Applied only when fitting changed something, so a window already inside keeps its exact
    // geometry.
    if (fitted != geometry())
        setGeometry(fitted);
}

void TPlannerForm::restoreWindowState()
{
    const auto key = settingsKey();
    if (key) {
        const std::optional<QString> widths = key->ReadString(kColumnsValue);
        const QStringList parts = widths ? widths->split(u',') : QStringList();
        // The widths are used only when the list has exactly ColumnCount entries, so a list stored
        // for other columns is ignored as a whole. Each width is then checked alone: one that is
        // not a number or lies outside 8 to 4000 keeps the fitted width.
        if (parts.size() == ColumnCount) {
            for (int c = 0; c < ColumnCount; ++c) {
                bool ok = false;
                const int width = parts[c].trimmed().toInt(&ok);
                if (ok && width >= 8 && width <= 4000)
                    TableCameras->setColumnWidth(c, width);
            }
        }
    }
    // A stored splitter state wins; the share computed below is only for a window without one.
    const QByteArray splitter = storedBytes(key.get(), kSplitterValue);
    if (!splitter.isEmpty() && Splitter->restoreState(splitter))
        return;
    // The table as high as kRowsShown rows need, more when there is room.
    if (QLayout* l = layout())
        l->activate();
    const int total = Splitter->height() - Splitter->handleWidth();
    // Header, kRowsShown rows, the horizontal scroll bar, the frame on both sides and two spare
    // pixels. With a 40-pixel header, 22-pixel rows, a 17-pixel scroll bar and a 1-pixel frame
    // that is 281 pixels.
    const int rows = TableCameras->horizontalHeader()->height()
        + kRowsShown * TableCameras->verticalHeader()->defaultSectionSize()
        + TableCameras->horizontalScrollBar()->sizeHint().height() + 2 * TableCameras->frameWidth() + 2;
    // Half the splitter when that is more: of 600 pixels the table takes 300, of 500 it takes 281
    // and the drawings 219. A splitter without height yet is left alone.
    const int table = std::max(rows, total / 2);
    if (total > 0)
        Splitter->setSizes({table, std::max(0, total - table)});
}

// ---- the window's state ----

planner::DrawingStyle TPlannerForm::Style() const
{
    // Built afresh on each call from the customisation's colours, the document's unit and the
    // current drawing texts, so a change in any of them reaches the next drawing.
    DrawingStyle style;
    style.Colours = PlanColours::FromCustom(LumCustom1);
    style.Lengths = m_document->Unit() == LengthUnit::Foot ? LengthFormat::Feet() : LengthFormat::Metres();
    style.Texts = m_drawingTexts;
    return style;
}

int TPlannerForm::currentRow() const
{
    const QModelIndex current = TableCameras->currentIndex();
    // -1 when no cell is current or the current row lies beyond the document's cameras.
    return current.isValid() && current.row() < m_document->Count() ? current.row() : -1;
}

QList<int> TPlannerForm::selectedRows() const
{
    QList<int> rows;
    // The selection holds cells, so one row's cells are counted once.
    for (const QModelIndex& index : TableCameras->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    // Without a selection, the current row alone counts, so commands still act on the row the
    // cursor is in.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    // Ascending order: updateActions, AddCamera and DuplicateCameras read the first and last
    // entries as the lowest and highest rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TPlannerForm::selectRows(const QList<int>& rows)
{
    QItemSelectionModel* selection = TableCameras->selectionModel();
    // An empty list only clears the selection and leaves the current cell where it was.
    selection->clearSelection();
    if (rows.isEmpty())
        return;
    const int column = std::max(0, TableCameras->currentIndex().column());
    // The current cell moves to the first row in the column it was in; NoUpdate keeps this from
    // changing the selection made next.
    selection->setCurrentIndex(m_model->index(rows.first(), column), QItemSelectionModel::NoUpdate);
    // Whole rows are selected, from the first column to the last.
    for (int row : rows) {
        selection->select(QItemSelection(m_model->index(row, 0), m_model->index(row, ColumnCount - 1)),
                          QItemSelectionModel::Select);
    }
    TableCameras->scrollTo(m_model->index(rows.first(), column));
}

void TPlannerForm::updateTitle()
{
    const QString path = m_document->FilePath();
    // The file's name without its folder, or the untitled text for a plan never saved.
    const QString name = path.isEmpty() ? m_texts.Untitled : QFileInfo(path).fileName();
    // The product's name last, as the desktop shows a program's windows:
    // the branding's where a customisation file names one.
    const QString product = LumCustom1->fProgramName.isEmpty() ? QStringLiteral("Focimo") : LumCustom1->fProgramName;
    // For example "yard.focimo-plan.json* - Camera plan - Focimo", the asterisk while the plan has
    // unsaved changes.
    SetCaption(name + (m_document->IsModified() ? QStringLiteral("*") : QString()) + QStringLiteral(" - ")
               + LabelTitle->Caption() + QStringLiteral(" - ") + product);
    // Counted picks the singular text for one camera and the plural for any other count.
    StatusBar1->SetPanelText(0,
                             QStringLiteral(" ") + Counted(m_document->Count(), m_texts.CamerasOne, m_texts.Cameras));
}

void TPlannerForm::updateActions()
{
    const QList<int> rows = selectedRows();
    const bool any = !rows.isEmpty();
    MenuUndo->setEnabled(m_document->UndoStack()->canUndo());
    MenuRedo->setEnabled(m_document->UndoStack()->canRedo());
    MenuDuplicate->setEnabled(any);
    MenuRemove->setEnabled(any);
    // Up needs a selection that does not start at the first row, down one that does not end at the
    // last; both rely on selectedRows being sorted.
    MenuMoveUp->setEnabled(any && rows.first() > 0);
    MenuMoveDown->setEnabled(any && rows.last() < m_document->Count() - 1);
    // Export, PDF and printing need at least one camera, whatever is selected.
    const bool cameras = m_document->Count() > 0;
    MenuExport->setEnabled(cameras);
    MenuExportPdf->setEnabled(cameras);
    MenuPrint->setEnabled(cameras);
    // Each tool button takes the enabled state of the menu item it triggers.
    const std::pair<TToolButton*, TMenuItem*> pairs[] = {{ToolUndo, MenuUndo},           {ToolRedo, MenuRedo},
                                                         {ToolDuplicate, MenuDuplicate}, {ToolRemove, MenuRemove},
                                                         {ToolMoveUp, MenuMoveUp},       {ToolMoveDown, MenuMoveDown},
                                                         {ToolPdf, MenuExportPdf},       {ToolPrint, MenuPrint}};
    for (const auto& [button, item] : pairs)
        button->setEnabled(item->isEnabled());
    StatusBar1->SetPanelText(0,
                             QStringLiteral(" ") + Counted(m_document->Count(), m_texts.CamerasOne, m_texts.Cameras));
}

void TPlannerForm::updateViews()
{
    // Every drawing gets the current style before the camera, so a unit or language change is
    // drawn even when the camera did not change.
    const DrawingStyle style = Style();
    SideView->SetStyle(style);
    TopView->SetStyle(style);
    Sample->SetStyle(style);
    SitePlan->SetStyle(style);
    const int row = currentRow();
    // Also -1, which the site panel gets like any other row.
    SitePlan->SetCurrentCamera(row);
    if (row < 0) {
        SideView->ClearCamera();
        TopView->ClearCamera();
        Sample->SetDensity(std::nullopt);
        return;
    }
    const lens::CameraSpec& spec = m_document->Camera(row).Spec;
    const lens::CameraView& view = m_document->View(row);
    SideView->SetCamera(spec, view);
    TopView->SetCamera(spec, view);
    // A camera whose view could not be computed shows no sample density.
    if (!view.Ok()) {
        Sample->SetDensity(std::nullopt);
    } else if (view.EndCount < 2) {
        Sample->SetDensity(view.Ends[0].PixelPerMeter);
    } else {
        Sample->SetPictures(
            {{style.Texts.WideEnd.arg(FocalText(view.Ends[0].FocalMm)), double(view.Ends[0].PixelPerMeter)},
             {style.Texts.TeleEnd.arg(FocalText(view.Ends[1].FocalMm)), double(view.Ends[1].PixelPerMeter)}});
    }
}

void TPlannerForm::fitColumns()
{
    // Headers take two lines, so that the table shows many columns at once;
    // each column as wide as its header needs for that (in the language and
    // unit shown), the names and purposes wider. Measured on the headers,
    // not on every cell of a long plan.
    QHeaderView* header = TableCameras->horizontalHeader();
    // Headers are centred and wrap at spaces, so a two-word header takes two lines.
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    const QFontMetrics metrics(header->font());
    const QFontMetrics cells(TableCameras->font());
    // The item's text margin on each side, and a pixel of the grid.
    const int cellMargin = TableCameras->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TableCameras) + 3;
    // Two header lines and 10 pixels of padding.
    header->setFixedHeight(2 * metrics.lineSpacing() + 10);
    for (int c = 0; c < ColumnCount; ++c) {
        const QString text = m_model->headerData(c, Qt::Horizontal).toString();
        int widestWord = 0;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        // A header's width on two lines is about half its width on one, plus three average
        // characters for an uneven break, but never less than its widest word. For a 100-pixel
        // header with a 56-pixel widest word and 6-pixel characters: 50 + 18 = 68.
        const int twoLines = std::max(widestWord,
                                      (metrics.horizontalAdvance(text) + 1) / 2 + metrics.averageCharWidth() * 3);
        // The least widths: 120 for names and purposes, 64 for the other input columns, 56 for
        // results.
        int least = c == ColName || c == ColPurpose ? 120 : c < FirstResultColumn ? 64 : 56;
        // A zoom's results hold both ends: "2.8 / 12.0", "28.6 x 16.1 / 6.7 x 3.7".
        if (const QString widest = zoomSample(c); !widest.isEmpty())
            least = std::max(least, cells.horizontalAdvance(widest) + 2 * cellMargin);
        // The ground's ends may lie at the horizon: "horizon / 472.5".
        if (c == ColBlind || c == ColFar) {
            least = std::max(
                least, cells.horizontalAdvance(m_tableTexts.Horizon + QStringLiteral(" / 888.8")) + 2 * cellMargin);
        }
        // Sixteen pixels are added to the two-line width for the section's own padding; the
        // 68-pixel example above becomes 84, above the 64 of an input column.
        header->resizeSection(c, std::max(least, twoLines + 16));
    }
}

void TPlannerForm::updateInfoFields()
{
    // Set for the whole refresh so the fields' handlers send nothing back to the document.
    m_updatingFields = true;
    const std::pair<QLineEdit*, InfoField> fields[] = {{EditProjectTitle, InfoField::Title},
                                                       {EditClient, InfoField::Client},
                                                       {EditSite, InfoField::Site},
                                                       {EditAuthor, InfoField::Author}};
    for (const auto& [edit, kind] : fields) {
        // Only fields whose text differs are written, so a field that already matches keeps its
        // cursor and selection.
        if (edit->text() != m_document->Info()[kind])
            edit->setText(m_document->Info()[kind]);
    }
    m_updatingFields = false;
}

void TPlannerForm::updateUnit()
{
    MenuMetres->setChecked(m_document->Unit() == LengthUnit::Metre);
    MenuFeet->setChecked(m_document->Unit() == LengthUnit::Foot);
    // The columns are fitted again because headers and the results' samples depend on the unit.
    fitColumns();
    updateViews();
}

void TPlannerForm::showStatus(const QString& text)
{
    // An empty text clears the panel and also hides a refusal's tooltip, which would otherwise
    // stay over the table.
    StatusBar1->SetPanelText(1, text.isEmpty() ? QString() : QStringLiteral(" ") + text);
    if (text.isEmpty())
        QToolTip::hideText();
}

void TPlannerForm::reportRefusal(const QString& why)
{
    // The panel keeps the refusal; the tooltip at the current cell's lower-left corner shows only
    // while the window is visible, and the beep sounds either way.
    StatusBar1->SetPanelText(1, QStringLiteral(" ") + m_texts.Refused.arg(why));
    if (isVisible())
        QToolTip::showText(
            TableCameras->viewport()->mapToGlobal(TableCameras->visualRect(TableCameras->currentIndex()).bottomLeft()),
            m_texts.Refused.arg(why), TableCameras);
    SettingsBeep(800, 100);
}

// ---- dialogs ----

int TPlannerForm::showMessage(const QString& text, int type, bool question)
{
    // A plain message has only OK; a question offers yes, no and cancel, captioned save, discard
    // and cancel, and returns the modal result that mayDiscard reads.
    if (!question)
        return ShowMyMsgDlg(text, TMsgDlgType(type), {mbOK}, 0, m_messageTimeOut, nullptr, clNone, LumCustom1, false);
    // Captions by modal result: 6 is Yes (save), 7 No (discard), 2 Cancel.
    const QStringList captions = {QStringLiteral("OK"),    m_texts.Cancel,           QStringLiteral("Abort"),
                                  QStringLiteral("Retry"), QStringLiteral("Ignore"), m_texts.Save,
                                  m_texts.Discard};
    return ShowMyMsgDlg(text, TMsgDlgType(type), {mbYes, mbNo, mbCancel}, 0, m_messageTimeOut, &captions, clNone,
                        LumCustom1, false);
}

void TPlannerForm::showError(const QString& what, const QString& why)
{
    // The reason goes below the failed action, separated by a blank line, or is left out when
    // empty.
    showMessage(why.isEmpty() ? what : what + QStringLiteral("\n\n") + why, mtError);
}

bool TPlannerForm::commitPendingEdits()
{
    // Ctrl+W or Ctrl+N while a cell's editor is open: what it holds is an
    // edit too, and asking whether the plan is modified without it would
    // let the window go, and the text, without a question.
    for (QWidget* editor : TableCameras->viewport()->findChildren<QWidget*>()) {
        // An editor the model refuses gets the focus back and stops the close or reset, so the
        // planner can correct the typed text.
        if (editor->isVisible() && PlanCellDelegate::IsEditor(editor) && !m_delegate->Finish(editor)) {
            editor->setFocus();
            return false;
        }
    }
    // A project field being edited has not yet sent editingFinished when a shortcut closes the
    // window, so its text is written here; only differing fields make a change.
    const std::pair<QLineEdit*, InfoField> fields[] = {{EditProjectTitle, InfoField::Title},
                                                       {EditClient, InfoField::Client},
                                                       {EditSite, InfoField::Site},
                                                       {EditAuthor, InfoField::Author}};
    for (const auto& [edit, kind] : fields) {
        if (edit->text() != m_document->Info()[kind])
            m_document->SetInfo(kind, edit->text());
    }
    return true;
}

bool TPlannerForm::mayDiscard()
{
    // Edits still open are committed first, so that IsModified below counts them.
    if (!commitPendingEdits())
        return false;
    if (!m_document->IsModified())
        return true;
    const QString path = m_document->FilePath();
    const QString name = path.isEmpty() ? m_texts.Untitled : QFileInfo(path).fileName();
    // Save goes through Save, so discarding stops if that save fails or its dialog is cancelled;
    // cancel and any other answer keep the plan.
    switch (showMessage(m_texts.UnsavedQuestion.arg(name), mtConfirmation, true)) {
    case 6:
        return Save();
    case 7:
        return true;
    default:
        return false;
    }
}

QString TPlannerForm::fileFilter(const QString& kind, const QString& mask) const
{
    // Pipe-separated pairs of caption and mask, for example "Camera lists (*.csv)|*.csv|All files
    // (*.*)|*.*"; the dialog starts on the first pair.
    return kind + QStringLiteral(" (") + mask + QStringLiteral(")|") + mask + QStringLiteral("|") + m_texts.AllFiles
        + QStringLiteral(" (*.*)|*.*");
}

QString TPlannerForm::askFile(bool save, const QString& title, const QString& filter, const QString& extension,
                              const QString& name)
{
    TLumFileDialog dialog(this);
    dialog.SetDialogType(save ? dtSave : dtOpen);
    dialog.SetTitle(title);
    dialog.SetFilter(filter);
    dialog.SetFilterIndex(1);
    dialog.SetDefaultExt(extension);
    // The folder last chosen in this window's dialogs comes first, then the open plan's folder;
    // without either the dialog picks its own.
    const QString current = m_document->FilePath();
    if (!m_dialogFolder.isEmpty())
        dialog.SetInitialDir(m_dialogFolder);
    else if (!current.isEmpty())
        dialog.SetInitialDir(QFileInfo(current).absolutePath());
    dialog.SetFileName(name);
    // Cancelled: empty, and the remembered folder stays as it was.
    if (!dialog.Execute())
        return {};
    // The chosen file's folder is remembered for the next dialog, for plans, lists and reports
    // alike.
    const QString chosen = dialog.FileName(); // with the extension a saved name lacked
    if (!chosen.isEmpty())
        m_dialogFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void TPlannerForm::closeEvent(QCloseEvent* event)
{
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    QString error;
    // A failure to store the size is only logged; it does not stop the window from closing.
    if (!StoreWindowState(&error))
        qWarning("The plan window's size could not be stored: %s", qPrintable(error));
    TForm::closeEvent(event);
}

// ---- actions ----

void TPlannerForm::StartWith(std::vector<PlanCamera> cameras)
{
    // A fresh plan in the stored unit, replacing the current one without asking; callers ask
    // first.
    PlanProject project;
    project.Unit = StoredUnit();
    project.Cameras = std::move(cameras);
    m_document->Reset(std::move(project));
    // The first camera is selected, so the drawings show it at once.
    if (m_document->Count() > 0)
        selectRows({0});
}

bool TPlannerForm::OpenFile(const QString& path, QString* why)
{
    QString error;
    // The reason is returned to the caller and also shown to the planner.
    if (!m_document->Open(path, &error)) {
        if (why)
            *why = error;
        showError(m_texts.NotOpened, error);
        return false;
    }
    if (m_document->Count() > 0)
        selectRows({0});
    // A successful open is reported with the path in the platform's separators.
    showStatus(m_texts.Opened.arg(QDir::toNativeSeparators(path)));
    return true;
}

bool TPlannerForm::SaveFile(const QString& path)
{
    QString error;
    // The document writes the file; Save and SaveAs return this result, which mayDiscard uses.
    if (!m_document->Save(path, &error)) {
        showError(m_texts.NotSaved, error);
        return false;
    }
    showStatus(m_texts.Saved.arg(QDir::toNativeSeparators(path)));
    return true;
}

bool TPlannerForm::AddCameras(const std::vector<PlanCamera>& cameras)
{
    // The cameras are appended after the last row.
    const int at = m_document->Count();
    if (cameras.empty() || !m_document->InsertCameras(at, cameras)) {
        reportRefusal(m_document->LastError());
        return false;
    }
    // Every appended row is selected: three cameras added to a plan of five select rows 5, 6 and
    // 7.
    QList<int> rows;
    for (int r = at; r < m_document->Count(); ++r)
        rows << r;
    selectRows(rows);
    return true;
}

void TPlannerForm::NewPlan()
{
    // An unsaved plan is asked about; cancelling leaves it as it was.
    if (!mayDiscard())
        return;
    StartWith({});
}

void TPlannerForm::Open()
{
    // Asked before the file dialog, so a cancelled question shows no dialog.
    if (!mayDiscard())
        return;
    const QString path = askFile(false, m_texts.OpenTitle,
                                 fileFilter(m_texts.PlanFiles, QStringLiteral("*.") + kPlanExtension), {});
    if (!path.isEmpty())
        OpenFile(path);
}

bool TPlannerForm::Save()
{
    // A plan never saved has no path, so Save asks for one.
    if (m_document->FilePath().isEmpty())
        return SaveAs();
    return SaveFile(m_document->FilePath());
}

bool TPlannerForm::SaveAs()
{
    const QString current = m_document->FilePath();
    // The current file name is suggested; a new plan starts with an empty name.
    const QString suggested = current.isEmpty() ? QString() : QFileInfo(current).fileName();
    const QString path = askFile(true, m_texts.SaveTitle,
                                 fileFilter(m_texts.PlanFiles, QStringLiteral("*.") + kPlanExtension), kPlanExtension,
                                 suggested);
    return !path.isEmpty() && SaveFile(path);
}

void TPlannerForm::ImportList()
{
    const QString path = askFile(false, m_texts.ImportTitle, fileFilter(m_texts.ListFiles, QStringLiteral("*.csv")),
                                 {});
    if (path.isEmpty())
        return;
    CameraListImport list;
    QString error;
    // The current names are passed along with the path, and read errors stop the import before
    // anything is added.
    if (!ReadCameraListFile(path, list, m_document->Names(), &error)) {
        showError(m_texts.NotImported, error);
        return;
    }
    // Rows refused while reading are counted apart from the cameras read.
    const int read = int(list.Cameras.size());
    // All cameras read are added as one insertion; when it is refused, nothing is imported.
    if (read > 0 && !AddCameras(list.Cameras)) {
        showError(m_texts.NotImported, m_document->LastError());
        return;
    }
    // The singular text for one camera; the file's name without its folder.
    QString summary = (read == 1 ? m_texts.ImportedOne : m_texts.Imported).arg(read).arg(QFileInfo(path).fileName());
    // At most twenty refused rows are listed, then an ellipsis.
    if (list.ErrorCount > 0) {
        summary += QStringLiteral("\n\n") + Counted(list.ErrorCount, m_texts.RowsRefusedOne, m_texts.RowsRefused)
            + QStringLiteral("\n") + list.Errors.mid(0, 20).join(QStringLiteral("\n"));
        if (list.Errors.size() > 20)
            summary += QStringLiteral("\n...");
    }
    // Nothing read is an error, refused rows a warning; a clean import is only noted in the status
    // bar.
    if (read == 0 || list.ErrorCount > 0)
        showMessage(read == 0 ? m_texts.NotImported + QStringLiteral("\n\n") + summary : summary,
                    read == 0 ? mtError : mtWarning);
    else
        StatusBar1->SetPanelText(1, QStringLiteral(" ") + summary);
}

void TPlannerForm::ExportList()
{
    const QString path = askFile(true, m_texts.ExportTitle, fileFilter(m_texts.ListFiles, QStringLiteral("*.csv")),
                                 QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    QString error;
    // Every camera of the plan is written, whatever is selected.
    if (!WriteCsvFile(path, ExportCameraList(m_document->Project().Cameras), &error)) {
        showError(m_texts.NotExported, error);
        return;
    }
    StatusBar1->SetPanelText(1, QStringLiteral(" ") + m_texts.Written.arg(QDir::toNativeSeparators(path)));
}

planner::PlanReport TPlannerForm::Report() const
{
    PlanReport report;
    const ProjectInfo& info = m_document->Info();
    ReportProject project;
    project.Title = info.Title;
    project.Site = info.Site;
    project.Client = info.Client;
    project.Author = info.Author;
    // The project's fields and the company from the customisation head the report.
    report.SetProject(project);
    report.SetCompany(ReportCompany::FromCustom(LumCustom1));
    std::vector<ReportCamera> cameras;
    cameras.reserve(std::size_t(m_document->Count()));
    for (int row = 0; row < m_document->Count(); ++row)
        cameras.push_back({m_document->Camera(row).Name, m_document->Camera(row).Spec, m_document->View(row),
                           m_document->Camera(row).Purpose});
    report.SetCameras(std::move(cameras));
    report.SetStyle(Style());
    report.SetTexts(m_reportTexts);
    // Empty when no camera is placed and the site is empty.
    report.SetSite(siteForReport());
    return report;
}

std::optional<planner::ReportSite> TPlannerForm::siteForReport() const
{
    const PlanProject& project = m_document->Project();
    // The site is reported when at least one camera is placed or the site holds something.
    const bool placed = std::any_of(project.Cameras.begin(), project.Cameras.end(),
                                    [](const PlanCamera& camera) { return camera.Place.has_value(); });
    if (!placed && project.Site.IsEmpty())
        return std::nullopt;
    // What the page paints, kept with it: the plan, the cameras as the
    // coverage sees them, the drawing under it.
    struct State {
        planner::SitePlan Plan;
        SiteCoverage Coverage;
        std::optional<SitePicture> Picture;
        SiteDrawing Drawing;
        DrawingStyle Style;
    };
    // Held by a shared pointer that the paint callback captures, so the pointers in Drawing keep
    // pointing at live members after this returns and whenever the report later paints the page.
    auto state = std::make_shared<State>();
    state->Plan = project.Site;
    state->Picture = SitePlan->Picture();
    state->Coverage.SetCameras(SiteCamerasOf(project));
    state->Coverage.SetWalls(project.Site.Walls);
    state->Coverage.SetZones(project.Site.Zones);
    state->Style = Style();
    SiteDrawing& drawing = state->Drawing;
    // The drawing points into the state itself, never into the document, so later edits do not
    // change a report already built.
    drawing.Plan = &state->Plan;
    drawing.Picture = state->Picture ? &*state->Picture : nullptr;
    drawing.Coverage = &state->Coverage;
    drawing.Texts = m_texts.SitePlan;
    for (const PlanCamera& camera : project.Cameras) {
        SiteMark mark;
        mark.Name = camera.Name;
        // An unplaced camera still gets a mark, at infinite coordinates with azimuth 0 and marked
        // as not computable.
        mark.Position = camera.Place ? camera.Place->Position : SitePoint{HUGE_VAL, HUGE_VAL};
        mark.AzimuthDeg = camera.Place ? camera.Place->AzimuthDeg : 0;
        // Computable only when placed and MakeSiteCamera yields a camera for its spec and place.
        mark.Computable = camera.Place && MakeSiteCamera(camera.Spec, *camera.Place);
        drawing.Cameras.push_back(mark);
    }
    ReportSite site;
    site.Heading = m_texts.Site.ViewName;
    // Paints the page into the area given by the report.
    site.Paint = [state](QPainter& painter, const QRectF& area) {
        PaintSitePage(painter, area, state->Drawing, state->Style);
    };
    const DrawingStyle style = Style();
    // Zone, need and area, then one percentage column per DORI level; the need text loses its
    // colon and mnemonic ampersand to serve as a header.
    site.ZoneHeaders = {m_texts.Site.ZoneColumn, QString(m_texts.Site.Needs).remove(u':').remove(u'&'),
                        m_texts.Site.AreaColumn};
    // "(%)" follows each level's name.
    for (const QString& level : style.Texts.Dori)
        site.ZoneHeaders << level + QStringLiteral(" (%)");
    const QLocale locale;
    // One row per zone, in the site's order, with the zone's level as its DORI text and the area
    // to one decimal in the user's locale.
    for (std::size_t z = 0; z < project.Site.Zones.size(); ++z) {
        const SiteZone& zone = project.Site.Zones[z];
        const ZoneCoverage& shares = state->Coverage.Shares(z);
        // Each share is also formatted to one decimal in that locale.
        QStringList row{zone.Name, style.Texts.Dori[zone.Level], locale.toString(shares.AreaM2, 'f', 1)};
        for (double percent : shares.Percent)
            row << locale.toString(percent, 'f', 1);
        site.ZoneRows.push_back(row);
    }
    return site;
}

void TPlannerForm::ExportPdf()
{
    const QString current = m_document->FilePath();
    QString suggested;
    // A plan's name with the plan extension gets it replaced: "yard.focimo-plan.json" suggests
    // "yard.pdf"; another name only gets ".pdf" added, and an unsaved plan suggests nothing.
    if (!current.isEmpty()) {
        suggested = QFileInfo(current).fileName();
        if (suggested.endsWith(QStringLiteral(".") + kPlanExtension))
            suggested.chop(kPlanExtension.size() + 1);
        suggested += QStringLiteral(".pdf");
    }
    const QString path = askFile(true, m_texts.PdfTitle, fileFilter(m_texts.PdfFiles, QStringLiteral("*.pdf")),
                                 QStringLiteral("pdf"), suggested);
    if (path.isEmpty())
        return;
    // The wait cursor stays only while the report is built and written, and is restored before any
    // error is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool written = Report().WritePdf(path, &error);
    QApplication::restoreOverrideCursor();
    if (!written) {
        showError(m_texts.NotWritten, error);
        return;
    }
    StatusBar1->SetPanelText(1, QStringLiteral(" ") + m_texts.Written.arg(QDir::toNativeSeparators(path)));
}

void TPlannerForm::Print()
{
    const QString title = m_document->Info().Title;
    const PlanReport report = Report();
    // Reports success only when at least one page was painted, with a wait cursor while rendering.
    const auto render = [&report](QPagedPaintDevice& printer) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool painted = report.Render(printer) > 0;
        QApplication::restoreOverrideCursor();
        return painted;
    };
    QString why;
    // The document's title, or the window's title text when the project has none.
    const PrintOutcome outcome = PrintThroughDialog(this, PlanReport::DefaultPageLayout(),
                                                    title.isEmpty() ? LabelTitle->Caption() : title,
                                                    report.DocumentName(), render, &why);
    // A cancelled print shows no message; only a failure or an unavailable printer does.
    if (outcome == PrintOutcome::Failed || outcome == PrintOutcome::Unavailable)
        showError(m_texts.NotPrinted, why);
}

void TPlannerForm::AddCamera()
{
    const QList<int> rows = selectedRows();
    // Inserted after the last selected row, or at the end without a selection: rows 2 and 4
    // selected insert at 5.
    const int at = rows.isEmpty() ? m_document->Count() : rows.last() + 1;
    if (!m_document->AddCamera(at)) {
        reportRefusal(m_document->LastError());
        return;
    }
    // The new camera's name is the current cell, and the table takes the
    // keys: typing names it.
    TableCameras->setCurrentIndex(m_model->index(at, ColName));
    // Only the new row stays selected, and the table gets the focus so that the next key opens the
    // name's editor.
    selectRows({at});
    TableCameras->setFocus(Qt::ShortcutFocusReason);
}

void TPlannerForm::DuplicateCameras()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (!m_document->DuplicateCameras(rows)) {
        reportRefusal(m_document->LastError());
        return;
    }
    // The copies are selected in the rows after the last selected one, one per copy: copies of
    // rows 1 and 3 select rows 4 and 5.
    QList<int> copies;
    for (int i = 0; i < rows.size(); ++i)
        copies << rows.last() + 1 + i;
    selectRows(copies);
}

void TPlannerForm::RemoveCameras()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // More than one camera asks first; a single camera goes at once, as the change can be undone.
    if (rows.size() > 1) {
        // Captions by modal result: 6 is Yes (remove), 2 Cancel.
        const QStringList captions = {QStringLiteral("OK"),    m_texts.Cancel,           QStringLiteral("Abort"),
                                      QStringLiteral("Retry"), QStringLiteral("Ignore"), m_texts.Remove};
        // Yes, captioned with the remove text, is result 6; any other answer keeps the cameras.
        if (ShowMyMsgDlg(m_texts.RemoveQuestion.arg(rows.size()), mtConfirmation, {mbYes, mbCancel}, 0,
                         m_messageTimeOut, &captions, clNone, LumCustom1, false)
            != 6)
            return;
    }
    if (!m_document->RemoveCameras(rows)) {
        reportRefusal(m_document->LastError());
        return;
    }
    // The row at the first removed position is selected, or the last row when that is gone:
    // removing rows 3 and 4 of five leaves three and selects row 2.
    if (m_document->Count() > 0)
        selectRows({std::min(rows.first(), m_document->Count() - 1)});
}

void TPlannerForm::ClearCell()
{
    const QModelIndex current = TableCameras->currentIndex();
    // Nothing happens for a cell that cannot be edited or is already empty, so Delete makes no
    // empty undo step.
    if (!current.isValid() || !(m_model->flags(current) & Qt::ItemIsEditable)
        || current.data(Qt::EditRole).toString().isEmpty())
        return;
    // The model may refuse an empty value, and its reason is reported like a typed refusal.
    if (!m_model->setData(current, QString(), Qt::EditRole)) {
        reportRefusal(m_model->LastError());
        return;
    }
    // A refusal shown earlier is cleared by the accepted change.
    showStatus({});
}

void TPlannerForm::MoveCameras(int step)
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (!m_document->MoveCameras(rows, step)) {
        reportRefusal(m_document->LastError());
        return;
    }
    // The selection follows the cameras: rows 2 and 3 moved by -1 select 1 and 2.
    QList<int> moved;
    for (int row : rows)
        moved << row + step;
    selectRows(moved);
}

void TPlannerForm::SetUnit(LengthUnit unit)
{
    // The document changes only for a new unit, which also sends unitChanged and so updateUnit.
    if (unit != m_document->Unit())
        m_document->SetUnit(unit);
    // Also run for the same unit, since choosing the checked item unchecks it and this puts the
    // check back.
    updateUnit();
    QString error;
    // Stored as the preference for new plans even when the unit did not change; a failure is shown
    // in the status bar.
    if (!StoreUnit(unit, &error))
        StatusBar1->SetPanelText(1, QStringLiteral(" ") + error);
}
