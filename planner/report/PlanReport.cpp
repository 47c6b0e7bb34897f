/*
 * Lays out and paints a paged PDF report of a camera plan. The first page carries the project
 * details and the start of a results table. The table is split into groups of columns when the
 * page is too narrow, and further site-plan pages with a zone table follow when a site is given.
 * Last comes one page per camera, holding its inputs, side and top drawings and a sample strip.
 * Writer's constructor does all the layout in a fixed order: it flattens the cameras into table
 * lines, lays out the title and the project block, sizes the columns and plans the pages. PaintAll
 * then paints every planned page in 1/96-inch units. Pdf renders into memory, and WritePdf stores
 * the result through shell::ReplaceFile.
 */
#include "planner/report/PlanReport.h"

#include "customisation/LumCustom.h"
#include "lens/LensText.h"
#include "planner/drawings/PaintHelpers.h"
#include "planner/drawings/SampleScene.h"
#include "planner/drawings/SideView.h"
#include "planner/drawings/TopView.h"
#include "planner/model/Units.h"
#include "platform/shell/AtomicFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace planner {

namespace {

// The report is laid out in units of 1/96 inch, a screen's pixel, so that
// the drawings look on paper as they do in the window.
constexpr double UnitsPerInch = 96;
// The gradient title band at the top of every page; content starts 10 units below it.
constexpr double BandHeight = 34;
constexpr double FooterHeight = 20;
constexpr double HeaderRowHeight = 30;
// The least height of a table line. The squares of paintRatings are also centred within this
// height.
constexpr double RowHeight = 17;
constexpr double TableFontPixels = 10;
// layColumns shrinks the table type one pixel at a time, from TableFontPixels down to this size,
// before it splits the table into groups.
constexpr double MinimumTableFontPixels = 8;
// Added to every measured column width, so text never touches the column's edge.
constexpr double CellPadding = 8;
// The least ratings column, padding included, so that a problem text spanning the result columns
// keeps some room.
constexpr double RatingsWidth = 62;
// A name column is made no wider than this before its names wrap, and made
// no narrower than the other when the columns do not fit the page.
constexpr double NameWidthCap = 170;
constexpr double MinimumNameWidth = 90;
// The order of the columns in the table. It also indexes cells(), the header texts and the widths.
// problemSpan treats every column from ColFocal on as a result column.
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
    // One column per DORI level fills the range from ColDetect to ColBlind.
    ColBlind = ColDetect + lens::DoriLevelCount,
    ColFar,
};
static_assert(ColFar + 1 == PlanReport::ColumnCount);

// One line of the table: a lens end of a camera, or a camera that could not
// be computed (end -1).
struct Line {
    // Index into m_cameras.
    int Camera;
    // 0 or 1 for the lens end of a computed camera, or -1 for a camera whose view could not be
    // computed.
    int End;
};

// The columns that fit on a page side by side; a wider table is printed in
// several groups one after the other, each with the number and the name.
struct ColumnBox {
    // Left and Width are in report units; finishGroup sets Left and stretches Width to fill the
    // page.
    int Column;
    double Left;
    double Width;
};
struct Group {
    std::vector<ColumnBox> Columns;
    // Starts at HeaderRowHeight and grows in layColumns until every header wraps inside it.
    double HeaderHeight = HeaderRowHeight;
};

struct Page {
    bool Table = false;
    int Group = 0;
    int FirstLine = 0; // table pages: the lines [FirstLine, LastLine)
    int LastLine = 0;
    // On site pages, -1 marks the page with the plan and -2 a page of zones only. Otherwise this
    // is the camera that the camera page shows.
    int Camera = -1; // camera pages
    bool Site = false; // the site plan's page
};

