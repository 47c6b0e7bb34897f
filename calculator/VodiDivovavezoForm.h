#pragma once

class QKeyEvent;
class QScrollArea;

#include "lens/VizaDaziulate.h"
#include "planner/model/PlanCamera.h"
#include "platform/vcl/Form.h"

#include <QFont>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class TBevel;
class TComboBox;
class TImage;
class TLumCustom;
class TLumTranslator;
class TMyVars;
class TLabel;
class TMyTrackBar;
class TNotebook;
class TPlannerForm;
class TSpeedButton;
class TPageControl;
class TShape;
class TSpinEdit;
class TStatusBar;
class TTabSheet;

enum TVizaDaziMode : std::uint8_t {
    lmObjectiveSize = 0,
    lmObjectiveSizeFixed,
    lmObjectiveSizeRange,
};

// The calculator window. The owner may set m_dFocalLengthMin/Max,
// m_ChipForced and m_bShowCopyright between creation and showing; every
// showing picks the mode from them and computes once, and from then on every
// change of an input recomputes everything in Calculate.
class TVodiDivovavezoForm : public TForm {
    Q_OBJECT
public:
    explicit TVodiDivovavezoForm(QWidget* parent = nullptr);
    ~TVodiDivovavezoForm() override;

    bool m_bShowCopyright = true;
    double m_dFocalLengthMin = 0;
    double m_dFocalLengthMax = 0;
    TCameraChipSize m_ChipForced = ccsNONE;

    TVizaDaziMode CalcMode() const { return m_CalcMode; }
    bool ChangeAllowed() const { return m_bChangeAllowed; }
    // The language files applied when the window was shown, in order,
    // joined by ", ".
    QString AppliedLanguageFile() const { return m_appliedLanguageFile; }
    // The language files for the next showing, looked up before the window
    // was made (SettingsWarmUp); a showing without them looks them up.
    void UseLanguageFiles(const QStringList& files) { m_foundLanguageFiles = files; }

    // The inputs as a camera of a plan: chip, resolution and distance, with
    // the scene width, or the fixed or zoom lens the window was given.
    planner::PlanCamera CurrentCamera() const;
    // The camera plan window that ButtonPlan opened, while it is open.
    TPlannerForm* PlanForm() const;

    // Controls, named as in the window definition.
    TShape* ShapeTopBar = nullptr;
    TLabel* LabelTitle = nullptr;
    TSpeedButton* ButtonPlan = nullptr; // opens the camera plan window
    TPageControl* PageControl1 = nullptr;
    TTabSheet* Objective = nullptr;
    TLabel* LabelChipsize = nullptr;
    TComboBox* ComboBoxChipsize = nullptr;
    TLabel* LabelResolution = nullptr;
    TComboBox* ComboBoxRes = nullptr;
    TLabel* LabelDistance = nullptr;
    TSpinEdit* SpinEditDistance = nullptr;
    TLabel* LabelMeter = nullptr;
    TLabel* LabelWidth = nullptr;
    TSpinEdit* SpinEditWidth = nullptr;
    TLabel* LabelMeter2 = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel2 = nullptr;
    TNotebook* NotebookObjective = nullptr;
    TLabel* LabelObjective = nullptr;
    TLabel* LabelResultObjective = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* LabelFocalMin = nullptr;
    TMyTrackBar* ZoomTrackBar = nullptr;
    TLabel* LabelFocalMax = nullptr;
    TLabel* LabelResultTrackMM = nullptr;
    TLabel* LabelFixedObjective = nullptr;
    TLabel* LabelFixObjective = nullptr;
    TLabel* LabelViewAngle = nullptr;
    TLabel* LabelResultAngle = nullptr;
    TLabel* LabelPPM = nullptr;
    TLabel* LabelResultPPM = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    TImage* Image5 = nullptr;
    TLabel* LabelGroupOf = nullptr;
    TLabel* LabelSinglePerson = nullptr;
    TLabel* LabelFace = nullptr;
    TLabel* LabelHighDetails = nullptr;
    TLabel* LabelPlate = nullptr;
    TShape* ShapeGroup = nullptr;
    TShape* ShapePerson = nullptr;
    TShape* ShapeFace = nullptr;
    TShape* ShapeDetails = nullptr;
    TShape* ShapePlate = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TLabel* LabelCompany = nullptr;
    TLabel* LabelStreet = nullptr;
    TLabel* LabelCity = nullptr;
    TLabel* LabelEMAil = nullptr;
    TLabel* LabelPhone = nullptr;
    TLabel* LabelUrl = nullptr;
    TImage* Image6 = nullptr;
    TImage* Image7 = nullptr;
    TImage* Image8 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // Non-visual components: branding, translator, translatable free texts.
    TLumCustom* LumCustom1 = nullptr;
    TLumTranslator* LumTranslator1 = nullptr;
    TMyVars* MyVars1 = nullptr;

    // The words a bar's verdict is read as, in the language the window
    // shows (free texts 1 to 3 of MyVars1).
    QString VerdictText(TScenarioRating rating) const;

    // The bar colours.
    static const QColor ScenarioGreen;
    static const QColor ScenarioYellow;
    static const QColor ScenarioRed;

    // Locale number format with thousands separators and a fixed number of
    // decimals, as the result labels show it.
    static QString FormatNumber(double value, int decimals);
    // The window's font, which its components inherit.
    static QFont BaseFont();
    // The title's font.
    static QFont TitleFont();
    // The fonts the window asks for by family (the base font and the
    // title's), for looking them up before it is made.
    static QList<QFont> FamilyFonts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createObjectivePage();
    void createCopyrightPage();
    void layoutFocalRange();
    void applyPictures(qreal scale);
    // Makes the window no larger than its screen's free area; what does not
    // fit then scrolls.
    void fitToScreen();

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void ComboBoxChipsizeClick();
    void ComboBoxResClick();
    void SpinEditDistanceChange();
    void SpinEditWidthChange();
    void ZoomTrackBarChange();
    void SpinEditKeyPress(QChar& key);
    void LabelTitleMouseDown();
    void LabelEMAilClick();
    void LabelUrlClick();
    void ButtonPlanClick();

    void Calculate(std::uint8_t Trigger);
    bool m_bPlaced = false;
    static TScenarioRating SetScenarioBar(TShape* Shape, int PixelPerMeter, int Minimum, int Good);
    // The names a screen reader gives the pictures and the bars, in the
    // language the window shows: after the language files and every result.
    void updateAccessibleTexts();
    std::array<TScenarioRating, ScenarioCount> m_ratings{};

    bool m_bChangeAllowed = true;
    // Ctrl+T is down: T was pressed while Ctrl was held, and neither key has
    // been let go since.
    QString m_appliedLanguageFile;
    std::optional<QStringList> m_foundLanguageFiles;
    std::unique_ptr<TVizaDaziulate> m_VizaDazi;
    QPointer<TPlannerForm> m_planForm;
    TVizaDaziMode m_CalcMode = lmObjectiveSize;
    qreal m_pictureScale = 0;
    QScrollArea* m_scroll = nullptr;
};
