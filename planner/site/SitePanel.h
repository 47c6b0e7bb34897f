#pragma once

// The plan window's site plan: the plan itself (SiteView), its tools in a
// row above it and the zones with their shares below it. Every edit is an
// undo step of the plan (PlanDocument): a camera placed, moved, aimed or
// taken off, a wall or zone drawn, moved or deleted, the scale and the
// drawing under the plan. While something is dragged only the view
// follows; letting go makes the step.
//
// The panel asks its owner for what needs the window (file dialogs,
// messages) through the hooks below.

#include "planner/model/PlanDocument.h"
#include "planner/site/SiteView.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QLabel;
class QScrollArea;
class QTableWidget;
class QToolButton;

namespace planner {

// Every word of the panel; %1 where a value goes.
struct SitePanelTexts {
    QString Select = QStringLiteral("Select");
    QString Wall = QStringLiteral("Wall");
    QString Zone = QStringLiteral("Zone");
    QString Scale = QStringLiteral("Scale");
    QString Place = QStringLiteral("Place camera");
    QString Unplace = QStringLiteral("Take off the plan");
    QString Drawing = QStringLiteral("Drawing...");
    QString Overlay = QStringLiteral("Coverage");
    QString Export = QStringLiteral("Export picture...");
    QString Needs = QStringLiteral("Zone needs:");
    QString ZoneColumn = QStringLiteral("Zone");
    QString AreaColumn = QStringLiteral("Area (%1)"); // m² or ft²
    QString ZoneName = QStringLiteral("Zone %1");
    QString PlaceStep = QStringLiteral("Place %1");
    QString MoveStep = QStringLiteral("Move %1");
    QString AimStep = QStringLiteral("Aim %1");
    QString TakeOffStep = QStringLiteral("Take %1 off the plan");
    QString WallStep = QStringLiteral("Draw a wall");
    QString ZoneStep = QStringLiteral("Draw a zone");
    QString MoveWallStep = QStringLiteral("Move a wall");
    QString MoveZoneStep = QStringLiteral("Move a zone");
    QString ChangeZoneStep = QStringLiteral("Change a zone");
    QString DeleteStep = QStringLiteral("Delete");
    QString ScaleStep = QStringLiteral("Set the scale");
    QString DrawingStep = QStringLiteral("Set the drawing");
    QString ScaleTitle = QStringLiteral("Scale");
    QString ScaleQuestion = QStringLiteral("How far apart are the two points on site (%1)?"); // the unit
    QString DrawingTitle = QStringLiteral("Choose the site's drawing");
    QString DrawingFiles = QStringLiteral("Drawings");
    QString ExportTitle = QStringLiteral("Export the site plan");
    QString PictureFiles = QStringLiteral("Pictures");
    QString NotRead = QStringLiteral("The drawing could not be read.");
    QString NotExported = QStringLiteral("The picture could not be written.");
    QString NeedsPlacedCamera = QStringLiteral("Choose a camera in the table to place it.");
    QString ViewName = QStringLiteral("Site plan");
    QString ZonesName = QStringLiteral("Zones");
    QString FocalSet = QStringLiteral("Zoom set to (mm):");
    QString FocalStep = QStringLiteral("Set the zoom of %1");
    QString MoveDrawing = QStringLiteral("Move drawing");
    QString NoDrawing = QStringLiteral("No drawing");
    QString Page = QStringLiteral("Page:");
    QString Turn = QStringLiteral("Turned (°):");
    QString Fade = QStringLiteral("Faded (%):");
    QString Embed = QStringLiteral("Keep the drawing in the project");
    QString MoveDrawingStep = QStringLiteral("Move the drawing");
    QString TurnDrawingStep = QStringLiteral("Turn the drawing");
    QString FadeDrawingStep = QStringLiteral("Fade the drawing");
    QString NoDrawingStep = QStringLiteral("Remove the drawing");
    QString ByPathStep = QStringLiteral("Keep the drawing by its path");
    QString TooLargeToKeep = QStringLiteral("The drawing is too large to keep in the project (at most %1 MB).");
    QString East = QStringLiteral("East (%1):"); // the unit
    QString North = QStringLiteral("North (%1):");
    QString Azimuth = QStringLiteral("Azimuth (°):");
};

class SitePanel : public QWidget {
    Q_OBJECT

public:
    SitePanel(PlanDocument* document, QWidget* parent = nullptr);
    ~SitePanel() override;

    void SetTexts(const SitePanelTexts& texts, const SiteTexts& planTexts);
    void SetStyle(const DrawingStyle& style);
    // The table's current camera, selected on the plan too.
    void SetCurrentCamera(int row);

