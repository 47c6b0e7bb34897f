// Makes the README's pictures: opens a window, fills it as a user would, and
// saves what the screen shows.
//   focimo_screenshot <output.png> [calculator|filedialog|message|controls|translator|
//                                   plan|sideview|topview|sample|site|report]
// Run it under a real X server (scripts/screenshot.sh starts Xvfb) so that
// fonts and styles are those of a desktop, or under the offscreen platform
// with a fresh settings store (docs/translator.png is made so):
//   QT_QPA_PLATFORM=offscreen LANG=en_US.UTF-8 FOCIMO_SETTINGS_DIR=<empty dir>
//   build/bin/focimo_screenshot docs/translator.png translator
#include "calculator/ScenarioPictures.h"
#include "calculator/VodiDivovavezoForm.h"
#include "customisation/LumCustom.h"
#include "dialogs/MsgDialogBuilder.h"
#include "dialogs/MyDialogComp.h"
#include "filedialog/LumFileDialogForm.h"
#include "planner/drawings/SampleScene.h"
#include "planner/drawings/SideView.h"
#include "planner/drawings/TopView.h"
#include "planner/site/SitePainter.h"
#include "planner/site/SitePanel.h"
#include "planner/window/PlannerForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/ShellTreeView.h"
#include "platform/vcl/SpinEdit.h"
#include "platform/vcl/VirtualStringTree.h"
#include "platform/vcl/XiButton.h"
#include "platform/vcl/XiPanel.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The whole window with its frame when a window manager draws one, else the
// client area.
QPixmap grabWindow(QWidget* w)
{
    if (!QTest::qWaitForWindowExposed(w))
        return QPixmap();
    QTest::qWait(300);
    const QRect frame = w->frameGeometry();
    QPixmap shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull() || shot.size().isEmpty())
        shot = w->grab();
    return shot;
}

// A 1/3" camera with 1920x1080 pixels watching a 5 m wide scene at 10 m,
// chosen and typed as a user would.
void fillCalculator(TVodiDivovavezoForm* form)
{
    auto choose = [](TComboBox* combo, const QString& text) {
        combo->setFocus();
        combo->SetItemIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    };
    auto type = [](TSpinEdit* field, const char* text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(field, *c);
    };
    choose(form->ComboBoxChipsize, QStringLiteral("1/3\""));
    choose(form->ComboBoxRes, QStringLiteral("1920x1080"));
    type(form->SpinEditDistance, "10");
    type(form->SpinEditWidth, "5");
    form->ComboBoxRes->setFocus();
}

QPixmap calculator()
{
    auto form = std::make_unique<TVodiDivovavezoForm>();
    form->show();
    fillCalculator(form.get());
    return grabWindow(form.get());
}

QPixmap fileDialog()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Languages-XXXXXX"));
    const struct {
        const char* name;
        int size;
    } files[] = {{"english.ldb", 48213}, {"german.ldb", 51870}, {"french.ldb", 50122},
                 {"language.ldb", 1022}, {"notes.txt", 734},    {"custom.dat", 2200000}};
    for (const auto& f : files) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(f.size, ' '));
    }
    auto form = std::make_unique<TLumFileDialogForm>();
    form->m_strFilter = QStringLiteral("Language File (*.ldb)|*.ldb|All files|*.*");
    form->m_strTitle = QStringLiteral("Open a language file");
    form->m_strInitalDir = dir.path();
    form->show();
    if (QTreeWidgetItem* item = form->VTFiles->topLevelItem(0)) {
        form->VTFiles->setCurrentItem(item);
        item->setSelected(true);
    }
    // The tree shows only the way to the sample folder, not the folders of
    // the machine the picture is made on.
    if (QTest::qWaitForWindowExposed(form.get()))
        QTest::qWait(500);
    TShellTreeView* tree = form->ShellTreeView1;
    for (QModelIndex on = tree->currentIndex(); on.isValid(); on = on.parent()) {
        const QModelIndex parent = on.parent();
        for (int row = 0; row < tree->model()->rowCount(parent); ++row)
            tree->setRowHidden(row, parent, row != on.row());
    }
    return grabWindow(form.get());
}

