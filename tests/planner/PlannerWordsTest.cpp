// The plan window's words and branding: the OEM's name and title colours,
// the German wording of the drawings.

#include "customisation/CustomFileFormat.h"
#include "customisation/CustomVarName.h"
#include "customisation/LumCustom.h"
#include "planner/PlannerForm.h"
#include "planner/SideView.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/ToolBar.h"
#include "translation/LanguageSelection.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTableView>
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
