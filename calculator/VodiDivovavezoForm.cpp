#include "calculator/VodiDivovavezoForm.h"

#include "calculator/MyTrackBar.h"
#include "calculator/ScenarioPictures.h"
#include "customisation/LumCustom.h"
#include "planner/window/PlannerForm.h"
#include "platform/vcl/Bevel.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Notebook.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/SpinEdit.h"
#include "platform/vcl/StatusBar.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslator.h"
#include "translation/MyVars.h"
#include "translation/TranslatorShortcut.h"
#include "utilities/Fonts.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QWindow>
#include <cmath>
#include <utility>

const QColor TVodiDivovavezoForm::ScenarioGreen = QColor(0, 221, 0);
const QColor TVodiDivovavezoForm::ScenarioYellow = QColor(255, 255, 0);
const QColor TVodiDivovavezoForm::ScenarioRed = QColor(255, 0, 0);

namespace {

const QString kNoLiability = QStringLiteral("Information is supplied without liability");
// The free texts of MyVars1 after the notice, in this order.
const QString kVerdictWords[] = {QStringLiteral("too little"), QStringLiteral("just enough"), QStringLiteral("good")};
const QString kMailIcon = QStringLiteral("E-mail");
const QString kPhoneIcon = QStringLiteral("Telephone");
const QString kWebIcon = QStringLiteral("Website");
constexpr int VerdictVar = 1; // good, just enough, too little from here
constexpr int IconVar = 4; // e-mail, telephone, website from here

// A caption as read aloud: without the access key's "&".
QString spoken(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&')
                ++i;
            else
                continue;
        }
        out.append(caption.at(i) == u'\n' ? QChar(u' ') : caption.at(i));
    }
    return out.simplified();
}

template<typename T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* c = new T(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    return c;
}

TLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* l = make<TLabel>(parent, name, x, y, w, h);
    l->SetCaption(caption);
    return l;
}

QFont pixelFont(const QFont& base, int pixels, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

TShape* makeShape(QWidget* parent, const char* name, int x, int y, int w, int h, const QColor& color)
{
    auto* s = make<TShape>(parent, name, x, y, w, h);
    s->SetBrushColor(color);
    s->SetPenColor(color);
    return s;
}

// An integer from a field's text; anything else counts as 1.
double fieldNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::fabs(double(v)) : 1.0;
}

} // namespace

QFont TVodiDivovavezoForm::BaseFont()
{
    QFont base(QStringLiteral("Tahoma"));
    base.setPixelSize(11);
    return base;
}

QFont TVodiDivovavezoForm::TitleFont()
{
    QFont title(QStringLiteral("Segoe UI"));
    title.setPixelSize(16);
    title.setBold(true);
    return title;
}

QList<QFont> TVodiDivovavezoForm::FamilyFonts()
{
    return {BaseFont(), TitleFont()};
}

TVodiDivovavezoForm::TVodiDivovavezoForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("VodiDivovavezoForm"));
    // The window is built while the application's font is the window's own:
    // the line edits inside the spin edits lay out their text in the
    // application's font as they are made, before the window's font reaches
    // them, and loading a second font for that alone cost a twentieth of the
    // start. Windows made later keep the application's font.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(BaseFont());
    createControls();
    QApplication::setFont(applicationFont);
    FormCreate();
}

TVodiDivovavezoForm::~TVodiDivovavezoForm()
{
    // While the window is taken apart its fields still report changes (a
    // field that loses the focus clamps its text); by then there is no
    // calculator window left to answer them.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    SpinEditDistance->OnKeyPress = nullptr;
    SpinEditWidth->OnKeyPress = nullptr;
    FormDestroy();
    // The plan window goes with the calculator that opened it, as it does
    // when the program ends.
    delete m_planForm.data();
}

QString TVodiDivovavezoForm::FormatNumber(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // At most 15 significant digits; beyond that the fixed format would
    // invent digits, so switch to the exponent form as the original did.
    if (std::isfinite(value) && std::fabs(value) >= 1e15)
        return locale.toString(value, 'g', 15);
    return locale.toString(value, 'f', decimals);
}

