/*
 * Lays out and paints the plan report on a paged device, a PDF writer or a printer. Writer's
 * constructor works in 1/96-inch units scaled to the device, turns the cameras into table lines
 * (one per lens end, or one for a camera whose view failed), sizes the columns to the page width
 * and plans the pages: table pages first, then one page per camera. PaintAll then paints each
 * planned page in turn. PlanReport::Render runs one painter session around a Writer and returns
 * its page count, 0 when the painter cannot start; Pdf, WritePdf and Print build on it.
 */
#include "planner/PlanReport.h"

#include "customisation/LumCustom.h"
#include "lens/LensText.h"
#include "planner/PaintHelpers.h"
#include "planner/SampleScene.h"
#include "planner/SideView.h"
#include "planner/TopView.h"
#include "platform/shell/AtomicFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>

namespace planner {

namespace {

// The report is laid out in units of 1/96 inch, a screen's pixel, so that
// the drawings look on paper as they do in the window.
constexpr double UnitsPerInch = 96;
// Heights in report units: the title band, the footer, the wrapping header row, one table row and
// the ratings key below the table.
constexpr double BandHeight = 34;
constexpr double FooterHeight = 20;
constexpr double HeaderRowHeight = 30;
constexpr double RowHeight = 17;
constexpr double KeyHeight = 22;
// Room reserved on the first page above the table for the project block and the table heading.
constexpr double ProjectHeight = 96;
constexpr double TableFontPixels = 10;
constexpr double CellPadding = 8;
// Lower bound for the ratings column, padding included: five 8-unit squares with 2.5-unit gaps
// need 50.
constexpr double RatingsWidth = 62;
// layColumns takes width from the name column only down to this.
constexpr double MinimumNameWidth = 60;
// Table columns in printed order; the values index m_texts.Columns and each row of cells.
enum Column {
    ColNumber,
    ColName,
    ColSensor,
    ColResolution,
    ColLens,
    ColDistance,
    ColHeight,
    ColFocal,
    ColAngles,
    ColScene,
    ColDensity,
    ColRatings,
    ColDetect, // to ColIdentify, in DORI order
    ColBlind = ColDetect + lens::DoriLevelCount,
    ColFar,
};
// Keeps this enumeration and PlanReport::ColumnCount in step.
static_assert(ColFar + 1 == PlanReport::ColumnCount);

// One line of the table: a lens end of a camera, or a camera that could not
// be computed (end -1).
struct Line {
    // Index into m_cameras.
    int Camera;
    // Index into the camera's View.Ends, or -1.
    int End;
};

// Either a table page (Table set, a range of lines) or a camera page (Camera set).
struct Page {
    bool Table = false;
    int FirstLine = 0; // table pages: the lines [FirstLine, LastLine)
    int LastLine = 0;
    int Camera = -1; // camera pages
};

// Pixel size rounded and at least 1: 10.4 gives 10, 0.3 gives 1.
QFont sized(const QFont& base, double pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    // No ligatures where a script does not need them: "fl" stays two
    // letters that a search of the PDF finds.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A sensor given by its width prints as width times height in mm, the height taken from the
// computed view when it succeeded, else from the spec, else 0; otherwise the chip's display name.
QString sensorText(const ReportCamera& camera)
{
    const lens::SensorSpec& sensor = camera.Spec.Sensor;
    if (sensor.WidthMm) {
        const double height = camera.View.Ok() ? camera.View.SensorHeightMm : sensor.HeightMm.value_or(0);
        return NumberText(*sensor.WidthMm, 1) + QChar(0x00D7) + NumberText(height, 1) + QStringLiteral(" mm");
    }
    return QString::fromStdString(ChipSizeName(sensor.Chip));
}

// Ends are ordered low to high, so "12-2.8" prints as 2.8 to 12 mm; equal ends print as one focal
// length. No lens gives the RequiredLens text.
QString lensText(const lens::CameraSpec& spec, const ReportTexts& texts)
{
    if (!spec.Lens)
        return texts.RequiredLens;
    const double low = std::min(spec.Lens->MinMm, spec.Lens->MaxMm);
    const double high = std::max(spec.Lens->MinMm, spec.Lens->MaxMm);
    if (low == high)
        return FocalText(low);
    return NumberText(low, 1) + QChar(0x2013) + NumberText(high, 1) + QStringLiteral(" mm");
}

class Writer {
public:
    Writer(QPainter& painter, QPagedPaintDevice& device, const ReportProject& project, const ReportCompany& company,
           const std::vector<ReportCamera>& cameras, const DrawingStyle& style, const ReportTexts& texts)
        : m_painter(painter)
        , m_device(device)
        , m_project(project)
        , m_company(company)
        , m_cameras(cameras)
        , m_style(style)
        , m_texts(texts)
    {
        // Device dots per report unit, e.g. 300 / 96 = 3.125 for the PDF; a dpi below 1 counts as
        // 1. The page size is then in report units.
        m_scale = std::max(1.0, double(device.logicalDpiX())) / UnitsPerInch;
        m_page = QSizeF(device.width() / m_scale, device.height() / m_scale);
        // The copy with an 11-unit font is what the side view, top view and sample strip draw
        // with.
        m_drawingStyle = style;
        m_drawingStyle.Font = sized(style.Font, 11);
        const QDate date = project.Date.isValid() ? project.Date : QDate::currentDate();
        m_date = QLocale().toString(date, QLocale::LongFormat);
        m_title = project.Title.trimmed().isEmpty() ? texts.Untitled : project.Title;
        for (int c = 0; c < int(cameras.size()); ++c) {
            const lens::CameraView& view = cameras[c].View;
            // A failed view, or one with an end count outside 1..2, gets a single line with End
            // -1; otherwise each end gets a line, so a zoom lens takes two.
            if (!view.Ok() || view.EndCount < 1 || view.EndCount > 2) {
                m_lines.push_back({c, -1});
                continue;
            }
            for (int e = 0; e < view.EndCount; ++e)
                m_lines.push_back({c, e});
        }
        // Both need m_lines, so they run after it is filled; layColumns measures every line's
        // cells.
        layColumns();
        planPages();
    }

    int PageCount() const { return int(m_pages.size()); }

    void PaintAll()
    {
        for (int i = 0; i < int(m_pages.size()); ++i) {
            // The device starts on its first page, so a new page is needed only before the second
            // and later.
            if (i > 0)
                m_device.newPage();
            // Set again for each page so every drawing is in report units.
            m_painter.setWorldTransform(QTransform::fromScale(m_scale, m_scale));
            paintPage(i);
        }
    }

private:
    // Content lies between 10 units below the band and 4 above the footer; on the first page the
    // table starts below the project block.
    double contentTop() const { return BandHeight + 10; }
    double contentBottom() const { return m_page.height() - FooterHeight - 4; }
    double tableTop(int page) const { return contentTop() + (page == 0 ? ProjectHeight : 0); }

    // Each column as wide as its widest cell and its header's longest word
    // (headers wrap); what the page has over goes to all alike, what it
    // lacks comes from the names first, then from all alike.
    void layColumns()
    {
        // Example: total 1100, page 1000, name 160: 100 comes from the name, total is 1000 and the
        // factor is 1. With a 120 name only 60 comes from it, and the factor 1000 / 1040 narrows
        // every column. A total of 800 gives a factor of 1.25 that widens all.
        const QFontMetricsF metrics(sized(m_style.Font, TableFontPixels));
        const QFontMetricsF bold(sized(m_style.Font, TableFontPixels, true));
        std::array<double, PlanReport::ColumnCount> width{};
        // Headers are measured by their longest word because they wrap; a column without a header
        // text counts 0 here.
        for (int c = 0; c < PlanReport::ColumnCount && c < m_texts.Columns.size(); ++c) {
            for (const QString& word : m_texts.Columns[c].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                width[c] = std::max(width[c], bold.horizontalAdvance(word));
        }
        for (const Line& line : m_lines) {
            const std::array<QString, PlanReport::ColumnCount> cell = cells(line);
            for (int c = 0; c < PlanReport::ColumnCount; ++c)
                width[c] = std::max(width[c], metrics.horizontalAdvance(cell[c]));
        }
        // The problem of a camera that was not computed spans the results.
        width[ColRatings] = std::max(width[ColRatings], RatingsWidth - CellPadding);
        double total = 0;
        for (double& w : width) {
            // Padding is added and rounded up before the sums, so total is in the same units as
            // the page width.
            w = std::ceil(w + CellPadding);
            total += w;
        }
        const double page = m_page.width();
        if (total > page) {
            const double fromName = std::min(total - page, std::max(0.0, width[ColName] - MinimumNameWidth));
            width[ColName] -= fromName;
            total -= fromName;
        }
        // An all-zero total keeps the widths as they are.
        const double factor = total > 0 ? page / total : 1;
        double x = 0;
        for (int c = 0; c < PlanReport::ColumnCount; ++c) {
            // Only the x extent is kept; column() supplies top and height.
            m_columns[c] = QRectF(x, 0, width[c] * factor, 0);
            x = m_columns[c].right();
        }
    }

    void planPages()
    {
        // The table from the first page on, a camera's lines kept together,
        // then a page per camera.
        std::size_t next = 0;
        // Example: a room of 400 fits 23 rows of 17; a zoom camera whose two lines would make 24
        // moves whole to the next page. The do loop yields one table page, header and key only,
        // even with no lines.
        int page = 0;
        do {
            // The header row and the ratings key come out of each table page's room; page 0 also
            // loses the project block through tableTop.
            const double room = contentBottom() - tableTop(page) - HeaderRowHeight - KeyHeight;
            Page p;
            p.Table = true;
            p.FirstLine = int(next);
            double used = 0;
            while (next < m_lines.size()) {
                std::size_t end = next + 1;
                while (end < m_lines.size() && m_lines[end].Camera == m_lines[next].Camera)
                    ++end;
                const double need = double(end - next) * RowHeight;
                // A page takes at least one camera, however small it is.
                if (used + need > room && int(next) > p.FirstLine)
                    break;
                used += need;
                next = end;
            }
            p.LastLine = int(next);
            m_pages.push_back(p);
            ++page;
        } while (next < m_lines.size());
        // Every camera gets its page, computed or not, after all table pages.
        for (int c = 0; c < int(m_cameras.size()); ++c) {
            Page p;
            p.Camera = c;
            m_pages.push_back(p);
        }
    }

    // Page 0 is always a table page, so the project block and the table share it.
    void paintPage(int index)
    {
        m_painter.fillRect(QRectF(QPointF(0, 0), m_page), m_style.Colours.Paper);
        paintBand();
        paintFooter(index);
        const Page& page = m_pages[index];
        if (index == 0)
            paintProject();
        if (page.Table)
            paintTable(page, tableTop(index));
        else
            paintCamera(page.Camera);
    }

    // The title takes up to 65% of the band's width on the left and the company name up to 33% on
    // the right, each elided at its end.
    void paintBand()
    {
        const PlanColours& c = m_style.Colours;
        const QRectF band(0, 0, m_page.width(), BandHeight);
        QLinearGradient gradient(band.topLeft(), band.topRight());
        gradient.setColorAt(0, c.TitleBegin);
        gradient.setColorAt(1, c.TitleEnd);
        m_painter.fillRect(band, gradient);
        m_painter.setPen(c.TitleText);
        m_painter.setFont(sized(m_style.Font, 17, true));
        const QRectF text = band.adjusted(12, 0, -12, 0);
        const QFontMetricsF titleMetrics(m_painter.font());
        m_painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                           titleMetrics.elidedText(m_title, Qt::ElideRight, text.width() * 0.65));
        m_painter.setFont(sized(m_style.Font, 12));
        const QFontMetricsF companyMetrics(m_painter.font());
        m_painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter,
                           companyMetrics.elidedText(m_company.Name, Qt::ElideRight, text.width() * 0.33));
    }

    void paintFooter(int index)
    {
        const QRectF footer(0, m_page.height() - FooterHeight, m_page.width(), FooterHeight);
        m_painter.setPen(QPen(m_style.Colours.Tint.darker(120), 1));
        m_painter.drawLine(footer.topLeft(), footer.topRight());
        m_painter.setFont(sized(m_style.Font, 10));
        m_painter.setPen(m_style.Colours.Ink);
        QStringList left{m_date};
        if (!m_company.Website.isEmpty())
            left << m_company.Website;
        m_painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, left.join(QStringLiteral("   ")));
        // Page takes the page number and the page count as its two arguments.
        m_painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, m_texts.Page.arg(index + 1).arg(m_pages.size()));
    }