QPixmap messageDialog()
{
    TLumCustom custom;
    TMsgDialogBuilder builder;
    const std::unique_ptr<TMyDialogComp> dialog =
        builder
            .dialog(QStringLiteral("The camera \"Gate 2\" will be removed from <PROGRAMNAME>. "
                                   "Please say why; without an answer the dialog closes in 30 seconds."),
                    mtConfirmation, {mbOK, mbCancel}, 0, 30000, nullptr)
            .withCustomProperties(clNone, &custom, false)
            .withReason(QStringLiteral("Reason"), QString(), {mbOK})
            .build();
    dialog->buildCheckBox(QStringLiteral("Do not ask again"));
    dialog->Window()->show();
    return grabWindow(dialog->Window());
}

QPixmap controls()
{
    auto window = std::make_unique<TForm>();
    TForm* form = window.get();
    form->setObjectName(QStringLiteral("ControlsForm"));
    form->setWindowTitle(QStringLiteral("Styled controls"));
    form->resize(640, 300);
    const char* captions[] = {"&OK", "Cancel", "&Retry", "Disabled"};
    int x = 16;
    for (const char* c : captions) {
        auto* b = new TXiButton(form);
        b->SetCaption(QString::fromLatin1(c));
        b->setGeometry(x, 16, 100, 33);
        b->setEnabled(std::string_view(c) != "Disabled");
        x += 110;
    }
    auto* xiPanel = new TXiPanel(form);
    xiPanel->setGeometry(460, 16, 164, 33);
    TLumCustom custom;
    custom.StyleXIButtons(form, 8, QColor(0xE8, 0xF0, 0xFF), QColor(0x59, 0x87, 0xD6));
    custom.StyleXIPanel(form, QColor(0xE8, 0xF0, 0xFF), QColor(0x59, 0x87, 0xD6));

    auto* title = new TgradientPanel(form);
    title->setGeometry(16, 64, 300, 100);
    title->SetCaption(QStringLiteral("Gradient panel"));
    custom.ChangeGradientPanel(title);
    auto* rounded = new TgradientPanel(form);
    rounded->setGeometry(328, 64, 296, 100);
    rounded->SetCaption(QStringLiteral("Rounded, vertical"));
    rounded->SetRounded(24);
    rounded->SetVertical(true);
    auto* selected = new TgradientPanel(form);
    selected->setGeometry(16, 176, 300, 100);
    selected->SetCaption(QStringLiteral("Selected"));
    selected->SetSelected(true);
    auto* disabled = new TgradientPanel(form);
    disabled->setGeometry(328, 176, 296, 100);
    disabled->SetCaption(QStringLiteral("Not enabled"));
    disabled->SetBeginColor(QColor(0xF0, 0xF0, 0xF0));
    disabled->SetEndColor(QColor(0x80, 0x80, 0x80));
    disabled->SetIsEnabled(false);
    form->show();
    return grabWindow(form);
}

// Ctrl+T's editor beside the calculator in edit mode: "Distance to object"
// picked by a click and its caption retyped; the label shows the new text at
// once and Auto Accept has put the change on the Database tab.
QPixmap translator()
{
    auto form = std::make_unique<TVodiDivovavezoForm>();
    form->move(0, 0);
    form->show();
    fillCalculator(form.get());
    TLumTranslator* lumTranslator = form->LumTranslator1;
    if (!QTest::qWaitForWindowExposed(form.get()) || !lumTranslator->OpenEditor())
        return QPixmap();
    TLumTranslatorForm* editor = lumTranslator->Transform();
    // The translator moves over to the calculator and clicks the label. The
    // editor picks the first click whichever window is active, and an X
    // server without a window manager may activate neither: activation is
    // asked for, not waited on.
    form->activateWindow();
    QTest::mouseClick(form->LabelDistance, Qt::LeftButton, {}, form->LabelDistance->rect().center());
    editor->activateWindow();
    editor->NewCaption->setFocus();
    editor->NewCaption->selectAll();
    QTest::keyClick(editor->NewCaption, Qt::Key_Backspace);
    QTest::keyClicks(editor->NewCaption, QStringLiteral("Abstand zum Objekt"));
    if (!QTest::qWaitForWindowExposed(editor))
        return QPixmap();
    QTest::qWait(300);
    // Each window drawn by itself and set side by side: a screen grab would
    // take whatever overlaps where the window manager put them.
    const QPixmap calculatorShot = form->grab();
    const QPixmap editorShot = editor->grab();
    constexpr int Gap = 12;
    QPixmap shot(calculatorShot.width() + Gap + editorShot.width(),
                 std::max(calculatorShot.height(), editorShot.height()));
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, calculatorShot);
    painter.drawPixmap(calculatorShot.width() + Gap, 0, editorShot);
    return shot;
}