void TVodiDivovavezoForm::createControls()
{
    SetCaption(QStringLiteral("Focimo"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetFixedClientSize(503, 401);
    const QFont base = BaseFont();
    setFont(base);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);

    ShapeTopBar = makeShape(this, "ShapeTopBar", 0, 0, 503, 37, Qt::black);
    LabelTitle = makeLabel(this, "LabelTitle", QStringLiteral("Focimo"), 12, 8, 300, 22);
    LabelTitle->setFont(TitleFont());
    LabelTitle->SetFontColor(Qt::white);
    // A small flat button at the right end of the bar, clear of the title.
    ButtonPlan = make<TSpeedButton>(this, "ButtonPlan", 503 - 8 - 92, 8, 92, 22);
    ButtonPlan->SetCaption(QStringLiteral("Camera &plan"));
    ButtonPlan->setAutoRaise(true);
    ButtonPlan->setCursor(Qt::PointingHandCursor);
    // Unlike other speed buttons this one is reached with Tab too, and shows
    // it has the focus.
    ButtonPlan->setFocusPolicy(Qt::StrongFocus);
    ButtonPlan->setStyleSheet(
        QStringLiteral("QToolButton { color: white; background: black; border: 1px solid #606060; }"
                       "QToolButton:hover { background: #303030; }"
                       "QToolButton:focus { border: 1px solid white; }"));

    PageControl1 = make<TPageControl>(this, "PageControl1", 8, 43, 487, 333);
    PageControl1->SetTabWidth(120);
    Objective = PageControl1->AddPage(QStringLiteral("Objective"), QStringLiteral("Objective"));
    TabSheet1 = PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("Copyright"));
    createObjectivePage();
    createCopyrightPage();
    // Drawn for the screen's pixel density; a window shown on a screen of
    // another density takes the pictures for that one (showEvent).
    applyPictures(devicePixelRatioF());

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 381, 503, 20);
    StatusBar1->AddPanel(50);

    LumCustom1 = new TLumCustom(this);
    LumCustom1->setObjectName(QStringLiteral("LumCustom1"));
    // This program's own name stands for the placeholders of the language
    // files' title until a customisation file names another.
    LumCustom1->fProgramName = LumCustom1->fProgramNameShort = QStringLiteral("Focimo");
    LumTranslator1 = new TLumTranslator(this);
    LumTranslator1->setObjectName(QStringLiteral("LumTranslator1"));
    LumTranslator1->SetLumCustom(LumCustom1);
    LumTranslator1->SetProgramIdent(QStringLiteral("<FOCIMO>"));
    LumTranslator1->SetTranslatorLanguage(tlAutoDetect);
    LumTranslator1->SetPageControlBrowsing(true);
    LumTranslator1->SetProgramTitle(QStringLiteral("Deduvu Zavororuvi"));
    LumTranslator1->SetDefaultForm(this);
    MyVars1 = new TMyVars(this);
    MyVars1->setObjectName(QStringLiteral("MyVars1"));
    MyVars1->SetStrings({kNoLiability, kVerdictWords[srGreen], kVerdictWords[srYellow], kVerdictWords[srRed], kMailIcon,
                         kPhoneIcon, kWebIcon});
    MyVars1->SetLineBreaks(true);

    new TTranslatorShortcut(this, LumTranslator1);
    connect(LabelEMAil, &TLabel::Click, this, &TVodiDivovavezoForm::LabelEMAilClick);
    connect(LabelUrl, &TLabel::Click, this, &TVodiDivovavezoForm::LabelUrlClick);
    connect(ShapeTopBar, &TShape::MouseDown, this, &TVodiDivovavezoForm::LabelTitleMouseDown);
    connect(LabelTitle, &TLabel::MouseDown, this, &TVodiDivovavezoForm::LabelTitleMouseDown);
    connect(ButtonPlan, &QToolButton::clicked, this, &TVodiDivovavezoForm::ButtonPlanClick);
    connect(ComboBoxChipsize, &TComboBox::Click, this, &TVodiDivovavezoForm::ComboBoxChipsizeClick);
    connect(ComboBoxRes, &TComboBox::Click, this, &TVodiDivovavezoForm::ComboBoxResClick);
    connect(SpinEditDistance, &TSpinEdit::Change, this, &TVodiDivovavezoForm::SpinEditDistanceChange);
    connect(SpinEditWidth, &TSpinEdit::Change, this, &TVodiDivovavezoForm::SpinEditWidthChange);
    connect(ZoomTrackBar, &TMyTrackBar::Change, this, &TVodiDivovavezoForm::ZoomTrackBarChange);
    SpinEditDistance->OnKeyPress = [this](QChar& key) { SpinEditKeyPress(key); };
    SpinEditWidth->OnKeyPress = [this](QChar& key) { SpinEditKeyPress(key); };

    // The inputs in reading order, then the plan button, then the tabs.
    QWidget::setTabOrder(ComboBoxChipsize, ComboBoxRes);
    QWidget::setTabOrder(ComboBoxRes, SpinEditDistance);
    QWidget::setTabOrder(SpinEditDistance, SpinEditWidth);
    QWidget::setTabOrder(SpinEditWidth, ZoomTrackBar);
    QWidget::setTabOrder(ZoomTrackBar, ButtonPlan);
    QWidget::setTabOrder(ButtonPlan, PageControl1);
}

