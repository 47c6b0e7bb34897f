// The plan window's words and branding: the OEM's name and title colours,
// the German wording of the drawings.

#include "customisation/CustomFileFormat.h"
#include "customisation/CustomVarName.h"
#include "customisation/LumCustom.h"
#include "planner/drawings/SideView.h"
#include "planner/model/PlanCamera.h"
#include "planner/model/PlanCsv.h"
#include "planner/window/PlannerForm.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/ToolBar.h"
#include "translation/LanguageSelection.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace planner;

namespace {

// A customisation file beside the program while it lives, as an OEM
// delivers it.
class BrandBesideProgram {
public:
    BrandBesideProgram()
    {
        customfile::TCustomFileWriter writer;
        writer.AddText(cvnProgramName, QStringLiteral("Vista Hybrid"));
        writer.AddText(cvnProgramNameShort, QStringLiteral("Vista"));
        writer.AddColor(cvnColTitleBegin, 0x00336699); // $00BBGGRR: red 99, green 66, blue 33
        writer.AddColor(cvnColTitleEnd, 0x00336699);
        writer.AddColor(cvnColTitleTxt, 0x0000FFFF); // yellow
        QString error;
        saved = writer.Save(path(), &error);
        EXPECT_TRUE(saved) << error.toStdString();
    }
    ~BrandBesideProgram() { QFile::remove(path()); }
    static QString path() { return QCoreApplication::applicationDirPath() + QStringLiteral("/VexCustomFile.dat"); }
    bool saved = false;
};

} // namespace

TEST(PlannerBranding, TheWindowTakesTheBrandsNameAndTitleColours)
{
    {
        TPlannerForm plain;
        EXPECT_EQ(plain.windowTitle(), QStringLiteral("Untitled - Camera plan - Focimo"));
        EXPECT_EQ(plain.PanelTop->palette().color(QPalette::Window), QColor(Qt::black));
    }
    BrandBesideProgram brand;
    ASSERT_TRUE(brand.saved);
    TPlannerForm window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled - Camera plan - Vista Hybrid"));
    // The bar in the brand's title colour, the title in its text colour.
    const QImage bar = window.PanelTop->grab().toImage();
    EXPECT_EQ(bar.pixelColor(2, 2), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(window.LabelTitle->palette().color(QPalette::WindowText), QColor(Qt::yellow));
}

// "Boden im Bild von 2,0 m bis der Horizont" read wrongly: the far end of a
// camera that sees the horizon is "bis zum Horizont".
TEST(PlannerGerman, TheGroundInViewReachesToTheHorizonInGoodGerman)
{
    TPlannerForm window;
    window.show(); // applies the desktop's language first
    window.ApplyLanguageFiles({GetLanguageFolder() + QStringLiteral("german.ldb")});
    PlanTableModel* model = window.Model();
    QTest::mouseClick(window.ToolAdd, Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 1);
    // Mounted at 4 m, looking level: the picture's upper edge never meets
    // the ground.
    ASSERT_TRUE(model->setData(model->index(0, ColMountingHeight), QStringLiteral("4")));
    ASSERT_TRUE(model->setData(model->index(0, ColTilt), QStringLiteral("0")));
    window.TableCameras->setCurrentIndex(model->index(0, ColName));
    const QString legend = QAccessible::queryAccessibleInterface(window.SideView)->text(QAccessible::Description);
    EXPECT_TRUE(legend.contains(QStringLiteral("bis zum Horizont"))) << legend.toStdString();
    EXPECT_FALSE(legend.contains(QStringLiteral("bis der Horizont"))) << legend.toStdString();
}

// A camera added in a German window is a "Kamera", numbered on from the
// plan's own.
TEST(PlannerGerman, NewCamerasAreNamedInTheWindowsLanguage)
{
    TPlannerForm window;
    window.show();
    window.ApplyLanguageFiles({GetLanguageFolder() + QStringLiteral("german.ldb")});
    QTest::mouseClick(window.ToolAdd, Qt::LeftButton);
    QTest::mouseClick(window.ToolAdd, Qt::LeftButton);
    EXPECT_EQ(window.Document()->Names(), (QStringList{"Kamera 1", "Kamera 2"}));
    window.ApplyLanguageFiles({GetLanguageFolder() + QStringLiteral("english.ldb")});
    QTest::mouseClick(window.ToolAdd, Qt::LeftButton);
    EXPECT_EQ(window.Document()->Names().last(), QStringLiteral("Camera 1"));
    window.Document()->UndoStack()->setClean();
}

// Numbers follow the language shown: a German desktop whose user chose
// English writes "2.8", a desktop of no language ("C") writes English as
// English does, and a file of no language keeps the desktop's.
TEST(PlannerNumbers, TheNumberLocaleFollowsTheLanguageShown)
{
    const QLocale germany(QLocale::German, QLocale::Germany);
    const QLocale austria(QLocale::German, QLocale::Austria);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const struct {
        QStringList files;
        QLocale desktop;
        QLocale::Language language;
        QLocale::Territory territory;
    } cases[] = {
        {{"/x/english.ldb", "/x/language.ldb"}, germany, QLocale::English, QLocale::AnyTerritory},
        {{"/x/German.LDB"}, austria, QLocale::German, QLocale::Austria},
        {{"/x/german.ldb"}, us, QLocale::German, QLocale::AnyTerritory},
        {{"/x/english.ldb"}, QLocale::c(), QLocale::English, QLocale::UnitedStates},
        {{"/x/language.ldb"}, germany, QLocale::German, QLocale::Germany},
        {{}, germany, QLocale::German, QLocale::Germany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(u',').toStdString() + " on " + c.desktop.name().toStdString());
        const QLocale chosen = NumberLocale(c.files, c.desktop);
        EXPECT_EQ(chosen.language(), c.language);
        if (c.territory != QLocale::AnyTerritory) {
            EXPECT_EQ(chosen.territory(), c.territory);
        }
    }
    EXPECT_EQ(NumberLocale({"/x/english.ldb"}, germany).toString(2.5, 'f', 1), QStringLiteral("2.5"));
}

// The program as a user meets it: the report of a German desktop that once
// ran in English has English words and English numbers.
TEST(PlannerNumbers, AGermanDesktopChoosingEnglishWritesEnglishNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plan = dir.filePath(QStringLiteral("zoom.focimo-plan.json"));
    {
        TPlannerForm window;
        PlanCamera camera = NewCamera(QStringLiteral("Gate"));
        camera.Spec.Lens = lens::LensSpec{2.8, 12};
        window.StartWith({camera});
        ASSERT_TRUE(window.SaveFile(plan));
    }
    ASSERT_TRUE(SetLanguageFile(QStringLiteral("english.ldb")));
    QProcess focimo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LC_ALL", "LC_NUMERIC", "LANGUAGE"})
        env.insert(QString::fromLatin1(name), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    focimo.setProcessEnvironment(env);
    const QString pdf = dir.filePath(QStringLiteral("zoom.pdf"));
    focimo.start(QStringLiteral(FOCIMO_PROGRAM), {QStringLiteral("--report"), plan, QStringLiteral("-o"), pdf});
    ASSERT_TRUE(focimo.waitForFinished(60000));
    SetLanguageFile(QString());
    ASSERT_EQ(focimo.exitCode(), 0) << focimo.readAllStandardError().toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000)) << "pdftotext is missing: install poppler-utils (scripts/setup.sh)";
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(QStringLiteral("Page 1 of"))) << words.left(400).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("2.8\u201312.0 mm"))) << words.left(800).toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("2,8"))) << words.left(800).toStdString();
}

