/*
 * Builds and runs the suite's own file window. The constructor creates the child widgets, wires
 * their signals and resets the public fields. The owning component fills those fields before
 * showing the window, and FormShow turns them into captions, filter entries, the name text and a
 * start folder. A folder chosen in the tree refills the list through FillFileList, which records
 * any folder error. UpdateOkButton joins the folder and the typed name into m_strFileName and
 * enables OK only for a usable name. OK gathers m_Files and sets the modal result for the caller
 * to read back.
 */
#include "filedialog/LumFileDialogForm.h"

#include "customisation/LumCustom.h"
#include "filedialog/FileListItem.h"
#include "filedialog/FileMask.h"
#include "platform/shell/Shell.h"
#include "platform/vcl/Bevel.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/ShellTreeView.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/VirtualStringTree.h"
#include "utilities/Folders.h"
#include "utilities/Fonts.h"
#include "utilities/TextHash.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QWindow>
#include <unordered_map>

namespace {

// The designed client size. layoutControls recomputes every position from the actual width and
// height, so these only set the first size and the splitter's first split.
constexpr int ClientWidth = 805;
constexpr int ClientHeight = 590;
constexpr int TopBarHeight = 37;

// The file-name part of what was typed: after the last path delimiter of
// either system, since names are often pasted from elsewhere.
QString fileNamePart(const QString& text)
{
    // With no delimiter both searches give -1, so the whole text is kept. For "a/b\c.txt" the '/'
    // is at 1 and the '\' at 3, so the cut is 3 and "c.txt" remains.
    const qsizetype cut = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    return cut < 0 ? text : text.mid(cut + 1);
}

// German captions and messages are used when any of these words is found in the lowercased system
// language name. Otherwise the window uses English. "sterreich" matches however its first letter
// is written.
bool germanSystem()
{
    const QString name = shell::NativeLanguageName().toLower();
    for (const char* word : {"germany", "german", "deutsch", "schweiz", "sterreich"}) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

TLumFileDialogForm::TLumFileDialogForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("LumFileDialogForm"));
    createControls();
    FormCreate();
}

TLumFileDialogForm::~TLumFileDialogForm()
{
    // The entries ask this window for their texts and icons; they go before
    // the image list and the rest of the window do.
    VTFiles->clear();
    // The tree goes with the window's children; it must not report to a
    // window half gone.
    ShellTreeView1->viewport()->removeEventFilter(this);
}