void TVodiDivovavezoForm::createObjectivePage()
{
    QWidget* page = Objective;
    const QFont base = font();

    // The labels carry access keys (Alt and the underlined letter) to
    // their fields, which also take their names for a screen reader.
    LabelChipsize = makeLabel(page, "LabelChipsize", QStringLiteral("&Chipsize"), 8, 18, 96, 14);
    ComboBoxChipsize = make<TComboBox>(page, "ComboBoxChipsize", 8, 34, 96, 24);
    ComboBoxChipsize->SetStyle(TComboBox::csDropDownList);
    ComboBoxChipsize->setFont(pixelFont(base, 13));
    LabelChipsize->setBuddy(ComboBoxChipsize);
    LabelResolution = makeLabel(page, "LabelResolution", QStringLiteral("&Resolution"), 112, 18, 104, 14);
    ComboBoxRes = make<TComboBox>(page, "ComboBoxRes", 112, 34, 104, 24);
    ComboBoxRes->SetStyle(TComboBox::csDropDownList);
    ComboBoxRes->setFont(pixelFont(base, 13));
    ComboBoxRes->SetItems({QStringLiteral("320x240"), QStringLiteral("384x288"), QStringLiteral("640x480")});
    LabelResolution->setBuddy(ComboBoxRes);

    LabelDistance = makeLabel(page, "LabelDistance", QStringLiteral("&Distance to object"), 226, 18, 138, 14);
    SpinEditDistance = make<TSpinEdit>(page, "SpinEditDistance", 226, 34, 56, 24);
    SpinEditDistance->SetMinValue(1);
    SpinEditDistance->SetMaxValue(999);
    SpinEditDistance->SetMaxLength(3);
    SpinEditDistance->SetValue(1);
    LabelDistance->setBuddy(SpinEditDistance);
    LabelMeter = makeLabel(page, "LabelMeter", QStringLiteral("Meter"), 286, 39, 70, 14);

    LabelWidth = makeLabel(page, "LabelWidth", QStringLiteral("Scene &Width"), 366, 18, 105, 14);
    SpinEditWidth = make<TSpinEdit>(page, "SpinEditWidth", 366, 34, 56, 24);
    SpinEditWidth->SetMinValue(1);
    SpinEditWidth->SetMaxValue(100);
    SpinEditWidth->SetMaxLength(3);
    SpinEditWidth->SetValue(1);
    LabelWidth->setBuddy(SpinEditWidth);
    LabelMeter2 = makeLabel(page, "LabelMeter2", QStringLiteral("Meter"), 426, 39, 50, 14);

    // Result band: light panel, darker boxes behind each result.
    Shape1 = makeShape(page, "Shape1", 0, 86, 479, 78, QColor(250, 250, 250));
    Shape2 = makeShape(page, "Shape2", 3, 96, 163, 60, QColor(234, 234, 234));
    Shape3 = makeShape(page, "Shape3", 172, 96, 304, 60, QColor(242, 242, 242));
    Bevel1 = make<TBevel>(page, "Bevel1", 0, 84, 479, 2);
    Bevel1->SetShape(TBevel::bsTopLine);
    Bevel2 = make<TBevel>(page, "Bevel2", 324, 100, 2, 52);
    Bevel2->SetShape(TBevel::bsLeftLine);

    NotebookObjective = make<TNotebook>(page, "NotebookObjective", 3, 96, 163, 60);
    NotebookObjective->setAutoFillBackground(false);
    QWidget* required = NotebookObjective->AddPage(QStringLiteral("Required"));
    QWidget* range = NotebookObjective->AddPage(QStringLiteral("Range"));
    QWidget* fixed = NotebookObjective->AddPage(QStringLiteral("Fixed"));

    LabelObjective = makeLabel(required, "LabelObjective", QStringLiteral("Required objective"), 6, 3, 150, 16);
    LabelResultObjective = makeLabel(required, "LabelResultObjective", QString(), 0, 22, 163, 34);
    LabelResultObjective->setFont(pixelFont(base, 21, true));
    LabelResultObjective->setAlignment(Qt::AlignCenter);

    Label1 = makeLabel(range, "Label1", QStringLiteral("&Zoom objective"), 6, 1, 150, 16);
    LabelFocalMin = makeLabel(range, "LabelFocalMin", QStringLiteral("0"), 2, 19, 36, 18);
    LabelFocalMin->setFont(pixelFont(base, 13));
    LabelFocalMin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZoomTrackBar = new TMyTrackBar(range);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->SetMax(100);
    ZoomTrackBar->SetTickStyle(TMyTrackBar::tsManual);
    ZoomTrackBar->setGeometry(41, 18, 78, 21);
    Label1->setBuddy(ZoomTrackBar);
    LabelFocalMax = makeLabel(range, "LabelFocalMax", QStringLiteral("0"), 122, 19, 40, 18);
    LabelFocalMax->setFont(pixelFont(base, 13));
    LabelResultTrackMM = makeLabel(range, "LabelResultTrackMM", QString(), 0, 40, 163, 18);
    LabelResultTrackMM->setFont(pixelFont(base, 13, true));
    LabelResultTrackMM->setAlignment(Qt::AlignCenter);

    LabelFixedObjective = makeLabel(fixed, "LabelFixedObjective", QStringLiteral("Fixed objective"), 6, 3, 150, 16);
    LabelFixObjective = makeLabel(fixed, "LabelFixObjective", QString(), 0, 22, 163, 34);
    LabelFixObjective->setFont(pixelFont(base, 21, true));
    LabelFixObjective->setAlignment(Qt::AlignCenter);

    LabelViewAngle = makeLabel(page, "LabelViewAngle", QStringLiteral("View angle"), 178, 99, 140, 16);
    LabelResultAngle = makeLabel(page, "LabelResultAngle", QString(), 172, 118, 150, 34);
    LabelResultAngle->setFont(pixelFont(base, 21, true));
    LabelResultAngle->setAlignment(Qt::AlignCenter);
    LabelPPM = makeLabel(page, "LabelPPM", QStringLiteral("Pixel Resolution"), 332, 99, 140, 16);
    LabelResultPPM = makeLabel(page, "LabelResultPPM", QString(), 326, 118, 150, 34);
    LabelResultPPM->setFont(pixelFont(base, 21, true));
    LabelResultPPM->setAlignment(Qt::AlignCenter);

    // Five scenario columns, from the least to the most demanding task
    // (the picture names keep their historical numbering).
    struct Column {
        TImage*& image;
        const char* imageName;
        ScenarioPictures::Scenario picture;
        TLabel*& label;
        const char* labelName;
        const char* caption;
        TShape*& shape;
        const char* shapeName;
    };
    const Column columns[] = {
        {Image1, "Image1", ScenarioPictures::Group, LabelGroupOf, "LabelGroupOf", "Group of people", ShapeGroup,
         "ShapeGroup"},
        {Image2, "Image2", ScenarioPictures::Person, LabelSinglePerson, "LabelSinglePerson", "Detect single person",
         ShapePerson, "ShapePerson"},
        {Image3, "Image3", ScenarioPictures::Face, LabelFace, "LabelFace", "Recognize a face", ShapeFace, "ShapeFace"},
        {Image5, "Image5", ScenarioPictures::Details, LabelHighDetails, "LabelHighDetails", "High details",
         ShapeDetails, "ShapeDetails"},
        {Image4, "Image4", ScenarioPictures::Plate, LabelPlate, "LabelPlate", "Read a licence plate", ShapePlate,
         "ShapePlate"},
    };
    int x = 2;
    for (const Column& c : columns) {
        c.image = make<TImage>(page, c.imageName, x + 4, 170, 80, 65);
        c.label = makeLabel(page, c.labelName, QString::fromLatin1(c.caption), x - 1, 238, 90, 32);
        c.label->setWordWrap(true);
        c.label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        c.shape = make<TShape>(page, c.shapeName, x, 274, 88, 9);
        c.shape->SetBrushColor(Qt::white);
        c.shape->SetPenColor(QColor(192, 192, 192));
        c.shape->SetAccessibleRole(QAccessible::Graphic);
        x += 95;
    }
}

