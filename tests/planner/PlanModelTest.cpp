// The plan's document and table as the window uses them: cells typed
// through setData, rows added, duplicated, removed and moved, each an undo
// step that undo and redo reverse exactly, and the rows computed again only
// where an edit changed them.
#include "PlanSamples.h"
#include "planner/model/PlanDocument.h"
#include "planner/model/PlanTableModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace planner;

// A document of the varied cameras with its table, watched by Qt's model
// tester (which stops the program at the first broken promise of the model:
// rows inserted, removed or moved without their signals, and the like).
struct Plan {
    // Members are built in the order declared: the document first, then the table that is given
    // its address, then the tester that watches the table; they are destroyed in reverse, so the
    // tester goes before the model and the model before the document.
    PlanDocument document;
    PlanTableModel model{&document};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Each Plan gets its own fresh copy of the sample cameras; the tests count on Reset leaving an
    // empty undo stack and an unmodified document, since refusals are later checked against a
    // count of 0 and IsModified false.
    explicit Plan(std::vector<PlanCamera> cameras = plansamples::variedCameras())
    {
        PlanProject project;
        project.Cameras = std::move(cameras);
        document.Reset(project);
    }
    // An absent value comes back as an invalid QVariant, whose string is empty, so an empty result
    // here means the cell shows nothing in that role.
    QString text(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role).toString();
    }
    // Goes through setData with its default edit role, as the view's editor does; a refusal is its
    // false return, with the reason in the model's LastError.
    bool type(int row, int column, const QString& text) { return model.setData(model.index(row, column), text); }
    // Returned by value, so a snapshot taken before edits keeps the old cameras while the document
    // changes.
    std::vector<PlanCamera> cameras() const { return document.Project().Cameras; }
};

void expectSame(const std::vector<PlanCamera>& a, const std::vector<PlanCamera>& b)
{
    // A failed ASSERT in a helper returns from the helper only; it keeps the loop below from
    // indexing past the shorter vector.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(SameCamera(a[i], b[i]))
            << "row " << i << ": " << a[i].Name.toStdString() << " / " << b[i].Name.toStdString();
}

// What the geometry makes of each row, compared with the document's.
void expectViewsCurrent(const PlanDocument& document)
{
    // Every row is evaluated afresh and compared with exact equality, so a view kept from before
    // an edit, undo, redo or move shows up here even when its numbers differ only in the last bit.
    for (int row = 0; row < document.Count(); ++row) {
        const lens::CameraView fresh = lens::Evaluate(document.Camera(row).Spec);
        const lens::CameraView& kept = document.View(row);
        ASSERT_EQ(fresh.Problem, kept.Problem) << row;
        // The end count is asserted first, so the loop over the ends stays inside both views.
        ASSERT_EQ(fresh.EndCount, kept.EndCount) << row;
        for (int e = 0; e < fresh.EndCount; ++e) {
            EXPECT_EQ(fresh.Ends[e].FocalMm, kept.Ends[e].FocalMm) << row;
            EXPECT_EQ(fresh.Ends[e].SceneWidthM, kept.Ends[e].SceneWidthM) << row;
            EXPECT_EQ(fresh.Ends[e].PixelPerMeter, kept.Ends[e].PixelPerMeter) << row;
        }
    }
}

