// The camera plan window driven as a user drives it: keys into the table's
// cells, clicks on the tool buttons and menu entries, the file and message
// dialogs worked through their own controls.

#include "filedialog/LumFileDialog.h"
#include "filedialog/LumFileDialogForm.h"
#include "planner/PlanCellDelegate.h"
#include "planner/PlanCsv.h"
#include "planner/PlannerForm.h"
#include "planner/ProjectFile.h"
#include "planner/SampleScene.h"
#include "planner/SideView.h"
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

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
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
    for (const char* bad : {"far", "0", "-3"}) {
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
    }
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
    EXPECT_EQ(window->windowTitle(), QStringLiteral("school.focimo-plan.json - Camera plan"));
    PlanProject read;
    ASSERT_TRUE(ReadProjectFile(saved, read));
    EXPECT_EQ(read.Info.Title, QStringLiteral("Riverside School"));
    ASSERT_EQ(read.Cameras.size(), 1u);

    typeInto(0, ColName, QStringLiteral("Gate"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("school.focimo-plan.json* - Camera plan"));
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
    EXPECT_EQ(window->LabelSite->Caption(), QStringLiteral("Standort"));
    EXPECT_EQ(model->headerData(ColMountingHeight, Qt::Horizontal).toString(), QStringLiteral("Montageh\u00F6he (m)"));
    EXPECT_EQ(model->headerData(ColBlind, Qt::Horizontal).toString(), QStringLiteral("Blindzone (m)"));
    EXPECT_EQ(window->Style().Texts.Dori[lens::doriRecognise], QStringLiteral("Erkennen"));
    EXPECT_EQ(window->ReportWords().Cameras, QStringLiteral("Kameras"));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Kameraplan")));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Unbenannt*")));

    // Every free text of the window has its German row, and the English
    // file gives back the built-in texts.
    const QString english = GetLanguageFolder() + QStringLiteral("english.ldb");
    const QStringList germanTexts = window->MyVars1->Strings();
    window->ApplyLanguageFiles({english});
    const QStringList englishTexts = window->MyVars1->Strings();
    TPlannerForm fresh;
    EXPECT_EQ(englishTexts, fresh.MyVars1->Strings());
    ASSERT_EQ(germanTexts.size(), englishTexts.size());
    int same = 0;
    for (int i = 0; i < germanTexts.size(); ++i)
        same += germanTexts[i] == englishTexts[i] ? 1 : 0;
    EXPECT_LT(same, 12) << "texts the German file leaves in English";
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
// the plan's component with its text.
TEST_F(PlannerWindowTest, CtrlTOpensTheEditorThatPicksThePlansComponents)
{
    TLumTranslatorForm* editor = window->LumTranslator1->Transform();
    QString picked, form, caption;
    bool opened = false;
    QTimer::singleShot(300, [&] {
        opened = editor->isVisible();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window.get())) {
            click(window->LabelSite);
            picked = editor->LabelClassID->text();
            form = editor->LabelClassForm->text();
            caption = editor->NewCaption->text();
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
}