void TVodiDivovavezoForm::createCopyrightPage()
{
    QWidget* page = TabSheet1;
    const QFont base = font();
    LabelCompany = makeLabel(page, "LabelCompany", QString(), 16, 16, 440, 18);
    LabelCompany->setFont(pixelFont(base, 13, true));
    LabelStreet = makeLabel(page, "LabelStreet", QString(), 16, 42, 440, 16);
    LabelCity = makeLabel(page, "LabelCity", QString(), 16, 60, 440, 16);

    Image6 = make<TImage>(page, "Image6", 16, 96, 16, 16);
    LabelEMAil = makeLabel(page, "LabelEMAil", QString(), 40, 96, 400, 16);
    LabelEMAil->setCursor(Qt::PointingHandCursor);
    Image7 = make<TImage>(page, "Image7", 16, 120, 16, 16);
    LabelPhone = makeLabel(page, "LabelPhone", QString(), 40, 120, 400, 16);
    Image8 = make<TImage>(page, "Image8", 16, 144, 16, 16);
    LabelUrl = makeLabel(page, "LabelUrl", QString(), 40, 144, 400, 16);
    LabelUrl->setCursor(Qt::PointingHandCursor);
}

void TVodiDivovavezoForm::applyPictures(qreal scale)
{
    if (scale == m_pictureScale)
        return;
    m_pictureScale = scale;
    const std::pair<TImage*, ScenarioPictures::Scenario> pictures[] = {
        {Image1, ScenarioPictures::Group},     {Image2, ScenarioPictures::Person},
        {Image3, ScenarioPictures::Face},      {Image5, ScenarioPictures::Details},
        {Image4, ScenarioPictures::Plate},     {Image6, ScenarioPictures::MailIcon},
        {Image7, ScenarioPictures::PhoneIcon}, {Image8, ScenarioPictures::WebIcon},
    };
    for (const auto& [image, picture] : pictures)
        image->SetPicture(ScenarioPictures::Picture(picture, scale));
}