void TLumFileDialogForm::createControls()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(ClientWidth, ClientHeight);
    setMinimumSize(300, 200);
    setFont(QFont(QStringLiteral("Tahoma")));

    // Black is only the default. FormCreate recolours the bar from the customisation when desktop
    // composition is off.
    ShapeTopBar = new TShape(this);
    ShapeTopBar->setObjectName(QStringLiteral("ShapeTopBar"));
    ShapeTopBar->SetBrushColor(Qt::black);
    ShapeTopBar->SetPenColor(Qt::black);
    LabelTitle = new TLabel(ShapeTopBar);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont title(QStringLiteral("Segoe UI"));
    title.setPixelSize(16);
    title.setBold(true);
    LabelTitle->setFont(title);
    LabelTitle->SetFontColor(Qt::white);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::NoFrame);
    Splitter1 = new QSplitter(Qt::Horizontal, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Splitter1);
    ShellTreeView1 = new TShellTreeView(Splitter1);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    VTFiles = new TVirtualStringTree(Splitter1);
    VTFiles->setObjectName(QStringLiteral("VTFiles"));
    // Dropping the default column makes the name column 0 and the size column 1, as VTFilesGetText
    // expects.
    VTFiles->setColumnCount(0);
    VTFiles->AddColumn(QStringLiteral("Name"));
    VTFiles->AddColumn(QStringLiteral("Size"));
    // The name takes what the size leaves of the list's width, so that the
    // two fit the list whatever its width (461 and 80 at the designed size).
    VTFiles->header()->setStretchLastSection(false);
    VTFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    VTFiles->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    VTFiles->header()->resizeSection(1, 80);
    VTFiles->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    VTFiles->setRootIsDecorated(false);
    VTFiles->setUniformRowHeights(true);
    VTFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    VTFiles->setAllColumnsShowFocus(true);
    // The tree starts at 261 pixels and the list gets the rest. Stretch factor 1 on the list gives
    // it any later change of width.
    Splitter1->setSizes({261, ClientWidth - 261});
    Splitter1->setStretchFactor(1, 1);

    Bevel1 = new TBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->SetShape(TBevel::bsTopLine);
    editFileName = new TLabeledEdit(this);
    editFileName->setObjectName(QStringLiteral("editFileName"));
    editFileName->EditLabel()->setText(QStringLiteral("Name"));
    editFileName->SetLabelPosition(TLabeledEdit::lpLeft);
    // The filter catches key releases in the name field, so that typing clears the list's
    // selection.
    editFileName->installEventFilter(this);
    ComboBoxFilter = new TComboBox(this);
    ComboBoxFilter->setObjectName(QStringLiteral("ComboBoxFilter"));
    ComboBoxFilter->SetStyle(TComboBox::csDropDownList);
    btnOk = new TButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->SetCaption(QStringLiteral("Ok"));
    btnOk->setDefault(true);
    btnCancel = new TButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetCaption(QStringLiteral("Cancel"));
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(ClientWidth);

    LumCustom = new TLumCustom(this);
    LumCustom->setObjectName(QStringLiteral("LumCustom"));
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    layoutControls();

    connect(ShapeTopBar, &TShape::MouseDown, this, &TLumFileDialogForm::ShapeTopBarMouseDown);
    connect(LabelTitle, &TLabel::MouseDown, this, &TLumFileDialogForm::ShapeTopBarMouseDown);
    connect(ShellTreeView1, &TShellTreeView::Change, this, &TLumFileDialogForm::ShellTreeView1Change);
    // The tree reads folders in the background: the siblings that arrive
    // and are sorted in above the chosen folder push it out of view.
    QFileSystemModel* folders = ShellTreeView1->FileSystemModel();
    // Queued, so scrollTo runs after the view has handled the model change rather than against its
    // old row positions.
    connect(folders, &QAbstractItemModel::rowsInserted, this, &TLumFileDialogForm::keepFolderInView,
            Qt::QueuedConnection);
    connect(folders, &QAbstractItemModel::layoutChanged, this, &TLumFileDialogForm::keepFolderInView,
            Qt::QueuedConnection);
    connect(folders, &QFileSystemModel::directoryLoaded, this, &TLumFileDialogForm::keepFolderInView,
            Qt::QueuedConnection);
    // actionTriggered comes from the user's own use of the scroll bar, not from scrollTo, so the
    // window's own scrolling does not clear the flag.
    connect(ShellTreeView1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_keepFolderInView = false; });
    ShellTreeView1->viewport()->installEventFilter(this);
    connect(VTFiles, &QTreeWidget::currentItemChanged, this, &TLumFileDialogForm::VTFilesChange);
    connect(VTFiles, &QTreeWidget::itemDoubleClicked, this, &TLumFileDialogForm::VTFilesDblClick);
    connect(editFileName, &QLineEdit::textChanged, this, &TLumFileDialogForm::editFileNameChange);
    // Enter in the name field confirms, as in every file dialog, when the
    // name can be taken; otherwise it does nothing.
    connect(editFileName, &QLineEdit::returnPressed, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    connect(ComboBoxFilter, &TComboBox::Click, this, &TLumFileDialogForm::ComboBoxFilterChange);
    connect(btnOk, &QPushButton::clicked, this, &TLumFileDialogForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TLumFileDialogForm::btnCancelClick);
}

void TLumFileDialogForm::layoutControls()
{
    // At the designed 805 by 590: status bar at 570, buttons at 537 (Cancel x 718, OK x 635), name
    // row at 504, filter 241 wide at x 552, name field 484 wide at x 60, bevel at 494, panel 455
    // high.
    const int w = width();
    const int h = height();
    ShapeTopBar->setGeometry(0, 0, w, TopBarHeight);
    LabelTitle->setGeometry(12, 8, std::max(0, w - 24), 22);
    const int statusTop = h - 20;
    StatusBar1->setGeometry(0, statusTop, w, 20);
    const int buttonTop = statusTop - 33;
    btnCancel->setGeometry(w - 87, buttonTop, 75, 25);
    btnOk->setGeometry(w - 170, buttonTop, 75, 25);
    const int nameTop = buttonTop - 33;
    // A third of the width, kept between 60 and 241 pixels.
    const int filterWidth = std::min(241, std::max(60, w / 3));
    ComboBoxFilter->setGeometry(w - 12 - filterWidth, nameTop, filterWidth, 23);
    // The field starts at 60 to leave room for its label on the left, and is never narrower than
    // 40.
    editFileName->setGeometry(60, nameTop, std::max(40, w - 12 - filterWidth - 8 - 60), 23);
    Bevel1->setGeometry(0, nameTop - 10, w, 2);
    Panel1->setGeometry(0, TopBarHeight, w, std::max(0, nameTop - 12 - TopBarHeight));
}

void TLumFileDialogForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    layoutControls();
}

void TLumFileDialogForm::FormCreate()
{
    // Resets every field the component may set, so a window shown without settings starts from
    // known values.
    m_bMultiSelect = false;
    m_Files.clear();
    m_lstFilter.clear();
    m_bSaveMode = false;
    m_strTitle.clear();
    m_strFileName.clear();
    // The original's "c:\": the root of the file system.
    m_strInitalDir = QDir::rootPath();
    m_iFilterIndex = 0;
    // The filter text pairs a description with a mask, here a single pair.
    m_strFilter = QStringLiteral("Any file|*.*");
    SetSegoeFonts(this);
    LumCustom->LoadCustomFile(QString(), false);
    // Only without desktop composition does the top bar take the customised title colour,
    // converted from its stored BGR order; otherwise it stays black.
    if (!IsCompositionEnabled()) {
        const QColor c = ColorFromBGR(LumCustom->Colors()->fColorTitleBegin);
        ShapeTopBar->SetBrushColor(c);
        ShapeTopBar->SetPenColor(c);
    }
}

void TLumFileDialogForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // A spontaneous show, such as one sent by the window system, does not rerun FormShow, which
    // would reset the filter, the name and the folder.
    if (!event->spontaneous())
        FormShow();
}