    void paintProject()
    {
        const PlanColours& c = m_style.Colours;
        // The block's height leaves 14 units at the bottom for the table heading that paintTable
        // draws there.
        const QRectF area(0, contentTop(), m_page.width(), ProjectHeight - 14);
        const QFont text = sized(m_style.Font, 12);
        const double line = std::ceil(QFontMetricsF(text).height()) + 3;
        QStringList project;
        // Site and author lines appear only when not blank; date and camera count always.
        if (!m_project.Site.trimmed().isEmpty())
            project << m_texts.Site.arg(m_project.Site);
        if (!m_project.Author.trimmed().isEmpty())
            project << m_texts.Author.arg(m_project.Author);
        project << m_texts.Date.arg(m_date);
        project << m_texts.CameraCount.arg(m_cameras.size());
        m_painter.setFont(text);
        m_painter.setPen(c.Ink);
        for (int i = 0; i < project.size(); ++i)
            m_painter.drawText(QRectF(area.left(), area.top() + i * line, area.width() * 0.6, line),
                               Qt::AlignLeft | Qt::AlignVCenter, project[i]);
        QStringList company{m_company.Name, m_company.Street, m_company.City, m_company.Website};
        // Empty address parts are dropped, so the first remaining part gets the bold accent even
        // when the name is empty.
        company.removeAll(QString());
        for (int i = 0; i < company.size(); ++i) {
            m_painter.setFont(sized(m_style.Font, 12, i == 0));
            m_painter.setPen(i == 0 ? c.Accent : c.Ink);
            m_painter.drawText(
                QRectF(area.left() + area.width() * 0.6, area.top() + i * line, area.width() * 0.4, line),
                Qt::AlignRight | Qt::AlignVCenter, company[i]);
        }
    }