    SiteView* View() const { return m_view; }
    QTableWidget* Zones() const { return m_zones; }
    QToolButton* Tool(SiteView::Tool tool) const;
    QToolButton* PlaceButton() const { return m_place; }
    QToolButton* OverlayButton() const { return m_overlay; }
    QComboBox* LevelBox() const { return m_level; }
    // The focal length the selected camera's zoom is set to; enabled only
    // for a placed camera with a zoom lens.
    QDoubleSpinBox* FocalBox() const { return m_focal; }
    // The selected camera's place (in the window's unit) and azimuth;
    // enabled only for a camera on the plan.
    QDoubleSpinBox* EastBox() const { return m_east; }
    QDoubleSpinBox* NorthBox() const { return m_north; }
    QDoubleSpinBox* AzimuthBox() const { return m_azimuth; }
    // What is drawn under the plan now.
    const std::optional<SitePicture>& Picture() const { return m_picture; }
    // The drawing's row: its page (of a PDF), turn, fading and whether the
    // project keeps it; enabled only with a drawing.
    QToolButton* DrawingButton() const { return m_drawing; }
    QToolButton* NoDrawingButton() const { return m_noDrawing; }
    QSpinBox* PageBox() const { return m_page; }
    QDoubleSpinBox* TurnBox() const { return m_turn; }
    QSpinBox* FadeBox() const { return m_fade; }
    QCheckBox* EmbedBox() const { return m_embed; }

    // Each control whose words are one text of SitePanelTexts, so that the
    // translator's editor can find the text from the control.
    std::vector<std::pair<QWidget*, QString SitePanelTexts::*>> TextedControls() const;

    // A file chosen for opening (save false) or saving: title, the kind of
    // file and its masks ("*.png;*.svg"), default extension; empty when
    // cancelled.
    std::function<QString(bool save, const QString& title, const QString& kind, const QString& masks,
                          const QString& extension)>
        AskFile;
    // A number asked for; absent when cancelled.
    std::function<std::optional<double>(const QString& title, const QString& question)> AskNumber;
    std::function<void(const QString& what, const QString& why)> ShowError;
    // What the planner should know without being stopped (a drawing that a
    // plan names and that cannot be read when the plan opens).
    std::function<void(const QString& text)> Notice;
    // Whether a refused edit says why (the document's LastError).
    std::function<void(const QString& why)> Refused;

signals:
    // A camera chosen on the plan: the table follows.
    void CameraChosen(int row);

private:
    void rebuild(); // everything again from the document
    void refreshCamera(int row); // one camera's mark and view
    void refreshZones();
    void refreshFocal();
    void place();
    void unplace();
    void chooseDrawing();
    void refreshDrawingRow();
    void setBackground(const SiteBackground& background, const QString& step);
    void turnDrawing(double turnDeg);
    void keepDrawing(bool embedded);
    // A drawing's bytes for the project to keep; false once the planner is
    // told why not.
    bool readToKeep(const QString& path, QByteArray& bytes);
    // The chosen drawing's path relative to the project's folder, when it
    // lies inside it; empty otherwise.
    QString sourceInProjectFolder() const;
    void exportPicture();
    void setSite(const SitePlan& site, const QString& step);
    // The current camera's place changed by change, if it is on the plan;
    // step names the undo step (%1: the camera).
    void changePlace(const QString& step, const std::function<void(CameraPlace&)>& change);
    // The drawing read again when its file, page or project changed, or
    // when again.
    void loadPicture(bool again = false);

    PlanDocument* m_document;
    SiteView* m_view = nullptr;
    SiteCoverage m_coverage;
    SitePanelTexts m_texts;
    QScrollArea* m_toolScroll = nullptr;
    QToolButton* m_tools[5] = {};
    QToolButton* m_place = nullptr;
    QToolButton* m_unplace = nullptr;
    QToolButton* m_drawing = nullptr;
    QToolButton* m_noDrawing = nullptr;
    QLabel* m_pageLabel = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_turnLabel = nullptr;
    QDoubleSpinBox* m_turn = nullptr;
    QLabel* m_fadeLabel = nullptr;
    QSpinBox* m_fade = nullptr;
    QCheckBox* m_embed = nullptr;
    // The file the drawing was chosen from, while it is known: a drawing
    // the project keeps goes back to being kept by its path only when that
    // file lies in the project's folder.
    QString m_drawingSource;
    QToolButton* m_overlay = nullptr;
    QToolButton* m_export = nullptr;
    QLabel* m_needs = nullptr;
    QComboBox* m_level = nullptr;
    QLabel* m_eastLabel = nullptr;
    QDoubleSpinBox* m_east = nullptr;
    QLabel* m_northLabel = nullptr;
    QDoubleSpinBox* m_north = nullptr;
    QLabel* m_azimuthLabel = nullptr;
    QDoubleSpinBox* m_azimuth = nullptr;
    QLabel* m_focalLabel = nullptr;
    QDoubleSpinBox* m_focal = nullptr;
    QTableWidget* m_zones = nullptr;
    std::optional<SitePicture> m_picture;
    std::optional<SiteBackground> m_loadedFrom;
    QString m_loadedProject;
    SitePlan m_preview; // a wall or zone while it is dragged
    int m_current = -1;
    bool m_filling = false;
};

} // namespace planner