void TLumFileDialogForm::FormShow()
{
    CenterOnScreen();

    // Set here and not at creation because the component sets m_bMultiSelect after the window is
    // built.
    VTFiles->setSelectionMode(m_bMultiSelect ? QAbstractItemView::ExtendedSelection :
                                               QAbstractItemView::SingleSelection);

    m_german = germanSystem();
    if (m_german) {
        btnCancel->SetCaption(QStringLiteral("Abbrechen"));
        btnOk->SetCaption(m_bSaveMode ? QStringLiteral("Speichern") : QStringLiteral("\u00D6ffnen"));
    } else {
        btnOk->SetCaption(m_bSaveMode ? QStringLiteral("Save") : QStringLiteral("Open"));
        btnCancel->SetCaption(QStringLiteral("Cancel"));
    }

    m_strFileMask = QStringLiteral("*.*");
    ComboBoxFilter->Clear();
    m_lstFilter.clear();
    // Rebuilds the combo and m_lstFilter side by side, so combo item i uses mask i.
    for (const TFileFilterItem& item : ParseFileFilter(m_strFilter)) {
        ComboBoxFilter->AddItem(item.Description);
        m_lstFilter.append(item.Mask);
    }
    if (m_lstFilter.isEmpty()) {
        m_iFilterIndex = 0;
    } else {
        // The index is 1-based. With two entries, an index of 0 or 3 becomes 1, selecting combo
        // item 0 and its mask. Without entries the mask stays "*.*" and the index 0.
        if (m_iFilterIndex < 1 || m_iFilterIndex > m_lstFilter.size())
            m_iFilterIndex = 1;
        ComboBoxFilter->SetItemIndex(m_iFilterIndex - 1);
        m_strFileMask = m_lstFilter.at(m_iFilterIndex - 1);
    }

    // The window caption repeats the OK button's text.
    SetCaption(btnOk->Caption());
    // With one entry or none there is nothing to choose, and ComboBoxFilterChange ignores a
    // disabled combo.
    ComboBoxFilter->setEnabled(ComboBoxFilter->count() > 1);
    LabelTitle->SetCaption(m_strTitle);
    {
        // Blocked so that setting the name does not run UpdateOkButton before a folder is chosen.
        // The list fill below runs it anyway.
        const QSignalBlocker block(editFileName);
        editFileName->SetText(m_strFileName);
    }

    // A start folder that is not a folder (gone, or a file): the nearest
    // folder above it that exists, else the root.
    QString start = m_strInitalDir.isEmpty() ? QDir::rootPath() : m_strInitalDir;
    QFileInfo info(start);
    // Walks upward: for "/home/u/gone/x.txt" it tries "/home/u/gone", then "/home/u". It stops at
    // the root, whose parent path is itself.
    while (!info.isDir()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    // The root is the last resort when the folder found cannot be selected in the tree.
    if (!SelectFolder(info.absoluteFilePath()))
        SelectFolder(QDir::rootPath());
    unsetCursor();
}

bool TLumFileDialogForm::SelectFolder(const QString& path)
{
    const QString before = ShellTreeView1->SelectedPath();
    if (!ShellTreeView1->SetSelectedPath(path))
        return false;
    // Set before the tree fills in the background, so the queued keepFolderInView calls scroll to
    // this folder.
    m_keepFolderInView = true;
    // Selecting the folder that is already selected changes nothing in the
    // tree; the list is filled again all the same.
    if (ShellTreeView1->SelectedPath() == before)
        ShellTreeView1Change(before);
    return true;
}

void TLumFileDialogForm::keepFolderInView()
{
    // Scrolls only until the user has worked the tree, so their own scrolling is not undone.
    const QModelIndex current = ShellTreeView1->currentIndex();
    if (m_keepFolderInView && current.isValid())
        ShellTreeView1->scrollTo(current);
}

void TLumFileDialogForm::ShellTreeView1Change(const QString& path)
{
    m_selectedFolder = path;
    FillFileList();
}

bool TLumFileDialogForm::folderUsable() const
{
    return !m_selectedFolder.isEmpty() && m_folderError.isEmpty();
}

void TLumFileDialogForm::FillFileList()
{
    // Items are cleared before the icons, so no entry is left pointing into a cleared image list.
    VTFiles->clear();
    ImageList1.clear();
    m_folderError.clear();

    const QString folder = m_selectedFolder;
    // The status bar shows the folder with a trailing delimiter, followed by the error if there is
    // one.
    QString status = folder.isEmpty() ? QString() : AddPathDelimiter(folder);
    const QFileInfo info(folder);
    if (folder.isEmpty()) {
        m_folderError = m_german ? QStringLiteral("Kein Ordner gew\u00E4hlt") : QStringLiteral("No folder selected");
    } else if (!info.exists()) {
        m_folderError = m_german ? QStringLiteral("Ordner nicht gefunden") : QStringLiteral("Folder not found");
    } else if (!info.isDir()) {
        m_folderError = m_german ? QStringLiteral("Kein Ordner") : QStringLiteral("Not a folder");
    } else if (!info.isReadable() || !info.isExecutable()) {
        m_folderError = m_german ? QStringLiteral("Ordner kann nicht gelesen werden") :
                                   QStringLiteral("Folder cannot be read");
    }

    if (m_folderError.isEmpty()) {
        const QStringList patterns = SplitFileMask(m_strFileMask);
        // The wait cursor covers only the listing and is restored right after it. The error branch
        // never sets it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // One lookup a file: hashed with texthash, as Qt's hash of a short
        // text such as an extension is dear on some machines.
        std::unordered_map<QString, int, texthash::UnitsHash, texthash::UnitsEqual> imageOfKind;
        QList<QTreeWidgetItem*> items;
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QFileInfo file = it.nextFileInfo();
            const QString name = file.fileName();
            // Names starting with a dot are skipped as well, then any name that no pattern of the
            // current mask matches.
            if (name.startsWith(u'.') || !MatchesFileMask(name, patterns))
                continue;
            // Each kind gets one icon, loaded on first sight. Three ".jpg" files and one ".txt"
            // file give two icons, at indices 0 and 1, shared by the entries.
            const QString kind = FileKindIcons::KindOf(name);
            auto image = imageOfKind.find(kind);
            if (image == imageOfKind.end()) {
                ImageList1.append(m_icons.IconForKind(kind));
                image = imageOfKind.emplace(kind, int(ImageList1.size()) - 1).first;
            }
            items.append(new FileListItem(this, name, file.size(), image->second));
        }
        // Added in one batch rather than one by one.
        VTFiles->addTopLevelItems(items);
        QApplication::restoreOverrideCursor();
    } else {
        status += QStringLiteral(" \u2013 ") + m_folderError;
    }
    StatusBar1->SetPanelText(0, status);
    // A new folder or mask can make the typed name valid or invalid, so the button is checked
    // again.
    UpdateOkButton();
}

