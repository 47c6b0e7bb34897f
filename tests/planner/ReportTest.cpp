#include "planner/report/PlanReport.h"

#include "customisation/LumCustom.h"
#include "lens/LensText.h"
#include "planner/model/PlanDocument.h"
#include "planner/model/ProjectFile.h"
#include "planner/window/PlannerForm.h"
#include "tests/planner/PlanSamples.h"
#include "translation/LanguageSelection.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

using planner::DrawingStyle;
using planner::PlanReport;
using planner::ReportCamera;

// The PDF tools of poppler-utils (scripts/setup.sh installs them).
QString run(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is missing: install poppler-utils (scripts/setup.sh)";
        return QString();
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                         QRegularExpression::MultilineOption)
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of the pages first to last (all when 0), with runs of blanks
// made one, as a reader would search it; with layout, each page's lines as
// they stand on the paper (cells side by side).
QString pageText(const QString& pdf, int first = 0, int last = 0, bool layout = false)
{
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    arguments << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments).simplified();
}

lens::CameraSpec camera(double distance, std::optional<lens::LensSpec> lensSpec, std::optional<double> width,
                        double height)
{
    lens::CameraSpec spec;
    spec.Sensor.Chip = ccs1_3;
    spec.Pixels = {1920, 1080};
    spec.Lens = lensSpec;
    spec.DistanceM = distance;
    spec.SceneWidthM = width;
    spec.Mounting = lens::MountingSpec{height, lens::DefaultObjectHeightM, std::nullopt};
    return spec;
}

ReportCamera reportCamera(const QString& name, const lens::CameraSpec& spec)
{
    return {name, spec, lens::Evaluate(spec)};
}

PlanReport threeCameras()
{
    TLumCustom custom;
    custom.fCompanyName = QStringLiteral("Lumora Test GmbH");
    custom.fCompanyStreet = QStringLiteral("Hauptstrasse 7");
    custom.fCompanyPLZCity = QStringLiteral("12345 Musterstadt");
    custom.fCompanyWebsite = QStringLiteral("www.lumora.example");
    PlanReport report;
    report.SetProject({QStringLiteral("Riverside School"), QStringLiteral("12 Mill Lane"), QStringLiteral("J. Planner"),
                       QDate(2024, 5, 17)});
    report.SetCompany(planner::ReportCompany::FromCustom(&custom));
    report.SetStyle(DrawingStyle());
    report.SetCameras({
        reportCamera(QStringLiteral("Gate"), camera(10, std::nullopt, 5, 4)),
        reportCamera(QStringLiteral("Yard"), camera(25, lens::LensSpec{2.8, 12}, std::nullopt, 6)),
        // Lens, distance and width: one too many, nothing computed.
        reportCamera(QStringLiteral("Broken"), camera(10, lens::LensSpec{4, 4}, 5, 4)),
    });
    return report;
}