    QString length(double metres) const { return m_style.Lengths.Text(metres); }

    // The first line of a camera (End 0 or -1) carries number, name, sensor, resolution, lens and
    // height; a tele line leaves them empty, which paintTable skips. A failed camera shows only
    // these and its given distance.
    std::array<QString, PlanReport::ColumnCount> cells(const Line& line) const
    {
        const ReportCamera& camera = m_cameras[line.Camera];
        const lens::CameraSpec& spec = camera.Spec;
        std::array<QString, PlanReport::ColumnCount> cell;
        const bool first = line.End <= 0;
        if (first) {
            cell[ColNumber] = QString::number(line.Camera + 1);
            cell[ColName] = camera.Name;
            cell[ColSensor] = sensorText(camera);
            cell[ColResolution] = QString::fromStdString(lens::ResolutionText(spec.Pixels));
            cell[ColLens] = lensText(spec, m_texts);
            cell[ColHeight] = spec.Mounting ? length(spec.Mounting->HeightM) : m_texts.None;
        }
        if (line.End < 0) {
            cell[ColDistance] = spec.DistanceM ? length(*spec.DistanceM) : m_texts.None;
            return cell;
        }
        const lens::LensEnd& end = camera.View.Ends[line.End];
        // A given distance is the same for both ends and shows once; a computed one differs per
        // end and shows on each line.
        if (first || !spec.DistanceM)
            cell[ColDistance] = length(end.DistanceM);
        cell[ColFocal] = FocalText(end.FocalMm);
        cell[ColAngles] = AngleText(end.HorizontalAngleDeg) + QStringLiteral(" / ") + AngleText(end.VerticalAngleDeg);
        // Only the height goes through length(); the width is the bare number in the style's unit.
        cell[ColScene] = NumberText(m_style.Lengths.ToUnit(end.SceneWidthM), 1) + QChar(0x00D7)
            + length(end.SceneHeightM);
        cell[ColDensity] = m_style.Texts.Density.arg(NumberText(end.PixelPerMeter, 0));
        for (int l = 0; l < lens::DoriLevelCount; ++l) {
            const std::optional<double> reach = end.Dori[l].DistanceM;
            cell[ColDetect + l] = reach ? length(*reach) : m_texts.None;
        }
        if (end.Ground) {
            // A ground result without a blind or far distance prints the Horizon text; no ground
            // result prints None.
            cell[ColBlind] = end.Ground->BlindM ? length(*end.Ground->BlindM) : m_texts.Horizon;
            cell[ColFar] = end.Ground->FarM ? length(*end.Ground->FarM) : m_texts.Horizon;
        } else {
            cell[ColBlind] = cell[ColFar] = m_texts.None;
        }
        return cell;
    }