void TLumFileDialogForm::UpdateOkButton()
{
    // Only the part after the last delimiter counts: " ../x/report.txt " becomes "report.txt"
    // before cleaning.
    const QString name = CleanFileName(fileNamePart(editFileName->text().trimmed()));
    bool ok = folderUsable() && !name.isEmpty() && name != u"." && name != u"..";
    QString path;
    if (ok) {
        path = AddPathDelimiter(m_selectedFolder) + name;
        const QFileInfo target(path);
        // A folder of that name is never the file asked for.
        ok = m_bSaveMode ? !target.isDir() : target.isFile();
    }
    btnOk->setEnabled(ok);
    // The path is kept only when OK is enabled, so a stale path can only sit behind a disabled
    // button.
    if (ok)
        m_strFileName = path;
}

QString TLumFileDialogForm::VTFilesGetText(const QTreeWidgetItem* node, int column) const
{
    // The cast holds because FillFileList adds only FileListItem entries.
    const auto* entry = static_cast<const FileListItem*>(node);
    if (column == 0)
        return entry->Name;
    if (column == 1)
        return FormatFileSize(entry->Size);
    return QString();
}

int TLumFileDialogForm::VTFilesGetImageIndex(const QTreeWidgetItem* node) const
{
    return static_cast<const FileListItem*>(node)->ImageIndex;
}

QIcon TLumFileDialogForm::ImageListIcon(int index) const
{
    // An index outside the list gives an empty icon.
    return index >= 0 && index < ImageList1.size() ? ImageList1.at(index) : QIcon();
}

void TLumFileDialogForm::VTFilesChange()
{
    QTreeWidgetItem* current = VTFiles->currentItem();
    // Copying the name fires textChanged, which rechecks the OK button through editFileNameChange.
    if (current)
        editFileName->SetText(static_cast<const FileListItem*>(current)->Name);
}

void TLumFileDialogForm::VTFilesDblClick()
{
    // A double click confirms only with exactly one entry selected and the name accepted.
    if (VTFiles->selectedItems().size() == 1 && btnOk->isEnabled())
        btnOk->click();
}

void TLumFileDialogForm::editFileNameChange()
{
    UpdateOkButton();
}

void TLumFileDialogForm::editFileNameKeyUp()
{
    // Typing clears the selection, so that btnOkClick takes the typed name rather than the
    // selected entries.
    VTFiles->clearSelection();
}

bool TLumFileDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editFileName && event->type() == QEvent::KeyRelease)
        editFileNameKeyUp();
    // The user works the tree: from now on it shows what the user makes it.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
        && watched == ShellTreeView1->viewport())
        m_keepFolderInView = false;
    return QWidget::eventFilter(watched, event);
}

void TLumFileDialogForm::ComboBoxFilterChange()
{
    const int index = ComboBoxFilter->ItemIndex();
    // A disabled combo or no valid item changes nothing.
    if (!ComboBoxFilter->isEnabled() || index < 0 || index >= m_lstFilter.size())
        return;
    // Choosing the same mask again does not refill the list.
    if (m_lstFilter.at(index) == m_strFileMask)
        return;
    m_strFileMask = m_lstFilter.at(index);
    // Stored 1-based, as FormShow expects.
    m_iFilterIndex = index + 1;
    FillFileList();
}

void TLumFileDialogForm::btnOkClick()
{
    // Guards direct calls: the button's own click and the Enter key both require it to be enabled.
    if (!btnOk->isEnabled())
        return;
    m_Files.clear();
    // With multi-select, every selected entry is taken in list order as a full path.
    if (m_bMultiSelect) {
        for (int i = 0; i < VTFiles->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = VTFiles->topLevelItem(i);
            if (item->isSelected())
                m_Files.append(AddPathDelimiter(m_selectedFolder) + static_cast<FileListItem*>(item)->Name);
        }
    }
    // A typed name with nothing selected is the one file chosen.
    if (m_Files.isEmpty())
        m_Files.append(m_strFileName);
    // Setting the modal result ends the window's modal run with OK.
    SetModalResult(mrOk);
}

void TLumFileDialogForm::btnCancelClick()
{
    SetModalResult(mrCancel);
}

void TLumFileDialogForm::ShapeTopBarMouseDown()
{
    // A widget holding the mouse grab is released first, so the system move can take the pointer.
    // Pressing the bar or its title then drags the window.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}