TEST(PlanModel, ATypedCellComputesItsRowOnlyAndUndoBringsBackEveryBit)
{
    Plan plan;
    const std::vector<PlanCamera> before = plan.cameras();
    QSignalSpy changed(&plan.model, &QAbstractItemModel::dataChanged);
    // Taken after construction, so the evaluations Reset did are not counted.
    const std::int64_t evaluations = plan.document.Evaluations();

    // The yard camera at 12.5 m instead of 30 m: 1920 pixels over a scene
    // of 12 m stay 160 pix/m, the slant distance follows.
    ASSERT_TRUE(plan.type(2, ColDistance, QStringLiteral("12.5"))) << plan.model.LastError().toStdString();
    // One evaluation only: the edited row is computed again and no other.
    EXPECT_EQ(plan.document.Evaluations(), evaluations + 1);
    // A single dataChanged whose first and last index both lie in row 2, so the view repaints that
    // row alone.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(plan.text(2, ColDistance), "12.5");
    EXPECT_EQ(plan.text(2, ColDensity), "160");
    // The 4.5 m is the yard's mounting height of 6 m less its object height of 1.5 m; sqrt(156.25
    // + 20.25) = sqrt(176.5), about 13.29, shown to one decimal.
    EXPECT_EQ(plan.text(2, ColSlant), "13.3"); // sqrt(12.5^2 + 4.5^2)
    EXPECT_TRUE(plan.document.IsModified());
    expectViewsCurrent(plan.document);

    ASSERT_TRUE(plan.type(0, ColName, QStringLiteral("Main gate")));
    ASSERT_TRUE(plan.type(0, ColLens, QStringLiteral("4")));
    ASSERT_TRUE(plan.type(3, ColSensor, QStringLiteral("1/3\"")));
    ASSERT_TRUE(plan.type(3, ColResolution, QStringLiteral("1280 x 720")));
    // The yard had a given tilt of 10.5; emptying it removes the tilt, so the camera is aimed at
    // the object instead.
    ASSERT_TRUE(plan.type(3, ColTilt, QString())); // aimed again
    // The car park loses its mounting, and the results that need a mounting then show nothing.
    ASSERT_TRUE(plan.type(4, ColMountingHeight, QString())); // no mounting
    EXPECT_EQ(plan.text(4, ColSlant), "");
    EXPECT_EQ(plan.text(4, ColBlind), "");
    EXPECT_EQ(plan.text(4, ColObjectHeight), "");
    const std::vector<PlanCamera> after = plan.cameras();
    // Seven accepted edits, one undo step each.
    EXPECT_EQ(plan.document.UndoStack()->count(), 7);

    // Undoing every step returns to the state Reset left, which is the stack's clean state, so the
    // document reads as unmodified again.
    while (plan.document.UndoStack()->canUndo())
        plan.document.UndoStack()->undo();
    expectSame(plan.cameras(), before);
    EXPECT_FALSE(plan.document.IsModified());
    expectViewsCurrent(plan.document);
    while (plan.document.UndoStack()->canRedo())
        plan.document.UndoStack()->redo();
    expectSame(plan.cameras(), after);
    expectViewsCurrent(plan.document);

    // The text shown, typed again, is no edit.
    const int steps = plan.document.UndoStack()->count();
    // The hall shows its distance as "8"; typing the same text back is accepted but adds no step.
    ASSERT_TRUE(plan.type(1, ColDistance, plan.text(1, ColDistance)));
    EXPECT_EQ(plan.document.UndoStack()->count(), steps);
}