    QRectF column(int c, double top, double height) const
    {
        return QRectF(m_columns[c].left(), top, m_columns[c].width(), height);
    }

    void paintTable(const Page& page, double top)
    {
        const PlanColours& c = m_style.Colours;
        m_painter.setFont(sized(m_style.Font, 14, true));
        m_painter.setPen(c.Accent);
        const QFontMetricsF headingMetrics(m_painter.font());
        // The heading sits above the table on the first page, in the
        // project block's last lines.
        if (page.FirstLine == 0)
            m_painter.drawText(QRectF(0, top - headingMetrics.height() - 4, m_page.width(), headingMetrics.height()),
                               Qt::AlignLeft | Qt::AlignVCenter, m_texts.Cameras);

        const QFont font = sized(m_style.Font, TableFontPixels);
        const QFont bold = sized(m_style.Font, TableFontPixels, true);
        const QFontMetricsF metrics(font);
        m_painter.fillRect(QRectF(0, top, m_page.width(), HeaderRowHeight), c.Accent);
        m_painter.setFont(bold);
        m_painter.setPen(c.AccentText);
        for (int col = 0; col < PlanReport::ColumnCount; ++col) {
            const QString name = col < m_texts.Columns.size() ? m_texts.Columns[col] : QString();
            m_painter.drawText(column(col, top, HeaderRowHeight).adjusted(2, 0, -2, 0),
                               Qt::AlignCenter | Qt::TextWordWrap, name);
        }
        double y = top + HeaderRowHeight;
        for (int i = page.FirstLine; i < page.LastLine; ++i) {
            const Line& line = m_lines[i];
            // Shading by camera index, not row, so both lines of a zoom share a shade.
            if (line.Camera % 2 == 1)
                m_painter.fillRect(QRectF(0, y, m_page.width(), RowHeight), c.Tint);
            const std::array<QString, PlanReport::ColumnCount> cell = cells(line);
            m_painter.setFont(font);
            m_painter.setPen(c.Ink);
            for (int col = 0; col < PlanReport::ColumnCount; ++col) {
                if (cell[col].isEmpty())
                    continue;
                const QRectF box = column(col, y, RowHeight).adjusted(3, 0, -3, 0);
                m_painter.drawText(box, (col == ColName ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                                   metrics.elidedText(cell[col], Qt::ElideRight, box.width()));
            }
            if (line.End < 0) {
                // A failed camera's problem text runs from the focal column to the page edge, over
                // the empty result columns.
                const QRectF rest(m_columns[ColFocal].left() + 3, y, m_page.width() - m_columns[ColFocal].left() - 6,
                                  RowHeight);
                const QString problem = m_texts.Problem.arg(
                    QString::fromUtf8(lens::ProblemText(m_cameras[line.Camera].View.Problem)));
                m_painter.setPen(c.Warning.darker(130));
                m_painter.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                                   metrics.elidedText(problem, Qt::ElideRight, rest.width()));
            } else {
                paintRatings(column(ColRatings, y, RowHeight), m_cameras[line.Camera].View.Ends[line.End].Ratings);
            }
            y += RowHeight;
            // Lines between cameras are darker and thicker than the one between a zoom's two ends.
            const bool lastOfCamera = i + 1 == page.LastLine || m_lines[i + 1].Camera != line.Camera;
            m_painter.setPen(QPen(c.Tint.darker(lastOfCamera ? 125 : 108), lastOfCamera ? 0.8 : 0.5));
            m_painter.drawLine(QPointF(0, y), QPointF(m_page.width(), y));
        }
        m_painter.setFont(sized(m_style.Font, 10));
        m_painter.setPen(c.Ink);
        m_painter.drawText(QRectF(0, y + 4, m_page.width(), KeyHeight - 4), Qt::AlignLeft | Qt::AlignTop,
                           m_texts.RatingsKey);
    }