void TVodiDivovavezoForm::FormCreate()
{
    m_bShowCopyright = true;
    m_CalcMode = lmObjectiveSize;
    m_bChangeAllowed = true;
    m_dFocalLengthMin = 0;
    m_dFocalLengthMax = 0;
    m_ChipForced = ccsNONE;

    // The branding's own file, texts and pictures; without one the built-in
    // company stays.
    LumCustom1->LoadCustomFile(QString(), false);

    ComboBoxChipsize->Clear();
    for (int v = 0; v < ChipSizeCount; ++v)
        ComboBoxChipsize->AddItem(QString::fromStdString(ChipSizeName(TCameraChipSize(v))), v);
    ComboBoxChipsize->SetItemIndex(0);
    ComboBoxChipsize->SetSorted(true);

    ComboBoxRes->Clear();
    for (int v = 0; v < LensResolutionCount; ++v)
        ComboBoxRes->AddItem(QString::fromStdString(ResolutionName(TLensResolution(v))));
    ComboBoxRes->SetItemIndex(0);

    m_VizaDazi = std::make_unique<TVizaDaziulate>();
    SetSegoeFonts(this);
}

void TVodiDivovavezoForm::FormDestroy()
{
    m_VizaDazi.reset();
}

void TVodiDivovavezoForm::showEvent(QShowEvent* event)
{
    // Centred on the screen when it first opens; where the user moves it
    // afterwards is the user's business.
    if (!m_bPlaced && !event->spontaneous()) {
        m_bPlaced = true;
        fitToScreen();
        CenterOnScreen();
    }
    TForm::showEvent(event);
    applyPictures(devicePixelRatioF());
    if (!event->spontaneous())
        FormShow();
}

void TVodiDivovavezoForm::fitToScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || m_scroll)
        return;
    // The frame's size is known once the window exists on the desktop.
    winId();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QRect area = screen->availableGeometry();
    const QSize room(area.width() - frame.width(), area.height() - frame.height());
    const QSize designed = size();
    if (designed.width() <= room.width() && designed.height() <= room.height())
        return;
    // A screen too small for the designed window (a small one at a large
    // scale): the window takes what there is and its contents scroll, with
    // every control where the language files and the translator expect it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContents"));
    content->setPalette(palette());
    content->setAutoFillBackground(true);
    content->setFixedSize(designed);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const bool shown = !child->isHidden();
        child->setParent(content);
        child->setVisible(shown);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(content);
    constexpr int MinimumSide = 160;
    const QSize fitted(std::clamp(room.width(), MinimumSide, designed.width()),
                       std::clamp(room.height(), MinimumSide, designed.height()));
    SetFixedClientSize(fitted.width(), fitted.height());
    m_scroll->setGeometry(rect());
    m_scroll->show();
}

