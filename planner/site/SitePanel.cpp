/*
 * Shows a project's site plan as an editable widget. It has a tool row, a row for the background
 * drawing, a SiteView and a table of zones with their coverage. Each edit copies the document's
 * site plan or a camera, changes the copy and hands it back through SetSitePlan or SetCamera with
 * a step text, and a refusal goes to Refused. The document's signals then call rebuild or
 * refreshCamera, which refill the view's camera marks, the shared coverage model and the zone
 * table. While the panel sets its own controls, m_filling is held so their change signals make no
 * steps. Drags show a preview until the mouse lets go, and the background picture is read again
 * only when its file, page, kept bytes or project path change.
 */
#include "planner/site/SitePanel.h"

#include "planner/site/ProjectSite.h"
#include "planner/site/SiteExport.h"
#include "planner/site/SitePictureFile.h"
#include "planner/site/SitePlanFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace planner {

namespace {

// Takes every ampersand out of a text, so "&Page:" becomes "Page:". Accessible names are built
// from the label texts this way.
QString plain(QString text)
{
    return text.remove(u'&');
}

// A text with its value, or as it stands when a language file's text has
// no place for it.
QString filled(const QString& text, const QString& value)
{
    return text.contains(QLatin1String("%1")) ? text.arg(value) : text;
}

// The drawing's own units to the plan, and back.
SitePoint mapped(const QTransform& t, SitePoint p)
{
    // QTransform maps QPointF, so the point goes through one and back into a SitePoint.
    const QPointF q = t.map(QPointF(p.X, p.Y));
    return {q.x(), q.y()};
}

} // namespace