    void paintRatings(const QRectF& box, const std::array<TScenarioRating, ScenarioCount>& ratings)
    {
        const double size = 8;
        const double gap = 2.5;
        // Five squares of 8 with four gaps of 2.5: 50 units, centred in the box.
        const double width = ScenarioCount * size + (ScenarioCount - 1) * gap;
        double x = box.center().x() - width / 2;
        const double y = box.center().y() - size / 2;
        m_painter.setPen(QPen(QColor(90, 90, 90), 0.5));
        for (const TScenarioRating rating : ratings) {
            // Ratings beyond green are drawn in the green colour.
            m_painter.setBrush(m_style.Colours.Ratings[std::min<int>(rating, 2)]);
            m_painter.drawRect(QRectF(x, y, size, size));
            x += size + gap;
        }
        // Resets the brush so later rectangles are not filled.
        m_painter.setBrush(Qt::NoBrush);
    }

    void paintCaption(const QRectF& area, const QString& text)
    {
        m_painter.setFont(sized(m_style.Font, 11, true));
        m_painter.setPen(m_style.Colours.Accent);
        m_painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    void paintCamera(int index)
    {
        const ReportCamera& camera = m_cameras[index];
        const lens::CameraSpec& spec = camera.Spec;
        const lens::CameraView& view = camera.View;
        const PlanColours& c = m_style.Colours;
        const double left = 0;
        const double width = m_page.width();
        double y = contentTop();

        m_painter.setFont(sized(m_style.Font, 16, true));
        m_painter.setPen(c.Accent);
        const QFontMetricsF headingMetrics(m_painter.font());
        m_painter.drawText(
            QRectF(left, y, width, headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            headingMetrics.elidedText(m_texts.CameraHeading.arg(index + 1).arg(camera.Name), Qt::ElideRight, width));
        y += headingMetrics.height() + 2;
        // A given distance first, else the first end's computed distance, else None.
        const QString distance = spec.DistanceM ? length(*spec.DistanceM) :
            view.Ok()                           ? length(view.Ends[0].DistanceM) :
                                                  m_texts.None;
        const QString facts = m_texts.Facts.arg(
            sensorText(camera), QString::fromStdString(lens::ResolutionText(spec.Pixels)), lensText(spec, m_texts),
            distance, spec.Mounting ? length(spec.Mounting->HeightM) : m_texts.None);
        m_painter.setFont(sized(m_style.Font, 11));
        m_painter.setPen(c.Ink);
        const QFontMetricsF factsMetrics(m_painter.font());
        m_painter.drawText(QRectF(left, y, width, factsMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           factsMetrics.elidedText(facts, Qt::ElideRight, width));
        y += factsMetrics.height() + 8;

        const double captionHeight = 18;
        const double rest = contentBottom() - y;
        // Example: 600 units left give 336 for captions and drawings, the side view 62% of the
        // width, the top view the rest less a 12-unit gap; the sample strip takes what remains.
        const double drawingsHeight = std::floor(rest * 0.56);
        const double sideWidth = std::floor(width * 0.62);
        const double gap = 12;
        paintCaption(QRectF(left, y, sideWidth, captionHeight), m_texts.SideView);
        paintCaption(QRectF(left + sideWidth + gap, y, width - sideWidth - gap, captionHeight), m_texts.TopView);
        const QRectF side(left, y + captionHeight, sideWidth, drawingsHeight - captionHeight);
        const QRectF top(left + sideWidth + gap, y + captionHeight, width - sideWidth - gap,
                         drawingsHeight - captionHeight);
        SideView::Paint(m_painter, side, spec, view, SideViewOptions(), m_drawingStyle);
        TopView::Paint(m_painter, top, spec, view, TopViewOptions(), m_drawingStyle);
        m_painter.setPen(QPen(c.Tint.darker(125), 0.8));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(side);
        m_painter.drawRect(top);

        y += drawingsHeight + 10;
        paintCaption(QRectF(left, y, width, captionHeight), m_texts.Sample);
        y += captionHeight;
        std::vector<SampleScene::OwnPicture> own;
        if (view.Ok()) {
            // One sample per end, at most two, named as the single camera or as the wide and tele
            // end with its focal length.
            for (int e = 0; e < view.EndCount && e < 2; ++e) {
                const QString name = view.EndCount == 1 ?
                    m_style.Texts.ThisCamera :
                    (e == 0 ? m_style.Texts.WideEnd : m_style.Texts.TeleEnd).arg(FocalText(view.Ends[e].FocalMm));
                own.push_back({name, double(view.Ends[e].PixelPerMeter)});
            }
        }
        SampleScene::PaintStrip(m_painter, QRectF(left, y, width, contentBottom() - y), own, m_drawingStyle);
    }

    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    const ReportProject& m_project;
    const ReportCompany& m_company;
    const std::vector<ReportCamera>& m_cameras;
    const DrawingStyle& m_style;
    const ReportTexts& m_texts;
    DrawingStyle m_drawingStyle;
    double m_scale = 1;
    QSizeF m_page;
    std::array<QRectF, PlanReport::ColumnCount> m_columns;
    QString m_date;
    QString m_title;
    std::vector<Line> m_lines;
    std::vector<Page> m_pages;
};

} // namespace

ReportCompany ReportCompany::FromCustom(const TLumCustom* custom)
{
    // No customisation gives an empty company, and the band, footer and block then show no company
    // text.
    if (custom == nullptr)
        return ReportCompany();
    return {custom->fCompanyName, custom->fCompanyStreet, custom->fCompanyPLZCity, custom->fCompanyWebsite};
}

QPageLayout PlanReport::DefaultPageLayout()
{
    // A4 landscape with 12 mm margins on every side.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

int PlanReport::Render(QPagedPaintDevice& device) const
{
    QPainter painter;
    // A device the painter cannot begin on yields 0 pages, which Pdf and Print treat as failure.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    Writer writer(painter, device, m_project, m_company, m_cameras, m_style, m_texts);
    writer.PaintAll();
    // The painter is ended before the count is returned, which finishes the output on the device.
    painter.end();
    return writer.PageCount();
}

QByteArray PlanReport::Pdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // 300 dpi makes Writer's scale 300 / 96 = 3.125 device dots per report unit.
        writer.setResolution(300);
        writer.setPageLayout(DefaultPageLayout());
        writer.setTitle(m_project.Title.trimmed().isEmpty() ? m_texts.Untitled : m_project.Title);
        // The inner scope ends the QPdfWriter before the buffer is closed; a failed render returns
        // an empty array.
        if (Render(writer) == 0)
            return QByteArray();
    }
    buffer.close();
    return bytes;
}

bool PlanReport::WritePdf(const QString& path, QString* error) const
{
    const QByteArray bytes = Pdf();
    // Pdf returns empty only when drawing failed; error is set only when a pointer is passed.
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the report could not be drawn");
        return false;
    }
    // The whole PDF is built in memory first, so the file is touched only once the report is
    // complete.
    return shell::ReplaceFile(path, bytes, error);
}

bool PlanReport::Print(QPrinter& printer) const
{
    // An invalid printer is refused before anything is drawn.
    if (!printer.isValid())
        return false;
    printer.setDocName(m_project.Title.trimmed().isEmpty() ? m_texts.Untitled : m_project.Title);
    return Render(printer) > 0;
}

} // namespace planner