QFont sized(const QFont& base, double pixels, bool bold = false)
{
    QFont font = base;
    // The size is rounded to whole pixels and is never below 1, so a tiny request still yields a
    // usable font.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    // No ligatures where a script does not need them: "fl" stays two
    // letters that a search of the PDF finds.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

double lineHeight(const QFont& font)
{
    // Rounded up, so stacked lines and the heights that layout adds together fall on whole units.
    return std::ceil(QFontMetricsF(font).height());
}

// The text in lines no wider than width: broken at blanks, and inside a word
// only where the word alone is wider. Never shortened.
QStringList wrapped(QString text, const QFont& font, double width)
{
    // Line breaks and tabs become blanks, so the layout's lines are the only breaks and each one
    // is a single visual line.
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Kept at least 1 wide, so a box with no width still lays out its text, one piece per
        // line.
        line.setLineWidth(std::max(1.0, width));
        QString part = text.mid(line.textStart(), line.textLength());
        while (part.endsWith(u' '))
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    // Empty text still counts as one line, so every cell and caption takes at least one line of
    // height.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QString sensorText(const ReportCamera& camera)
{
    const lens::SensorSpec& sensor = camera.Spec.Sensor;
    // The sensor is given by its size when the spec has a width. The height then comes from the
    // computed view when it is Ok, otherwise from the spec, or 0 when neither has one. A sensor
    // without a width is named by its chip size.
    if (sensor.WidthMm) {
        const double height = camera.View.Ok() ? camera.View.SensorHeightMm : sensor.HeightMm.value_or(0);
        return NumberText(*sensor.WidthMm, 1) + QChar(0x00D7) + NumberText(height, 1) + QStringLiteral(" mm");
    }
    return QString::fromStdString(ChipSizeName(sensor.Chip));
}

QString lensText(const lens::CameraSpec& spec, const ReportTexts& texts)
{
    if (!spec.Lens)
        return texts.RequiredLens;
    // The ends are sorted, so a range given the wrong way round still prints low to high. Equal
    // ends print as a single focal length.
    const double low = std::min(spec.Lens->MinMm, spec.Lens->MaxMm);
    const double high = std::max(spec.Lens->MinMm, spec.Lens->MaxMm);
    if (low == high)
        return FocalText(low);
    return NumberText(low, 1) + QChar(0x2013) + NumberText(high, 1) + QStringLiteral(" mm");
}

class Writer {
public:
    Writer(QPainter& painter, QPagedPaintDevice& device, const ReportProject& project, const ReportCompany& company,
           const std::vector<ReportCamera>& cameras, const DrawingStyle& style, const ReportTexts& texts,
           const std::optional<ReportSite>& site)
        : m_site(site)
        , m_painter(painter)
        , m_device(device)
        , m_project(project)
        , m_company(company)
        , m_cameras(cameras)
        , m_style(style)
        , m_texts(texts)
    {
        // Device pixels per report unit, with the DPI kept at least 1 to avoid dividing by zero.
        // At the PDF's 300 dpi this is 3.125, and the page size below comes out in report units.
        m_scale = std::max(1.0, double(device.logicalDpiX())) / UnitsPerInch;
        m_page = QSizeF(device.width() / m_scale, device.height() / m_scale);
        // The drawings get their own copy of the style with an 11-pixel font; m_style stays as
        // given.
        m_drawingStyle = style;
        m_drawingStyle.Font = sized(style.Font, 11);
        m_font = sized(style.Font, TableFontPixels);
        m_bold = sized(style.Font, TableFontPixels, true);
        const QDate date = project.Date.isValid() ? project.Date : QDate::currentDate();
        m_date = QLocale().toString(date, QLocale::LongFormat);
        m_title = project.Title.trimmed().isEmpty() ? texts.Untitled : project.Title;
        // Flattens the cameras into table lines. A camera computed with one or two ends gives one
        // line per end, and any other camera gives one line with End -1. Two ends on camera 0 and
        // a failure on camera 1 give {0,0}, {0,1}, {1,-1}, so a camera's lines always sit next to
        // each other.
        for (int c = 0; c < int(cameras.size()); ++c) {
            const lens::CameraView& view = cameras[c].View;
            if (!view.Ok() || view.EndCount < 1 || view.EndCount > 2) {
                m_lines.push_back({c, -1});
                continue;
            }
            for (int e = 0; e < view.EndCount; ++e)
                m_lines.push_back({c, e});
        }
        // The order matters. layTitle, inside layProject, decides m_titleCut, which adds a line to
        // the project block. layColumns settles m_font and the groups, and planPages measures its
        // lines with both.
        layProject();
        layColumns();
        planPages();
    }

    int PageCount() const { return int(m_pages.size()); }

    void PaintAll()
    {
        for (int i = 0; i < int(m_pages.size()); ++i) {
            if (i > 0)
                m_device.newPage();
            // The scale is set again on every page, so each page is painted in report units
            // whatever an earlier page left on the painter.
            m_painter.setWorldTransform(QTransform::fromScale(m_scale, m_scale));
            paintPage(i);
        }
    }

private:
    double contentTop() const { return BandHeight + 10; }
    double contentBottom() const { return m_page.height() - FooterHeight - 4; }
    // Only the first page carries the project block above the table.
    double tableTop(int page) const { return contentTop() + (page == 0 ? m_projectHeight : 0); }

    // Text in lines within a box's width, from its top; each line aligned
    // as asked. The height it took.
    double drawWrapped(const QRectF& box, const QString& text, const QFont& font, Qt::Alignment horizontal)
    {
        m_painter.setFont(font);
        const double line = lineHeight(font);
        double y = box.top();
        for (const QString& part : wrapped(text, font, box.width())) {
            m_painter.drawText(QRectF(box.left(), y, box.width(), line),
                               horizontal | Qt::AlignVCenter | Qt::TextDontClip, part);
            y += line;
        }
        return y - box.top();
    }

    double wrappedHeight(const QString& text, const QFont& font, double width) const
    {
        return double(wrapped(text, font, width).size()) * lineHeight(font);
    }

    // The project's lines on the left of the first page: the title when the
    // band could not hold it, site, client, author, date, the count.
    QStringList projectLines() const
    {
        QStringList lines;
        // When the band had to shorten the title, it is repeated here in full.
        if (m_titleCut)
            lines << m_texts.ProjectTitle.arg(m_title);
        if (!m_project.Site.trimmed().isEmpty())
            lines << m_texts.Site.arg(m_project.Site);
        if (!m_project.Client.trimmed().isEmpty())
            lines << m_texts.Client.arg(m_project.Client);
        if (!m_project.Author.trimmed().isEmpty())
            lines << m_texts.Author.arg(m_project.Author);
        lines << m_texts.Date.arg(m_date);
        lines << Counted(qint64(m_cameras.size()), m_texts.CameraCountOne, m_texts.CameraCount);
        return lines;
    }

    QStringList companyLines() const
    {
        QStringList company{m_company.Name, m_company.Street, m_company.City, m_company.Website};
        // Company fields that are empty are dropped, so no blank lines are left in the block.
        company.removeAll(QString());
        return company;
    }

    void layProject()
    {
        layTitle();
        const QFont text = sized(m_style.Font, 12);
        double left = 0;
        for (const QString& line : projectLines())
            left += wrappedHeight(line, text, m_page.width() * 0.6) + 3;
        const double right = double(companyLines().size()) * (lineHeight(text) + 3);
        m_projectHeight = std::max(left, right) + 8 + lineHeight(sized(m_style.Font, 14, true)) + 6;
    }

    // The title in the band: on one line in type from 17 pixels down to 12,
    // else on two lines in 12; a title that does not fit even so is
    // shortened there and stands whole on the first page.
    void layTitle()
    {
        // Tries sizes from 17 down to 12 and keeps the first that fits on one line. If none fits,
        // the loop ends with the font at 12 and the lines wrapped at that size.
        for (int pixels = 17; pixels >= 12; --pixels) {
            m_titleFont = sized(m_style.Font, pixels, true);
            m_titleLines = wrapped(m_title, m_titleFont, titleWidth());
            if (m_titleLines.size() == 1)
                return;
        }
        // Of more than two lines at 12 pixels, the first is kept and the rest are joined and
        // elided onto the second line; the full title then goes into the project block.
        if (m_titleLines.size() > 2) {
            const QFontMetricsF metrics(m_titleFont);
            const QString rest = m_titleLines.mid(1).join(QLatin1Char(' '));
            m_titleLines = QStringList{m_titleLines[0], metrics.elidedText(rest, Qt::ElideRight, titleWidth())};
            m_titleCut = true;
        }
    }

    // 65 % of the band inside its 12-unit margins; the company name on the right is elided to a
    // third.
    double titleWidth() const { return (m_page.width() - 24) * 0.65; }

    // The table's cells of a line; the name and the problem of a camera
    // that was not computed wrap, every other cell is as wide as its text.
    std::array<QString, PlanReport::ColumnCount> cells(const Line& line) const
    {
        const ReportCamera& camera = m_cameras[line.Camera];
        const lens::CameraSpec& spec = camera.Spec;
        std::array<QString, PlanReport::ColumnCount> cell;
        // Number, name, sensor, resolution, lens and height are written only on a camera's first
        // line, so the second end's line leaves them blank.
        const bool first = line.End <= 0;
        if (first) {
            cell[ColNumber] = QString::number(line.Camera + 1);
            cell[ColName] = camera.Name;
            cell[ColSensor] = sensorText(camera);
            cell[ColResolution] = QString::fromStdString(lens::ResolutionText(spec.Pixels));
            cell[ColLens] = lensText(spec, m_texts);
            cell[ColHeight] = spec.Mounting ? inputLength(spec.Mounting->HeightM) : m_texts.None;
        }
        // An uncomputed camera shows only its inputs; its problem text is drawn across the result
        // columns by paintTable.
        if (line.End < 0) {
            cell[ColDistance] = spec.DistanceM ? inputLength(*spec.DistanceM) : m_texts.None;
            return cell;
        }
        const lens::LensEnd& end = camera.View.Ends[line.End];
        // A typed distance is written once, on the first end's line. With no typed distance, each
        // end shows the distance that was computed for it.
        if (first && spec.DistanceM)
            cell[ColDistance] = inputLength(*spec.DistanceM);
        else if (!spec.DistanceM)
            cell[ColDistance] = length(end.DistanceM);
        cell[ColFocal] = FocalText(end.FocalMm);
        cell[ColAngles] = AngleText(end.HorizontalAngleDeg) + QStringLiteral(" / ") + AngleText(end.VerticalAngleDeg);
        // The scene width is a bare number and the height carries the unit, as in "W×H m".
        cell[ColScene] = NumberText(m_style.Lengths.ToUnit(end.SceneWidthM), 1) + QChar(0x00D7)
            + length(end.SceneHeightM);
        cell[ColDensity] = m_style.DensityText(end.PixelPerMeter);
        for (int l = 0; l < lens::DoriLevelCount; ++l) {
            const std::optional<double> reach = end.Dori[l].DistanceM;
            cell[ColDetect + l] = reach ? length(*reach) : m_texts.None;
        }
        if (end.Ground) {
            cell[ColBlind] = end.Ground->BlindM ? length(*end.Ground->BlindM) : m_texts.Horizon;
            cell[ColFar] = end.Ground->FarM ? length(*end.Ground->FarM) : m_texts.Horizon;
        } else {
            cell[ColBlind] = cell[ColFar] = m_texts.None;
        }
        return cell;
    }

    QString problemText(const Line& line) const
    {
        return m_texts.Problem.arg(QString::fromUtf8(lens::ProblemText(m_cameras[line.Camera].View.Problem)));
    }

    // A column without a header text gets an empty header, which adds no width or height.
    QString header(int c) const { return c < m_texts.Columns.size() ? m_texts.Columns[c] : QString(); }

    // Each column as wide as its widest cell and its header's longest word
    // in the table's type, names no wider than NameWidthCap; then, where the
    // page lacks room, names down to MinimumNameWidth. The total.
    double columnWidths(std::array<double, PlanReport::ColumnCount>& width) const
    {
        const QFontMetricsF metrics(m_font);
        const QFontMetricsF bold(m_bold);
        std::array<double, PlanReport::ColumnCount> word{};
        for (int c = 0; c < PlanReport::ColumnCount; ++c) {
            for (const QString& w : header(c).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                word[c] = std::max(word[c], bold.horizontalAdvance(w));
            width[c] = word[c];
        }
        for (const Line& line : m_lines) {
            const std::array<QString, PlanReport::ColumnCount> cell = cells(line);
            for (int c = 0; c < PlanReport::ColumnCount; ++c)
                width[c] = std::max(width[c], metrics.horizontalAdvance(cell[c]));
        }
        // The name column is capped at NameWidthCap, but it is never made narrower than its
        // header's longest word.
        width[ColName] = std::max(word[ColName], std::min(width[ColName], NameWidthCap));
        // The problem of a camera that was not computed spans the results.
        width[ColRatings] = std::max(width[ColRatings], RatingsWidth - CellPadding);
        double total = 0;
        for (double& w : width) {
            // Widths are padded and rounded up here, so the total is what the page has to hold.
            w = std::ceil(w + CellPadding);
            total += w;
        }
        const double page = m_page.width();
        // Only the name column gives way, and only down to the larger of MinimumNameWidth and its
        // header word plus padding. With a total 60 over the page and a name 178 wide over a floor
        // of 98, the name loses 60 and becomes 118.
        if (total > page) {
            const double nameFloor = std::max(MinimumNameWidth, std::ceil(word[ColName] + CellPadding));
            const double fromName = std::min(total - page, std::max(0.0, width[ColName] - nameFloor));
            width[ColName] -= fromName;
            total -= fromName;
        }
        return total;
    }

    // The columns as columnWidths makes them, in type down to
    // MinimumTableFontPixels where the page is too narrow; if that is not
    // enough, the columns go into groups that each fit. What a group's page
    // has over goes to its columns alike.
    void layColumns()
    {
        // A smaller type before a second group of columns: a table a little
        // too wide stays in one piece.
        std::array<double, PlanReport::ColumnCount> width{};
        const double page = m_page.width();
        // Stops at the first size whose table fits the page. If none fits, m_font and the widths
        // stay at MinimumTableFontPixels for the grouping below.
        for (double pixels = TableFontPixels; pixels >= MinimumTableFontPixels; pixels -= 1) {
            m_font = sized(m_style.Font, pixels);
            m_bold = sized(m_style.Font, pixels, true);
            if (columnWidths(width) <= page)
                break;
        }
        // Number and name open every group, so each group's page still tells which camera a line
        // is.
        const double fixed = width[ColNumber] + width[ColName];
        Group group;
        double used = fixed;
        const auto finishGroup = [&] {
            // The group is stretched, or squeezed, to exactly the page width. A group using 800
            // units of a 1050-unit page is scaled by 1.3125.
            const double factor = used > 0 ? page / used : 1;
            double x = 0;
            for (ColumnBox& box : group.Columns) {
                box.Left = x;
                box.Width = box.Width * factor;
                x += box.Width;
            }
            m_groups.push_back(group);
        };
        group.Columns = {{ColNumber, 0, width[ColNumber]}, {ColName, 0, width[ColName]}};
        for (int c = ColName + 1; c < PlanReport::ColumnCount; ++c) {
            // A group is closed only once it holds a result column. A single column wider than the
            // room left stays in its group, and finishGroup then squeezes that group to fit.
            if (used + width[c] > page && group.Columns.size() > 2) {
                finishGroup();
                group = Group();
                group.Columns = {{ColNumber, 0, width[ColNumber]}, {ColName, 0, width[ColName]}};
                used = fixed;
            }
            group.Columns.push_back({c, 0, width[c]});
            used += width[c];
        }
        finishGroup();
        // Header heights are measured once the widths are final, using each box's width less 4 and
        // adding 8 units, as paintTable centres them.
        for (Group& g : m_groups) {
            for (const ColumnBox& box : g.Columns)
                g.HeaderHeight = std::max(g.HeaderHeight, wrappedHeight(header(box.Column), m_bold, box.Width - 4) + 8);
        }
    }

    // Where the problem of a camera that was not computed goes in a group:
    // across its result columns (empty when it has none).
    QRectF problemSpan(const Group& group, double top, double height) const
    {
        double left = -1;
        double right = 0;
        for (const ColumnBox& box : group.Columns) {
            // Result columns are ColFocal and everything after it. The span runs from the first
            // such column in the group to the last, inset 3 units on each side.
            if (box.Column >= ColFocal) {
                if (left < 0)
                    left = box.Left;
                right = box.Left + box.Width;
            }
        }
        return left < 0 ? QRectF() : QRectF(left + 3, top, right - left - 6, height);
    }

    // This must use the same widths and padding as paintTable (Width - 6, plus 4 units), or the
    // planned pages and the painted rows will disagree.
    double lineHeightIn(const Group& group, const Line& line) const
    {
        const std::array<QString, PlanReport::ColumnCount> cell = cells(line);
        double height = RowHeight;
        for (const ColumnBox& box : group.Columns) {
            if (!cell[box.Column].isEmpty())
                height = std::max(height, wrappedHeight(cell[box.Column], m_font, box.Width - 6) + 4);
        }
        if (line.End < 0) {
            const QRectF span = problemSpan(group, 0, 0);
            if (!span.isNull())
                height = std::max(height, wrappedHeight(problemText(line), m_font, span.width()) + 4);
        }
        return height;
    }

    double keyHeight() const { return wrappedHeight(m_texts.RatingsKey, sized(m_style.Font, 10), m_page.width()) + 6; }

    void planPages()
    {
        // The table from the first page on, group after group, a camera's
        // lines kept together; then a page per camera.
        for (int g = 0; g < int(m_groups.size()); ++g) {
            std::vector<double> heights;
            for (const Line& line : m_lines)
                heights.push_back(lineHeightIn(m_groups[g], line));
            std::size_t next = 0;
            do {
                const int index = int(m_pages.size());
                // The room for rows is what the page has below the table's top, less the group's
                // header and the ratings key under the table.
                const double room = contentBottom() - tableTop(index) - m_groups[g].HeaderHeight - keyHeight();
                Page p;
                p.Table = true;
                p.Group = g;
                p.FirstLine = int(next);
                double used = 0;
                while (next < m_lines.size()) {
                    std::size_t end = next + 1;
                    // A camera's lines are adjacent, as the constructor builds them, so they are
                    // taken whole.
                    while (end < m_lines.size() && m_lines[end].Camera == m_lines[next].Camera)
                        ++end;
                    double need = 0;
                    for (std::size_t i = next; i < end; ++i)
                        need += heights[i];
                    // A page takes at least one camera, however tall it is.
                    if (used + need > room && int(next) > p.FirstLine)
                        break;
                    used += need;
                    next = end;
                }
                p.LastLine = int(next);
                p.Group = g;
                m_pages.push_back(p);
            } while (next < m_lines.size());
        }
        if (m_site) {
            // The plan and the first zones; zones that do not fit go on,
            // a table a page, with their header.
            const double row = lineHeight(m_font) + 4;
            // The first site page also holds the heading (40 units allowed), the plan, an 8-unit
            // gap and the header row. Later pages hold only the header row. Each page takes at
            // least one zone row, and with no zones the loop still plans the single plan page.
            const double first = contentBottom() - contentTop() - 40 - sitePlanHeight() - 8 - row;
            const double more = contentBottom() - contentTop() - row;
            std::size_t next = 0;
            const std::size_t total = m_site->ZoneRows.size();
            bool plan = true;
            do {
                Page p;
                p.Site = true;
                p.Camera = plan ? -1 : -2; // -2: a page of zones only
                p.FirstLine = int(next);
                const std::size_t fits = std::size_t(std::max(1.0, std::floor((plan ? first : more) / row)));
                next = std::min(total, next + fits);
                p.LastLine = int(next);
                m_pages.push_back(p);
                plan = false;
            } while (next < total);
        }
        for (int c = 0; c < int(m_cameras.size()); ++c) {
            Page p;
            p.Camera = c;
            m_pages.push_back(p);
        }
    }

    void paintPage(int index)
    {
        // Paper, band and footer go onto every page; the project block goes only onto the first.
        m_painter.fillRect(QRectF(QPointF(0, 0), m_page), m_style.Colours.Paper);
        paintBand();
        paintFooter(index);
        const Page& page = m_pages[index];
        if (index == 0)
            paintProject();
        if (page.Table)
            paintTable(page, tableTop(index));
        else if (page.Site)
            paintSite(page);
        else
            paintCamera(page.Camera);
    }

    // The height the plan takes on its page: about half, and the zones
    // below it.
    double sitePlanHeight() const { return std::floor((contentBottom() - contentTop()) * 0.55); }

    // The site plan, and its zones in a table below it (or, on the pages
    // after, the zones alone).
    void paintSite(const Page& page)
    {
        const ReportSite& site = *m_site;
        const PlanColours& c = m_style.Colours;
        const double width = m_page.width();
        double y = contentTop();
        m_painter.setPen(c.Accent);
        y += drawWrapped(QRectF(0, y, width, 0), site.Heading, sized(m_style.Font, 16, true), Qt::AlignLeft) + 6;
        const double row = lineHeight(m_font) + 4;
        const bool withPlan = page.Camera == -1;
        if (withPlan) {
            // Without zones the plan takes the rest of the page, at least 40 units; otherwise it
            // takes the share planPages counted on.
            const double planHeight = site.ZoneRows.empty() ? std::max(40.0, contentBottom() - y) : sitePlanHeight();
            const QRectF plan(0, y, width, planHeight);
            // The clip keeps site.Paint inside the plan's frame, and save/restore lifts it again
            // before the frame and the zones are drawn.
            m_painter.save();
            m_painter.setClipRect(plan);
            if (site.Paint)
                site.Paint(m_painter, plan);
            m_painter.restore();
            m_painter.setPen(QPen(c.Tint.darker(130), 1));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(plan);
            y = plan.bottom() + 8;
        }
        if (site.ZoneRows.empty())
            return;
        // The zones: the name wide, the numbers right-aligned.
        double top = y;
        const int columns = int(site.ZoneHeaders.size());
        const double nameWidth = width * 0.28;
        // The name column takes 28 % of the width, and every other column gets an equal share of
        // the rest.
        const double rest = columns > 1 ? (width - nameWidth) / (columns - 1) : 0;
        const auto cellRect = [&](int column, double rowTop) {
            return column == 0 ? QRectF(0, rowTop, nameWidth, row) :
                                 QRectF(nameWidth + (column - 1) * rest, rowTop, rest, row);
        };
        m_painter.fillRect(QRectF(0, top, width, row), c.Accent);
        m_painter.setFont(m_bold);
        m_painter.setPen(c.AccentText);
        for (int column = 0; column < columns; ++column)
            m_painter.drawText(cellRect(column, top).adjusted(4, 0, -4, 0),
                               (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                               site.ZoneHeaders[column]);
        m_painter.setFont(m_font);
        m_painter.setPen(c.Ink);
        for (int r = page.FirstLine; r < page.LastLine; ++r) {
            top += row;
            // Odd zone rows are tinted, counting across pages by the row's index.
            if (r % 2)
                m_painter.fillRect(QRectF(0, top, width, row), c.Tint);
            const QStringList& cells = site.ZoneRows[std::size_t(r)];
            // Cells beyond the headers are ignored. Each value is elided to one line because rows
            // have a fixed height, the one planPages used to count them.
            for (int column = 0; column < columns && column < cells.size(); ++column) {
                const QRectF box = cellRect(column, top).adjusted(4, 0, -4, 0);
                const QFontMetricsF metrics(m_font);
                m_painter.drawText(box, (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                   metrics.elidedText(cells[column], Qt::ElideRight, box.width()));
            }
        }
    }

    void paintBand()
    {
        const PlanColours& c = m_style.Colours;
        const QRectF band(0, 0, m_page.width(), BandHeight);
        QLinearGradient gradient(band.topLeft(), band.topRight());
        gradient.setColorAt(0, c.TitleBegin);
        gradient.setColorAt(1, c.TitleEnd);
        m_painter.fillRect(band, gradient);
        m_painter.setPen(c.TitleText);
        const QRectF text = band.adjusted(12, 0, -12, 0);
        const double line = lineHeight(m_titleFont);
        // Centres the title's one or two lines as a block within the band.
        double y = band.center().y() - line * double(m_titleLines.size()) / 2;
        m_painter.setFont(m_titleFont);
        for (const QString& part : std::as_const(m_titleLines)) {
            m_painter.drawText(QRectF(text.left(), y, titleWidth(), line),
                               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, part);
            y += line;
        }
        m_painter.setFont(sized(m_style.Font, 12));
        const QFontMetricsF companyMetrics(m_painter.font());
        // The company name is elided to a third of the band, leaving the left for the title.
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
        // Page x of y, counting every page the report planned.
        m_painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, m_texts.Page.arg(index + 1).arg(m_pages.size()));
    }

    void paintProject()
    {
        const PlanColours& c = m_style.Colours;
        const double top = contentTop();
        const QFont text = sized(m_style.Font, 12);
        m_painter.setPen(c.Ink);
        double y = top;
        // Draws what layProject measured, with the same fonts, widths and spacing; the first
        // company line is bold and in the accent colour.
        for (const QString& line : projectLines())
            y += drawWrapped(QRectF(0, y, m_page.width() * 0.6, 0), line, text, Qt::AlignLeft) + 3;
        const QStringList company = companyLines();
        const double line = lineHeight(text) + 3;
        for (int i = 0; i < company.size(); ++i) {
            m_painter.setFont(sized(m_style.Font, 12, i == 0));
            m_painter.setPen(i == 0 ? c.Accent : c.Ink);
            m_painter.drawText(QRectF(m_page.width() * 0.6, top + i * line, m_page.width() * 0.4, line),
                               Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, company[i]);
        }
        const QFont heading = sized(m_style.Font, 14, true);
        m_painter.setFont(heading);
        m_painter.setPen(c.Accent);
        const double height = lineHeight(heading);
        // The table's heading stands just above where the table starts on the first page.
        m_painter.drawText(QRectF(0, tableTop(0) - height - 4, m_page.width(), height),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_texts.Cameras);
    }

    QString length(double metres) const { return m_style.Lengths.Text(metres); }
    // A length the planner typed, with the decimals the table takes.
    QString inputLength(double metres) const
    {
        // Typed lengths show up to two decimals, trailing zeros dropped, then the style's suffix:
        // 3.50 m becomes "3.5" and the suffix.
        return FormatShort(m_style.Lengths.ToUnit(metres), 2) + m_style.Lengths.Suffix;
    }

    void paintTable(const Page& page, double top)
    {
        const PlanColours& c = m_style.Colours;
        const Group& group = m_groups[page.Group];
        m_painter.fillRect(QRectF(0, top, m_page.width(), group.HeaderHeight), c.Accent);
        m_painter.setPen(c.AccentText);
        for (const ColumnBox& box : group.Columns) {
            const double width = box.Width - 4;
            const double height = wrappedHeight(header(box.Column), m_bold, width);
            drawWrapped(QRectF(box.Left + 2, top + (group.HeaderHeight - height) / 2, width, 0), header(box.Column),
                        m_bold, Qt::AlignHCenter);
        }
        double y = top + group.HeaderHeight;
        for (int i = page.FirstLine; i < page.LastLine; ++i) {
            const Line& line = m_lines[i];
            const double height = lineHeightIn(group, line);
            // The tint goes by camera, not by line, so both ends of a camera share one shading.
            if (line.Camera % 2 == 1)
                m_painter.fillRect(QRectF(0, y, m_page.width(), height), c.Tint);
            const std::array<QString, PlanReport::ColumnCount> cell = cells(line);
            m_painter.setPen(c.Ink);
            for (const ColumnBox& box : group.Columns) {
                if (cell[box.Column].isEmpty())
                    continue;
                // Empty cells are skipped. Names are left-aligned and every other value is centred
                // in its column.
                drawWrapped(QRectF(box.Left + 3, y + 2, box.Width - 6, 0), cell[box.Column], m_font,
                            box.Column == ColName ? Qt::AlignLeft : Qt::AlignHCenter);
            }
            if (line.End < 0) {
                const QRectF span = problemSpan(group, y + 2, 0);
                if (!span.isNull()) {
                    m_painter.setPen(c.Warning.darker(130));
                    drawWrapped(span, problemText(line), m_font, Qt::AlignLeft);
                }
            } else {
                for (const ColumnBox& box : group.Columns) {
                    // The squares sit in the top RowHeight of the line, level with the first line
                    // of text.
                    if (box.Column == ColRatings)
                        paintRatings(QRectF(box.Left, y, box.Width, RowHeight),
                                     m_cameras[line.Camera].View.Ends[line.End].Ratings);
                }
            }
            y += height;
            // A darker, heavier rule follows the last line of a camera or of the page, and a faint
            // one separates the two ends of a camera.
            const bool lastOfCamera = i + 1 == page.LastLine || m_lines[i + 1].Camera != line.Camera;
            m_painter.setPen(QPen(c.Tint.darker(lastOfCamera ? 125 : 108), lastOfCamera ? 0.8 : 0.5));
            m_painter.drawLine(QPointF(0, y), QPointF(m_page.width(), y));
        }
        m_painter.setPen(c.Ink);
        // The key goes below the last row; planPages kept keyHeight free for it.
        drawWrapped(QRectF(0, y + 4, m_page.width(), 0), m_texts.RatingsKey, sized(m_style.Font, 10), Qt::AlignLeft);
    }

    void paintRatings(const QRectF& box, const std::array<TScenarioRating, ScenarioCount>& ratings)
    {
        const double size = 8;
        const double gap = 2.5;
        // One 8-unit square per scenario with 2.5-unit gaps, the whole row centred in the box.
        const double width = ScenarioCount * size + (ScenarioCount - 1) * gap;
        double x = box.center().x() - width / 2;
        const double y = box.center().y() - size / 2;
        m_painter.setPen(QPen(QColor(90, 90, 90), 0.5));
        for (const TScenarioRating rating : ratings) {
            const QRectF square(x, y, size, size);
            // The rating picks its colour, clamped to index 2.
            m_painter.setBrush(m_style.Colours.Ratings[std::min<int>(rating, 2)]);
            m_painter.drawRect(square);
            // Not by colour alone, for a page printed in grey: just enough
            // is hatched one way, too little crossed, as in the window.
            if (rating != srGreen) {
                m_painter.save();
                m_painter.setClipRect(square);
                m_painter.setPen(QPen(QColor(40, 40, 40), 0.7));
                // Diagonals 2.7 units apart are clipped to the square. Ratings other than srGreen
                // get one direction, and srRed gets the crossing direction as well.
                for (double d = -size; d <= size; d += 2.7) {
                    m_painter.drawLine(QPointF(x + d, y + size), QPointF(x + d + size, y));
                    if (rating == srRed)
                        m_painter.drawLine(QPointF(x + d, y), QPointF(x + d + size, y + size));
                }
                m_painter.restore();
            }
            x += size + gap;
        }
        m_painter.setBrush(Qt::NoBrush);
    }

    void paintCaption(const QRectF& area, const QString& text)
    {
        m_painter.setFont(sized(m_style.Font, 11, true));
        m_painter.setPen(m_style.Colours.Accent);
        m_painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    }

    // Every input that defines the camera, as label and value; what the
    // lens model found in place of an input that was not given is marked.
    std::vector<std::pair<QString, QString>> inputs(const ReportCamera& camera) const
    {
        const lens::CameraSpec& spec = camera.Spec;
        const lens::CameraView& view = camera.View;
        const bool computed = view.Ok() && view.EndCount >= 1;
        // Gathers a value from each of up to two ends. Duplicates are dropped so equal values
        // print once, and different values are joined with " / ".
        const auto perEnd = [&](auto value) {
            QStringList ends;
            for (int e = 0; e < std::min(view.EndCount, 2); ++e)
                ends << value(view.Ends[e]);
            ends.removeDuplicates();
            return ends.join(QStringLiteral(" / "));
        };
        QString lensValue = lensText(spec, m_texts);
        // With no lens given, the focal lengths the computation chose are shown next to the
        // required-lens text.
        if (!spec.Lens && computed)
            lensValue = m_texts.LensComputed.arg(m_texts.RequiredLens,
                                                 perEnd([](const lens::LensEnd& e) { return FocalText(e.FocalMm); }));
        QString tilt = m_texts.None;
        // A typed tilt wins. Otherwise a mounted, computed camera shows the tilt aimed at the
        // ground from its first end. Anything else shows None.
        if (spec.Mounting && spec.Mounting->TiltDeg)
            tilt = AngleText(*spec.Mounting->TiltDeg);
        else if (spec.Mounting && computed && view.Ends[0].Ground)
            tilt = m_texts.TiltAimed.arg(AngleText(view.Ends[0].Ground->TiltDeg));
        QString distance = m_texts.None;
        if (spec.DistanceM)
            distance = inputLength(*spec.DistanceM);
        else if (computed)
            distance = m_texts.Computed.arg(perEnd([&](const lens::LensEnd& e) { return length(e.DistanceM); }));
        QString scene = m_texts.None;
        if (spec.SceneWidthM)
            scene = inputLength(*spec.SceneWidthM);
        else if (computed)
            scene = m_texts.Computed.arg(perEnd([&](const lens::LensEnd& e) { return length(e.SceneWidthM); }));
        return {
            {m_texts.Purpose, camera.Purpose.trimmed().isEmpty() ? m_texts.None : camera.Purpose},
            {m_texts.Sensor, sensorText(camera)},
            {m_texts.Resolution, QString::fromStdString(lens::ResolutionText(spec.Pixels))},
            {m_texts.Lens, lensValue},
            {m_texts.MountingHeight, spec.Mounting ? inputLength(spec.Mounting->HeightM) : m_texts.None},
            {m_texts.ObjectHeight, spec.Mounting ? inputLength(spec.Mounting->ObjectHeightM) : m_texts.None},
            {m_texts.Tilt, tilt},
            {m_texts.Distance, distance},
            {m_texts.SceneWidth, scene},
        };
    }

    // The inputs in three columns of label and value; the height they took.
    double paintInputs(const ReportCamera& camera, double top, double width)
    {
        constexpr int Across = 3;
        constexpr double Gap = 14;
        const QFont font = sized(m_style.Font, 11);
        const QFont bold = sized(m_style.Font, 11, true);
        const auto items = inputs(camera);
        // Three cells share the width less their gaps. Labels take the widest label plus 6 units,
        // but never more than 45 % of a cell.
        const double cellWidth = (width - (Across - 1) * Gap) / Across;
        double labelWidth = 0;
        for (const auto& item : items)
            labelWidth = std::max(labelWidth, QFontMetricsF(bold).horizontalAdvance(item.first));
        labelWidth = std::min(std::ceil(labelWidth) + 6, cellWidth * 0.45);
        double y = top;
        // Three inputs per row; each row is as tall as its tallest label or value, with 2 units
        // before the next row.
        for (std::size_t row = 0; row < items.size(); row += Across) {
            double height = 0;
            for (std::size_t i = row; i < std::min(items.size(), row + Across); ++i) {
                const double x = double(i - row) * (cellWidth + Gap);
                m_painter.setPen(m_style.Colours.Accent);
                const double label = drawWrapped(QRectF(x, y, labelWidth - 6, 0), items[i].first, bold, Qt::AlignLeft);
                m_painter.setPen(m_style.Colours.Ink);
                const double value = drawWrapped(QRectF(x + labelWidth, y, cellWidth - labelWidth, 0), items[i].second,
                                                 font, Qt::AlignLeft);
                height = std::max({height, label, value});
            }
            y += height + 2;
        }
        return y - top;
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

        m_painter.setPen(c.Accent);
        y += drawWrapped(QRectF(left, y, width, 0), m_texts.CameraHeading.arg(index + 1).arg(camera.Name),
                         sized(m_style.Font, 16, true), Qt::AlignLeft)
            + 4;
        y += paintInputs(camera, y, width) + 8;

        const double captionHeight = 18;
        const double rest = std::max(0.0, contentBottom() - y);
        // Below the heading and inputs, 56 % of what is left holds the drawings. The side view
        // gets 62 % of the width and the top view the rest, after a 12-unit gap. The sample strip
        // fills whatever remains.
        const double drawingsHeight = std::floor(rest * 0.56);
        const double sideWidth = std::floor(width * 0.62);
        const double gap = 12;
        paintCaption(QRectF(left, y, sideWidth, captionHeight), m_texts.SideView);
        paintCaption(QRectF(left + sideWidth + gap, y, width - sideWidth - gap, captionHeight), m_texts.TopView);
        const QRectF side(left, y + captionHeight, sideWidth, std::max(0.0, drawingsHeight - captionHeight));
        const QRectF top(left + sideWidth + gap, y + captionHeight, width - sideWidth - gap,
                         std::max(0.0, drawingsHeight - captionHeight));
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
        // One entry per computed end, at most two, with its pixel density for the sample strip. A
        // single end is named "this camera", and two ends are named wide and tele with their focal
        // lengths.
        if (view.Ok()) {
            for (int e = 0; e < view.EndCount && e < 2; ++e) {
                const QString name = view.EndCount == 1 ?
                    m_style.Texts.ThisCamera :
                    (e == 0 ? m_style.Texts.WideEnd : m_style.Texts.TeleEnd).arg(FocalText(view.Ends[e].FocalMm));
                own.push_back({name, double(view.Ends[e].PixelPerMeter)});
            }
        }
        SampleScene::PaintStrip(m_painter, QRectF(left, y, width, std::max(0.0, contentBottom() - y)), own,
                                m_drawingStyle);
    }

    // The members from here to m_texts are references into the PlanReport. Render creates the
    // Writer and finishes with it within one call, so it never outlives them.
    const std::optional<ReportSite>& m_site;
    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    const ReportProject& m_project;
    const ReportCompany& m_company;
    const std::vector<ReportCamera>& m_cameras;
    const DrawingStyle& m_style;
    const ReportTexts& m_texts;
    DrawingStyle m_drawingStyle;
    QFont m_font;
    QFont m_bold;
    double m_scale = 1;
    QSizeF m_page;
    double m_projectHeight = 0;
    bool m_titleCut = false;
    QFont m_titleFont;
    QStringList m_titleLines;
    std::vector<Group> m_groups;
    QString m_date;
    QString m_title;
    std::vector<Line> m_lines;
    std::vector<Page> m_pages;
};

} // namespace

QString Counted(qint64 count, const QString& one, const QString& many)
{
    // Picks the singular text only for exactly 1: Counted(1, …) uses one, while 0 and 2 use many.
    // Either way the count fills %1.
    return (count == 1 ? one : many).arg(count);
}

ReportCompany ReportCompany::FromCustom(const TLumCustom* custom)
{
    // With no customisation the company is empty, and companyLines then shows nothing.
    if (custom == nullptr)
        return ReportCompany();
    return {custom->fCompanyName, custom->fCompanyStreet, custom->fCompanyPLZCity, custom->fCompanyWebsite};
}

QPageLayout PlanReport::DefaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

int PlanReport::Render(QPagedPaintDevice& device) const
{
    QPainter painter;
    // A device that cannot be painted gives 0 pages, which Pdf treats as failure.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    Writer writer(painter, device, m_project, m_company, m_cameras, m_style, m_texts, m_site);
    writer.PaintAll();
    painter.end();
    return writer.PageCount();
}

QByteArray PlanReport::Pdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is gone before the buffer is closed and the
        // bytes are returned. At 300 dpi each report unit is 3.125 PDF pixels.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(DefaultPageLayout());
        writer.setTitle(m_project.Title.trimmed().isEmpty() ? m_texts.Untitled : m_project.Title);
        if (Render(writer) == 0)
            return QByteArray();
    }
    buffer.close();
    return bytes;
}

bool PlanReport::WritePdf(const QString& path, QString* error) const
{
    const QByteArray bytes = Pdf();
    // Empty bytes mean rendering failed, so nothing is written and the existing file is left as it
    // was.
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the report could not be drawn");
        return false;
    }
    // ReplaceFile leaves either the old file or the whole new one at path.
    return shell::ReplaceFile(path, bytes, error);
}

QString PlanReport::DocumentName() const
{
    return m_project.Title.trimmed().isEmpty() ? m_texts.Untitled : m_project.Title;
}

} // namespace planner