// Builds every control and lays them out, sets the tab order, then connects the controls, the view
// and the document. It ends with default texts and a first rebuild so that labels, headers and
// marks are filled from the start.
SitePanel::SitePanel(PlanDocument* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tools scroll sideways in a narrow window rather than widen it.
    auto* toolScroll = m_toolScroll = new QScrollArea(this);
    toolScroll->setObjectName(QStringLiteral("SiteTools"));
    toolScroll->setFrameShape(QFrame::NoFrame);
    toolScroll->setWidgetResizable(true);
    // Only the sideways bar may show; the height is fixed in SetTexts to leave room for it.
    toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* toolRow = new QWidget(toolScroll);
    auto* rows = new QVBoxLayout(toolRow);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto* tools = new QHBoxLayout;
    auto* drawingRow = new QHBoxLayout;
    rows->addLayout(tools);
    rows->addLayout(drawingRow);
    toolScroll->setWidget(toolRow);
    layout->addWidget(toolScroll);
    // Makes one tool button in the given row. Qt::TabFocus lets it take focus by Tab only, so a
    // click leaves focus where it was.
    const auto button = [&](const char* name, bool checkable, QHBoxLayout* row) {
        auto* b = new QToolButton(toolRow);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        return b;
    };
    auto* group = new QButtonGroup(this);
    const char* toolNames[] = {"SiteSelect", "SiteWall", "SiteZone", "SiteScale", "SiteMoveDrawing"};
    // Index i is both the button group's id and the SiteView::Tool value, so idClicked below turns
    // straight into a tool. The drawing chooser is put into the drawing row just before the tool
    // that moves the drawing.
    for (int i = 0; i < 5; ++i) {
        // Moving the drawing goes with the drawing's own controls.
        if (i == int(SiteView::Tool::Drawing))
            m_drawing = button("SiteDrawing", false, drawingRow);
        m_tools[i] = button(toolNames[i], true, i == int(SiteView::Tool::Drawing) ? drawingRow : tools);
        group->addButton(m_tools[i], i);
    }
    // The panel starts on the first tool, selection.
    m_tools[0]->setChecked(true);
    // Focus goes back to the view so the next keys reach the plan.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        m_view->SetTool(SiteView::Tool(id));
        m_view->setFocus();
    });
    m_place = button("SitePlace", false, tools);
    m_unplace = button("SiteUnplace", false, tools);
    m_overlay = button("SiteOverlay", true, tools);
    m_export = button("SiteExport", false, tools);
    tools->addStretch(1);
    m_noDrawing = button("SiteNoDrawing", false, drawingRow);
    // Adds a label and its box to the drawing row. Keyboard tracking is off, so valueChanged fires
    // when typing ends rather than at each key, and each change is one document step.
    const auto labelled = [&](QLabel*& label, auto* box, const char* name) {
        label = new QLabel(toolRow);
        box->setObjectName(QString::fromLatin1(name));
        box->setKeyboardTracking(false);
        label->setBuddy(box);
        drawingRow->addSpacing(8);
        drawingRow->addWidget(label);
        drawingRow->addWidget(box);
    };
    labelled(m_pageLabel, m_page = new QSpinBox(toolRow), "SitePage");
    // One page until refreshDrawingRow learns the picture's page count.
    m_page->setRange(1, 1);
    labelled(m_turnLabel, m_turn = new QDoubleSpinBox(toolRow), "SiteTurn");
    // The turn wraps, so stepping past 180 comes back in at -180.
    m_turn->setRange(-180, 180);
    m_turn->setDecimals(1);
    m_turn->setWrapping(true);
    // The fade is a percentage; its slot turns it into opacity as 1 - fade / 100.
    labelled(m_fadeLabel, m_fade = new QSpinBox(toolRow), "SiteFade");
    // At most nine tenths faded: a drawing that vanishes helps nobody.
    m_fade->setRange(0, 90);
    m_fade->setSingleStep(10);
    m_embed = new QCheckBox(toolRow);
    m_embed->setObjectName(QStringLiteral("SiteEmbed"));
    drawingRow->addSpacing(8);
    drawingRow->addWidget(m_embed);
    drawingRow->addStretch(1);
    // The selected camera's place and aim, typed.
    const auto placeBox = [&](QLabel*& label, QDoubleSpinBox*& box, const char* name) {
        label = new QLabel(toolRow);
        box = new QDoubleSpinBox(toolRow);
        box->setObjectName(QString::fromLatin1(name));
        box->setKeyboardTracking(false);
        label->setBuddy(box);
        tools->addWidget(label);
        tools->addWidget(box);
    };
    placeBox(m_eastLabel, m_east, "SiteEast");
    placeBox(m_northLabel, m_north, "SiteNorth");
    placeBox(m_azimuthLabel, m_azimuth, "SiteAzimuth");
    // Their ranges depend on the window's unit and are set in refreshFocal.
    for (QDoubleSpinBox* box : {m_east, m_north}) {
        box->setDecimals(2);
        box->setSingleStep(0.1);
    }
    // The aim wraps; its slot stores 360 as 0.
    m_azimuth->setRange(0, 360);
    m_azimuth->setDecimals(1);
    m_azimuth->setWrapping(true);
    m_focalLabel = new QLabel(toolRow);
    tools->addWidget(m_focalLabel);
    m_focal = new QDoubleSpinBox(toolRow);
    m_focal->setObjectName(QStringLiteral("SiteFocal"));
    m_focal->setDecimals(1);
    m_focal->setSingleStep(0.5);
    m_focal->setKeyboardTracking(false);
    m_focalLabel->setBuddy(m_focal);
    tools->addWidget(m_focal);
    m_needs = new QLabel(toolRow);
    tools->addWidget(m_needs);
    m_level = new QComboBox(toolRow);
    m_level->setObjectName(QStringLiteral("SiteLevel"));
    // One empty item per DORI level; SetStyle gives them their texts, and the item index is the
    // level.
    for (int level = 0; level < lens::DoriLevelCount; ++level)
        m_level->addItem(QString());
    m_needs->setBuddy(m_level);
    tools->addWidget(m_level);

    // The plan and the zone table share the height, three parts to one, and neither can be
    // collapsed away.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);
    m_view = new SiteView(split);
    m_view->setObjectName(QStringLiteral("SiteView"));
    // The view reads coverage from the panel's own model, which every refresh below keeps up to
    // date.
    m_view->Drawing().Coverage = &m_coverage;
    // Columns are the name, the needed level, the area, then one percentage for each DORI level.
    m_zones = new QTableWidget(0, 3 + lens::DoriLevelCount, split);
    m_zones->setMinimumHeight(36);
    m_zones->setObjectName(QStringLiteral("SiteZones"));
    m_zones->verticalHeader()->hide();
    m_zones->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_zones->horizontalHeader()->setStretchLastSection(true);
    m_zones->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_zones->setSelectionMode(QAbstractItemView::SingleSelection);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // Tab walks the first row, then the drawing's, then the plan and the
    // zones, as they stand (not in the order they were made).
    const std::vector<QWidget*> order = {m_tools[0], m_tools[1], m_tools[2], m_tools[3],  m_place,   m_unplace,
                                         m_overlay,  m_export,   m_east,     m_north,     m_azimuth, m_focal,
                                         m_level,    m_drawing,  m_tools[4], m_noDrawing, m_page,    m_turn,
                                         m_fade,     m_embed,    m_view,     m_zones};
    // Each widget is chained to the next, pair by pair.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_place, &QToolButton::clicked, this, [this] { place(); });
    connect(m_unplace, &QToolButton::clicked, this, [this] { unplace(); });
    connect(m_drawing, &QToolButton::clicked, this, [this] { chooseDrawing(); });
    connect(m_noDrawing, &QToolButton::clicked, this, [this] {
        // Taking the drawing off also forgets where it came from, so a later embed choice has no
        // source path.
        SitePlan site = m_document->Project().Site;
        if (!site.Background)
            return;
        site.Background.reset();
        m_drawingSource.clear();
        setSite(site, m_texts.NoDrawingStep);
    });
    // No step is made while the panel fills the box, without a drawing, or when the page is
    // already the stored one.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        const auto& background = m_document->Project().Site.Background;
        if (m_filling || !background || background->Page == page)
            return;
        SiteBackground changed = *background;
        changed.Page = page;
        setBackground(changed, m_texts.DrawingStep);
    });
    connect(m_turn, &QDoubleSpinBox::valueChanged, this, [this](double turn) {
        if (!m_filling)
            turnDrawing(turn);
    });
    connect(m_fade, &QSpinBox::valueChanged, this, [this](int fade) {
        const auto& background = m_document->Project().Site.Background;
        if (m_filling || !background)
            return;
        SiteBackground changed = *background;
        // A fade of 30 stores an opacity of 1 - 30 / 100 = 0.7.
        changed.Opacity = 1 - fade / 100.0;
        setBackground(changed, m_texts.FadeDrawingStep);
    });
    connect(m_embed, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            keepDrawing(on);
    });
    connect(m_export, &QToolButton::clicked, this, [this] { exportPicture(); });
    connect(m_overlay, &QToolButton::toggled, this, [this](bool on) {
        m_view->Drawing().Overlay = on;
        m_view->update();
    });
    // changePlace itself skips filling and an unplaced camera.
    connect(m_focal, &QDoubleSpinBox::valueChanged, this, [this](double focal) {
        changePlace(m_texts.FocalStep, [focal](CameraPlace& place) { place.FocalMm = focal; });
    });
    connect(m_east, &QDoubleSpinBox::valueChanged, this, [this](double east) {
        // Typed in the window's unit and stored in metres: with feet, MetresPerUnit is 0.3048, so
        // 10 becomes 3.048.
        const double metres = east * m_view->Style().Lengths.MetresPerUnit;
        changePlace(m_texts.MoveStep, [metres](CameraPlace& place) { place.Position.X = metres; });
    });
    connect(m_north, &QDoubleSpinBox::valueChanged, this, [this](double north) {
        const double metres = north * m_view->Style().Lengths.MetresPerUnit;
        changePlace(m_texts.MoveStep, [metres](CameraPlace& place) { place.Position.Y = metres; });
    });
    connect(m_azimuth, &QDoubleSpinBox::valueChanged, this, [this](double azimuth) {
        changePlace(m_texts.AimStep,
                    [azimuth](CameraPlace& place) { place.AzimuthDeg = azimuth == 360 ? 0 : azimuth; });
    });
    // activated comes only from a user's choice, so it changes the selected zone's level and
    // nothing else. Without a selected zone the choice stays in the combo and is used for the next
    // zone drawn.
    connect(m_level, &QComboBox::activated, this, [this](int level) {
        const int zone = m_view->Drawing().SelectedZone;
        if (zone < 0 || m_filling)
            return;
        SitePlan site = m_document->Project().Site;
        if (std::size_t(zone) >= site.Zones.size())
            return;
        site.Zones[std::size_t(zone)].Level = lens::TDoriLevel(level);
        setSite(site, m_texts.ChangeZoneStep);
    });
    connect(m_zones, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only the name column is editable; the name is cut to MaxZoneNameLength characters.
        if (m_filling || item->column() != 0)
            return;
        SitePlan site = m_document->Project().Site;
        if (std::size_t(item->row()) >= site.Zones.size())
            return;
        site.Zones[std::size_t(item->row())].Name = item->text().left(MaxZoneNameLength);
        setSite(site, m_texts.ChangeZoneStep);
    });
    // The first argument is the new current row. Choosing a zone in the table clears any camera or
    // wall selection in the view.
    connect(m_zones, &QTableWidget::currentCellChanged, this, [this](int zoneRow) {
        if (m_filling)
            return;
        m_view->Drawing().SelectedCamera = -1;
        m_view->Drawing().SelectedWall = -1;
        m_view->Drawing().SelectedZone = zoneRow;
        m_view->update();
    });

    // A row of -1 clears the current camera without telling anyone.
    connect(m_view, &SiteView::CameraSelected, this, [this](int row) {
        m_current = row;
        if (row >= 0)
            emit CameraChosen(row);
    });
    connect(m_view, &SiteView::ZoneSelected, this, [this](int zone) {
        // Signals are blocked so that selecting the row does not come back through
        // currentCellChanged. With no zone, -1 cast to size_t is huge, so the combo keeps its
        // level.
        const QSignalBlocker block(m_zones);
        m_zones->selectRow(zone);
        const SitePlan& site = m_document->Project().Site;
        if (std::size_t(zone) < site.Zones.size()) {
            m_filling = true;
            m_level->setCurrentIndex(site.Zones[std::size_t(zone)].Level);
            m_filling = false;
        }
    });
    // Shared by camera drags and aims, with either a new position or a new azimuth. Only when
    // finished is a step made in the document. Before that only the coverage model, the camera's
    // mark and the zone table follow, and the document is left untouched.
    const auto moved = [this](int row, std::optional<SitePoint> at, std::optional<double> azimuth, bool finished) {
        if (row < 0 || row >= m_document->Count() || !m_document->Camera(row).Place)
            return;
        PlanCamera camera = m_document->Camera(row);
        if (at)
            camera.Place->Position = *at;
        if (azimuth)
            camera.Place->AzimuthDeg = *azimuth;
        if (finished) {
            // A position given means a move; otherwise it is an aim.
            const QString step = (at ? m_texts.MoveStep : m_texts.AimStep).arg(camera.Name);
            if (!m_document->SetCamera(row, camera, step) && Refused)
                Refused(m_document->LastError());
            return;
        }
        // Only the view follows until the mouse lets go.
        m_coverage.SetCamera(std::size_t(row), MakeSiteCamera(camera.Spec, *camera.Place));
        // Marks are built one per camera in document order by rebuild, so the row indexes them
        // directly.
        SiteMark& mark = m_view->Drawing().Cameras[std::size_t(row)];
        mark.Position = camera.Place->Position;
        mark.AzimuthDeg = camera.Place->AzimuthDeg;
        m_view->update();
        refreshZones();
    };
    connect(m_view, &SiteView::CameraDragged, this,
            [moved](int row, SitePoint at, bool finished) { moved(row, at, std::nullopt, finished); });
    connect(m_view, &SiteView::CameraAimed, this,
            [moved](int row, double azimuth, bool finished) { moved(row, std::nullopt, azimuth, finished); });
    // Moves both ends of a wall, or every corner of a zone, by the same shift. Each call starts
    // again from the document's plan and not from the preview, so `by` is the whole shift since
    // the drag began.
    const auto shifted = [this](bool wall, int index, SitePoint by, bool finished) {
        SitePlan site = m_document->Project().Site;
        const auto shift = [&](SitePoint& p) {
            p.X += by.X;
            p.Y += by.Y;
        };
        if (wall && std::size_t(index) < site.Walls.size()) {
            shift(site.Walls[std::size_t(index)].From);
            shift(site.Walls[std::size_t(index)].To);
        } else if (!wall && std::size_t(index) < site.Zones.size()) {
            for (SitePoint& p : site.Zones[std::size_t(index)].Polygon)
                shift(p);
        } else {
            return;
        }
        if (finished) {
            setSite(site, wall ? m_texts.MoveWallStep : m_texts.MoveZoneStep);
            return;
        }
        // The preview is kept in a member so that the view's plan pointer stays valid; the next
        // rebuild points the view back at the document's plan.
        m_preview = std::move(site);
        m_view->Drawing().Plan = &m_preview;
        m_coverage.SetWalls(m_preview.Walls);
        m_coverage.SetZones(m_preview.Zones);
        m_view->update();
    };
    connect(m_view, &SiteView::WallDragged, this,
            [shifted](int index, SitePoint by, bool finished) { shifted(true, index, by, finished); });
    connect(m_view, &SiteView::ZoneDragged, this,
            [shifted](int index, SitePoint by, bool finished) { shifted(false, index, by, finished); });
    connect(m_view, &SiteView::WallDrawn, this, [this](const std::vector<SitePoint>& corners) {
        SitePlan site = m_document->Project().Site;
        // The corners form an open line: n corners make n - 1 walls, and the last corner is not
        // joined to the first.
        for (std::size_t i = 1; i < corners.size(); ++i)
            site.Walls.push_back({corners[i - 1], corners[i]});
        setSite(site, m_texts.WallStep);
    });
    connect(m_view, &SiteView::ZoneDrawn, this, [this](const std::vector<SitePoint>& corners) {
        SitePlan site = m_document->Project().Site;
        // The new zone is numbered after those already there, for example "3" when there are two.
        // Its level is the combo's, or the first level when the combo has none chosen.
        site.Zones.push_back({m_texts.ZoneName.arg(site.Zones.size() + 1),
                              lens::TDoriLevel(std::max(0, m_level->currentIndex())), corners});
        setSite(site, m_texts.ZoneStep);
    });
    connect(m_view, &SiteView::DeleteRequested, this, [this] {
        SitePlan site = m_document->Project().Site;
        const int wall = m_view->Drawing().SelectedWall;
        const int zone = m_view->Drawing().SelectedZone;
        // A selected wall is deleted in preference to a selected zone; with neither, nothing
        // happens.
        if (wall >= 0 && std::size_t(wall) < site.Walls.size())
            site.Walls.erase(site.Walls.begin() + wall);
        else if (zone >= 0 && std::size_t(zone) < site.Zones.size())
            site.Zones.erase(site.Zones.begin() + zone);
        else
            return;
        m_view->Drawing().SelectedWall = -1;
        m_view->Drawing().SelectedZone = -1;
        setSite(site, m_texts.DeleteStep);
    });
    // Like a wall drag, the offset is added to the document's own offset, so `by` is the shift
    // since the drag began. Walls and zones do not move, so coverage is left as it is.
    connect(m_view, &SiteView::DrawingDragged, this, [this](SitePoint by, bool finished) {
        SitePlan site = m_document->Project().Site;
        if (!site.Background)
            return;
        site.Background->Offset.X += by.X;
        site.Background->Offset.Y += by.Y;
        if (finished) {
            setSite(site, m_texts.MoveDrawingStep);
            return;
        }
        m_preview = std::move(site);
        m_view->Drawing().Plan = &m_preview;
        m_view->update();
    });
    connect(m_view, &SiteView::ScalePointsChosen, this, [this](SitePoint from, SitePoint to) {
        // Asked in the window's unit.
        const LengthFormat& unit = m_view->Style().Lengths;
        // Without an AskNumber callback no length is asked and the scale is left as it was.
        const std::optional<double> typed = AskNumber ?
            AskNumber(m_texts.ScaleTitle, filled(m_texts.ScaleQuestion, unit.Suffix.trimmed())) :
            std::nullopt;
        // The tool goes back to selection whether or not a length was given.
        m_tools[0]->click();
        // A typed 12 in feet becomes 12 × 0.3048 = 3.6576 metres.
        const std::optional<double> metres = typed ? std::optional<double>(*typed * unit.MetresPerUnit) : std::nullopt;
        // A missing, zero, negative, not-a-number or too-large length sets no scale.
        if (!metres || !(*metres > 0) || *metres > MaxSiteCoordinateM)
            return;
        SitePlan site = m_document->Project().Site;
        site.Scale = SiteScale{from, to, *metres};
        setSite(site, m_texts.ScaleStep);
    });

    // A new or reopened project: the old source path means nothing any more, the picture is read
    // even if it looks the same, and the view is fitted to the new plan.
    connect(m_document, &PlanDocument::wasReset, this, [this] {
        m_drawingSource.clear();
        loadPicture(true);
        rebuild();
        m_view->FitAll();
    });
    // An edit of the site reads the picture only if its source changed.
    connect(m_document, &PlanDocument::siteChanged, this, [this] {
        loadPicture();
        rebuild();
    });
    connect(m_document, &PlanDocument::cameraChanged, this, [this](int row) { refreshCamera(row); });
    connect(m_document, &PlanDocument::camerasInserted, this, [this] { rebuild(); });
    connect(m_document, &PlanDocument::camerasRemoved, this, [this] { rebuild(); });
    connect(m_document, &PlanDocument::cameraMoved, this, [this] { rebuild(); });
    // Texts are set before the first rebuild so labels, combo items and table headers exist when
    // it runs.
    SetTexts(SitePanelTexts{}, SiteTexts{});
    rebuild();
}