void TVodiDivovavezoForm::FormShow()
{
    PageControl1->SetActivePageIndex(0);
    TabSheet1->SetTabVisible(m_bShowCopyright);

    LabelCompany->SetCaption(LumCustom1->fCompanyName);
    LabelStreet->SetCaption(LumCustom1->fCompanyStreet);
    LabelCity->SetCaption(LumCustom1->fCompanyPLZCity);
    LabelEMAil->SetCaption(LumCustom1->fCompanyEMail);
    LabelPhone->SetCaption(LumCustom1->fCompanyPhone);
    LabelUrl->SetCaption(LumCustom1->fCompanyWebsite);

    // The user's language, with a language.ldb (beside the program, then
    // the user's own) over it: each file only changes the texts it names,
    // so a translator's few rows leave the rest of the language as it was.
    // The language is applied before the calculation, so that the results
    // end up with computed texts whatever the files hold for them. The
    // title bar says what the title says, branded or translated.
    const QStringList languageFiles = m_foundLanguageFiles ? *std::exchange(m_foundLanguageFiles, std::nullopt) :
                                                             StartLanguageFiles();
    // Numbers as the language shown writes them, not as the desktop's.
    ApplyNumberLocale(languageFiles);
    for (const QString& file : languageFiles)
        LumTranslator1->SetLanguage(file);
    m_appliedLanguageFile = languageFiles.join(QStringLiteral(", "));
    SetCaption(LabelTitle->Caption());

    StatusBar1->SetPanelText(0, QStringLiteral(" ") + MyVars1->GetVar(0, kNoLiability));
    updateAccessibleTexts();

    ComboBoxChipsize->setEnabled(m_ChipForced == ccsNONE);
    for (int i = 0; i < ComboBoxChipsize->count(); ++i) {
        if (ComboBoxChipsize->ItemData(i) == m_ChipForced) {
            ComboBoxChipsize->SetItemIndex(i);
            break;
        }
    }

    if (!(m_dFocalLengthMin > 0) || !(m_dFocalLengthMax > 0)) {
        NotebookObjective->SetPageIndex(0);
        m_CalcMode = lmObjectiveSize;
    } else if (m_dFocalLengthMin == m_dFocalLengthMax) {
        NotebookObjective->SetPageIndex(2);
        LabelFixObjective->SetCaption(FormatNumber(m_dFocalLengthMin, 1) + QStringLiteral(" mm"));
        m_CalcMode = lmObjectiveSizeFixed;
    } else {
        LabelFocalMin->SetCaption(FormatNumber(m_dFocalLengthMin, 1));
        LabelFocalMax->SetCaption(FormatNumber(m_dFocalLengthMax, 1));
        layoutFocalRange();
        NotebookObjective->SetPageIndex(1);
        m_CalcMode = lmObjectiveSizeRange;
    }
    Calculate(0);
}

void TVodiDivovavezoForm::layoutFocalRange()
{
    // The designed places hold focal lengths of up to three digits; longer
    // ones ("1,000.0") widen their label and the slider gives way, so that
    // no digit is cut off.
    constexpr int Gap = 3;
    constexpr int MinSliderWidth = 30;
    // The page takes the notebook's width once it is shown; before that the
    // notebook's own width is the one to go by.
    const int pageWidth = NotebookObjective->width();
    LabelFocalMin->setGeometry(2, 19, 36, 18);
    ZoomTrackBar->setGeometry(41, 18, 78, 21);
    LabelFocalMax->setGeometry(122, 19, 40, 18);
    const int minText = LabelFocalMin->fontMetrics().horizontalAdvance(LabelFocalMin->Caption()) + 2;
    const int maxText = LabelFocalMax->fontMetrics().horizontalAdvance(LabelFocalMax->Caption()) + 2;
    if (minText <= LabelFocalMin->width() && maxText <= LabelFocalMax->width())
        return;
    const int minWidth = std::max(36, minText);
    const int maxWidth = std::max(40, maxText);
    const int sliderLeft = 2 + minWidth + Gap;
    const int maxLeft = std::max(sliderLeft + MinSliderWidth + Gap, pageWidth - 1 - maxWidth);
    LabelFocalMin->setGeometry(2, 19, minWidth, 18);
    ZoomTrackBar->setGeometry(sliderLeft, 18, maxLeft - Gap - sliderLeft, 21);
    LabelFocalMax->setGeometry(maxLeft, 19, maxWidth, 18);
}

void TVodiDivovavezoForm::ComboBoxChipsizeClick()
{
    if (m_bChangeAllowed)
        Calculate(1);
}

void TVodiDivovavezoForm::ComboBoxResClick()
{
    if (m_bChangeAllowed)
        Calculate(2);
}

void TVodiDivovavezoForm::SpinEditDistanceChange()
{
    if (m_bChangeAllowed)
        Calculate(3);
}

void TVodiDivovavezoForm::SpinEditWidthChange()
{
    if (m_bChangeAllowed)
        Calculate(4);
}

void TVodiDivovavezoForm::ZoomTrackBarChange()
{
    if (m_bChangeAllowed)
        Calculate(5);
}

void TVodiDivovavezoForm::SpinEditKeyPress(QChar& key)
{
    const ushort c = key.unicode();
    if (!(c >= '0' && c <= '9') && c != 8 && c != 13)
        key = QChar(0);
}

void TVodiDivovavezoForm::LabelTitleMouseDown()
{
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow* w = windowHandle())
        w->startSystemMove();
    QApplication::restoreOverrideCursor();
}

void TVodiDivovavezoForm::LabelEMAilClick()
{
    LumCustom1->OpenLink(QStringLiteral("mailto:") + LumCustom1->fCompanyEMail);
}

