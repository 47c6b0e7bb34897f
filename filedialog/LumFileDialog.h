#pragma once

#include <QObject>
#include <QStringList>

class QFileDialog;
class TLumFileDialogForm;

enum TLumFileDialogTyp {
    dtOpen,
    dtSave,
    dtSavePicture,
    dtOpenPicture
};

// Which window Execute shows: the suite's own while its shell program runs,
// the desktop's standard dialog otherwise. Tests and screenshots force one.
enum class TFileDialogChoice {
    Automatic,
    OwnWindow,
    Desktop
};

// Asks the user for files to open or for a name to save under.
class TLumFileDialog : public QObject {
    Q_OBJECT
public:
    explicit TLumFileDialog(QObject* owner = nullptr);
    ~TLumFileDialog() override;

    bool AllowMultiSelect() const { return m_bMultiSelect; }
    void SetAllowMultiSelect(bool value) { m_bMultiSelect = value; }
    const QStringList& Files() const { return m_Files; }
    TLumFileDialogTyp DialogType() const { return m_DialogType; }
    void SetDialogType(TLumFileDialogTyp value) { m_DialogType = value; }
    QString DefaultExt() const { return m_strDefaultExt; }
    void SetDefaultExt(const QString& value) { m_strDefaultExt = value; }
    QString FileName() const { return m_strFileName; }
    void SetFileName(const QString& value) { m_strFileName = value; }
    QString InitialDir() const { return m_strInitialDir; }
    void SetInitialDir(const QString& value) { m_strInitialDir = value; }
    QString Filter() const { return m_strFilter; }
    void SetFilter(const QString& value) { m_strFilter = value; }
    QString Title() const { return m_strTitle; }
    void SetTitle(const QString& value) { m_strTitle = value; }
    int FilterIndex() const { return m_iFilterIndex; }
    void SetFilterIndex(int value) { m_iFilterIndex = value; }
    // Whether the desktop's save dialog asks before an existing file is
    // replaced. A caller that adds to the file instead asks its own question.
    bool OverwritePrompt() const { return m_bOverwritePrompt; }
    void SetOverwritePrompt(bool value) { m_bOverwritePrompt = value; }

    // Shows the dialog of DialogType; true when the user confirmed. Then
    // Files, FileName and FilterIndex hold the choice; otherwise only Files
    // is emptied.
    bool Execute();
    bool Execute(TLumFileDialogTyp Dialog);

    // The name with DefaultExt added where a save dialog's name has no
    // extension; a leading "." of DefaultExt is dropped for good.
    QString ApplyDefaultExt(const QString& name);

    static void SetChoice(TFileDialogChoice choice);
    static TFileDialogChoice Choice();
    // Whether Execute shows the suite's own window now.
    static bool UsesOwnWindow();

    // The window while it is shown (the own window or the desktop's).
    QWidget* Window() const { return m_window; }

private:
    bool executeOwnWindow();
    bool executeDesktop();
    bool saveMode() const { return m_DialogType == dtSave || m_DialogType == dtSavePicture; }

    QWidget* m_window = nullptr;
    bool m_bMultiSelect = false;
    QStringList m_Files;
    TLumFileDialogTyp m_DialogType = dtOpen;
    QString m_strDefaultExt;
    QString m_strFileName;
    QString m_strInitialDir;
    QString m_strFilter = QStringLiteral("*.*");
    QString m_strTitle;
    int m_iFilterIndex = 0;
    bool m_bOverwritePrompt = true;
};