SitePanel::~SitePanel() = default;

QToolButton* SitePanel::Tool(SiteView::Tool tool) const
{
    // The tool's value is its index among the five tool buttons.
    return m_tools[int(tool)];
}

// Puts a language's texts on every control and into the plan drawing. Accessible names are the
// same texts with mnemonics and colons taken out.
void SitePanel::SetTexts(const SitePanelTexts& texts, const SiteTexts& planTexts)
{
    m_texts = texts;
    m_view->Drawing().Texts = planTexts;
    const QString toolTexts[] = {texts.Select, texts.Wall, texts.Zone, texts.Scale, texts.MoveDrawing};
    for (int i = 0; i < 5; ++i)
        m_tools[i]->setText(toolTexts[i]);
    m_noDrawing->setText(texts.NoDrawing);
    m_embed->setText(texts.Embed);
    m_pageLabel->setText(texts.Page);
    m_turnLabel->setText(texts.Turn);
    m_fadeLabel->setText(texts.Fade);
    // "&Page:" gives the accessible name "Page".
    m_page->setAccessibleName(plain(texts.Page).remove(u':'));
    m_turn->setAccessibleName(plain(texts.Turn).remove(u':'));
    m_fade->setAccessibleName(plain(texts.Fade).remove(u':'));
    m_embed->setAccessibleName(plain(texts.Embed));
    m_place->setText(texts.Place);
    m_unplace->setText(texts.Unplace);
    m_drawing->setText(texts.Drawing);
    m_overlay->setText(texts.Overlay);
    m_export->setText(texts.Export);
    // The buttons' accessible names come from their own texts, set just above.
    for (QToolButton* b : {m_tools[0], m_tools[1], m_tools[2], m_tools[3], m_tools[4], m_place, m_unplace, m_drawing,
                           m_noDrawing, m_overlay, m_export})
        b->setAccessibleName(plain(b->text()));
    m_needs->setText(texts.Needs);
    m_azimuthLabel->setText(texts.Azimuth);
    m_azimuth->setAccessibleName(plain(texts.Azimuth).remove(u':'));
    m_focalLabel->setText(texts.FocalSet);
    m_focal->setAccessibleName(plain(texts.FocalSet).remove(u':'));
    // Room for the row and, in a narrow window, the bar that scrolls it.
    m_toolScroll->setFixedHeight(m_toolScroll->widget()->sizeHint().height()
                                 + m_toolScroll->horizontalScrollBar()->sizeHint().height());
    m_level->setAccessibleName(plain(texts.Needs).remove(u':'));
    m_view->setAccessibleName(texts.ViewName);
    m_zones->setAccessibleName(texts.ZonesName);
    // Labels and headers that carry the unit are rebuilt in SetStyle, which needs the new texts.
    SetStyle(m_view->Style());
}