void TVodiDivovavezoForm::LabelUrlClick()
{
    LumCustom1->OpenLink(LumCustom1->fCompanyWebsite);
}

planner::PlanCamera TVodiDivovavezoForm::CurrentCamera() const
{
    planner::PlanCamera camera;
    camera.Name = planner::NextName(QStringLiteral("Camera 0"), {});
    lens::CameraSpec& spec = camera.Spec;
    const int chipIndex = ComboBoxChipsize->ItemIndex();
    spec.Sensor.Chip = TCameraChipSize(chipIndex >= 0 ? ComboBoxChipsize->ItemData(chipIndex) : qint64(ccsNONE));
    // Before a chip is chosen ("---") the plan's row has none and asks for
    // one: a chip the calculator did not show would be an invented one.
    const auto resolution = TLensResolution(std::max(0, ComboBoxRes->ItemIndex()));
    const QStringList pixels = QString::fromStdString(ResolutionName(resolution)).split(u'x');
    spec.Pixels = {pixels.value(0).toInt(), pixels.value(1).toInt()};
    spec.DistanceM = fieldNumber(SpinEditDistance->Text());
    // The calculator looks level at the object: no mounting, so that the
    // plan's first row gives the calculator's numbers.
    if (m_CalcMode == lmObjectiveSize)
        spec.SceneWidthM = fieldNumber(SpinEditWidth->Text());
    else
        spec.Lens = lens::LensSpec{m_dFocalLengthMin, m_dFocalLengthMax};
    return camera;
}

TPlannerForm* TVodiDivovavezoForm::PlanForm() const
{
    return m_planForm.data();
}

void TVodiDivovavezoForm::ButtonPlanClick()
{
    // One plan window: a second click adds the inputs to it as a camera.
    if (m_planForm) {
        planner::PlanCamera camera = CurrentCamera();
        camera.Name = m_planForm->Document()->NextCameraName();
        m_planForm->AddCameras({camera});
        m_planForm->showNormal();
        m_planForm->raise();
        m_planForm->activateWindow();
        return;
    }
    m_planForm = new TPlannerForm();
    m_planForm->setAttribute(Qt::WA_DeleteOnClose, true);
    // Shown first: its language names the first camera.
    m_planForm->show();
    planner::PlanCamera camera = CurrentCamera();
    camera.Name = m_planForm->Document()->NextCameraName();
    m_planForm->StartWith({camera});
    m_planForm->activateWindow();
}