// A school's plan of five cameras, the first selected: a zoom lens at the
// gate, faces at the entrance, the car park by its width, plates at the
// loading bay, the playground.
std::unique_ptr<TPlannerForm> schoolPlan()
{
    const auto camera = [](const char* name, const char* purpose, TCameraChipSize chip, lens::Resolution pixels,
                           std::optional<lens::LensSpec> lensSpec, std::optional<double> width, double distance,
                           double height) {
        planner::PlanCamera c;
        c.Name = QString::fromUtf8(name);
        c.Purpose = QString::fromUtf8(purpose);
        c.Spec.Sensor.Chip = chip;
        c.Spec.Pixels = pixels;
        c.Spec.Lens = lensSpec;
        c.Spec.SceneWidthM = width;
        c.Spec.DistanceM = distance;
        c.Spec.Mounting = lens::MountingSpec{height, lens::DefaultObjectHeightM, std::nullopt};
        return c;
    };
    auto form = std::make_unique<TPlannerForm>();
    form->StartWith({
        camera("Main gate", "people coming in", ccs1_2_8, {1920, 1080}, lens::LensSpec{2.8, 12}, std::nullopt, 15, 4),
        camera("Entrance", "faces at the door", ccs1_2_7, {2560, 1440}, lens::LensSpec{8, 8}, std::nullopt, 6, 3),
        camera("Car park", "overview", ccs1_3, {1920, 1080}, std::nullopt, 20, 30, 6),
        camera("Loading bay", "licence plates", ccs1_1_8, {1920, 1080}, lens::LensSpec{12, 12}, std::nullopt, 12, 3.5),
        camera("Playground", "overview", ccs1_2_8, {2560, 1440}, lens::LensSpec{4, 4}, std::nullopt, 20, 5),
    });
    planner::PlanDocument* document = form->Document();
    document->SetInfo(planner::InfoField::Title, QStringLiteral("Riverside School"));
    document->SetInfo(planner::InfoField::Client, QStringLiteral("Riverside School Trust"));
    document->SetInfo(planner::InfoField::Site, QStringLiteral("12 Mill Lane"));
    document->SetInfo(planner::InfoField::Author, QStringLiteral("J. Planner"));
    document->UndoStack()->setClean();
    return form;
}

// The plan window with the school's cameras, the gate's side view below.
QPixmap plan()
{
    std::unique_ptr<TPlannerForm> form = schoolPlan();
    form->show();
    // The window places itself on its first showing (a size of its own, or
    // the one kept from before): the picture's size is set after that.
    if (!QTest::qWaitForWindowExposed(form.get()))
        return QPixmap();
    form->resize(1500, 780);
    form->TableCameras->setFocus();
    QTest::qWait(300);
    // Drawn by itself: an X server without a window manager may keep the
    // window's first size on the screen.
    return form->grab();
}

// The school's grounds do not face north: its drawing, and all that is
// placed by it, is turned this far clockwise on the plan.
constexpr double SchoolTurnDeg = 12;

// A point given along the grounds' own lines (x along the lane, y away
// from it, metres) on the plan.
planner::SitePoint onSite(double x, double y)
{
    const double a = SchoolTurnDeg * 3.14159265358979323846 / 180;
    const double dx = x - 3, dy = y - 11;
    return {3 + dx * std::cos(a) + dy * std::sin(a), 11 - dx * std::sin(a) + dy * std::cos(a)};
}