// Applies a drawing style to the view, then rewrites everything that depends on the unit or the
// level names: the east and north labels, the level items, the zone headers, the zone cells and
// the place boxes.
void SitePanel::SetStyle(const DrawingStyle& style)
{
    m_view->SetStyle(style);
    // The place is typed in the window's unit.
    const QString unit = style.Lengths.Suffix.trimmed();
    m_eastLabel->setText(filled(m_texts.East, unit));
    m_northLabel->setText(filled(m_texts.North, unit));
    m_east->setAccessibleName(plain(m_eastLabel->text()).remove(u':'));
    m_north->setAccessibleName(plain(m_northLabel->text()).remove(u':'));
    // m_filling is held while the level items and headers change.
    m_filling = true;
    for (int level = 0; level < lens::DoriLevelCount; ++level)
        m_level->setItemText(level, style.Texts.Dori[std::size_t(level)]);
    // The area column is in square feet or square metres to match the window's unit; refreshZones
    // divides the areas to match.
    const QString area = style.Lengths.Unit == LengthUnit::Foot ? QStringLiteral("ft²") : QStringLiteral("m²");
    QStringList headers{m_texts.ZoneColumn, plain(m_texts.Needs).remove(u':'), filled(m_texts.AreaColumn, area)};
    for (const QString& level : style.Texts.Dori)
        headers << level + QStringLiteral(" (%)");
    m_zones->setHorizontalHeaderLabels(headers);
    m_filling = false;
    refreshZones();
    refreshFocal();
}