void TVodiDivovavezoForm::Calculate(std::uint8_t Trigger)
{
    m_bChangeAllowed = false;
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    } guard{m_bChangeAllowed};

    const auto resolution = TLensResolution(std::max(0, ComboBoxRes->ItemIndex()));
    const int chipIndex = ComboBoxChipsize->ItemIndex();
    const auto chip = TCameraChipSize(chipIndex >= 0 ? ComboBoxChipsize->ItemData(chipIndex) : qint64(ccsNONE));
    const double D = fieldNumber(SpinEditDistance->Text());
    const double W = fieldNumber(SpinEditWidth->Text());
    const QString mm = QStringLiteral(" mm");

    auto rounded = [](double v) { return std::max(1, RoundHalfEven(v)); };

    TVizaDaziResult R;
    switch (m_CalcMode) {
    case lmObjectiveSize:
        R = m_VizaDazi->getObjectiveSize(chip, resolution, D, W);
        LabelResultObjective->SetCaption(FormatNumber(R.Value, 1) + mm);
        break;
    case lmObjectiveSizeFixed:
        if (Trigger == 4) {
            R = m_VizaDazi->getDistanceMeter(chip, resolution, m_dFocalLengthMin, W);
            SpinEditDistance->SetValue(rounded(R.Value));
        } else {
            R = m_VizaDazi->getSceneWidth(chip, resolution, m_dFocalLengthMin, D);
            SpinEditWidth->SetValue(rounded(R.Value));
        }
        break;
    case lmObjectiveSizeRange:
        if (Trigger == 5) {
            const double f = (m_dFocalLengthMax - m_dFocalLengthMin) * ZoomTrackBar->Position() / 100
                + m_dFocalLengthMin;
            R = m_VizaDazi->getSceneWidth(chip, resolution, f, D);
            LabelResultTrackMM->SetCaption(FormatNumber(f, 1) + mm);
            LabelFocalMin->SetFontColor(Qt::black);
            LabelFocalMax->SetFontColor(Qt::black);
            SpinEditWidth->SetValue(rounded(R.Value));
        } else {
            R = m_VizaDazi->getObjectiveSize(chip, resolution, D, W);
            LabelResultTrackMM->SetCaption(FormatNumber(R.Value, 1) + mm);
            double z = R.Value;
            if (R.Value > m_dFocalLengthMax) {
                LabelFocalMax->SetFontColor(Qt::red);
                z = m_dFocalLengthMax;
            } else {
                LabelFocalMax->SetFontColor(Qt::black);
            }
            if (R.Value < m_dFocalLengthMin) {
                LabelFocalMin->SetFontColor(Qt::red);
                z = m_dFocalLengthMin;
            } else {
                LabelFocalMin->SetFontColor(Qt::black);
            }
            if (z == 0)
                z = 1;
            ZoomTrackBar->SetPosition(
                RoundHalfEven((z - m_dFocalLengthMin) * 100 / (m_dFocalLengthMax - m_dFocalLengthMin)));
        }
        break;
    }

    const bool haveChip = chip != ccsNONE;
    SpinEditDistance->setEnabled(haveChip);
    SpinEditWidth->setEnabled(haveChip);
    ZoomTrackBar->setEnabled(haveChip);
    LabelResolution->setEnabled(ComboBoxRes->isEnabled());
    LabelDistance->setEnabled(SpinEditDistance->isEnabled());
    LabelWidth->setEnabled(SpinEditWidth->isEnabled());
    LabelResultObjective->setEnabled(LabelDistance->isEnabled());
    LabelObjective->setEnabled(LabelDistance->isEnabled());
    LabelResultAngle->setEnabled(LabelDistance->isEnabled());
    LabelViewAngle->setEnabled(LabelResultAngle->isEnabled());
    LabelChipsize->setEnabled(ComboBoxChipsize->isEnabled());
    LabelResultTrackMM->setEnabled(ZoomTrackBar->isEnabled());

    const int p = R.PixelPerMeter;
    TShape* const bars[ScenarioCount] = {ShapeGroup, ShapePerson, ShapeFace, ShapeDetails, ShapePlate};
    for (int i = 0; i < ScenarioCount; ++i)
        m_ratings.at(std::size_t(i)) = SetScenarioBar(bars[i], p, ScenarioThresholds[i].Minimum,
                                                      ScenarioThresholds[i].Good);
    updateAccessibleTexts();

    LabelResultPPM->SetCaption(FormatNumber(p, 0) + QStringLiteral(" pix/m"));
    LabelResultAngle->SetCaption(FormatNumber(R.Angle, 1) + QStringLiteral(" \u00B0"));
}

TScenarioRating TVodiDivovavezoForm::SetScenarioBar(TShape* Shape, int PixelPerMeter, int Minimum, int Good)
{
    const TScenarioRating rating = PixelPerMeter >= Good ? srGreen : PixelPerMeter >= Minimum ? srYellow : srRed;
    const QColor color = rating == srGreen ? ScenarioGreen : rating == srYellow ? ScenarioYellow : ScenarioRed;
    Shape->SetBrushColor(color);
    Shape->SetPenColor(color);
    // Colour is not the only cue: "just enough" is striped, "too little"
    // cross-hatched, "good" plain, which reads the same in greyscale and to
    // eyes that do not tell red from green.
    const Qt::BrushStyle hatch = rating == srGreen ? Qt::NoBrush :
        rating == srYellow                         ? Qt::BDiagPattern :
                                                     Qt::DiagCrossPattern;
    Shape->SetHatch(hatch, QColor(0, 0, 0, 150));
    return rating;
}

QString TVodiDivovavezoForm::VerdictText(TScenarioRating rating) const
{
    const int index = rating == srGreen ? 0 : rating == srYellow ? 1 : 2;
    return MyVars1->GetVar(VerdictVar + index, kVerdictWords[rating]);
}

void TVodiDivovavezoForm::updateAccessibleTexts()
{
    TImage* const images[ScenarioCount] = {Image1, Image2, Image3, Image5, Image4};
    TLabel* const captions[ScenarioCount] = {LabelGroupOf, LabelSinglePerson, LabelFace, LabelHighDetails, LabelPlate};
    TShape* const bars[ScenarioCount] = {ShapeGroup, ShapePerson, ShapeFace, ShapeDetails, ShapePlate};
    for (int i = 0; i < ScenarioCount; ++i) {
        const QString task = spoken(captions[i]->Caption());
        images[i]->setAccessibleName(task);
        bars[i]->setAccessibleName(task + QStringLiteral(": ") + VerdictText(m_ratings.at(std::size_t(i))));
    }
    Image6->setAccessibleName(MyVars1->GetVar(IconVar, kMailIcon));
    Image7->setAccessibleName(MyVars1->GetVar(IconVar + 1, kPhoneIcon));
    Image8->setAccessibleName(MyVars1->GetVar(IconVar + 2, kWebIcon));
}