TEST(PlanModel, TextThatCannotBeReadIsRefusedWithItsReasonAndChangesNothing)
{
    const struct {
        int row;
        int column;
        const char* typed;
        const char* reason;
    } cases[] = {
        {0, ColSensor, "1/9",
         "\"1/9\" is no sensor: write a chip size such as 1/2.7\" or a sensor in mm such as 5.6x3.1, each side from "
         "0.1 to 100 mm"},
        {0, ColSensor, "0.05 mm",
         "\"0.05 mm\" is no sensor: write a chip size such as 1/2.7\" or a sensor in mm such as 5.6x3.1, each side "
         "from 0.1 to 100 mm"},
        {0, ColSensor, "",
         "a camera needs its sensor: write a chip size such as 1/2.7\" or a sensor in mm such as "
         "5.6x3.1"},
        {0, ColResolution, "", "a camera needs its resolution: write pixels across x down, such as 1920x1080"},
        {0, ColResolution, "1920x",
         "\"1920x\" is no resolution: write pixels across x down, such as 1920x1080, each from 16 to 20000"},
        {0, ColResolution, "8x8",
         "\"8x8\" is no resolution: write pixels across x down, such as 1920x1080, each from 16 to 20000"},
        {0, ColLens, "wide",
         "\"wide\" is no lens: write a focal length greater than 0, such as 4, or a zoom range, such as 2.8-12"},
        {0, ColLens, "0",
         "\"0\" is no lens: write a focal length greater than 0, such as 4, or a zoom range, such as 2.8-12"},
        {0, ColLens, "", "a camera needs its lens or a scene width: type the scene width instead"},
        {1, ColSceneWidth, "", "a camera needs its lens or a scene width: type the lens instead"},
        {1, ColSceneWidth, "150", "the scene width must be from 1 to 100 m"},
        {0, ColDistance, "-0.5", "the distance must be from 0 to 999 m"}, // mounted
        {1, ColDistance, "0.5", "the distance must be from 1 to 999 m"}, // not mounted
        {1, ColDistance, "0", "the distance must be from 1 to 999 m"},
        {0, ColDistance, "", "the distance: no number given"},
        {0, ColDistance, "1,000.5",
         "the distance: \"1,000.5\" is not a number: write it with one decimal mark and no thousands separators"},
        {0, ColDistance, "12 yd",
         "the distance: \"12 yd\" is not a number: write it with one decimal mark and no thousands separators"},
        {0, ColMountingHeight, "-1", "the mounting height must be from 0 to 999 m"},
        {0, ColTilt, "95.5.1",
         "the tilt: \"95.5.1\" is not a number: write it with one decimal mark and no thousands separators"},
        {0, ColTilt, "200", "the tilt must be from -90 to 180 degrees"},
        {1, ColTilt, "10", "a tilt needs a mounting height: type that first"},
        {1, ColObjectHeight, "1.5", "an object height needs a mounting height: type that first"},
    };
    // A fresh Plan per case, so no refusal can carry over into the next.
    for (const auto& c : cases) {
        Plan plan;
        const std::vector<PlanCamera> before = plan.cameras();
        const std::int64_t evaluations = plan.document.Evaluations();
        // Each refusal must leave no trace: no change to the cameras, no undo step, no evaluation
        // and no modified flag.
        EXPECT_FALSE(plan.type(c.row, c.column, QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(plan.model.LastError().toStdString(), c.reason) << c.typed;
        expectSame(plan.cameras(), before);
        EXPECT_EQ(plan.document.UndoStack()->count(), 0) << c.typed;
        EXPECT_EQ(plan.document.Evaluations(), evaluations) << c.typed;
        EXPECT_FALSE(plan.document.IsModified()) << c.typed;
    }
    // Results are not typed into.
    Plan plan;
    // Result columns are neither offered for editing nor accepted through setData.
    EXPECT_FALSE(plan.model.flags(plan.model.index(0, ColDensity)) & Qt::ItemIsEditable);
    EXPECT_FALSE(plan.type(0, ColDensity, QStringLiteral("400")));
}

TEST(PlanModel, AMountedCameraLooksAtAnObjectRightBelowItFromADistanceOf0)
{
    Plan plan;
    // The gate's camera hangs at 4 m: a person right below it.
    ASSERT_TRUE(plan.type(0, ColDistance, QStringLiteral("0"))) << plan.model.LastError().toStdString();
    // The typed 0 is stored as exactly 0.0; only a mounted camera may stand at 0 m, the hall's
    // lower bound being 1 m.
    EXPECT_EQ(plan.document.Camera(0).Spec.DistanceM, 0.0);
    EXPECT_EQ(plan.text(0, ColDistance), "0");
    // On failure the message shows the row's problem text, read through ProblemRole.
    EXPECT_TRUE(plan.document.View(0).Ok()) << plan.text(0, ColFocal, PlanTableModel::ProblemRole).toStdString();
    EXPECT_FALSE(plan.text(0, ColDensity).isEmpty());
    // Taking the mounting away would leave a distance only a mounting allows.
    const std::vector<PlanCamera> before = plan.cameras();
    // The check covers the whole camera, not only the typed cell: without a mounting the stored 0
    // m would fall below the 1 m bound, so removing the mounting is refused.
    EXPECT_FALSE(plan.type(0, ColMountingHeight, QString()));
    EXPECT_EQ(plan.model.LastError(), "the distance must be from 1 to 999 m");
    expectSame(plan.cameras(), before);
}

TEST(PlanModel, AnEmptiedCellIsTakenWhereACameraMayLackItAndRefusedWithTheReasonElsewhere)
{
    // The yard: a sensor in mm, a scene width, a distance, a mounting with
    // its object height and a tilt.
    const struct {
        int column;
        const char* reason; // empty: taken
    } cases[] = {
        {ColName, ""},
        {ColPurpose, ""},
        {ColSensor, "a camera needs its sensor: write a chip size such as 1/2.7\" or a sensor in mm such as 5.6x3.1"},
        {ColResolution, "a camera needs its resolution: write pixels across x down, such as 1920x1080"},
        {ColSceneWidth, "a camera needs its lens or a scene width: type the lens instead"},
        {ColDistance, "the distance: no number given"},
        {ColMountingHeight, ""},
        {ColObjectHeight, ""},
        {ColTilt, ""},
    };
    for (const auto& c : cases) {
        // The column number is printed with any failure inside this loop.
        SCOPED_TRACE(c.column);
        Plan plan;
        // Every case empties one cell of the yard, row 2, in a fresh Plan.
        const bool taken = plan.type(2, c.column, QString());
        // An empty reason marks a taken edit; the first character being the terminator is how that
        // is checked.
        EXPECT_EQ(taken, *c.reason == 0);
        // A taken edit must leave LastError empty too.
        EXPECT_EQ(plan.model.LastError().toStdString(), c.reason);
        if (taken) {
            // An emptied object height is the standing person's head again.
            EXPECT_EQ(plan.text(2, c.column), c.column == ColObjectHeight ? "1.7" : "");
        }
    }
    // An emptied tilt aims the camera at the object again.
    Plan plan;
    ASSERT_TRUE(plan.type(2, ColTilt, QString()));
    // The yard keeps its mounting here, so dereferencing it is sound; only its tilt becomes
    // absent.
    EXPECT_FALSE(plan.document.Camera(2).Spec.Mounting->TiltDeg.has_value());
}

TEST(PlanModel, ALensTypedWhereTheSceneWidthWasGivenTakesItsPlace)
{
    Plan plan;
    // The hall gives its scene width, 6 m at 8 m: the focal length follows.
    EXPECT_EQ(plan.text(1, ColLens), "");
    EXPECT_EQ(plan.text(1, ColSceneWidth), "6");
    EXPECT_EQ(plan.text(1, ColFocal), "6.6");
    // Accepted with its unit and its ends given in reverse order.
    ASSERT_TRUE(plan.type(1, ColLens, QStringLiteral("12-2.8 mm")));
    EXPECT_EQ(plan.text(1, ColLens), "2.8-12"); // the shorter focal length first
    // The lens and the scene width exclude each other: typing one empties the other.
    EXPECT_EQ(plan.text(1, ColSceneWidth), "");
    // A zoom shows its focal length at both ends, each to one decimal.
    EXPECT_EQ(plan.text(1, ColFocal), "2.8 / 12.0");
    ASSERT_TRUE(plan.type(1, ColSceneWidth, QStringLiteral("5")));
    EXPECT_EQ(plan.text(1, ColLens), "");
    // A 5 m scene at the same 8 m needs the longer focal length of 7.9.
    EXPECT_EQ(plan.text(1, ColFocal), "7.9");
    // Each undo reverses one step: first the scene width of 5, then the lens, which leaves the
    // lens absent and the 6 m scene width back.
    plan.document.UndoStack()->undo();
    EXPECT_EQ(plan.text(1, ColLens), "2.8-12");
    plan.document.UndoStack()->undo();
    EXPECT_EQ(plan.text(1, ColSceneWidth), "6");
    EXPECT_FALSE(plan.document.Camera(1).Spec.Lens);
}

TEST(PlanModel, AZoomShowsBothEndsAndItsBarsInTwoHalves)
{
    Plan plan;
    // The gate: 2.8-12 mm, 1/2.7" at 2560x1440, 15 m from a 4 m mast.
    EXPECT_EQ(plan.text(0, ColFocal), "2.8 / 12.0");
    EXPECT_EQ(plan.text(0, ColHorizontalAngle), "88.6 / 25.7");
    // Width and height are joined by the multiplication sign U+00D7; the wide end's scene is shown
    // before the tele end's.
    EXPECT_EQ(plan.text(0, ColScene), "29.6 \u00D7 16.7 / 6.9 \u00D7 3.9");
    EXPECT_EQ(plan.text(0, ColDensity), "86 / 370");
    EXPECT_EQ(plan.text(0, ColBlind), "5.2 / 13.9");
    // At the wide end the far limit is shown as the word "horizon".
    EXPECT_EQ(plan.text(0, ColFar), "horizon / 161.8");
    EXPECT_EQ(plan.text(0, ColRecognise), "10.2 / 44.9");
    EXPECT_EQ(plan.text(0, ColSlant), "15.2"); // the same at both ends: once
    EXPECT_EQ(plan.text(0, ColCameraTilt), "8.7");

    // Face: red at the wide end, green at the tele end.
    EXPECT_EQ(plan.text(0, ColFace), "");
    // The face column shows no text of its own; its verdicts are read through RatingTextRole, wide
    // end first.
    EXPECT_EQ(plan.text(0, ColFace, PlanTableModel::RatingTextRole), "red / green");
    EXPECT_EQ(plan.model.data(plan.model.index(0, ColFace), PlanTableModel::RatingColorRole).value<QColor>(),
              QColor(255, 0, 0));
    EXPECT_EQ(plan.model.data(plan.model.index(0, ColFace), PlanTableModel::RatingTeleColorRole).value<QColor>(),
              QColor(0, 221, 0));
    // When the two ends' colours differ, the background is a gradient whose first stop is the wide
    // end's colour and whose last stop is the tele end's.
    const QBrush halves = plan.model.data(plan.model.index(0, ColFace), Qt::BackgroundRole).value<QBrush>();
    ASSERT_NE(halves.gradient(), nullptr);
    const QGradientStops stops = halves.gradient()->stops();
    EXPECT_EQ(stops.front().second, QColor(255, 0, 0));
    EXPECT_EQ(stops.back().second, QColor(0, 221, 0));
    EXPECT_EQ(plan.text(0, ColFace, Qt::ToolTipRole), "Recognize a face: red / green");
    // Group of people: green at both ends, one colour.
    const QBrush group = plan.model.data(plan.model.index(0, ColGroup), Qt::BackgroundRole).value<QBrush>();
    // Equal colours at both ends give a plain brush with no gradient.
    EXPECT_EQ(group.gradient(), nullptr);
    EXPECT_EQ(group.color(), QColor(0, 221, 0));
    // Yellow, at a fixed lens: 1/3" 1280x720 showing 8 m gives exactly 160
    // pix/m, green for a face; 9 m gives 142, yellow.
    ASSERT_TRUE(plan.type(3, ColSensor, QStringLiteral("1/3")));
    ASSERT_TRUE(plan.type(3, ColResolution, QStringLiteral("1280x720")));
    ASSERT_TRUE(plan.type(1, ColResolution, QStringLiteral("1280x720")));
    ASSERT_TRUE(plan.type(1, ColSceneWidth, QStringLiteral("8")));
    // The hall now shows 1280 pixels over 8 m: 1280 / 8 = 160 pix/m exactly, which is green for a
    // face.
    EXPECT_EQ(plan.text(1, ColDensity), "160");
    EXPECT_EQ(plan.model.data(plan.model.index(1, ColFace), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0, 221, 0));
    ASSERT_TRUE(plan.type(1, ColSceneWidth, QStringLiteral("9")));
    // Over 9 m it is 1280 / 9 = 142.2, shown as 142, and the face turns yellow.
    EXPECT_EQ(plan.text(1, ColDensity), "142");
    EXPECT_EQ(plan.model.data(plan.model.index(1, ColFace), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 255, 0));
}

TEST(PlanModel, ARowTheGeometryCannotComputeShowsItsProblemAndNoNumbers)
{
    Plan plan;
    // A focal length so short that the scene overflows a double.
    PlanCamera tiny = plan.document.Camera(4);
    // Positive, so SetCamera takes it; only the evaluation finds the result out of range.
    tiny.Spec.Lens = lens::LensSpec{1e-307, 1e-307};
    ASSERT_TRUE(plan.document.SetCamera(4, tiny)) << plan.document.LastError().toStdString();
    EXPECT_EQ(plan.document.View(4).Problem, lens::ViewProblem::OutOfRange);
    // Every result column of the row is blank, carries the problem as its tooltip and has no
    // background.
    for (int column = FirstResultColumn; column < ColumnCount; ++column) {
        EXPECT_EQ(plan.text(4, column), "") << column;
        EXPECT_EQ(plan.text(4, column, Qt::ToolTipRole), "the result is out of range") << column;
        EXPECT_FALSE(plan.model.data(plan.model.index(4, column), Qt::BackgroundRole).isValid()) << column;
    }
    // The problem is also read through ProblemRole on an input column, while a row that computes
    // shows none there.
    EXPECT_EQ(plan.text(4, ColName, PlanTableModel::ProblemRole), "the result is out of range");
    EXPECT_EQ(plan.text(3, ColName, PlanTableModel::ProblemRole), "");
    // A normal lens typed into the row computes it again, and its numbers come back.
    ASSERT_TRUE(plan.type(4, ColLens, QStringLiteral("4")));
    EXPECT_EQ(plan.text(4, ColFocal), "4.0");
}

TEST(PlanModel, RowsAreAddedDuplicatedRemovedAndMovedAsUndoSteps)
{
    Plan plan;
    const std::vector<PlanCamera> start = plan.cameras();
    // Joined with '|' because the names themselves hold commas, quotes, semicolons and line
    // breaks.
    const auto names = [&] { return plan.document.Names().join(u'|').toStdString(); };

    // AddCamera with no row appends "Camera 1"; with row 0 it inserts at the top, and the new
    // camera is numbered on as "Camera 2".
    ASSERT_TRUE(plan.document.AddCamera());
    ASSERT_TRUE(plan.document.AddCamera(0));
    EXPECT_EQ(names(), "Camera 2|Gate|Hall, \"north\"|Yard;\nback|T\u00fcr 1|Car park|Roof|Camera 1");
    // Rows can be given in any order; both copies go after row 7, the last row chosen, and take
    // new numbers instead of copied names.
    ASSERT_TRUE(plan.document.DuplicateCameras({7, 0}));
    EXPECT_EQ(names(), "Camera 2|Gate|Hall, \"north\"|Yard;\nback|T\u00fcr 1|Car park|Roof|Camera 1|Camera 3|Camera 4");
    // A single copy goes straight after its row, with " 2" added to its name.
    ASSERT_TRUE(plan.document.DuplicateCameras({1}));
    EXPECT_EQ(plan.document.Camera(2).Name, "Gate 2");
    // The copy matches its source in everything but the name.
    EXPECT_TRUE(SameCamera(
        [&] {
            PlanCamera c = plan.document.Camera(2);
            c.Name = QStringLiteral("Gate");
            return c;
        }(),
        plan.document.Camera(1)));
    // Rows 10, 0 and 2 are "Camera 4", "Camera 2" and "Gate 2"; unsorted rows are removed all the
    // same.
    ASSERT_TRUE(plan.document.RemoveCameras({10, 0, 2}));
    EXPECT_EQ(names(), "Gate|Hall, \"north\"|Yard;\nback|T\u00fcr 1|Car park|Roof|Camera 1|Camera 3");
    // Rows 2 and 3 move up together as a block, and row 5 moves up on its own past row 4.
    ASSERT_TRUE(plan.document.MoveCameras({2, 3, 5}, -1));
    EXPECT_EQ(names(), "Gate|Yard;\nback|T\u00fcr 1|Hall, \"north\"|Roof|Car park|Camera 1|Camera 3");
    // Rows 0 and 1 move down past row 2 together, and row 6 moves down past row 7.
    ASSERT_TRUE(plan.document.MoveCameras({0, 1, 6}, 1));
    EXPECT_EQ(names(), "T\u00fcr 1|Gate|Yard;\nback|Hall, \"north\"|Roof|Car park|Camera 3|Camera 1");
    expectViewsCurrent(plan.document);
    // The table's name column agrees with the document after every change of rows.
    for (int row = 0; row < plan.document.Count(); ++row)
        EXPECT_EQ(plan.text(row, ColName), plan.document.Camera(row).Name);

    // Refused: nothing changes, no step.
    const int steps = plan.document.UndoStack()->count();
    EXPECT_FALSE(plan.document.MoveCameras({0}, -1));
    EXPECT_EQ(plan.document.LastError(), "the first camera cannot move up");
    // With eight rows, row 7 is the last and cannot move down, and row 8 does not exist.
    EXPECT_FALSE(plan.document.MoveCameras({7}, 1));
    EXPECT_FALSE(plan.document.RemoveCameras({8}));
    // An empty set of rows is refused as well.
    EXPECT_FALSE(plan.document.DuplicateCameras({}));
    // (No chip at all is a sensor still to be chosen; a chip of no size is no camera.)
    PlanCamera noChip = NewCamera(QStringLiteral("x"));
    // SetCamera checks the camera itself, not only typed text: a chip value of ChipSizeCount with
    // no sensor width is refused, and so is a default PlanCamera.
    noChip.Spec.Sensor.Chip = TCameraChipSize(ChipSizeCount);
    EXPECT_FALSE(plan.document.SetCamera(0, noChip));
    EXPECT_EQ(plan.document.LastError(), "the camera has neither a chip size nor a sensor width");
    EXPECT_FALSE(plan.document.SetCamera(0, PlanCamera{}));
    // None of the refusals added a step.
    EXPECT_EQ(plan.document.UndoStack()->count(), steps);

    const std::vector<PlanCamera> end = plan.cameras();
    while (plan.document.UndoStack()->canUndo())
        plan.document.UndoStack()->undo();
    expectSame(plan.cameras(), start);
    expectViewsCurrent(plan.document);
    while (plan.document.UndoStack()->canRedo())
        plan.document.UndoStack()->redo();
    expectSame(plan.cameras(), end);
    expectViewsCurrent(plan.document);
}

TEST(PlanModel, MovingAndRemovingRowsComputesNothing)
{
    Plan plan;
    const std::int64_t evaluations = plan.document.Evaluations();
    // A move, a removal and a project field edit are made, then undone in reverse: the field, then
    // the removal, then the move.
    ASSERT_TRUE(plan.document.MoveCameras({1, 2}, 1));
    ASSERT_TRUE(plan.document.RemoveCameras({0}));
    ASSERT_TRUE(plan.document.SetInfo(InfoField::Title, QStringLiteral("School")));
    plan.document.UndoStack()->undo();
    plan.document.UndoStack()->undo();
    plan.document.UndoStack()->undo();
    // Removing brought back by undo computes the camera it brings back.
    EXPECT_EQ(plan.document.Evaluations(), evaluations + 1);
    expectViewsCurrent(plan.document);
}

TEST(PlanModel, TheModifiedStateFollowsTheUndoStacksCleanState)
{
    Plan plan;
    // Counts each change of the modified flag, not each edit.
    QSignalSpy modified(&plan.document, &PlanDocument::modifiedChanged);
    EXPECT_FALSE(plan.document.IsModified());
    ASSERT_TRUE(plan.document.SetInfo(InfoField::Client, QStringLiteral("Town school")));
    EXPECT_TRUE(plan.document.IsModified());
    plan.document.UndoStack()->undo();
    EXPECT_FALSE(plan.document.IsModified());
    EXPECT_EQ(plan.document.Info().Client, "");
    plan.document.UndoStack()->redo();
    EXPECT_EQ(plan.document.Info().Client, "Town school");
    // Three changes of the flag: on at the edit, off at the undo, on again at the redo, which
    // carries true.
    ASSERT_EQ(modified.count(), 3);
    EXPECT_TRUE(modified[2][0].toBool());

    // Named by process id, so two runs of the tests at once do not write the same file.
    const QString path = QDir::temp().filePath(
        QStringLiteral("plan-modified-%1.json").arg(QCoreApplication::applicationPid()));
    // Saving marks the current state as clean and records the path.
    ASSERT_TRUE(plan.document.Save(path));
    EXPECT_FALSE(plan.document.IsModified());
    EXPECT_EQ(plan.document.FilePath(), path);
    // Undone past the saved state, and a new step taken: the saved state
    // cannot come back by undo or redo.
    plan.document.UndoStack()->undo();
    EXPECT_TRUE(plan.document.IsModified());
    // A new step taken after an undo drops the redo step, the saved state among them, so undoing
    // this one still leaves the document modified.
    ASSERT_TRUE(plan.document.SetInfo(InfoField::Author, QStringLiteral("A. Planner")));
    plan.document.UndoStack()->undo();
    EXPECT_TRUE(plan.document.IsModified());
    QFile::remove(path);
}

// The site plan's edits are undo steps like the table's; one the file
// could not hold is refused and leaves nothing.
TEST(PlanDocumentTest, SitePlanEditsAreUndoSteps)
{
    PlanDocument document;
    // Each change of the site plan signals once: set, undo and redo make three.
    QSignalSpy changed(&document, &PlanDocument::siteChanged);
    SitePlan site;
    site.Walls = {{{0, 0}, {5, 0}}};
    // The text given here becomes the undo step's text.
    ASSERT_TRUE(document.SetSitePlan(site, QStringLiteral("Draw a wall")));
    EXPECT_EQ(document.Project().Site, site);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.UndoStack()->undoText(), QStringLiteral("Draw a wall"));
    document.UndoStack()->undo();
    // Undo brings back the empty site of a fresh document, its clean state.
    EXPECT_TRUE(document.Project().Site.IsEmpty());
    EXPECT_FALSE(document.IsModified());
    document.UndoStack()->redo();
    EXPECT_EQ(document.Project().Site, site);
    EXPECT_EQ(changed.count(), 3);

    SitePlan bad = site;
    // A zone with two corners, which the file cannot hold.
    bad.Zones = {{QStringLiteral("Two corners"), lens::doriDetect, {{0, 0}, {1, 1}}}};
    EXPECT_FALSE(document.SetSitePlan(bad, QStringLiteral("Draw a zone")));
    EXPECT_EQ(document.LastError(), QStringLiteral("a zone has 3 to 10000 corners"));
    EXPECT_EQ(document.Project().Site, site);
    // The refused plan left the site as it was and added no second step.
    EXPECT_EQ(document.UndoStack()->count(), 1);
}

} // namespace
