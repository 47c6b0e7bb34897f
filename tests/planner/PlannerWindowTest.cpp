// The camera plan window driven as a user drives it: keys into the table's
// cells, clicks on the tool buttons and menu entries, the file and message
// dialogs worked through their own controls.

#include "filedialog/LumFileDialog.h"
#include "filedialog/LumFileDialogForm.h"
#include "planner/drawings/SampleScene.h"
#include "planner/drawings/SideView.h"
#include "planner/model/PlanCsv.h"
#include "planner/model/ProjectFile.h"
#include "planner/site/SitePanel.h"
#include "planner/window/PlanCellDelegate.h"
#include "planner/window/PlannerForm.h"
#include "platform/registry/RegistryStore.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/XiButton.h"
#include "tests/support/TestSupport.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"
#include "translation/MyVars.h"
#include "utilities/ConfigConstants.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Readable strings in the failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace planner;
using testsupport::WhenModalShown;

namespace {

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Answers the file dialog that comes up next with a name in the folder it
// shows, as typed.
void chooseFile(const QString& name)
{
    WhenModalShown([name](QWidget* window) {
        auto* form = qobject_cast<TLumFileDialogForm*>(window);
        ASSERT_NE(form, nullptr) << "not the file dialog";
        form->editFileName->selectAll();
        QTest::keyClick(form->editFileName, Qt::Key_Backspace);
        QTest::keyClicks(form->editFileName, name);
        click(form->btnOk);
    });
}

// Answers the message dialog that comes up next with the button of that
// caption, and tells what it said.
void answerMessage(const QString& button, QString* said)
{
    WhenModalShown([button, said](QWidget* window) {
        if (auto* label = window->findChild<TLabel*>(QStringLiteral("fDLabel")))
            *said = label->Caption();
        for (TXiButton* b : window->findChildren<TXiButton*>()) {
            if (b->Caption().remove(u'&') == QString(button).remove(u'&')) {
                click(b);
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString() << " in: " << said->toStdString();
        window->close();
    });
}

// The next window opens at its default size again.
void forgetWindowState()
{
    auto key = registry::Key::Find(HKEY_CURRENT_USER, cfgKeyMultiScreen, registry::Key::Access::Write).key;
    if (!key)
        return;
    for (const char* name : {"PlannerGeometry", "PlannerSplitter", "PlannerColumns"})
        key->DeleteValue(QString::fromLatin1(name));
}

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    const QString path = program.startsWith(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is missing: install poppler-utils (scripts/setup.sh)";
        return {};
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (exitCode)
        *exitCode = process.exitCode();
    else if (process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PlannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TLumFileDialog::SetChoice(TFileDialogChoice::OwnWindow);
        window = std::make_unique<TPlannerForm>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        table = window->TableCameras;
        model = window->Model();
        doc = window->Document();
        window->SetDialogFolder(dir.path());
    }
    void TearDown() override { TLumFileDialog::SetChoice(TFileDialogChoice::Automatic); }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString cell(int row, int column) const { return model->index(row, column).data().toString(); }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << cell(r, ColName);
        return out;
    }

    // Types over what a spin box holds and presses Enter.
    static void typeBox(QAbstractSpinBox* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Selects the cell, opens its editor with F2, types over what is there
    // and presses Enter.
    void typeInto(int row, int column, const QString& text)
    {
        // Back from a dialog, the window takes the keys again.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        table->setFocus();
        table->setCurrentIndex(model->index(row, column));
        QTest::keyClick(table, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, table) << "no editor opened";
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            line = combo->lineEdit();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        // The view takes the text back once the key is handled.
        QCoreApplication::processEvents();
    }
    // The line of the cell editor that has the keys, or null.
    QLineEdit* openEditor() const
    {
        QWidget* focus = QApplication::focusWidget();
        if (auto* combo = qobject_cast<QComboBox*>(focus))
            return combo->lineEdit();
        auto* line = qobject_cast<QLineEdit*>(focus);
        return line && table->viewport()->isAncestorOf(line) ? line : nullptr;
    }
    // As a spreadsheet is typed into: the cell selected, its first key
    // opens the editor, then the rest and Enter.
    void typeOver(int row, int column, const QString& text)
    {
        table->setFocus();
        table->setCurrentIndex(model->index(row, column));
        QTest::keyClicks(table, text.left(1));
        QLineEdit* line = openEditor();
        ASSERT_NE(line, nullptr) << "typing opened no editor";
        QTest::keyClicks(line, text.mid(1));
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The colour in the middle of a cell as drawn, and at its top edge.
    QColor drawn(int row, int column, bool top = false)
    {
        table->scrollTo(model->index(row, column));
        const QRect rect = table->visualRect(model->index(row, column));
        const QImage picture = table->viewport()->grab().toImage();
        const QPoint middle = PlanCellDelegate::BarRect(rect).center();
        return picture.pixelColor(top ? QPoint(middle.x(), rect.top() + 1) : middle);
    }

    QTemporaryDir dir;
    std::unique_ptr<TPlannerForm> window;
    QTableView* table = nullptr;
    PlanTableModel* model = nullptr;
    PlanDocument* doc = nullptr;
};

} // namespace

TEST_F(PlannerWindowTest, TypedCellsRecomputeTheRowAndItsBarsAndBadTextIsRefusedWithTheReason)
{
    click(window->ToolAdd);
    ASSERT_EQ(names(), QStringList{"Camera 1"});
    // From far to near: the density rises and the face's bar turns from
    // red over yellow to green.
    struct Case {
        const char* distance;
        QRgb face;
    } const cases[] = {{"60", RatingRed}, {"12", RatingYellow}, {"3", RatingGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        typeInto(0, ColDistance, QString::fromLatin1(c.distance));
        EXPECT_EQ(cell(0, ColDistance), QString::fromLatin1(c.distance));
        EXPECT_EQ(cell(0, ColDensity), QString::number(doc->View(0).Ends[0].PixelPerMeter));
        EXPECT_EQ(doc->Camera(0).Spec.DistanceM, QString::fromLatin1(c.distance).toDouble());
        EXPECT_EQ(drawn(0, ColFace), QColor(c.face));
        EXPECT_NE(drawn(0, ColFace, true), QColor(c.face)) << "a bar in the cell, not the cell filled";
    }
    // The list of resolutions takes a typed one that it does not list.
    typeInto(0, ColResolution, QStringLiteral("3840x2160"));
    EXPECT_EQ(doc->Camera(0).Spec.Pixels, (lens::Resolution{3840, 2160}));
    typeInto(0, ColSensor, QStringLiteral("1/1.8\""));
    EXPECT_EQ(cell(0, ColSensor), QStringLiteral("1/1.8\""));

    const int steps = doc->UndoStack()->count();
    const QString density = cell(0, ColDensity);
    // Refused, the editor stays with the typed text for a correction.
    for (const char* bad : {"far", "1000", "-3"}) {
        SCOPED_TRACE(bad);
        testsupport::BeepCounter beeps;
        typeInto(0, ColDistance, QString::fromLatin1(bad));
        EXPECT_EQ(beeps.count(), 1);
        EXPECT_EQ(cell(0, ColDistance), QStringLiteral("3"));
        EXPECT_EQ(cell(0, ColDensity), density);
        EXPECT_TRUE(window->StatusBar1->PanelText(1).contains(model->LastError()))
            << window->StatusBar1->PanelText(1).toStdString();
        EXPECT_FALSE(model->LastError().isEmpty());
        EXPECT_EQ(doc->UndoStack()->count(), steps) << "a refused edit left an undo step";
        QLineEdit* editor = openEditor();
        ASSERT_NE(editor, nullptr) << "the refused text's editor closed";
        EXPECT_EQ(editor->text(), QString::fromLatin1(bad));
        QTest::keyClick(editor, Qt::Key_Escape); // gives up: the cell keeps its value
        EXPECT_EQ(openEditor(), nullptr);
        EXPECT_EQ(cell(0, ColDistance), QStringLiteral("3"));
    }
    // Corrected in the open editor, the text is taken and the message goes.
    typeInto(0, ColDistance, QStringLiteral("x12"));
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view closes the editor after the key
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(cell(0, ColDistance), QStringLiteral("12"));
    EXPECT_EQ(window->StatusBar1->PanelText(1).trimmed(), QString());
}

TEST_F(PlannerWindowTest, TypingIntoASelectedCellReplacesItsTextInEveryKindOfCell)
{
    click(window->ToolAdd);
    typeInto(0, ColMountingHeight, QStringLiteral("4"));
    const struct {
        int column;
        const char* typed;
    } cases[] = {
        {ColName, "Gate"}, {ColPurpose, "faces"}, {ColSensor, "1/3\""},     {ColResolution, "2560x1440"},
        {ColLens, "6"},    {ColDistance, "25"},   {ColMountingHeight, "5"}, {ColObjectHeight, "1.5"},
        {ColTilt, "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = cell(0, c.column);
        typeOver(0, c.column, QString::fromUtf8(c.typed));
        EXPECT_EQ(cell(0, c.column), QString::fromUtf8(c.typed)) << "before: " << before.toStdString();
        EXPECT_EQ(openEditor(), nullptr);
    }
    // A length typed over the scene width takes the lens's place.
    typeOver(0, ColSceneWidth, QStringLiteral("8"));
    EXPECT_EQ(cell(0, ColSceneWidth), QStringLiteral("8"));
    EXPECT_EQ(cell(0, ColLens), QString());
}

TEST_F(PlannerWindowTest, DeleteEmptiesTheCellAndCtrlDeleteRemovesCamerasAskingForMoreThanOne)
{
    for (int i = 0; i < 3; ++i)
        click(window->ToolAdd);
    typeInto(0, ColMountingHeight, QStringLiteral("4"));
    typeInto(0, ColTilt, QStringLiteral("20"));

    // Delete: the tilt aims at the object again; the row stays.
    table->setFocus();
    table->setCurrentIndex(model->index(0, ColTilt));
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(cell(0, ColTilt), QString());
    EXPECT_FALSE(doc->Camera(0).Spec.Mounting->TiltDeg.has_value());
    EXPECT_EQ(doc->Count(), 3);
    // Where a camera cannot lack the value, Delete says why and keeps it.
    {
        testsupport::BeepCounter beeps;
        table->setCurrentIndex(model->index(0, ColDistance));
        const QString distance = cell(0, ColDistance);
        QTest::keyClick(table, Qt::Key_Delete);
        EXPECT_EQ(beeps.count(), 1);
        EXPECT_EQ(cell(0, ColDistance), distance);
        EXPECT_TRUE(window->StatusBar1->PanelText(1).contains(QStringLiteral("no number given")))
            << window->StatusBar1->PanelText(1).toStdString();
        EXPECT_EQ(doc->Count(), 3);
    }

    // Ctrl+Delete removes the current camera without asking.
    table->setCurrentIndex(model->index(2, ColName));
    QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Camera 1", "Camera 2"}));
    // More than one: it asks, and Cancel keeps them.
    table->selectAll();
    QString said;
    answerMessage(QStringLiteral("Cancel"), &said);
    QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(said, QStringLiteral("Remove the 2 selected cameras?"));
    EXPECT_EQ(doc->Count(), 2);
    answerMessage(QStringLiteral("&Remove"), &said);
    click(window->ToolRemove);
    EXPECT_EQ(doc->Count(), 0);
}

TEST_F(PlannerWindowTest, AfterAddTheNewCamerasNameIsTheCurrentCellReadyForTyping)
{
    // On an empty plan, with the keys in a project field.
    window->EditClient->setFocus();
    QTest::keyClick(window->EditClient, Qt::Key_Insert);
    ASSERT_EQ(doc->Count(), 1);
    EXPECT_EQ(table->currentIndex(), model->index(0, ColName));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("G"));
    ASSERT_NE(openEditor(), nullptr);
    QTest::keyClicks(openEditor(), QStringLiteral("ate"));
    QTest::keyClick(openEditor(), Qt::Key_Return);
    EXPECT_EQ(names(), QStringList{"Gate"});

    // From another column and by the tool button.
    table->setCurrentIndex(model->index(0, ColDistance));
    click(window->ToolAdd);
    EXPECT_EQ(table->currentIndex(), model->index(1, ColName));
    EXPECT_EQ(QApplication::focusWidget(), table);
    QTest::keyClicks(table, QStringLiteral("Y"));
    QTest::keyClicks(openEditor(), QStringLiteral("ard"));
    QTest::keyClick(openEditor(), Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"Gate", "Yard"}));
}

// A plan made with the keyboard alone: Ins, a row typed cell by cell with
// Tab, saved with Ctrl+S and the window closed with Ctrl+W, without a
// question once it is saved.
TEST_F(PlannerWindowTest, APlanIsMadeSavedAndClosedWithTheKeyboardAlone)
{
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Insert);
    const char* const cells[] = {"Gate", "entrance", "1/3\"", "2560x1440", "6"};
    QTest::keyClicks(table, QString::fromUtf8(cells[0]).left(1));
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(cells[i]);
        QLineEdit* editor = openEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QString::fromUtf8(cells[i]).mid(i == 0 ? 1 : 0));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents(); // the next cell's editor opens
    }
    // The scene width stays empty beside the lens: Tab on, then the distance.
    ASSERT_NE(openEditor(), nullptr);
    QTest::keyClick(openEditor(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_NE(openEditor(), nullptr);
    QTest::keyClicks(openEditor(), QStringLiteral("12"));
    QTest::keyClick(openEditor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(openEditor(), nullptr);
    const QStringList row = {cell(0, ColName),       cell(0, ColPurpose), cell(0, ColSensor),
                             cell(0, ColResolution), cell(0, ColLens),    cell(0, ColDistance)};
    EXPECT_EQ(row, (QStringList{"Gate", "entrance", "1/3\"", "2560x1440", "6", "12"}));

    chooseFile(QStringLiteral("keys"));
    QTest::keyClick(table, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(path("keys.focimo-plan.json")));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(table, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    PlanProject read;
    ASSERT_TRUE(ReadProjectFile(path("keys.focimo-plan.json"), read));
    ASSERT_EQ(read.Cameras.size(), 1u);
    EXPECT_EQ(read.Cameras[0].Spec.DistanceM, 12.0);
}

// Found with the keyboard alone: text typed into a cell or a project field
// and not yet confirmed was no change of the plan, so that Ctrl+W closed the
// window (and the program of a plan of its own, with exit code 0) without a
// question, and the text was lost.
TEST_F(PlannerWindowTest, ClosingWithTextNotYetConfirmedAsks)
{
    window->StartWith({NewCamera(QStringLiteral("Gate"))});
    ASSERT_FALSE(doc->IsModified());
    struct Case {
        const char* what;
        std::function<QWidget*()> type; // the widget that has the keys
    } const cases[] = {
        {"a cell's editor",
         [&]() -> QWidget* {
             table->setFocus();
             table->setCurrentIndex(model->index(0, ColName));
             QTest::keyClick(table, Qt::Key_F2);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" north"));
             return QApplication::focusWidget();
         }},
        {"a project field",
         [&]() -> QWidget* {
             window->EditSite->setFocus();
             QTest::keyClicks(window->EditSite, QStringLiteral("Riverside"));
             return window->EditSite;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->StartWith({NewCamera(QStringLiteral("Gate"))});
        // Back from the last question, the window takes the keys again.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* keys = c.type();
        QString said;
        answerMessage(QStringLiteral("Cancel"), &said);
        QTest::keyClick(keys, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(said.isEmpty()) << "closed without asking";
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_EQ(doc->Info().Site, QStringLiteral("Riverside"));

    // A text the cell refuses keeps the window and the editor open.
    window->StartWith({NewCamera(QStringLiteral("Gate"))});
    typeInto(0, ColDistance, QStringLiteral("far"));
    ASSERT_NE(openEditor(), nullptr);
    testsupport::BeepCounter beeps;
    QTest::keyClick(openEditor(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(beeps.count(), 1);
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->text(), QStringLiteral("far"));
    QTest::keyClick(openEditor(), Qt::Key_Escape);
}

TEST_F(PlannerWindowTest, TheWindowKeepsItsSizeSplitterAndColumnWidthsForTheNextOne)
{
    window->resize(700, 500);
    table->setColumnWidth(ColPurpose, 201);
    window->Splitter->setSizes({150, 180});
    const QList<int> sizes = window->Splitter->sizes();
    window->close();
    ASSERT_FALSE(window->isVisible());

    TPlannerForm next;
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.size(), QSize(700, 500));
    EXPECT_EQ(next.TableCameras->columnWidth(ColPurpose), 201);
    EXPECT_EQ(next.Splitter->sizes(), sizes);
    forgetWindowState();
}

TEST(PlannerWindowPlace, TheDefaultAndAStoredPlaceLieWithinTheScreensAvailableArea)
{
    const QRect areas[] = {{0, 0, 1366, 728},     {0, 0, 1280, 984}, {0, 0, 800, 560},   {1920, 0, 2560, 1400},
                           {-1366, 0, 1366, 738}, {0, 0, 683, 364},  {0, 30, 3840, 2100}};
    const QRect stored[] = {{0, 0, 1180, 760}, {3000, 2000, 900, 700}, {-5000, -200, 4000, 3000}, {100, 100, 1, 1}};
    for (const QRect& area : areas) {
        SCOPED_TRACE(area.width());
        const QRect window = TPlannerForm::DefaultGeometry(area);
        EXPECT_TRUE(area.contains(window))
            << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
        EXPECT_LE(window.height(), area.height() - 40) << "room for the title bar";
        for (const QRect& place : stored) {
            const QRect fitted = TPlannerForm::FitInto(place, area);
            EXPECT_TRUE(area.contains(fitted));
            EXPECT_EQ(fitted.size(), place.size().boundedTo(area.size()));
        }
    }
}

// On a 1366x768 screen the default window shows ten rows, and the result
// cells of a zoom lens hold both ends uncut.
TEST(PlannerWindowPlace, TheDefaultWindowOnASmallScreenShowsTenRowsAndBothEndsOfAZoom)
{
    forgetWindowState();
    TPlannerForm window;
    window.resize(TPlannerForm::DefaultGeometry({0, 0, 1366, 728}).size());
    std::vector<PlanCamera> cameras;
    for (int i = 0; i < 14; ++i) {
        PlanCamera camera = NewCamera(QStringLiteral("Camera %1").arg(i + 1));
        camera.Spec.Lens = lens::LensSpec{2.8, 12};
        cameras.push_back(camera);
    }
    window.StartWith(cameras);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView* table = window.TableCameras;
    int whole = 0;
    for (int row = 0; row < window.Model()->rowCount(); ++row)
        whole += table->visualRect(window.Model()->index(row, 0)).bottom() < table->viewport()->height() ? 1 : 0;
    EXPECT_GE(whole, 10);

    const QFontMetrics metrics(table->font());
    for (int column = FirstResultColumn; column < ColumnCount; ++column) {
        const QString text = window.Model()->index(0, column).data().toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(text) + 6, table->columnWidth(column)) << column;
    }
    window.close();
    forgetWindowState();
}

TEST_F(PlannerWindowTest, ARefusalIsToldInTheWindowsLanguage)
{
    window->ApplyLanguageFiles({GetLanguageFolder() + QStringLiteral("german.ldb")});
    click(window->ToolAdd);
    typeInto(0, ColDistance, QStringLiteral("weit"));
    EXPECT_TRUE(window->StatusBar1->PanelText(1).contains(QStringLiteral("die Entfernung: \"weit\" ist keine Zahl")))
        << window->StatusBar1->PanelText(1).toStdString();
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    window->ApplyLanguageFiles({GetLanguageFolder() + QStringLiteral("english.ldb")});
}

TEST_F(PlannerWindowTest, ToolButtonsAndMenuEntriesAddCopyMoveRemoveAndUndoRedoThem)
{
    struct Step {
        std::function<void()> act;
        QStringList names;
        int selected; // the current row after the step
    };
    const std::vector<Step> steps = {
        {[&] { click(window->ToolAdd); }, {"Camera 1"}, 0},
        {[&] { window->MenuAdd->trigger(); }, {"Camera 1", "Camera 2"}, 1},
        {[&] { click(window->ToolDuplicate); }, {"Camera 1", "Camera 2", "Camera 3"}, 2},
        {[&] { click(window->ToolMoveUp); }, {"Camera 1", "Camera 3", "Camera 2"}, 1},
        {[&] { window->MenuMoveUp->trigger(); }, {"Camera 3", "Camera 1", "Camera 2"}, 0},
        {[&] { click(window->ToolMoveDown); }, {"Camera 1", "Camera 3", "Camera 2"}, 1},
        {[&] { click(window->ToolRemove); }, {"Camera 1", "Camera 2"}, 1},
    };
    std::vector<QStringList> before;
    for (const Step& step : steps) {
        before.push_back(names());
        step.act();
        EXPECT_EQ(names(), step.names);
        EXPECT_EQ(table->currentIndex().row(), step.selected);
    }
    EXPECT_FALSE(window->ToolMoveDown->isEnabled()) << "the last row cannot move down";
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Untitled*")));

    // Back to the start by the button and the keys, and forward again.
    for (std::size_t i = steps.size(); i-- > 0;) {
        if (i % 2)
            click(window->ToolUndo);
        else
            QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(names(), before[i]);
    }
    EXPECT_FALSE(window->ToolUndo->isEnabled());
    EXPECT_FALSE(window->windowTitle().contains(u'*'));
    QTest::keyClick(table, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    click(window->ToolRedo);
    EXPECT_EQ(names(), steps[2].names);

    // The drawings show the selected row's camera.
    typeInto(1, ColMountingHeight, QStringLiteral("8"));
    table->setCurrentIndex(model->index(1, ColName));
    const SideViewLayout layout = SideView::Layout(window->SideView->rect(), doc->Camera(1).Spec, doc->View(1),
                                                   window->SideView->Options(), window->SideView->Style());
    EXPECT_DOUBLE_EQ(layout.CameraHeightM, 8);
}

TEST_F(PlannerWindowTest, SavesOpensAndRefusesADamagedFileWithAMessageChangingNothing)
{
    click(window->ToolAdd);
    window->EditProjectTitle->setFocus();
    QTest::keyClicks(window->EditProjectTitle, QStringLiteral("Riverside School"));
    QTest::keyClick(window->EditProjectTitle, Qt::Key_Return);
    EXPECT_EQ(doc->Info().Title, QStringLiteral("Riverside School"));

    // Save asks for a name and adds the extension.
    chooseFile(QStringLiteral("school"));
    QTest::keyClick(table, Qt::Key_S, Qt::ControlModifier);
    const QString saved = path("school.focimo-plan.json");
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("school.focimo-plan.json - Camera plan - Focimo"));
    PlanProject read;
    ASSERT_TRUE(ReadProjectFile(saved, read));
    EXPECT_EQ(read.Info.Title, QStringLiteral("Riverside School"));
    ASSERT_EQ(read.Cameras.size(), 1u);

    typeInto(0, ColName, QStringLiteral("Gate"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("school.focimo-plan.json* - Camera plan - Focimo"));
    click(window->ToolSave); // to the same file, without asking
    ASSERT_TRUE(ReadProjectFile(saved, read));
    EXPECT_EQ(read.Cameras[0].Name, QStringLiteral("Gate"));

    // A damaged file: the message names it, and the plan stays.
    QFile damaged(path("damaged.focimo-plan.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QFile(saved).open(QIODevice::ReadOnly) ?
                      QByteArray("{\"format\": \"focimo-plan\", \"version\": 1, \"cameras\": [") :
                      QByteArray());
    damaged.close();
    chooseFile(QStringLiteral("damaged.focimo-plan.json"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    window->MenuOpen->trigger();
    EXPECT_TRUE(said.contains(QStringLiteral("damaged.focimo-plan.json"))) << said.toStdString();
    EXPECT_TRUE(said.startsWith(window->Texts().NotOpened)) << said.toStdString();
    EXPECT_EQ(names(), QStringList{"Gate"});
    EXPECT_EQ(doc->FilePath(), saved);

    // Opening the saved file brings back what it holds.
    window->StartWith({});
    chooseFile(QStringLiteral("school.focimo-plan.json"));
    click(window->ToolOpen);
    EXPECT_EQ(names(), QStringList{"Gate"});
    EXPECT_EQ(window->EditProjectTitle->text(), QStringLiteral("Riverside School"));
    EXPECT_EQ(window->StatusBar1->PanelText(1).trimmed(), QStringLiteral("Opened: ") + QDir::toNativeSeparators(saved));
}

TEST_F(PlannerWindowTest, ClosingNewOrOpeningWithUnsavedChangesAsks)
{
    struct Case {
        const char* answer;
        bool closed;
        bool savedFile;
    } const cases[] = {{"Cancel", false, false}, {"&Save", true, true}, {"&Discard", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        window->StartWith({});
        window->show();
        click(window->ToolAdd);
        const QString file = path(c.answer) + QStringLiteral(".focimo-plan.json");
        QString said;
        answerMessage(QString::fromLatin1(c.answer), &said);
        if (c.savedFile) {
            // After the question, the file dialog.
            QTimer::singleShot(300, [file] { chooseFile(QFileInfo(file).fileName()); });
        }
        window->close();
        QTest::qWait(50);
        EXPECT_EQ(said, QStringLiteral("The camera plan \"Untitled\" has changes that are not saved. Save them?"));
        EXPECT_EQ(window->isVisible(), !c.closed);
        EXPECT_EQ(QFile::exists(file), c.savedFile);
    }
    // New asks too; Cancel keeps the plan.
    window->show();
    window->StartWith({});
    click(window->ToolAdd);
    QString said;
    answerMessage(QStringLiteral("Cancel"), &said);
    click(window->ToolNew);
    EXPECT_FALSE(said.isEmpty());
    EXPECT_EQ(names(), QStringList{"Camera 1"});
}

TEST_F(PlannerWindowTest, ImportsACameraListAndExportsOneThatTheBatchComputes)
{
    QFile list(path("site.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("name,chip,resolution,focal,distance,height\n"
               "Gate,1/2.8\",1920x1080,4,12,3\n"
               "Yard,1/3\",1280x720,2.8-12,20,5\n"
               "Broken,1/3\",nonsense,4,10,3\n");
    list.close();
    click(window->ToolAdd);
    chooseFile(QStringLiteral("site.csv"));
    QString said;
    answerMessage(QStringLiteral("OK"), &said);
    window->MenuImport->trigger();
    EXPECT_EQ(names(), (QStringList{"Camera 1", "Gate", "Yard"}));
    EXPECT_TRUE(said.contains(QStringLiteral("2 cameras read from site.csv"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("site.csv:4"))) << said.toStdString();
    EXPECT_EQ(table->currentIndex().row(), 1) << "the imported rows are selected";
    click(window->ToolUndo);
    EXPECT_EQ(names(), QStringList{"Camera 1"}) << "an import is one undo step";
    click(window->ToolRedo);

    chooseFile(QStringLiteral("out"));
    window->MenuExport->trigger();
    const QString exported = path("out.csv");
    ASSERT_TRUE(QFile::exists(exported));
    int status = -1;
    const QString results = run(QStringLiteral(FOCIMO_PROGRAM), {QStringLiteral("--batch"), exported}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(results.toUtf8(), ExportResults(doc->Project().Cameras));
    EXPECT_TRUE(results.contains(QStringLiteral("Yard")));
}

// One camera, one row: the counted messages say so in the singular, in
// English and German.
TEST_F(PlannerWindowTest, CountedMessagesSayOneInTheSingular)
{
    EXPECT_EQ(window->StatusBar1->PanelText(0).trimmed(), QStringLiteral("0 cameras"));
    click(window->ToolAdd);
    EXPECT_EQ(window->StatusBar1->PanelText(0).trimmed(), QStringLiteral("1 camera"));
    click(window->ToolAdd);
    EXPECT_EQ(window->StatusBar1->PanelText(0).trimmed(), QStringLiteral("2 cameras"));

    QFile list(path("one.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("name,chip,resolution,focal,distance\n"
               "Gate,1/2.8\",1920x1080,4,12\n"
               "Broken,1/3\",nonsense,4,10\n");
    list.close();
    for (const char* file : {"english.ldb", "german.ldb"}) {
        window->ApplyLanguageFiles({GetLanguageFolder() + QString::fromLatin1(file)});
        chooseFile(QStringLiteral("one.csv"));
        QString said;
        answerMessage(QStringLiteral("OK"), &said);
        window->MenuImport->trigger();
        const bool german = QByteArray(file) == "german.ldb";
        for (const QString& expected : german ?
                 QStringList{QStringLiteral("1 Kamera aus one.csv gelesen."),
                             QStringLiteral("1 Zeile wurde nicht gelesen:")} :
                 QStringList{QStringLiteral("1 camera read from one.csv."), QStringLiteral("1 row was not read:")})
            EXPECT_TRUE(said.contains(expected)) << said.toStdString();
    }
    EXPECT_EQ(window->StatusBar1->PanelText(0).trimmed(), QStringLiteral("4 Kameras"));
    click(window->ToolUndo);
    click(window->ToolUndo);
    click(window->ToolUndo);
    EXPECT_EQ(window->StatusBar1->PanelText(0).trimmed(), QStringLiteral("1 Kamera"));
}

TEST_F(PlannerWindowTest, ExportsTheReportAsAPdfWithItsTextsAndPages)
{
    window->EditProjectTitle->setText(QStringLiteral("Riverside School"));
    emit window->EditProjectTitle->editingFinished();
    window->EditAuthor->setText(QStringLiteral("J. Planner"));
    emit window->EditAuthor->editingFinished();
    for (int i = 0; i < 3; ++i)
        click(window->ToolAdd);
    typeInto(2, ColName, QStringLiteral("Loading bay"));

    chooseFile(QStringLiteral("report"));
    click(window->ToolPdf);
    const QString pdf = path("report.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                             QRegularExpression::MultilineOption)
                                              .match(run(QStringLiteral("pdfinfo"), {pdf}));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_EQ(pages.captured(1).toInt(), 4) << "the table, then a page per camera";
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const char* expected : {"Riverside School", "Prepared by: J. Planner", "3 cameras", "Camera 1", "Camera 2",
                                 "Loading bay", "Side view", "Top view", "Page 4 of 4"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // The camera's page as a picture: the branding's band on top, drawings
    // below.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-r"),
         QStringLiteral("40"), QStringLiteral("-png"), pdf, path("page")});
    QImage page;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("page*.png")}))
        page.load(dir.filePath(name));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()) << "landscape";
    int coloured = 0;
    for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
            const QColor c = page.pixelColor(x, y);
            coloured += c.saturation() > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(coloured, page.width() * page.height() / 100) << "the page is drawn on";
}

TEST_F(PlannerWindowTest, MetresOrFeetSwitchTheTableAndDrawingsAndAreKeptForTheNextPlan)
{
    click(window->ToolAdd);
    typeInto(0, ColDistance, QStringLiteral("30.48"));
    EXPECT_EQ(model->headerData(ColDistance, Qt::Horizontal).toString(), QStringLiteral("Distance (m)"));

    window->MenuFeet->trigger();
    EXPECT_TRUE(window->MenuFeet->isChecked());
    EXPECT_FALSE(window->MenuMetres->isChecked());
    EXPECT_EQ(model->headerData(ColDistance, Qt::Horizontal).toString(), QStringLiteral("Distance (ft)"));
    EXPECT_EQ(cell(0, ColDistance), QStringLiteral("100"));
    EXPECT_EQ(window->SideView->Style().Lengths.Suffix, LengthFormat::Feet().Suffix);
    // Typed lengths are in feet now.
    typeInto(0, ColDistance, QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(*doc->Camera(0).Spec.DistanceM, 50 * MetresPerFoot);
    EXPECT_EQ(TPlannerForm::StoredUnit(), LengthUnit::Foot);

    TPlannerForm next;
    EXPECT_EQ(next.Document()->Unit(), LengthUnit::Foot);
    EXPECT_TRUE(next.MenuFeet->isChecked());
    window->MenuMetres->trigger();
    EXPECT_EQ(TPlannerForm::StoredUnit(), LengthUnit::Metre);
    EXPECT_EQ(TPlannerForm().Document()->Unit(), LengthUnit::Metre);
}

// Print goes through the print dialog to the printer chosen there (here a
// file, which the dialog offers where no printer is set up).
TEST_F(PlannerWindowTest, PrintsTheReportOnThePrinterChosenInTheDialog)
{
    click(window->ToolAdd);
    click(window->ToolAdd);
    const QString file = path("printed.pdf");
    bool asked = false;
    WhenModalShown([&](QWidget* shown) {
        auto* dialog = qobject_cast<QPrintDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        dialog->done(QDialog::Accepted); // as set above, not as the dialog's fields say
    });
    click(window->ToolPrint);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(QFile::exists(file));
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 3 of 3"))) << text.toStdString();

    // Cancelled, nothing is printed.
    QFile::remove(file);
    WhenModalShown([](QWidget* shown) { static_cast<QDialog*>(shown)->reject(); });
    window->MenuPrint->trigger();
    EXPECT_FALSE(QFile::exists(file));
}
TEST_F(PlannerWindowTest, TheGermanFileTranslatesEveryPartOfTheWindow)
{
    const QString german = GetLanguageFolder() + QStringLiteral("german.ldb");
    ASSERT_TRUE(QFile::exists(german));
    click(window->ToolAdd);
    window->ApplyLanguageFiles({german});
    EXPECT_EQ(window->LabelTitle->Caption(), QStringLiteral("Kameraplan"));
    EXPECT_EQ(window->MenuFile->Caption(), QStringLiteral("&Datei"));
    EXPECT_EQ(window->MenuAdd->Caption(), QStringLiteral("Kamera &hinzuf\u00FCgen"));
    EXPECT_EQ(window->ToolUndo->Caption(), QStringLiteral("R\u00FCckg\u00E4ngig"));
    EXPECT_FALSE(window->ToolUndo->toolTip().isEmpty());
    EXPECT_EQ(window->PageControlViews->Pages(0)->Caption(), QStringLiteral("Seitenansicht"));
    EXPECT_EQ(window->PageControlViews->Pages(3)->Caption(), QStringLiteral("Lageplan"));
    EXPECT_EQ(window->SitePlan->Tool(planner::SiteView::Tool::Wall)->text(), QStringLiteral("Wand"));
    EXPECT_EQ(window->SitePlan->FocalBox()->accessibleName(), QStringLiteral("Zoom eingestellt auf (mm)"));
    EXPECT_EQ(window->LabelSite->Caption(), QStringLiteral("Standort"));
    EXPECT_EQ(model->headerData(ColMountingHeight, Qt::Horizontal).toString(), QStringLiteral("Montageh\u00F6he (m)"));
    EXPECT_EQ(model->headerData(ColBlind, Qt::Horizontal).toString(), QStringLiteral("Blindzone (m)"));
    EXPECT_EQ(window->Style().Texts.Dori[lens::doriRecognise], QStringLiteral("Erkennen"));
    EXPECT_EQ(window->ReportWords().Cameras, QStringLiteral("Kameras"));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Kameraplan - Focimo")));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Unbenannt*")));

    // Every free text of the window has its German row, and the English
    // file gives back the built-in texts.
    const QString english = GetLanguageFolder() + QStringLiteral("english.ldb");
    const QStringList germanTexts = window->MyVars1->Strings();
    window->ApplyLanguageFiles({english});
    const QStringList englishTexts = window->MyVars1->Strings();
    TPlannerForm fresh;
    EXPECT_EQ(englishTexts, fresh.MyVars1->Strings());
    // Each shipped file has a row for every text, and none the window does
    // not take (a text added to the files but not to the window would stay
    // in English).
    for (const QString& file : {english, german}) {
        QFile ldb(file);
        ASSERT_TRUE(ldb.open(QIODevice::ReadOnly));
        const QString all = QString::fromLatin1(ldb.readAll());
        const qsizetype at = all.indexOf(QStringLiteral("|PlannerForm|TMyVars|MyVars1|||"));
        ASSERT_GE(at, 0) << file.toStdString();
        const QString items = all.mid(at).section(u'|', 6, 6);
        EXPECT_EQ(items.count(u';'), fresh.MyVars1->Strings().size()) << file.toStdString();
    }
    ASSERT_EQ(germanTexts.size(), englishTexts.size());
    int same = 0;
    for (int i = 0; i < germanTexts.size(); ++i)
        same += germanTexts[i] == englishTexts[i] ? 1 : 0;
    // Patterns such as "%1 %2–%3", units and the north arrow's "N" are the
    // same in both.
    EXPECT_LT(same, 14) << "texts the German file leaves in English";
    EXPECT_EQ(window->LabelTitle->Caption(), QStringLiteral("Camera plan"));
}

// The DORI levels in the words of IEC 62676-4 (DIN EN 62676-4 in German):
// "Erkennen" is recognition at 125 px/m, not detection at 25 px/m, so a
// level's name must not slip to its neighbour in any of the places it is
// written: the drawings, the table's headers, the report's columns, and
// the calculator's rating of a single person, which is detection.
TEST_F(PlannerWindowTest, ShippedFilesNameTheDoriLevelsAsTheStandardDoes)
{
    struct Language {
        const char* file;
        std::array<const char*, lens::DoriLevelCount> levels;
        const char* singlePerson;
        const char* face;
    };
    const Language languages[] = {
        {"german.ldb",
         {"Detektieren", "Beobachten", "Erkennen", "Identifizieren"},
         "Einzelne Person detektieren",
         "Gesicht erkennen"},
        {"english.ldb", {"Detect", "Observe", "Recognise", "Identify"}, "Detect single person", "Recognize a face"},
    };
    const int levelColumns[lens::DoriLevelCount] = {ColDetect, ColObserve, ColRecognise, ColIdentify};
    const int firstReportLevel = 12; // after "Ratings"
    for (const Language& language : languages) {
        SCOPED_TRACE(language.file);
        const QString file = GetLanguageFolder() + QString::fromLatin1(language.file);
        window->ApplyLanguageFiles({file});
        const DrawingStyle style = window->Style();
        const ReportTexts report = window->ReportWords();
        for (int l = 0; l < lens::DoriLevelCount; ++l) {
            const QString level = QString::fromUtf8(language.levels[l]);
            EXPECT_EQ(style.Texts.Dori[l], level);
            EXPECT_EQ(model->headerData(levelColumns[l], Qt::Horizontal).toString(), level + QStringLiteral(" (m)"));
            ASSERT_GT(report.Columns.size(), firstReportLevel + l);
            EXPECT_EQ(report.Columns[firstReportLevel + l], level);
        }
        EXPECT_EQ(model->headerData(ColPerson, Qt::Horizontal).toString(), QString::fromUtf8(language.singlePerson));
        EXPECT_EQ(model->headerData(ColFace, Qt::Horizontal).toString(), QString::fromUtf8(language.face));

        // The calculator's bars carry the same words.
        TLdbText text;
        ASSERT_TRUE(ReadLdbFile(file, text));
        QMap<QString, QString> captions;
        for (const QString& line : text.Lines) {
            if (const std::optional<TLdbEntry> e = ParseLine(line))
                captions[e->ID] = e->Caption;
        }
        EXPECT_EQ(captions.value(QStringLiteral("LabelSinglePerson")), QString::fromUtf8(language.singlePerson));
        EXPECT_EQ(captions.value(QStringLiteral("LabelFace")), QString::fromUtf8(language.face));
    }
}

// Ctrl+T opens the translation editor on the plan window, and a click picks
// the plan's component with its text; a control of the site plan, which the
// window builds itself, opens the row of the window's texts it shows.
TEST_F(PlannerWindowTest, CtrlTOpensTheEditorThatPicksThePlansComponents)
{
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    TLumTranslatorForm* editor = window->LumTranslator1->Transform();
    QString picked, form, caption;
    QStringList rows;
    bool opened = false;
    QTimer::singleShot(300, [&] {
        opened = editor->isVisible();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window.get())) {
            click(window->LabelSite);
            picked = editor->LabelClassID->text();
            form = editor->LabelClassForm->text();
            caption = editor->NewCaption->text();
            // The translator puts the window on the screen and the editor
            // beside it, off the controls to be picked.
            const QRect screen = window->screen()->availableGeometry();
            window->setGeometry(screen.adjusted(0, 0, 0, -screen.height() / 8));
            editor->move(screen.bottomLeft() + QPoint(0, 40));
            QTest::qWait(50);
            for (QWidget* control : {static_cast<QWidget*>(window->SitePlan->Tool(planner::SiteView::Tool::Wall)),
                                     static_cast<QWidget*>(window->SitePlan->PlaceButton())}) {
                click(control);
                const QTreeWidgetItem* shown = editor->VarTree->currentItem();
                rows << (shown && shown->parent() ? shown->parent()->text(0) + u'=' + shown->text(0) : QString());
                EXPECT_EQ(editor->PageControl->currentWidget(), editor->TabSheet3) << "the variable texts";
            }
        }
        editor->close();
    });
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    for (int i = 0; i < 100 && !editor->isHidden(); ++i)
        QTest::qWait(50);
    QTest::qWait(400);
    EXPECT_TRUE(opened);
    EXPECT_EQ(picked, QStringLiteral("LabelSite"));
    EXPECT_EQ(form, QStringLiteral("PlannerForm"));
    EXPECT_EQ(caption, QStringLiteral("Site"));
    EXPECT_EQ(rows, QStringList({QStringLiteral("MyVars1=Wall"), QStringLiteral("MyVars1=Place camera")}));
}

// The site plan, worked as a planner works it: a camera of the table placed
// on the plan, moved and turned with the keys, a zone drawn with clicks and
// its shares listed, each step undone from the window, and all of it in the
// saved plan.
TEST_F(PlannerWindowTest, TheSitePlanIsWorkedFromTheWindow)
{
    click(window->ToolAdd);
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    planner::SitePanel* site = window->SitePlan;
    planner::SiteView* view = site->View();
    ASSERT_TRUE(view->isVisible());

    click(site->PlaceButton());
    ASSERT_TRUE(doc->Camera(0).Place) << "the table's current camera goes on the plan";
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Place Camera 1"));
    EXPECT_FALSE(site->FocalBox()->isEnabled()) << "a fixed lens has nothing to set";
    const planner::SitePoint placed = doc->Camera(0).Place->Position;
    EXPECT_EQ(view->Drawing().SelectedCamera, 0);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_NEAR(doc->Camera(0).Place->Position.X, placed.X + 0.1, 1e-9);
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc->Camera(0).Place->AzimuthDeg, 15);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Aim Camera 1"));

    // Its place and aim typed: the boxes show where it stands.
    EXPECT_NEAR(site->EastBox()->value(), placed.X + 0.1, 0.005);
    EXPECT_EQ(site->AzimuthBox()->value(), 15);
    typeBox(site->AzimuthBox(), QStringLiteral("225"));
    EXPECT_EQ(doc->Camera(0).Place->AzimuthDeg, 225);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Aim Camera 1"));
    typeBox(site->NorthBox(), QStringLiteral("-4.5"));
    EXPECT_EQ(doc->Camera(0).Place->Position.Y, -4.5);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Move Camera 1"));
    click(window->ToolUndo);
    click(window->ToolUndo);
    EXPECT_EQ(doc->Camera(0).Place->AzimuthDeg, 15);
    EXPECT_EQ(site->AzimuthBox()->value(), 15);

    // A zoom is set within its range from the box beside the tools.
    typeInto(0, ColLens, QStringLiteral("2.8-12"));
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    QDoubleSpinBox* focal = site->FocalBox();
    ASSERT_TRUE(focal->isEnabled());
    EXPECT_EQ(focal->value(), 2.8) << "its short end until set";
    typeBox(focal, QStringLiteral("6"));
    ASSERT_TRUE(doc->Camera(0).Place->FocalMm);
    EXPECT_EQ(*doc->Camera(0).Place->FocalMm, 6);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Set the zoom of Camera 1"));
    view->setFocus();

    // A zone in front of the camera, drawn corner by corner.
    click(site->Tool(planner::SiteView::Tool::Zone));
    ASSERT_EQ(view->CurrentTool(), planner::SiteView::Tool::Zone);
    const planner::SiteViewport& viewport = view->Viewport();
    const auto at = [&](double x, double y) { return viewport.ToScreen({placed.X + x, placed.Y + y}).toPoint(); };
    for (const QPoint corner : {at(-1, 3), at(1, 3), at(1, 5), at(-1, 5)})
        QTest::mouseClick(view, Qt::LeftButton, {}, corner);
    ASSERT_EQ(view->Sketch().size(), 4u);
    QSignalSpy drawn(view, &planner::SiteView::ZoneDrawn);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(drawn.count(), 1);
    ASSERT_EQ(doc->Project().Site.Zones.size(), 1u) << doc->LastError().toStdString();
    EXPECT_EQ(doc->Project().Site.Zones[0].Name, QStringLiteral("Zone 1"));
    QTableWidget* zones = site->Zones();
    ASSERT_EQ(zones->rowCount(), 1);
    EXPECT_EQ(zones->item(0, 0)->text(), QStringLiteral("Zone 1"));
    EXPECT_GT(zones->item(0, 3)->text().toDouble(), 0) << "the camera sees into it";

    click(window->ToolUndo);
    EXPECT_TRUE(doc->Project().Site.Zones.empty());
    EXPECT_EQ(zones->rowCount(), 0);
    click(window->ToolRedo);
    EXPECT_EQ(zones->rowCount(), 1);

    const QString file = path("site.focimo-plan.json");
    ASSERT_TRUE(window->SaveFile(file));
    PlanProject saved;
    ASSERT_TRUE(ReadProjectFile(file, saved));
    ASSERT_TRUE(saved.Cameras[0].Place);
    EXPECT_EQ(saved.Cameras[0].Place->AzimuthDeg, 15);
    EXPECT_EQ(saved.Site, doc->Project().Site);

    // The report has the site plan's page after the table, with the
    // zones' shares, as a reader reads it.
    const QString pdf = path("site.pdf");
    ASSERT_TRUE(window->Report().WritePdf(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf,
                QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QStringLiteral("Site plan"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Zone 1")));
    EXPECT_TRUE(page.contains(zones->item(0, 3)->text())) << "the zone's detect share";
}

// The drawing under the site plan, as a planner lays it: chosen from the
// project's folder (kept by its path), faded, turned around the middle of
// the view so that it still reads upright, moved with the keys and the
// mouse, kept in the project and back, each an undo step, and saved.
TEST_F(PlannerWindowTest, TheDrawingUnderThePlanIsFadedTurnedMovedAndKeptInTheProject)
{
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    planner::SitePanel* site = window->SitePlan;
    planner::SiteView* view = site->View();
    const QString file = path("yard.focimo-plan.json");
    ASSERT_TRUE(window->SaveFile(file));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(path("yard.png")));
    EXPECT_FALSE(site->TurnBox()->isEnabled()) << "nothing to turn without a drawing";
    EXPECT_FALSE(site->EmbedBox()->isEnabled());

    site->AskFile = [&](bool, const QString&, const QString&, const QString&, const QString&) {
        return path("yard.png");
    };
    click(site->DrawingButton());
    ASSERT_TRUE(doc->Project().Site.Background) << doc->LastError().toStdString();
    EXPECT_EQ(doc->Project().Site.Background->File, QStringLiteral("yard.png"));
    EXPECT_TRUE(doc->Project().Site.Background->Embedded.isEmpty());
    ASSERT_TRUE(site->Picture());
    EXPECT_FALSE(site->PageBox()->isEnabled()) << "a picture has one page";
    EXPECT_TRUE(site->EmbedBox()->isEnabled());
    EXPECT_FALSE(site->EmbedBox()->isChecked());

    typeBox(site->FadeBox(), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(doc->Project().Site.Background->Opacity, 0.7);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Fade the drawing"));

    // Turned: the drawing's point in the middle of the view stays there,
    // and the plan turns on screen so that the drawing reads upright.
    const planner::SitePoint middle = view->Viewport().Centre;
    const QPointF held = planner::DrawingToPlan(doc->Project().Site).inverted().map(QPointF(middle.X, middle.Y));
    typeBox(site->TurnBox(), QStringLiteral("90"));
    EXPECT_EQ(doc->Project().Site.Background->RotationDeg, 90);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Turn the drawing"));
    const QPointF now = planner::DrawingToPlan(doc->Project().Site).map(held);
    EXPECT_NEAR(now.x(), middle.X, 1e-9);
    EXPECT_NEAR(now.y(), middle.Y, 1e-9);
    EXPECT_EQ(view->Viewport().TurnDeg, 90);
    const QPointF corner = view->Viewport().PlanToScreen().map(
        planner::DrawingToPlan(doc->Project().Site).map(QPointF(0, 0)));
    const QPointF across = view->Viewport().PlanToScreen().map(
        planner::DrawingToPlan(doc->Project().Site).map(QPointF(200, 0)));
    EXPECT_NEAR(across.y(), corner.y(), 1e-6) << "the drawing's top edge runs across the screen";
    EXPECT_GT(across.x(), corner.x());

    // Moved: Right goes right on screen, which is south on a plan turned so.
    click(site->Tool(planner::SiteView::Tool::Drawing));
    ASSERT_EQ(view->CurrentTool(), planner::SiteView::Tool::Drawing);
    const planner::SitePoint before = doc->Project().Site.Background->Offset;
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(doc->Project().Site.Background->Offset.X, before.X, 1e-9);
    EXPECT_NEAR(doc->Project().Site.Background->Offset.Y, before.Y - 1, 1e-9);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Move the drawing"));
    const int steps = doc->UndoStack()->count();
    const QPoint from = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(view, from + QPoint(0, 10 * i));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 40));
    EXPECT_EQ(doc->UndoStack()->count(), steps + 1) << "a drag is one step";
    const double down = 40 / view->Viewport().PixelsPerMetre; // down the screen is west here
    EXPECT_NEAR(doc->Project().Site.Background->Offset.X, before.X - down, 1e-6);

    // Kept in the project: the file's bytes go in; and back to its path.
    click(site->EmbedBox());
    QFile png(path("yard.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(doc->Project().Site.Background->Embedded, png.readAll());
    EXPECT_TRUE(doc->Project().Site.Background->File.isEmpty());
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Keep the drawing in the project"));
    ASSERT_TRUE(window->SaveFile(file));
    PlanProject saved;
    ASSERT_TRUE(ReadProjectFile(file, saved));
    EXPECT_EQ(saved.Site, doc->Project().Site);
    click(site->EmbedBox());
    EXPECT_EQ(doc->Project().Site.Background->File, QStringLiteral("yard.png"));
    EXPECT_TRUE(doc->Project().Site.Background->Embedded.isEmpty());

    click(window->ToolUndo);
    EXPECT_FALSE(doc->Project().Site.Background->Embedded.isEmpty());
    EXPECT_TRUE(site->EmbedBox()->isChecked());

    click(site->NoDrawingButton());
    EXPECT_FALSE(doc->Project().Site.Background);
    EXPECT_FALSE(site->Picture());
    EXPECT_FALSE(site->FadeBox()->isEnabled());
    EXPECT_EQ(view->CurrentTool(), planner::SiteView::Tool::Select) << "nothing left to move";
    EXPECT_EQ(view->Viewport().TurnDeg, 0) << "north is up again";
    click(window->ToolUndo);
    EXPECT_TRUE(doc->Project().Site.Background);
    EXPECT_TRUE(site->Picture());
}

// A PDF's page is chosen among its pages; a drawing from outside the
// project's folder is kept in the project.
TEST_F(PlannerWindowTest, ADrawingsPageIsChosenAmongItsPages)
{
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    planner::SitePanel* site = window->SitePlan;
    {
        QPdfWriter pdf(path("floors.pdf"));
        QPainter painter(&pdf);
        painter.drawText(QPointF(100, 100), QStringLiteral("Ground floor"));
        pdf.newPage();
        painter.drawRect(QRectF(100, 100, 4000, 2000));
    }
    site->AskFile = [&](bool, const QString&, const QString&, const QString&, const QString&) {
        return path("floors.pdf");
    };
    click(site->DrawingButton());
    ASSERT_TRUE(doc->Project().Site.Background) << doc->LastError().toStdString();
    EXPECT_FALSE(doc->Project().Site.Background->Embedded.isEmpty()) << "the plan has no file: kept inside";
    EXPECT_TRUE(site->EmbedBox()->isChecked());
    EXPECT_FALSE(site->EmbedBox()->isEnabled()) << "no file in the project's folder to go back to";
    QSpinBox* page = site->PageBox();
    ASSERT_TRUE(page->isEnabled());
    EXPECT_EQ(page->maximum(), 2);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(doc->Project().Site.Background->Page, 2);
    EXPECT_EQ(doc->UndoStack()->undoText(), QStringLiteral("Set the drawing"));
    ASSERT_TRUE(site->Picture());
    click(window->ToolUndo);
    EXPECT_EQ(page->value(), 1);
}

// In a plan shown in feet, the scale's distance is asked and typed in feet
// and the zones' areas read in square feet.
TEST_F(PlannerWindowTest, TheSitePlanReadsFeetInAPlanShownInFeet)
{
    window->MenuFeet->trigger();
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    planner::SitePanel* site = window->SitePlan;
    planner::SiteView* view = site->View();
    QString question;
    site->AskNumber = [&](const QString&, const QString& asked) -> std::optional<double> {
        question = asked;
        return 10.0;
    };
    click(site->Tool(planner::SiteView::Tool::Scale));
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center() + QPoint(50, 0));
    EXPECT_EQ(question, QStringLiteral("How far apart are the two points on site (ft)?"));
    ASSERT_TRUE(doc->Project().Site.Scale);
    EXPECT_DOUBLE_EQ(doc->Project().Site.Scale->DistanceM, 10 * MetresPerFoot);

    planner::SitePlan plan = doc->Project().Site;
    plan.Zones.push_back({QStringLiteral("Yard"), lens::doriDetect, {{0, 0}, {3.048, 0}, {3.048, 3.048}, {0, 3.048}}});
    ASSERT_TRUE(doc->SetSitePlan(plan, QStringLiteral("zone")));
    QTableWidget* zones = site->Zones();
    EXPECT_EQ(zones->horizontalHeaderItem(2)->text(), QStringLiteral("Area (ft²)"));
    ASSERT_EQ(zones->rowCount(), 1);
    EXPECT_EQ(zones->item(0, 2)->text(), QStringLiteral("100.0"));
    window->MenuMetres->trigger();
    EXPECT_EQ(zones->horizontalHeaderItem(2)->text(), QStringLiteral("Area (m²)"));
    EXPECT_EQ(zones->item(0, 2)->text(), QStringLiteral("9.3"));
}