// The school grounds as an architect's drawing (SVG, a unit a decimetre,
// y down): the building, the fence, the car park's bays, the playground and
// the lane, drawn where the plan's walls and zones lie.
QByteArray schoolDrawing(const planner::SitePlan& plan)
{
    const QTransform drawingOf = planner::DrawingToPlan(plan).inverted();
    const auto toDrawing = [&](QPointF p) {
        const planner::SitePoint q = onSite(p.x(), p.y());
        return drawingOf.map(QPointF(q.X, q.Y));
    };
    const auto at = [&](double x, double y) {
        const QPointF q = toDrawing(QPointF(x, y));
        return QStringLiteral("%1,%2").arg(q.x(), 0, 'f', 1).arg(q.y(), 0, 'f', 1);
    };
    const auto polygon = [&](std::initializer_list<QPointF> corners, const char* style) {
        QString points;
        for (const QPointF& c : corners)
            points += at(c.x(), c.y()) + u' ';
        return QStringLiteral("<polygon points=\"%1\" style=\"%2\"/>\n").arg(points.trimmed(), QLatin1String(style));
    };
    const auto line = [&](QPointF a, QPointF b, const char* style) {
        return QStringLiteral("<polyline points=\"%1 %2\" style=\"%3\"/>\n")
            .arg(at(a.x(), a.y()), at(b.x(), b.y()), QLatin1String(style));
    };
    const auto label = [&](double x, double y, const char* text) {
        const QPointF q = toDrawing(QPointF(x, y));
        return QStringLiteral("<text x=\"%1\" y=\"%2\" style=\"font: 56px sans-serif; fill: #6b6b6b\" "
                              "text-anchor=\"middle\">%3</text>\n")
            .arg(q.x(), 0, 'f', 1)
            .arg(q.y(), 0, 'f', 1)
            .arg(QLatin1String(text));
    };
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 1000\" "
                                 "width=\"800\" height=\"1000\">\n<rect width=\"800\" height=\"1000\" "
                                 "fill=\"#f4f1e8\"/>\n");
    svg += polygon({{-30, -30}, {36, -30}, {36, 52}, {-30, 52}}, "fill:#e3ecd5;stroke:none"); // the grounds
    svg += polygon({{-36, -38}, {40, -38}, {40, -32}, {-36, -32}}, "fill:#d6d3cc;stroke:none"); // the lane
    svg += label(2, -35.8, "Mill Lane");
    svg += polygon({{-5, 10}, {25, 10}, {25, 30}, {-5, 30}}, "fill:#cfc6b8;stroke:#5c5246;stroke-width:4");
    svg += label(10, 20.5, "School");
    svg += polygon({{-24, -29}, {-3, -29}, {-3, -5}, {-24, -5}}, "fill:#dcdcdc;stroke:#9a9a9a;stroke-width:2");
    for (int bay = 0; bay < 8; ++bay)
        svg += line({-24, -28 + bay * 2.9}, {-16, -28 + bay * 2.9}, "stroke:#ffffff;stroke-width:2");
    svg += polygon({{-3, 32}, {23, 32}, {23, 45}, {-3, 45}}, "fill:#ecd9b5;stroke:#b79a66;stroke-width:2");
    svg += line({-30, -30}, {-30, 52}, "stroke:#5c5246;stroke-width:3;stroke-dasharray:12,6"); // the fence
    svg += line({3, -30}, {3, 10}, "stroke:#c9c2b3;stroke-width:30"); // the path to the door
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

// The school on the site plan over its drawing (turned a little, as drawings
// often are: the plan turns with it and the north arrow shows north): the
// building's walls, the cameras placed round it, three zones with the level
// each needs; the entrance camera selected.
QPixmap sitePlan()
{
    std::unique_ptr<TPlannerForm> form = schoolPlan();
    planner::PlanDocument* document = form->Document();
    // Where each camera stands and looks along the grounds' lines.
    const planner::CameraPlace places[] = {{{0, -22}, 0, std::nullopt},
                                           {{10, 9.6}, 180, std::nullopt},
                                           {{-26, -12}, 100, std::nullopt},
                                           {{27, 20}, 210, std::nullopt},
                                           {{10, 48}, 180, std::nullopt}};
    for (int i = 0; i < document->Count(); ++i) {
        planner::PlanCamera camera = document->Camera(i);
        camera.Place = places[i];
        camera.Place->Position = onSite(places[i].Position.X, places[i].Position.Y);
        camera.Place->AzimuthDeg += SchoolTurnDeg;
        document->SetCamera(i, camera);
    }
    planner::SitePlan site;
    const auto polygon = [](std::initializer_list<planner::SitePoint> corners) {
        std::vector<planner::SitePoint> out;
        for (const planner::SitePoint& c : corners)
            out.push_back(onSite(c.X, c.Y));
        return out;
    };
    const std::vector<planner::SitePoint> building = polygon({{-5, 10}, {25, 10}, {25, 30}, {-5, 30}});
    for (std::size_t i = 0; i < building.size(); ++i)
        site.Walls.push_back({building[i], building[(i + 1) % building.size()]});
    site.Walls.push_back({onSite(-30, -30), onSite(-30, 40)}); // the fence
    site.Zones = {{QStringLiteral("Entrance"), lens::doriIdentify, polygon({{7, 4}, {13, 4}, {13, 9}, {7, 9}})},
                  {QStringLiteral("Car park"), lens::doriDetect, polygon({{-22, -28}, {-4, -28}, {-4, -6}, {-22, -6}})},
                  {QStringLiteral("Playground"), lens::doriObserve, polygon({{-2, 33}, {22, 33}, {22, 44}, {-2, 44}})}};
    site.Background = planner::SiteBackground{};
    site.Background->RotationDeg = SchoolTurnDeg;
    site.Background->Opacity = 0.8;
    site.Scale = planner::SiteScale{{0, 0}, {100, 0}, 10}; // a unit a decimetre
    // The drawing's corner where its middle lies over the grounds' middle.
    site.Background->Offset = {0, 0};
    const QPointF middle = planner::DrawingToPlan(site).map(QPointF(400, 500));
    const planner::SitePoint grounds = onSite(3, 11);
    site.Background->Offset = {grounds.X - middle.x(), grounds.Y - middle.y()};
    site.Background->Embedded = schoolDrawing(site);
    document->SetSitePlan(site, QStringLiteral("site"));
    document->UndoStack()->setClean();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return QPixmap();
    form->resize(1500, 980);
    form->PageControlViews->SetActivePageIndex(form->PageControlViews->indexOf(form->TabSite));
    // The site plan wants the room: the table keeps its five rows.
    form->Splitter->setSizes({200, 720});
    form->TableCameras->selectRow(1);
    QTest::qWait(300);
    form->SitePlan->View()->FitAll();
    QTest::qWait(200);
    return form->grab();
}

