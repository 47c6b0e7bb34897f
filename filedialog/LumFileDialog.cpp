#include "filedialog/LumFileDialog.h"

#include "filedialog/FileMask.h"
#include "filedialog/LumFileDialogForm.h"
#include "platform/shell/RegularFile.h"
#include "utilities/Processes.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <memory>

namespace {

TFileDialogChoice g_choice = TFileDialogChoice::Automatic;

// Restores the pointer to the shown window when Execute leaves.
struct WindowGuard {
    QWidget*& window;
    ~WindowGuard() { window = nullptr; }
};

// A filter item as the desktop's dialog reads it: the description, then the
// patterns in brackets (which the dialog is told to hide). "*.*" means every
// file, as it does in the masks the program is given.
QString desktopFilter(const TFileFilterItem& item)
{
    QStringList patterns = SplitFileMask(item.Mask);
    for (QString& p : patterns) {
        if (p == u"*.*")
            p = QStringLiteral("*");
    }
    const QString description = item.Description.isEmpty() ? item.Mask : item.Description;
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// A picture preview beside the file list of the picture dialogs.
void addPreview(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        // Opened as a regular file or not at all: a FIFO the user merely
        // points at would otherwise hang the dialog.
        QFile file;
        if (!shell::OpenRegularFile(file, path)) {
            preview->setPixmap(QPixmap());
            return;
        }
        QImageReader reader(&file);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(preview->size() - QSize(8, 8), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    });
}

// Picture dialogs come up large, in the middle of the primary screen.
void placePictureDialog(QFileDialog& dialog)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    dialog.resize(840, 600);
    dialog.move(area.left() + area.width() / 2 - 425, area.top() + area.height() / 2 - 320);
    dialog.setViewMode(QFileDialog::List);
}

} // namespace

TLumFileDialog::TLumFileDialog(QObject* owner) : QObject(owner) { }

TLumFileDialog::~TLumFileDialog() = default;

void TLumFileDialog::SetChoice(TFileDialogChoice choice)
{
    g_choice = choice;
}

TFileDialogChoice TLumFileDialog::Choice()
{
    return g_choice;
}

bool TLumFileDialog::UsesOwnWindow()
{
    switch (g_choice) {
    case TFileDialogChoice::OwnWindow:
        return true;
    case TFileDialogChoice::Desktop:
        return false;
    case TFileDialogChoice::Automatic:
        break;
    }
    return IsTamselRunning();
}

bool TLumFileDialog::Execute(TLumFileDialogTyp Dialog)
{
    m_DialogType = Dialog;
    return Execute();
}

bool TLumFileDialog::Execute()
{
    m_Files.clear();
    return UsesOwnWindow() ? executeOwnWindow() : executeDesktop();
}

QString TLumFileDialog::ApplyDefaultExt(const QString& name)
{
    if (!saveMode())
        return name;
    if (m_strDefaultExt.startsWith(u'.'))
        m_strDefaultExt.remove(0, 1);
    if (m_strDefaultExt.isEmpty())
        return name;
    // The extension is what follows the last "." of the file-name part.
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > slash)
        return name;
    return name + u'.' + m_strDefaultExt;
}

bool TLumFileDialog::executeOwnWindow()
{
    auto form = std::make_unique<TLumFileDialogForm>(qobject_cast<QWidget*>(parent()));
    form->m_bMultiSelect = m_bMultiSelect;
    form->m_strFilter = m_strFilter;
    form->m_strTitle = m_strTitle;
    form->m_strInitalDir = m_strInitialDir;
    form->m_strFileName = m_strFileName;
    form->m_iFilterIndex = m_iFilterIndex;
    form->m_bSaveMode = saveMode();
    m_window = form.get();
    WindowGuard guard{m_window};
    if (form->ShowModal() != TForm::mrOk)
        return false;
    m_strFileName = ApplyDefaultExt(form->m_strFileName);
    m_Files = form->m_Files;
    m_iFilterIndex = form->m_iFilterIndex;
    return true;
}

bool TLumFileDialog::executeDesktop()
{
    QFileDialog dialog(QApplication::activeWindow(), m_strTitle);
    dialog.setObjectName(QStringLiteral("LumDesktopFileDialog"));
    const bool pictures = m_DialogType == dtOpenPicture || m_DialogType == dtSavePicture;
    if (saveMode()) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !m_bOverwritePrompt);
        // Only a name to save under gets the extension; an open dialog with
        // one would refuse files that have none.
        QString ext = m_strDefaultExt;
        if (ext.startsWith(u'.'))
            ext.remove(0, 1);
        dialog.setDefaultSuffix(ext);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(m_bMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    QStringList filters;
    QStringList descriptions;
    for (const TFileFilterItem& item : ParseFileFilter(m_strFilter)) {
        filters.append(desktopFilter(item));
        descriptions.append(filters.last().left(filters.last().lastIndexOf(QStringLiteral(" ("))).trimmed());
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(
            filters.at(m_iFilterIndex >= 1 && m_iFilterIndex <= filters.size() ? m_iFilterIndex - 1 : 0));
    }
    if (!m_strInitialDir.isEmpty())
        dialog.setDirectory(m_strInitialDir);
    if (!m_strFileName.isEmpty())
        dialog.selectFile(m_strFileName);
    if (pictures) {
        // The desktop's own dialog has no room for a preview.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        addPreview(dialog);
        placePictureDialog(dialog);
        connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog] { placePictureDialog(dialog); });
    }
    m_window = &dialog;
    WindowGuard guard{m_window};
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    m_Files = chosen;
    m_strFileName = ApplyDefaultExt(chosen.first());
    // The dialog names the chosen filter with or without its patterns.
    const QString chosenFilter = dialog.selectedNameFilter();
    qsizetype index = filters.indexOf(chosenFilter);
    if (index < 0)
        index = descriptions.indexOf(chosenFilter.trimmed());
    if (index >= 0)
        m_iFilterIndex = int(index) + 1;
    return true;
}
