#pragma once

// The camera plan as a document for the customer: on every page a band in
// the branding's title colours with the project's title and the company,
// and a footer with the date and the page number; on the first page the
// project (site, client, author, date) and the company's address; then the
// table of cameras (the inputs and results of each, a line per lens end, the
// density's five ratings as coloured marks), its header repeated on every
// page it runs over; then a page per camera with every input that defines
// it, its side view, top view and what it will show at its density beside
// the DORI levels.
//
// Nothing the planner typed or the lens model computed is cut short: long
// texts wrap, columns are as wide as what they hold, and a table wider than
// the page goes on in a second group of columns (the number and the name
// repeated) after the first.
//
// The same painting makes the PDF file and the printout. A4 landscape by
// default: the table has eighteen columns.

#include "lens/CameraGeometry.h"
#include "planner/drawings/DrawingStyle.h"

#include <QByteArray>
#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class TLumCustom;

namespace planner {

struct ReportCamera {
    QString Name;
    lens::CameraSpec Spec;
    lens::CameraView View; // what lens::Evaluate made of Spec
    QString Purpose{}; // an initializer, so that {name, spec, view} stays whole
};

struct ReportProject {
    QString Title;
    QString Site; // the site's address
    QString Author;
    QDate Date; // invalid: today
    QString Client{}; // an initializer, so that the four fields before stay whole
};

struct ReportCompany {
    QString Name;
    QString Street;
    QString City;
    QString Website;

    static ReportCompany FromCustom(const TLumCustom* custom);
};

// Every word the report writes besides the drawings' own; %1, %2 mark
// where values go.
struct ReportTexts {
    QString Untitled = QStringLiteral("Camera plan");
    QString Site = QStringLiteral("Site: %1");
    QString Author = QStringLiteral("Prepared by: %1");
    QString Date = QStringLiteral("Date: %1");
    QString CameraCount = QStringLiteral("%1 cameras");
    QString Cameras = QStringLiteral("Cameras");
    QString CameraHeading = QStringLiteral("%1. %2"); // number, name
    QString SideView = QStringLiteral("Side view");
    QString TopView = QStringLiteral("Top view");
    QString Sample = QStringLiteral("What the camera shows");
    QString Page = QStringLiteral("Page %1 of %2");
    QString None = QStringLiteral("-"); // not given, not reached
    QString Horizon = QStringLiteral("horizon");
    // No longer written (the camera's page lists its inputs one by one);
    // kept so that the rows of language files after it keep their place.
    QString Facts = QStringLiteral("%1, %2, lens %3, distance %4, height %5");
    QString RequiredLens = QStringLiteral("as required");
    QString RatingsKey = QStringLiteral(
        "Ratings, from the left: group of people, single person, face, high details, licence plate "
        "(green and plain: good, yellow and hatched: just enough, red and crossed: too little).");
    QString Problem = QStringLiteral("Not computed: %1");
    QStringList Columns = {
        QStringLiteral("#"),           QStringLiteral("Camera"),  QStringLiteral("Sensor"),
        QStringLiteral("Resolution"),  QStringLiteral("Lens"),    QStringLiteral("Distance"),
        QStringLiteral("Height"),      QStringLiteral("Focal"),   QStringLiteral("Angle h / v"),
        QStringLiteral("Scene w x h"), QStringLiteral("Density"), QStringLiteral("Ratings"),
        QStringLiteral("Detect"),      QStringLiteral("Observe"), QStringLiteral("Recognise"),
        QStringLiteral("Identify"),    QStringLiteral("Blind"),   QStringLiteral("Far"),
    };
    QString Client = QStringLiteral("Client: %1");
    QString CameraCountOne = QStringLiteral("%1 camera"); // CameraCount for one
    QString ProjectTitle = QStringLiteral("Project: %1"); // when the band cannot hold the whole title
    // A camera's inputs on its page.
    QString Purpose = QStringLiteral("Purpose");
    QString Sensor = QStringLiteral("Sensor");
    QString Resolution = QStringLiteral("Resolution");
    QString Lens = QStringLiteral("Lens");
    QString LensComputed = QStringLiteral("%1 (computed: %2)"); // RequiredLens, focal length
    QString MountingHeight = QStringLiteral("Mounting height");
    QString ObjectHeight = QStringLiteral("Object height");
    QString Tilt = QStringLiteral("Tilt");
    QString TiltAimed = QStringLiteral("%1 (aimed at the object)");
    QString Distance = QStringLiteral("Distance");
    QString SceneWidth = QStringLiteral("Scene width");
    QString Computed = QStringLiteral("%1 (computed)"); // a distance or scene width the lens model found
};

// The site plan's page, after the table: a heading, the plan drawn by
// Paint into the area it is given (with its legend), and the zones' table
// below it (a row each: name, level needed, area, the four shares).
struct ReportSite {
    QString Heading;
    std::function<void(QPainter&, const QRectF&)> Paint;
    QStringList ZoneHeaders;
    std::vector<QStringList> ZoneRows;
};

// A count in its words: one for 1, many for any other number ("%1" in
// either takes the number).
QString Counted(qint64 count, const QString& one, const QString& many);

class PlanReport {
public:
    static constexpr int ColumnCount = 18;

    void SetProject(const ReportProject& project) { m_project = project; }
    void SetCompany(const ReportCompany& company) { m_company = company; }
    void SetCameras(std::vector<ReportCamera> cameras) { m_cameras = std::move(cameras); }
    void SetStyle(const DrawingStyle& style) { m_style = style; }
    void SetTexts(const ReportTexts& texts) { m_texts = texts; }
    // Without one, no site page.
    void SetSite(std::optional<ReportSite> site) { m_site = std::move(site); }

    // A4 landscape with 12 mm margins.
    static QPageLayout DefaultPageLayout();

    // Paints every page onto the device as it is set up (a PDF writer, a
    // printer); the number of pages, 0 when the device could not be
    // painted on.
    int Render(QPagedPaintDevice& device) const;
    // The report as a PDF file's bytes, in DefaultPageLayout.
    QByteArray Pdf() const;
    // Writes the PDF, replacing the file whole or not at all. False with
    // the reason in *error.
    bool WritePdf(const QString& path, QString* error = nullptr) const;
    // The report's title as its PDF and a printer's job carry it.
    QString DocumentName() const;

private:
    ReportProject m_project;
    ReportCompany m_company;
    std::vector<ReportCamera> m_cameras;
    DrawingStyle m_style;
    ReportTexts m_texts;
    std::optional<ReportSite> m_site;
};

} // namespace planner