// One drawing of the gate camera, as the window's tabs show it.
QPixmap drawing(const QString& kind)
{
    std::unique_ptr<TPlannerForm> form = schoolPlan();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return QPixmap();
    const lens::CameraSpec& spec = form->Document()->Camera(0).Spec;
    const lens::CameraView& view = form->Document()->View(0);
    QWidget* shown = nullptr;
    std::unique_ptr<QWidget> own;
    if (kind == u"sideview") {
        auto* side = new planner::SideView;
        side->SetStyle(form->Style());
        side->SetCamera(spec, view);
        side->resize(900, 420);
        own.reset(side);
    } else if (kind == u"topview") {
        auto* top = new planner::TopView;
        top->SetStyle(form->Style());
        top->SetCamera(spec, view);
        top->resize(520, 420);
        own.reset(top);
    } else {
        // What the entrance camera shows, beside the four DORI levels.
        auto* sample = new planner::SampleScene;
        sample->SetStyle(form->Style());
        sample->SetDensity(form->Document()->View(1).Ends[0].PixelPerMeter);
        sample->resize(1000, 215);
        own.reset(sample);
    }
    shown = own.get();
    shown->show();
    if (!QTest::qWaitForWindowExposed(shown))
        return QPixmap();
    QTest::qWait(200);
    return shown->grab();
}

// The first page of the school's report, written as a PDF and rendered by
// pdftoppm (poppler-utils), as a reader shows it.
QPixmap reportPage()
{
    std::unique_ptr<TPlannerForm> form = schoolPlan();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    if (!dir.isValid() || !form->Report().WritePdf(pdf))
        return QPixmap();
    const QString base = dir.filePath(QStringLiteral("page"));
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                           QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, base})
        != 0)
        return QPixmap();
    return QPixmap(base + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <output.png> "
                     "[calculator|filedialog|message|controls|translator|plan|sideview|topview|sample|site|report]\n",
                     argv[0]);
        return 2;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Focimo"));
    QApplication::setWindowIcon(QIcon(ScenarioPictures::ApplicationIcon()));
    const QString kind = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("calculator");
    QPixmap shot;
    if (kind == u"calculator")
        shot = calculator();
    else if (kind == u"filedialog")
        shot = fileDialog();
    else if (kind == u"message")
        shot = messageDialog();
    else if (kind == u"controls")
        shot = controls();
    else if (kind == u"translator")
        shot = translator();
    else if (kind == u"plan")
        shot = plan();
    else if (kind == u"sideview" || kind == u"topview" || kind == u"sample")
        shot = drawing(kind);
    else if (kind == u"site")
        shot = sitePlan();
    else if (kind == u"report")
        shot = reportPage();
    else {
        std::fprintf(stderr, "unknown picture: %s\n", argv[2]);
        return 2;
    }
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