// A camera whose sensor is still to be chosen (from a calculator that
// showed "---") keeps none: its row asks for one, computes nothing, and is
// saved and read back without one, until a sensor is typed.
TEST(PlannerNoChip, ARowWithoutASensorAsksForOneAndKeepsAskingThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PlanCamera camera = NewCamera(QStringLiteral("Gate"));
    camera.Spec.Sensor = lens::SensorSpec{};
    TPlannerForm window;
    window.StartWith({camera});
    PlanTableModel* model = window.Model();
    ASSERT_EQ(model->rowCount(), 1);
    const auto asks = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(model->index(0, ColSensor).data().toString(), QStringLiteral("choose a sensor"));
        EXPECT_EQ(model->index(0, ColSensor).data(Qt::EditRole).toString(), QString());
        EXPECT_FALSE(HasSensor(window.Document()->Camera(0).Spec.Sensor));
        EXPECT_EQ(window.Document()->View(0).Problem, lens::ViewProblem::NoSensor);
        EXPECT_EQ(model->index(0, ColDensity).data().toString(), QString());
    };
    asks("started");

    const QString path = dir.filePath(QStringLiteral("gate.focimo-plan.json"));
    ASSERT_TRUE(window.SaveFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"sensor\": null"));
    file.close();
    window.StartWith({});
    ASSERT_TRUE(window.OpenFile(path));
    asks("read back");

    // The list written for --batch leaves the chip empty, not "---".
    const QString csv = dir.filePath(QStringLiteral("gate.csv"));
    QString error;
    ASSERT_TRUE(WriteCsvFile(csv, ExportCameraList(window.Document()->Project().Cameras), &error))
        << error.toStdString();
    QFile list(csv);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_FALSE(list.readAll().contains("---"));

    ASSERT_TRUE(model->setData(model->index(0, ColSensor), QStringLiteral("1/3\"")));
    EXPECT_TRUE(window.Document()->View(0).Ok());
    EXPECT_NE(model->index(0, ColDensity).data().toString(), QString());
    window.Document()->UndoStack()->setClean();
}