TEST(Report, PdfOfThreeCamerasHasItsPagesAndTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    PlanReport report = threeCameras();
    QString error;
    ASSERT_TRUE(report.WritePdf(path, &error)) << error.toStdString();
    // The table on the first page, then a page for each camera.
    EXPECT_EQ(pageCount(path), 4);

    const QString text = pageText(path);
    for (const char* expected : {"Riverside School",
                                 "Site: 12 Mill Lane",
                                 "Prepared by: J. Planner",
                                 "Friday, May 17, 2024",
                                 "3 cameras",
                                 "Lumora Test GmbH",
                                 "Hauptstrasse 7",
                                 "12345 Musterstadt",
                                 "www.lumora.example",
                                 "Resolution",
                                 "Identify",
                                 "Blind",
                                 "1. Gate",
                                 "2. Yard",
                                 "3. Broken",
                                 "Side view",
                                 "Top view",
                                 "What the camera shows",
                                 "Page 1 of 4",
                                 "Page 4 of 4",
                                 "Not computed: exactly two of the lens",
                                 "1920x1080",
                                 "2.8\u201312.0 mm",
                                 "as required",
                                 "Wide end 2.8 mm",
                                 "Tele end 12.0 mm"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // The results in the table are the lens model's, in the drawings'
    // formats.
    const QString table = pageText(path, 1, 1);
    const DrawingStyle style;
    for (int c = 0; c < 2; ++c) {
        const lens::CameraSpec spec = c == 0 ? camera(10, std::nullopt, 5, 4) :
                                               camera(25, lens::LensSpec{2.8, 12}, std::nullopt, 6);
        const lens::CameraView view = lens::Evaluate(spec);
        for (int e = 0; e < view.EndCount; ++e) {
            const lens::LensEnd& end = view.Ends[e];
            for (const QString& value :
                 {planner::FocalText(end.FocalMm), style.Texts.Density.arg(end.PixelPerMeter),
                  style.Lengths.Text(*end.Dori[lens::doriIdentify].DistanceM),
                  style.Lengths.Text(*end.Dori[lens::doriDetect].DistanceM), style.Lengths.Text(*end.Ground->BlindM)})
                EXPECT_TRUE(table.contains(value)) << c << "/" << e << ": " << value.toStdString();
        }
    }
    EXPECT_TRUE(table.contains(QStringLiteral("horizon"))) << "the zoom's far edge";
}

// A page rendered to a picture: not blank, with the band of the
// branding's title colours across its top.
// A camera's page draws its side view with the legend of where each level
// is seen, for both ends of a zoom lens.
TEST(Report, CameraPageListsWhereBothEndsLevelsAreSeen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    ASSERT_TRUE(threeCameras().WritePdf(path));
    // pdftotext breaks lines where the legend does: compare without them.
    const QString yard = pageText(path, 3, 3).simplified();
    const lens::CameraView view = lens::Evaluate(camera(25, lens::LensSpec{2.8, 12}, std::nullopt, 6));
    ASSERT_EQ(view.EndCount, 2);
    const DrawingStyle style;
    for (const lens::LensEnd& end : view.Ends) {
        for (const int level : {int(lens::doriDetect), int(lens::doriIdentify)}) {
            const QString text = planner::LevelText(end.Dori[level], level, style);
            EXPECT_TRUE(yard.contains(text)) << text.toStdString() << "\n" << yard.toStdString();
        }
    }
}

TEST(Report, FirstPageRendersWithTheTitleBand)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    ASSERT_TRUE(threeCameras().WritePdf(path));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), path,
         dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // A4 landscape at 72 dots an inch: 842 x 595.
    EXPECT_NEAR(page.width(), 842, 1);
    EXPECT_NEAR(page.height(), 595, 1);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            inked += qGray(page.pixel(x, y)) < 200;
    }
    EXPECT_GT(inked, page.width() * page.height() / 20) << "the page is nearly blank";
    // The band: 12 mm margins (34 dots), 34 units of 1/96 inch high (25
    // dots), from the title's first colour at the left to its second.
    const planner::PlanColours colours = planner::PlanColours::Defaults();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(page.pixelColor(37, 46), colours.TitleBegin)) << page.pixelColor(37, 46).name().toStdString();
    EXPECT_TRUE(near(page.pixelColor(804, 46), colours.TitleEnd)) << page.pixelColor(804, 46).name().toStdString();
    EXPECT_TRUE(near(page.pixelColor(420, 20), Qt::white)) << "above the band, the margin";
}