// m_current keeps any valid row, placed or not, so Place can put it on the plan. The view selects
// only a camera that has a place.
void SitePanel::SetCurrentCamera(int row)
{
    m_current = row;
    m_view->SelectCamera(row >= 0 && row < m_document->Count() && m_document->Camera(row).Place ? row : -1);
    refreshFocal();
}

// Fills the place and focal boxes from the current camera. m_filling keeps their valueChanged
// slots from making steps.
void SitePanel::refreshFocal()
{
    const int row = m_current;
    const PlanCamera* camera = row >= 0 && row < m_document->Count() ? &m_document->Camera(row) : nullptr;
    // The focal box is used only for a placed camera whose lens has a range, that is, a zoom lens.
    const bool zoom = camera && camera->Place && camera->Spec.Lens
        && camera->Spec.Lens->MinMm != camera->Spec.Lens->MaxMm;
    const bool onPlan = camera && camera->Place;
    m_filling = true;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_east, m_eastLabel, m_north, m_northLabel, m_azimuth, m_azimuthLabel})
        w->setEnabled(onPlan);
    const double perUnit = m_view->Style().Lengths.MetresPerUnit;
    for (QDoubleSpinBox* box : {m_east, m_north})
        box->setRange(-MaxSiteCoordinateM / perUnit, MaxSiteCoordinateM / perUnit);
    m_east->setValue(onPlan ? camera->Place->Position.X / perUnit : 0);
    m_north->setValue(onPlan ? camera->Place->Position.Y / perUnit : 0);
    m_azimuth->setValue(onPlan ? camera->Place->AzimuthDeg : 0);
    m_focal->setEnabled(zoom);
    m_focalLabel->setEnabled(zoom);
    if (zoom) {
        const lens::LensSpec& lens = *camera->Spec.Lens;
        // The range is ordered whichever way the lens gives its ends.
        m_focal->setRange(std::min(lens.MinMm, lens.MaxMm), std::max(lens.MinMm, lens.MaxMm));
        m_focal->setValue(FocalSet(lens, camera->Place->FocalMm));
    }
    m_filling = false;
}

// The full refresh after any change to the site or the camera list. It points the view back at the
// document's plan, which also ends any drag preview, then refills the coverage model, the camera
// marks, the selections, the place boxes and the zone table.
void SitePanel::rebuild()
{
    const PlanProject& project = m_document->Project();
    m_view->Drawing().Plan = &project.Site;
    // The picture is the one loadPicture kept, or none.
    m_view->Drawing().Picture = m_picture ? &*m_picture : nullptr;
    m_view->SetTurn(SiteTurn(&project.Site));
    refreshDrawingRow();
    m_coverage.SetCameras(SiteCamerasOf(project));
    m_coverage.SetWalls(project.Site.Walls);
    m_coverage.SetZones(project.Site.Zones);
    // One mark per camera in document order, so a mark's index is its camera's row.
    auto& marks = m_view->Drawing().Cameras;
    marks.clear();
    for (const PlanCamera& camera : project.Cameras) {
        SiteMark mark;
        mark.Name = camera.Name;
        if (camera.Place) {
            mark.Position = camera.Place->Position;
            mark.AzimuthDeg = camera.Place->AzimuthDeg;
            // A mark is computable only if the camera's spec and place give a SiteCamera.
            mark.Computable = MakeSiteCamera(camera.Spec, *camera.Place).has_value();
        } else {
            // Not on the plan: far away, never drawn or hit.
            mark.Position = {HUGE_VAL, HUGE_VAL};
            mark.Computable = false;
        }
        marks.push_back(mark);
    }
    auto& drawing = m_view->Drawing();
    // Selections that point past the end, after a delete or another change to the plan, are
    // cleared.
    if (drawing.SelectedWall >= int(project.Site.Walls.size()))
        drawing.SelectedWall = -1;
    if (drawing.SelectedZone >= int(project.Site.Zones.size()))
        drawing.SelectedZone = -1;
    // The current camera may have been taken off the plan or removed, so its selection and boxes
    // are checked again.
    SetCurrentCamera(m_current);
    refreshZones();
    m_view->update();
}

