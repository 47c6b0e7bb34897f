#include "planner/PlanReport.h"

#include "customisation/LumCustom.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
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
// made one, as a reader would search it.
QString pageText(const QString& pdf, int first = 0, int last = 0)
{
    QStringList arguments;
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
    EXPECT_FALSE(pageText(path, tablePages + 1, tablePages + 1).contains(QStringLiteral("Resolution")));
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
    ASSERT_TRUE(threeCameras().Print(printer));
    EXPECT_EQ(pageCount(path), 4);
    const QString text = pageText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Riverside School")));
    EXPECT_TRUE(text.contains(QStringLiteral("3. Broken")));
}

} // namespace