// Printed in grey, the table's ratings still differ: a yellow square is
// hatched and a red one crossed with dark lines, a green one plain.
TEST(Report, RatingsAreMarkedBesidesTheirColour)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    ASSERT_TRUE(threeCameras().WritePdf(path));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), path,
         dir.filePath(QStringLiteral("page"))});
    const QImage page = QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const auto yellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 90; };
    const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70; };
    const auto green = [](QRgb c) { return qRed(c) < 70 && qGreen(c) > 180 && qBlue(c) < 70; };
    // Dark pixels beside a pixel of the colour, and the colour's pixels.
    const auto marks = [&page](const auto& colour, int* area) {
        int dark = 0;
        *area = 0;
        for (int y = 1; y + 1 < page.height(); ++y) {
            for (int x = 1; x + 1 < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                *area += colour(c) ? 1 : 0;
                if (qGray(c) >= 70)
                    continue;
                bool beside = false;
                for (int dy = -1; dy <= 1 && !beside; ++dy)
                    for (int dx = -1; dx <= 1 && !beside; ++dx)
                        beside = colour(page.pixel(x + dx, y + dy));
                dark += beside ? 1 : 0;
            }
        }
        return dark;
    };
    int yellowArea = 0, redArea = 0, greenArea = 0;
    const int yellowMarks = marks(yellow, &yellowArea);
    const int redMarks = marks(red, &redArea);
    const int greenMarks = marks(green, &greenArea);
    ASSERT_GT(yellowArea + redArea, 0) << "the sample plan has no rating below good";
    if (yellowArea > 0) {
        EXPECT_GT(yellowMarks, yellowArea / 10);
    }
    if (redArea > 0) {
        EXPECT_GT(redMarks, redArea / 10);
    }
    EXPECT_LT(greenMarks, std::max(1, greenArea / 50));
}