// Refreshes a single camera's mark and coverage. A row out of range, or marks out of step with the
// document, fall back to a full rebuild.
void SitePanel::refreshCamera(int row)
{
    if (row < 0 || row >= m_document->Count() || std::size_t(row) >= m_view->Drawing().Cameras.size()) {
        rebuild();
        return;
    }
    const PlanCamera& camera = m_document->Camera(row);
    SiteMark& mark = m_view->Drawing().Cameras[std::size_t(row)];
    mark.Name = camera.Name;
    if (camera.Place) {
        const std::optional<SiteCamera> seen = MakeSiteCamera(camera.Spec, *camera.Place);
        m_coverage.SetCamera(std::size_t(row), seen);
        mark.Position = camera.Place->Position;
        mark.AzimuthDeg = camera.Place->AzimuthDeg;
        mark.Computable = seen.has_value();
    } else {
        m_coverage.SetCamera(std::size_t(row), std::nullopt);
        mark.Position = {HUGE_VAL, HUGE_VAL};
        mark.Computable = false;
    }
    SetCurrentCamera(m_current);
    refreshZones();
    m_view->update();
}

// Writes every zone's name, level, area and coverage shares into the table, reusing items that
// exist. m_filling keeps the itemChanged slot from renaming zones while it writes.
void SitePanel::refreshZones()
{
    const SitePlan& site = m_document->Project().Site;
    m_filling = true;
    m_zones->setRowCount(int(site.Zones.size()));
    const QLocale locale;
    for (std::size_t z = 0; z < site.Zones.size(); ++z) {
        // The shares come from the coverage model, indexed like the plan's zones.
        const ZoneCoverage& shares = m_coverage.Shares(z);
        const auto cell = [&](int column, const QString& text, bool editable) {
            QTableWidgetItem* item = m_zones->item(int(z), column);
            if (!item) {
                item = new QTableWidgetItem;
                m_zones->setItem(int(z), column, item);
            }
            item->setText(text);
            // Only the name column is editable.
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            // Area and percentage columns are right-aligned.
            if (column > 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        cell(0, site.Zones[z].Name, true);
        cell(1, m_view->Style().Texts.Dori[site.Zones[z].Level], false);
        const double perUnit = m_view->Style().Lengths.MetresPerUnit;
        // Areas are held in square metres and shown in the window's unit squared: 10 m² in feet is
        // 10 / (0.3048 × 0.3048) ≈ 107.6.
        cell(2, locale.toString(shares.AreaM2 / (perUnit * perUnit), 'f', 1), false);
        for (int level = 0; level < lens::DoriLevelCount; ++level) {
            QTableWidgetItem* item = cell(3 + level, locale.toString(shares.Percent[std::size_t(level)], 'f', 1),
                                          false);
            // The zone's own level, short of all of it, in the warning's colour.
            const bool own = level == site.Zones[z].Level;
            // The zone's own level is bold; when that level is not met it is drawn in the warning
            // colour.
            item->setForeground(own && !shares.Met ? QBrush(m_view->Style().Colours.Warning) : QBrush());
            QFont font = item->font();
            font.setBold(own);
            item->setFont(font);
        }
    }
    m_filling = false;
}

// Applies a change to the current camera's place and makes it a step named after the camera. It is
// skipped while filling, or when no camera is current or the camera is not on the plan.
void SitePanel::changePlace(const QString& step, const std::function<void(CameraPlace&)>& change)
{
    const int row = m_current;
    if (m_filling || row < 0 || row >= m_document->Count() || !m_document->Camera(row).Place)
        return;
    PlanCamera camera = m_document->Camera(row);
    change(*camera.Place);
    if (!m_document->SetCamera(row, camera, step.arg(camera.Name)) && Refused)
        Refused(m_document->LastError());
}

// Rebuilds even when the document refuses, so a drag preview is dropped and the view shows the
// document as it stands.
void SitePanel::setSite(const SitePlan& site, const QString& step)
{
    if (!m_document->SetSitePlan(site, step) && Refused)
        Refused(m_document->LastError());
    rebuild();
}

// Puts the current camera at the middle of the view. A camera already placed keeps its azimuth and
// focal length; otherwise it aims at 0 with no focal length set. Without a current camera, Refused
// gets NeedsPlacedCamera.
void SitePanel::place()
{
    const int row = m_current;
    if (row < 0 || row >= m_document->Count()) {
        if (Refused)
            Refused(m_texts.NeedsPlacedCamera);
        return;
    }
    PlanCamera camera = m_document->Camera(row);
    const SitePoint centre = m_view->Viewport().Centre;
    camera.Place = CameraPlace{centre, camera.Place ? camera.Place->AzimuthDeg : 0,
                               camera.Place ? camera.Place->FocalMm : std::nullopt};
    if (!m_document->SetCamera(row, camera, m_texts.PlaceStep.arg(camera.Name)) && Refused)
        Refused(m_document->LastError());
    // Selects the camera now that it has a place, and refreshes the place boxes.
    SetCurrentCamera(row);
    m_view->setFocus();
}

// Takes the current camera off the plan; a camera not on it is left alone.
void SitePanel::unplace()
{
    const int row = m_current;
    if (row < 0 || row >= m_document->Count() || !m_document->Camera(row).Place)
        return;
    PlanCamera camera = m_document->Camera(row);
    camera.Place.reset();
    if (!m_document->SetCamera(row, camera, m_texts.TakeOffStep.arg(camera.Name)) && Refused)
        Refused(m_document->LastError());
}

// Reads the background picture for the view. `again` forces a read even when nothing seems
// changed.
void SitePanel::loadPicture(bool again)
{
    const std::optional<SiteBackground>& background = m_document->Project().Site.Background;
    // A wall drawn or the drawing turned reads no file: only another file,
    // page or project does.
    // Kept bytes are compared by their sharing first: a plan's copies share
    // them, and comparing megabytes at each edit is what this avoids.
    const auto same = [](const SiteBackground& a, const SiteBackground& b) {
        return a.File == b.File && a.Page == b.Page
            && (a.Embedded.isSharedWith(b.Embedded) || a.Embedded == b.Embedded);
    };
    // With no background the picture is always cleared. The project path counts because a file
    // kept by path is found from the project's folder.
    const bool unchanged = background && m_loadedFrom && same(*background, *m_loadedFrom)
        && m_loadedProject == m_document->FilePath();
    if (unchanged && !again)
        return;
    // The old picture goes first, so a failed read leaves none.
    m_picture.reset();
    // The source is recorded even when the read fails, so the same file is not read again at each
    // edit.
    m_loadedFrom = background;
    m_loadedProject = m_document->FilePath();
    if (background) {
        SitePicture picture;
        QString why;
        // Said, not asked: a plan opens (and --report writes) without it.
        if (LoadSitePicture(m_document->FilePath(), *background, picture, &why))
            m_picture = std::move(picture);
        else if (Notice)
            Notice(m_texts.NotRead + u' ' + why);
    }
    m_view->Drawing().Picture = m_picture ? &*m_picture : nullptr;
}

// Asks for a drawing and makes it the site's background. A file in the project's folder is kept by
// its relative path and read through it. Any other file, or any file before the project has a
// path, is read and kept in the project. A file that cannot be read changes nothing and shows an
// error.
void SitePanel::chooseDrawing()
{
    if (!AskFile)
        return;
    const QString path = AskFile(false, m_texts.DrawingTitle, m_texts.DrawingFiles,
                                 QStringLiteral("*.png;*.jpg;*.jpeg;*.svg;*.pdf"), {});
    if (path.isEmpty())
        return;
    // Inside the project's folder it is kept by its path; elsewhere (or
    // before the plan has a file) it goes into the project.
    SiteBackground background = m_document->Project().Site.Background.value_or(SiteBackground{});
    background.File.clear();
    background.Embedded.clear();
    background.Page = 1;
    const QString project = m_document->FilePath();
    // Empty when the project has no file yet, which sends the drawing into the project.
    const QString relative = project.isEmpty() ?
        QString() :
        QFileInfo(project).absoluteDir().relativeFilePath(QFileInfo(path).absoluteFilePath());
    SitePicture picture;
    QString why;
    if (!relative.isEmpty() && IsInsideProjectFolder(relative)) {
        background.File = relative;
        if (!LoadSitePicture(project, background, picture, &why)) {
            if (ShowError)
                ShowError(m_texts.NotRead, why);
            return;
        }
    } else {
        // Read within the keeping limit, then decoded from its first page before it is kept.
        QByteArray bytes;
        if (!readToKeep(path, bytes))
            return;
        if (!DecodeSitePicture(bytes, 1, path, picture, &why)) {
            if (ShowError)
                ShowError(m_texts.NotRead, why);
            return;
        }
        background.Embedded = bytes;
    }
    // The absolute path is remembered so a kept drawing can later go back to being kept by path.
    m_drawingSource = QFileInfo(path).absoluteFilePath();
    SitePlan site = m_document->Project().Site;
    site.Background = background;
    setSite(site, m_texts.DrawingStep);
    // The view is fitted to the new drawing after the rebuild.
    m_view->FitAll();
}

// Sets the drawing row from the current background: enabled state, page range, turn, fade and the
// embed box. Without a drawing, the tool that moves it falls back to selection.
void SitePanel::refreshDrawingRow()
{
    const std::optional<SiteBackground>& background = m_document->Project().Site.Background;
    const bool any = background.has_value();
    m_filling = true;
    for (QWidget* w : {static_cast<QWidget*>(m_tools[int(SiteView::Tool::Drawing)]), static_cast<QWidget*>(m_noDrawing),
                       static_cast<QWidget*>(m_turn), static_cast<QWidget*>(m_turnLabel), static_cast<QWidget*>(m_fade),
                       static_cast<QWidget*>(m_fadeLabel)})
        w->setEnabled(any);
    // The page count is the picture's, but never below the stored page: with page 3 stored and no
    // picture read, the range is 1 to 3.
    const int pages = any ? std::max(background->Page, m_picture ? m_picture->PageCount : 1) : 1;
    m_page->setRange(1, pages);
    m_page->setValue(any ? background->Page : 1);
    m_page->setEnabled(pages > 1);
    m_pageLabel->setEnabled(pages > 1);
    m_turn->setValue(any ? background->RotationDeg : 0);
    // An opacity of 0.7 shows as a fade of 30.
    m_fade->setValue(any ? int(std::lround((1 - background->Opacity) * 100)) : 0);
    // Kept in the project, it goes back to its path only from a file in
    // the project's folder.
    const bool embedded = any && !background->Embedded.isEmpty();
    m_embed->setChecked(embedded);
    m_embed->setEnabled(any && (!embedded || !sourceInProjectFolder().isEmpty()));
    m_filling = false;
    if (!any && m_view->CurrentTool() == SiteView::Tool::Drawing)
        m_tools[0]->click();
}

// The remembered source as a path relative to the project's folder, or empty when there is no
// source, no project file, or the source lies outside the folder.
QString SitePanel::sourceInProjectFolder() const
{
    const QString project = m_document->FilePath();
    if (m_drawingSource.isEmpty() || project.isEmpty())
        return {};
    const QString relative = QFileInfo(project).absoluteDir().relativeFilePath(m_drawingSource);
    return IsInsideProjectFolder(relative) ? relative : QString();
}

void SitePanel::setBackground(const SiteBackground& background, const QString& step)
{
    SitePlan site = m_document->Project().Site;
    site.Background = background;
    setSite(site, step);
}

// `held` is the drawing point under the view's middle. With the new turn and a zero offset it maps
// to `from`, and the offset that moves `from` onto the middle puts `held` back where it was.
void SitePanel::turnDrawing(double turnDeg)
{
    const auto& background = m_document->Project().Site.Background;
    if (!background || background->RotationDeg == turnDeg)
        return;
    // The drawing turns around the point in the middle of the view, which
    // stays where it is; the plan turns on screen so that the drawing
    // still reads upright.
    SitePlan site = m_document->Project().Site;
    const SitePoint middle = m_view->Viewport().Centre;
    const SitePoint held = mapped(DrawingToPlan(site).inverted(), middle);
    site.Background->RotationDeg = turnDeg;
    site.Background->Offset = {0, 0};
    const SitePoint from = mapped(DrawingToPlan(site), held);
    site.Background->Offset = {middle.X - from.X, middle.Y - from.Y};
    setSite(site, m_texts.TurnDrawingStep);
}

// Reads a drawing to be kept in the project and reports any failure through ShowError. A file too
// large names the limit in whole mebibytes, the byte limit shifted right by 20.
bool SitePanel::readToKeep(const QString& path, QByteArray& bytes)
{
    QString why;
    switch (ReadDrawingToKeep(path, bytes, &why)) {
    case DrawingToKeep::Read:
        return true;
    case DrawingToKeep::Unreadable:
        break;
    case DrawingToKeep::TooLarge:
        // The limit is in bytes; shifting right by 20 divides by 1,048,576.
        why = filled(m_texts.TooLargeToKeep, QString::number(MaxEmbeddedDrawingBytes >> 20));
        break;
    }
    if (ShowError)
        ShowError(m_texts.NotRead, why);
    return false;
}

// Switches the drawing between kept in the project and kept by path. Keeping reads the file named
// by the stored path from the project's folder. Going back needs the remembered source to be
// inside that folder. A failure refreshes the row so the box shows the stored state again.
void SitePanel::keepDrawing(bool embedded)
{
    const auto& background = m_document->Project().Site.Background;
    // Nothing to do when the box already matches how the drawing is kept.
    if (!background || embedded == !background->Embedded.isEmpty())
        return;
    SiteBackground changed = *background;
    if (embedded) {
        const QString path = QFileInfo(m_document->FilePath()).absoluteDir().filePath(background->File);
        QByteArray bytes;
        if (!readToKeep(path, bytes)) {
            refreshDrawingRow();
            return;
        }
        m_drawingSource = path;
        changed.Embedded = bytes;
        changed.File.clear();
        setBackground(changed, m_texts.Embed);
    } else {
        const QString relative = sourceInProjectFolder();
        if (relative.isEmpty()) {
            refreshDrawingRow();
            return;
        }
        changed.File = relative;
        changed.Embedded.clear();
        setBackground(changed, m_texts.ByPathStep);
    }
}

// Pairs each control with the text it shows. A label and its box share one text, and the level
// combo shares the needs label's text.
std::vector<std::pair<QWidget*, QString SitePanelTexts::*>> SitePanel::TextedControls() const
{
    return {{m_tools[0], &SitePanelTexts::Select},
            {m_tools[1], &SitePanelTexts::Wall},
            {m_tools[2], &SitePanelTexts::Zone},
            {m_tools[3], &SitePanelTexts::Scale},
            {m_tools[4], &SitePanelTexts::MoveDrawing},
            {m_place, &SitePanelTexts::Place},
            {m_unplace, &SitePanelTexts::Unplace},
            {m_drawing, &SitePanelTexts::Drawing},
            {m_noDrawing, &SitePanelTexts::NoDrawing},
            {m_overlay, &SitePanelTexts::Overlay},
            {m_export, &SitePanelTexts::Export},
            {m_needs, &SitePanelTexts::Needs},
            {m_level, &SitePanelTexts::Needs},
            {m_eastLabel, &SitePanelTexts::East},
            {m_east, &SitePanelTexts::East},
            {m_northLabel, &SitePanelTexts::North},
            {m_north, &SitePanelTexts::North},
            {m_azimuthLabel, &SitePanelTexts::Azimuth},
            {m_azimuth, &SitePanelTexts::Azimuth},
            {m_focalLabel, &SitePanelTexts::FocalSet},
            {m_focal, &SitePanelTexts::FocalSet},
            {m_pageLabel, &SitePanelTexts::Page},
            {m_page, &SitePanelTexts::Page},
            {m_turnLabel, &SitePanelTexts::Turn},
            {m_turn, &SitePanelTexts::Turn},
            {m_fadeLabel, &SitePanelTexts::Fade},
            {m_fade, &SitePanelTexts::Fade},
            {m_embed, &SitePanelTexts::Embed},
            {m_zones, &SitePanelTexts::ZonesName},
            {m_view, &SitePanelTexts::ViewName}};
}

// Saves the view's current drawing, with its style, as a picture. PNG is offered as the default
// type, and a failure is shown through ShowError.
void SitePanel::exportPicture()
{
    if (!AskFile)
        return;
    const QString path = AskFile(true, m_texts.ExportTitle, m_texts.PictureFiles, QStringLiteral("*.png;*.svg"),
                                 QStringLiteral("png"));
    if (path.isEmpty())
        return;
    QString why;
    if (!ExportSitePlan(path, m_view->Drawing(), m_view->Style(), &why) && ShowError)
        ShowError(m_texts.NotExported, why);
}

} // namespace planner