// A plan of many cameras: the table runs over several pages, each with the
// header, every camera on exactly one of them; a page per camera after.
TEST(Report, LongTableSpansPagesWithRepeatedHeaders)
{
    constexpr int Cameras = 60;
    std::vector<ReportCamera> cameras;
    for (int i = 1; i <= Cameras; ++i) {
        const bool zoom = i % 3 == 0;
        cameras.push_back(reportCamera(
            QStringLiteral("Cam-%1").arg(i, 3, 10, QLatin1Char('0')),
            camera(5 + i, zoom ? std::optional(lens::LensSpec{2.8, 12}) : std::optional(lens::LensSpec{6, 6}),
                   std::nullopt, 3)));
    }
    PlanReport report;
    report.SetProject({QStringLiteral("Campus"), {}, {}, QDate(2024, 1, 2)});
    report.SetCameras(cameras);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("campus.pdf"));
    ASSERT_TRUE(report.WritePdf(path));
    const int pages = pageCount(path);
    const int tablePages = pages - Cameras;
    ASSERT_GE(tablePages, 2);
    QString tables;
    for (int p = 1; p <= tablePages; ++p) {
        const QString text = pageText(path, p, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Resolution")) && text.contains(QStringLiteral("Recognise")))
            << "page " << p << " lacks the header";
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages))) << p;
        tables += text + QLatin1Char('\n');
    }
    for (int i = 1; i <= Cameras; ++i)
        EXPECT_EQ(tables.count(QStringLiteral("Cam-%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_FALSE(pageText(path, tablePages + 1, tablePages + 1).contains(QStringLiteral("Angle h / v")));
    EXPECT_TRUE(pageText(path, pages, pages).contains(QStringLiteral("%1. Cam-060").arg(Cameras)));
}

TEST(Report, TextsCanBeTranslatedAndAnEmptyPlanHasOnePage)
{
    planner::ReportTexts texts;
    texts.Columns[3] = QStringLiteral("Auflösung");
    texts.Page = QStringLiteral("Seite %1 von %2");
    texts.Untitled = QStringLiteral("Kameraplan");
    texts.CameraCount = QStringLiteral("%1 Kameras");
    PlanReport report;
    report.SetTexts(texts);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leer.pdf"));
    ASSERT_TRUE(report.WritePdf(path));
    EXPECT_EQ(pageCount(path), 1);
    const QString text = pageText(path);
    // "fl" must stay two letters (no ligature) for a search to find it.
    for (const char* expected : {"Kameraplan", "Auflösung", "Seite 1 von 1", "0 Kameras"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// The file is replaced whole: an old report gives way to the new one, and
// where no file can be written nothing is and the reason is given.
TEST(Report, WritingReplacesTheFileOrFailsWithTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older report");
    }
    const PlanReport report = threeCameras();
    ASSERT_TRUE(report.WritePdf(path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));

    // A folder where the file should be, and a folder that is not there.
    const QString folder = dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    for (const QString& target : {folder, dir.filePath(QStringLiteral("missing/plan.pdf"))}) {
        QString error;
        EXPECT_FALSE(report.WritePdf(target, &error)) << target.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/inside")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// Printing paints the same pages (here onto a printer that makes a PDF).
TEST(Report, PrintingGivesTheSamePages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(PlanReport::DefaultPageLayout());
    const PlanReport report = threeCameras();
    printer.setDocName(report.DocumentName());
    ASSERT_EQ(report.Render(printer), 4);
    EXPECT_EQ(pageCount(path), 4);
    const QString text = pageText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Riverside School")));
    EXPECT_TRUE(text.contains(QStringLiteral("3. Broken")));
}

// Fifteen cameras of every kind: the varied ones of the model's tests
// (quotes, separators and line breaks in names, datasheet sensors, given and
// aimed tilts, no mounting), a name too long for any column, zoom lenses,
// lenses as required, lengths with two decimals.
std::vector<planner::PlanCamera> fifteenCameras()
{
    using lens::LensSpec;
    using lens::MountingSpec;
    std::vector<planner::PlanCamera> cameras = plansamples::variedCameras();
    const char* names[] = {"North entrance gate beside the bicycle shelter of the sports hall",
                           "Loading bay",
                           "Reception",
                           "Corridor B-12",
                           "Playground east",
                           "Bus stop",
                           "Server room",
                           "Staff entrance",
                           "Fence line south"};
    const char* purposes[] = {"bicycles and faces", "lorries at the ramp", "faces at the desk", "",
                              "children",           "plates of buses",     "the rack door",     "badges",
                              "people climbing"};
    for (int i = 0; i < 9; ++i) {
        const bool zoom = i % 3 == 0;
        const bool required = i % 3 == 1;
        const std::optional<LensSpec> lensSpec = required ? std::nullopt :
            zoom                                          ? std::optional(LensSpec{2.8, 12}) :
                                                            std::optional(LensSpec{6, 6});
        const std::optional<MountingSpec> mounting = i == 4 ?
            std::nullopt :
            std::optional(MountingSpec{2.75 + i * 0.5, 1.25, i % 2 ? std::optional(12.5) : std::nullopt});
        cameras.push_back(plansamples::camera(
            names[i],
            plansamples::spec(i % 2 ? ccs1_3 : ccs1_2_8, {1920 + 640 * (i % 3), 1080 + 360 * (i % 3)}, lensSpec,
                              required ? std::optional(7.5 + i) : std::nullopt, 8.25 + 3 * i, mounting),
            purposes[i]));
    }
    return cameras;
}

// The plan window's report words and style in a shipped language.
struct Language {
    planner::ReportTexts Texts;
    planner::DrawingStyle Style;
};
Language language(const char* file, planner::LengthUnit unit = planner::LengthUnit::Metre)
{
    TPlannerForm form;
    form.ApplyLanguageFiles({GetLanguageFolder() + QString::fromLatin1(file)});
    planner::PlanProject project;
    project.Unit = unit;
    form.Document()->Reset(project);
    return {form.ReportWords(), form.Style()};
}

// The report of a project as the window writes it, in a shipped language.
QString writeReport(const planner::PlanProject& project, const char* languageFile, const QString& path)
{
    TPlannerForm form;
    form.ApplyLanguageFiles({GetLanguageFolder() + QString::fromLatin1(languageFile)});
    form.Document()->Reset(project);
    QString error;
    if (!form.Report().WritePdf(path, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

QString lengthTyped(double metres)
{
    return planner::FormatShort(metres, 2) + QStringLiteral(" m");
}

// The value's characters one after the other in the text of -layout, which
// loses a narrow blank now and then ("8 m" comes out "8m"): blanks count
// for nothing on either side.
bool whole(const QString& text, const QString& value)
{
    const auto bare = [](QString s) {
        s.remove(QRegularExpression(QStringLiteral("\\s")));
        return s;
    };
    return bare(text).contains(bare(value));
}

// Every value of a fifteen-camera plan stands whole in the PDF's text, in
// English and in German: the table's inputs and results, each camera's
// inputs on its page, the project's fields. Nothing is cut off.
TEST(Report, EveryValueOfFifteenCamerasStandsWholeInEnglishAndGerman)
{
    planner::PlanProject project;
    project.Info = {QStringLiteral("Riverside School extension with the new sports hall and its car parks"),
                    QStringLiteral("Riverside Education Trust"), QStringLiteral("12 Mill Lane, 54321 Riverside"),
                    QStringLiteral("J. Planner")};
    project.Cameras = fifteenCameras();
    ASSERT_EQ(project.Cameras.size(), 15u);
    for (const char* file : {"english.ldb", "german.ldb"}) {
        SCOPED_TRACE(file);
        const Language words = language(file);
        const planner::ReportTexts& texts = words.Texts;
        const DrawingStyle& style = words.Style;
        QTemporaryDir dir;
        const QString path = writeReport(project, file, dir.filePath(QStringLiteral("plan.pdf")));
        const int pages = pageCount(path);
        const int tablePages = pages - 15;
        ASSERT_GE(tablePages, 1);
        const QString all = pageText(path, 0, 0, true);
        EXPECT_FALSE(all.contains(QChar(0x2026))) << "something was shortened";
        for (const QString& value :
             {project.Info.Title, texts.Site.arg(project.Info.Site), texts.Client.arg(project.Info.Client),
              texts.Author.arg(project.Info.Author), texts.CameraCount.arg(15)})
            EXPECT_TRUE(whole(all, value)) << value.toStdString();

        const QString table = pageText(path, 1, tablePages, true);
        for (int c = 0; c < 15; ++c) {
            const planner::PlanCamera& camera = project.Cameras[std::size_t(c)];
            const lens::CameraSpec& spec = camera.Spec;
            const lens::CameraView view = lens::Evaluate(spec);
            const QString name = QString(camera.Name).replace(u'\n', u' ');
            SCOPED_TRACE(name.toStdString());
            // Long names wrap in their column: every word is there.
            for (const QString& word : name.split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(table.contains(word)) << word.toStdString();
            QStringList values{QString::fromStdString(lens::ResolutionText(spec.Pixels)), lengthTyped(*spec.DistanceM)};
            if (spec.Mounting)
                values << lengthTyped(spec.Mounting->HeightM);
            if (!spec.Lens)
                values << texts.RequiredLens;
            else if (spec.Lens->MinMm == spec.Lens->MaxMm)
                values << planner::FocalText(spec.Lens->MinMm);
            ASSERT_TRUE(view.Ok()) << lens::ProblemText(view.Problem);
            for (int e = 0; e < view.EndCount; ++e) {
                const lens::LensEnd& end = view.Ends[e];
                values << planner::FocalText(end.FocalMm) << style.DensityText(end.PixelPerMeter);
                if (end.Dori[lens::doriDetect].DistanceM)
                    values << style.Lengths.Text(*end.Dori[lens::doriDetect].DistanceM);
                if (end.Ground && end.Ground->BlindM)
                    values << style.Lengths.Text(*end.Ground->BlindM);
            }
            for (const QString& value : values)
                EXPECT_TRUE(whole(table, value)) << "table: " << value.toStdString();

            // The camera's page: its name whole, then every input.
            const QString own = pageText(path, tablePages + 1 + c, tablePages + 1 + c, true);
            QStringList inputs{texts.CameraHeading.arg(c + 1).arg(name),
                               texts.Purpose,
                               texts.Sensor,
                               texts.Resolution,
                               texts.Lens,
                               texts.MountingHeight,
                               texts.ObjectHeight,
                               texts.Tilt,
                               texts.Distance,
                               texts.SceneWidth,
                               lengthTyped(*spec.DistanceM)};
            if (!camera.Purpose.isEmpty())
                inputs << camera.Purpose;
            if (spec.Mounting) {
                inputs << lengthTyped(spec.Mounting->HeightM) << lengthTyped(spec.Mounting->ObjectHeightM);
                inputs << (spec.Mounting->TiltDeg ?
                               planner::AngleText(*spec.Mounting->TiltDeg) :
                               texts.TiltAimed.arg(planner::AngleText(view.Ends[0].Ground->TiltDeg)));
            }
            if (spec.SceneWidthM)
                inputs << lengthTyped(*spec.SceneWidthM);
            else if (view.EndCount == 1)
                inputs << texts.Computed.arg(style.Lengths.Text(view.Ends[0].SceneWidthM));
            if (!spec.Lens)
                inputs << texts.LensComputed.arg(texts.RequiredLens, planner::FocalText(view.Ends[0].FocalMm));
            for (const QString& value : inputs)
                EXPECT_TRUE(whole(own, value)) << "page " << tablePages + 1 + c << ": " << value.toStdString();
        }
    }
}

// A table wider than the page (long headers, a long unbroken name) goes on
// in a second group of columns, the name repeated: every header and value
// stays whole.
TEST(Report, ATableTooWideForThePageGoesOnInAnotherGroupOfColumns)
{
    planner::ReportTexts texts;
    for (int c = 2; c < PlanReport::ColumnCount; ++c)
        texts.Columns[c] = QStringLiteral("Column%1-with-a-very-long-header").arg(c);
    PlanReport report;
    report.SetTexts(texts);
    report.SetCameras({reportCamera(QStringLiteral("Gate"), camera(10, lens::LensSpec{4, 4}, std::nullopt, 4))});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(report.WritePdf(path));
    const int pages = pageCount(path);
    ASSERT_GE(pages, 3) << "two groups of columns, then the camera";
    QString tables;
    for (int p = 1; p < pages; ++p)
        tables += pageText(path, p, p, true);
    for (int c = 2; c < PlanReport::ColumnCount; ++c)
        EXPECT_TRUE(tables.contains(texts.Columns[c])) << c;
    EXPECT_GE(tables.count(QStringLiteral("Gate")), 2) << "the name begins each group";
    const lens::CameraView view = lens::Evaluate(camera(10, lens::LensSpec{4, 4}, std::nullopt, 4));
    ASSERT_TRUE(view.Ok());
    EXPECT_TRUE(whole(tables, DrawingStyle().Lengths.Text(*view.Ends[0].Dori[lens::doriDetect].DistanceM)));
    EXPECT_TRUE(whole(tables, DrawingStyle().DensityText(view.Ends[0].PixelPerMeter)));
}

// The images a PDF's pages draw (pdfimages -list): how many draws, and how
// many images the file holds.
struct ImageCount {
    int Drawn = 0;
    int Held = 0;
};
ImageCount images(const QString& pdf)
{
    ImageCount count;
    QSet<QString> objects;
    const QStringList rows = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    for (const QString& row : rows.mid(2)) {
        const QStringList fields = row.simplified().split(u' ');
        if (fields.size() < 11)
            continue;
        ++count.Drawn;
        objects.insert(fields[10]);
    }
    count.Held = int(objects.size());
    return count;
}

// Cameras finer than the identify level each show their own magnified part
// of the scene, the levels' pictures too; the file holds each level's
// picture once all the same, and each camera's own.
TEST(Report, EachLevelsPictureIsHeldOnceWhateverPartAPageShows)
{
    PlanReport report;
    std::vector<ReportCamera> cameras;
    for (const double width : {4.5, 5.0, 6.0, 7.0}) // 427, 384, 320 and 274 px/m
        cameras.push_back(reportCamera(QStringLiteral("W %1").arg(width), camera(10, std::nullopt, width, 4)));
    report.SetCameras(cameras);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("levels.pdf"));
    ASSERT_TRUE(report.WritePdf(path));
    const ImageCount count = images(path);
    EXPECT_EQ(count.Drawn, 4 * 5);
    EXPECT_EQ(count.Held, 4 + lens::DoriLevelCount);
}

// Names and purposes of any length make a report, not a crash: a name taller
// than a page leaves no room for the drawings on its camera's page.
TEST(Report, NamesOfAnyLengthMakeAReport)
{
    PlanReport report;
    std::vector<ReportCamera> cameras;
    for (const QString& name : {QString(5000, u'W'), QStringLiteral("word ").repeated(800), QString()}) {
        ReportCamera camera = reportCamera(name, planner::NewCamera("x").Spec);
        camera.Purpose = name;
        cameras.push_back(camera);
    }
    report.SetCameras(cameras);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(report.WritePdf(path));
    EXPECT_GE(pageCount(path), 4);
}

// One camera is one, in the report and in both languages.
TEST(Report, OneCameraIsCountedInTheSingular)
{
    struct Case {
        const char* file;
        int cameras;
        const char* said;
        const char* notSaid;
    };
    for (const Case& c : {Case{"english.ldb", 1, "1 camera", "1 cameras"}, Case{"english.ldb", 2, "2 cameras", ""},
                          Case{"german.ldb", 1, "1 Kamera", "1 Kameras"}, Case{"german.ldb", 2, "2 Kameras", ""}}) {
        planner::PlanProject project;
        project.Cameras = std::vector<planner::PlanCamera>(std::size_t(c.cameras), planner::NewCamera("Cam"));
        QTemporaryDir dir;
        const QString text = pageText(writeReport(project, c.file, dir.filePath(QStringLiteral("one.pdf"))), 1, 1);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << c.file << " " << c.said;
        if (*c.notSaid) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.notSaid))) << c.file << " " << c.notSaid;
        }
    }
}

// In feet, densities are per foot in the table and the drawings alike.
TEST(Report, DensitiesInFeetArePerFoot)
{
    const Language words = language("english.ldb", planner::LengthUnit::Foot);
    planner::PlanProject project;
    project.Unit = planner::LengthUnit::Foot;
    project.Cameras = {planner::NewCamera("Gate")};
    QTemporaryDir dir;
    const QString text = pageText(writeReport(project, "english.ldb", dir.filePath(QStringLiteral("feet.pdf"))));
    const lens::CameraView view = lens::Evaluate(project.Cameras[0].Spec);
    const QString perFoot = planner::FormatDensity(view.Ends[0].PixelPerMeter, planner::LengthUnit::Foot);
    EXPECT_EQ(words.Style.DensityText(view.Ends[0].PixelPerMeter), perFoot);
    EXPECT_TRUE(text.contains(perFoot)) << perFoot.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("px/m"))) << "the sample scene and the table";
    EXPECT_TRUE(text.contains(QStringLiteral("px/ft")));
}

// focimo --report writes the plan's report without a window, in the
// language the program shows; "-o -" on standard output; a project that
// cannot be read is named, with status 2.
TEST(ReportCommandMultiProcess, WritesTheReportOfAProjectOrNamesTheFileItCannotRead)
{
    QTemporaryDir dir;
    planner::PlanProject project;
    project.Info.Title = QStringLiteral("Depot");
    project.Cameras = {planner::NewCamera("Gate"), planner::NewCamera("Yard")};
    const QString file = dir.filePath(QStringLiteral("depot.focimo-plan.json"));
    ASSERT_TRUE(planner::WriteProjectFile(file, project));
    QFile garbage(dir.filePath(QStringLiteral("garbage.focimo-plan.json")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("{ not json");
    garbage.close();

    const auto focimo = [&](const QStringList& arguments, const char* locale, QByteArray* out, QByteArray* err) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fresh settings store: the language follows the locale.
        const QString settings = dir.filePath(QStringLiteral("settings-%1").arg(QString::fromLatin1(locale)));
        environment.insert(QStringLiteral("FOCIMO_SETTINGS_DIR"), settings);
        for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(locale));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FOCIMO_PROGRAM), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitCode();
    };

    const QString pdf = dir.filePath(QStringLiteral("depot.pdf"));
    QByteArray err;
    EXPECT_EQ(focimo({QStringLiteral("--report"), file, QStringLiteral("-o"), pdf}, "en_US.UTF-8", nullptr, &err), 0)
        << err.toStdString();
    const QString english = pageText(pdf);
    for (const char* expected : {"Depot", "2 cameras", "1. Gate", "2. Yard", "Page 1 of", "Side view"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(expected))) << expected;

    QByteArray out;
    EXPECT_EQ(focimo({QStringLiteral("--report"), file, QStringLiteral("-o"), QStringLiteral("-")}, "de_DE.UTF-8", &out,
                     &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.startsWith("%PDF-"));
    const QString piped = dir.filePath(QStringLiteral("piped.pdf"));
    QFile written(piped);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(out);
    written.close();
    const QString german = pageText(piped);
    for (const char* expected : {"2 Kameras", "Seite 1 von", "Seitenansicht"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(expected))) << expected;

    struct Wrong {
        QStringList arguments;
        QByteArray named; // in the message
    };
    const QString missing = dir.filePath(QStringLiteral("missing.focimo-plan.json"));
    for (const Wrong& wrong :
         {Wrong{{QStringLiteral("--report"), missing, QStringLiteral("-o"), pdf}, "missing"},
          Wrong{{QStringLiteral("--report"), garbage.fileName(), QStringLiteral("-o"), pdf}, "garbage"},
          Wrong{{QStringLiteral("--report"), dir.path(), QStringLiteral("-o"), pdf}, dir.path().toUtf8()},
          Wrong{{QStringLiteral("--report"), file}, "-o"}, Wrong{{QStringLiteral("--report")}, "--report"},
          Wrong{{QStringLiteral("--report"), file, QStringLiteral("--batch"), file}, "--batch"}}) {
        QFile::remove(pdf);
        EXPECT_EQ(focimo(wrong.arguments, "en_US.UTF-8", &out, &err), 2) << wrong.arguments.join(u' ').toStdString();
        EXPECT_TRUE(err.contains(wrong.named)) << wrong.named.toStdString() << " in " << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(QFile::exists(pdf)) << "nothing is written";
    }
    // A message quoting the plan shows its control characters escaped,
    // never sends them to the terminal.
    QFile escaping(dir.filePath(QStringLiteral("escape.focimo-plan.json")));
    ASSERT_TRUE(escaping.open(QIODevice::WriteOnly));
    escaping.write(R"({"format": "focimo-plan", "version": 1, "cameras": [{"name": "G\u001b]0;owned\u0007"}]})");
    escaping.close();
    EXPECT_EQ(
        focimo({QStringLiteral("--report"), escaping.fileName(), QStringLiteral("-o"), pdf}, "en_US.UTF-8", &out, &err),
        2);
    EXPECT_TRUE(err.contains("\"G\\x1b]0;owned\\x07\"")) << err.toStdString();
    EXPECT_FALSE(err.contains('\x1b'));
    EXPECT_FALSE(err.contains('\x07'));

    // A PDF that cannot be written: a folder in its place.
    EXPECT_EQ(focimo({QStringLiteral("--report"), file, QStringLiteral("-o"), dir.path()}, "en_US.UTF-8", &out, &err),
              1);
    EXPECT_TRUE(err.contains(dir.path().toUtf8())) << err.toStdString();
}

} // namespace
