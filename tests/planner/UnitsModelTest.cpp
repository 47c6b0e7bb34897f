// Lengths in metres or feet: numbers as typed in either decimal mark, and
// a plan shown in feet, whose cells read and take feet while the document
// keeps metres, and whose change of unit computes nothing again.
#include "PlanSamples.h"
#include "planner/drawings/DrawingStyle.h"
#include "planner/model/PlanDocument.h"
#include "planner/model/PlanTableModel.h"
#include "planner/model/Units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace planner;

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

TEST(UnitsModel, NumbersAreReadWithTheLocalesMarkOrTheDot)
{
    const struct {
        const QLocale* locale;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {&English, "12.5", 12.5},
        {&English, " 7 ", 7},
        {&English, "-3.25", -3.25},
        {&English, "+4", 4},
        {&English, ".5", 0.5},
        {&English, "12,5", std::nullopt}, // a comma is no decimal mark here
        {&English, "1,000", std::nullopt},
        {&English, "1.000.5", std::nullopt},
        {&English, "1e3", std::nullopt},
        {&English, "", std::nullopt},
        {&English, "-", std::nullopt},
        {&English, "12 m", std::nullopt},
        {&German, "12,5", 12.5},
        {&German, "12.5", 12.5}, // the dot as well
        {&German, "1.000,5", std::nullopt},
        {&German, "1,2,3", std::nullopt},
    };
    for (const auto& c : cases) {
        QString why;
        const auto value = ParseNumber(QString::fromUtf8(c.text), &why, *c.locale);
        EXPECT_EQ(value, c.value) << c.text << " in " << c.locale->name().toStdString();
        EXPECT_EQ(why.isEmpty(), c.value.has_value()) << c.text;
    }
}

TEST(UnitsModel, LengthsCarryTheirUnitOrThePlans)
{
    EXPECT_EQ(ParseLength(QStringLiteral("40"), LengthUnit::Foot, nullptr, English), 40 * 0.3048);
    EXPECT_EQ(ParseLength(QStringLiteral("40 ft"), LengthUnit::Metre, nullptr, English), 40 * 0.3048);
    EXPECT_EQ(ParseLength(QStringLiteral("12,5FT"), LengthUnit::Metre, nullptr, German), 12.5 * 0.3048);
    EXPECT_EQ(ParseLength(QStringLiteral("3 m"), LengthUnit::Foot, nullptr, English), 3.0);
    EXPECT_EQ(ParseLength(QStringLiteral("3"), LengthUnit::Metre, nullptr, English), 3.0);
    EXPECT_FALSE(ParseLength(QStringLiteral("ft"), LengthUnit::Metre, nullptr, English));

    EXPECT_EQ(FormatLength(12.5, LengthUnit::Metre, 1, true, English), "12.5 m");
    EXPECT_EQ(FormatLength(12.5, LengthUnit::Foot, 1, true, English), "41.0 ft");
    EXPECT_EQ(FormatLength(3048, LengthUnit::Foot, 2, false, German), "10000,00");
    EXPECT_EQ(FormatNumber(1234.56, 1, English), "1234.6"); // no thousands separator: it reads back
    EXPECT_EQ(FormatNumber(-0.04, 1, English), "0.0");
    EXPECT_EQ(FormatNumber(-0.06, 1, English), "-0.1");
    EXPECT_EQ(FormatShort(12.50, 2, English), "12.5");
    EXPECT_EQ(FormatShort(12.0, 2, German), "12");
    EXPECT_EQ(FormatShort(0.004, 2, English), "0");
    EXPECT_EQ(ToUnit(FromUnit(41.01, LengthUnit::Foot), LengthUnit::Foot), 41.01);

    // Densities follow the unit: px/m whole, px/ft to a tenth.
    EXPECT_EQ(FormatDensity(250, LengthUnit::Metre, true, English), "250 px/m");
    EXPECT_EQ(FormatDensity(250, LengthUnit::Foot, true, English), "76.2 px/ft");
    EXPECT_EQ(FormatDensity(25, LengthUnit::Foot, false, German), "7,6");
    DrawingStyle style;
    EXPECT_EQ(style.DensityText(62.5), "62.5 px/m");
    style.Lengths = LengthFormat::Feet();
    EXPECT_EQ(style.DensityText(250), "76.2 px/ft");
}

TEST(UnitsModel, APlanInFeetShowsAndTakesFeetAndComputesNothingAgain)
{
    PlanDocument document;
    PlanTableModel model(&document);
    PlanProject project;
    project.Cameras = plansamples::variedCameras();
    document.Reset(project);
    const auto text = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
    const std::int64_t evaluations = document.Evaluations();

    ASSERT_TRUE(document.SetUnit(LengthUnit::Foot));
    EXPECT_EQ(document.Evaluations(), evaluations);
    EXPECT_EQ(model.headerData(ColDistance, Qt::Horizontal).toString(), "Distance (ft)");
    EXPECT_EQ(model.headerData(ColScene, Qt::Horizontal).toString(), "Scene (ft)");
    EXPECT_EQ(model.headerData(ColFocal, Qt::Horizontal).toString(), "Focal length (mm)");
    // The gate: 15 m from a 4 m mast, 29.6 m x 16.7 m wide open.
    EXPECT_EQ(text(0, ColDistance), "49.21");
    EXPECT_EQ(text(0, ColMountingHeight), "13.12");
    EXPECT_EQ(text(0, ColObjectHeight), "5.58");
    EXPECT_EQ(text(0, ColScene), "97.2 \u00D7 54.7 / 22.7 \u00D7 12.8");
    EXPECT_EQ(text(0, ColBlind), "17.1 / 45.7");
    // Densities per foot: 86 and 370 px/m.
    EXPECT_EQ(model.headerData(ColDensity, Qt::Horizontal).toString(), "Density (px/ft)");
    EXPECT_EQ(text(0, ColDensity), "26.2 / 112.8");
    EXPECT_EQ(text(0, ColFocal), "2.8 / 12.0");

    // Typed feet are stored as metres, exactly.
    ASSERT_TRUE(model.setData(model.index(0, ColDistance), QStringLiteral("50")));
    EXPECT_EQ(*document.Camera(0).Spec.DistanceM, 50 * 0.3048);
    ASSERT_TRUE(model.setData(model.index(0, ColMountingHeight), QStringLiteral("5 m")));
    EXPECT_EQ(document.Camera(0).Spec.Mounting->HeightM, 5.0);
    // The hall's camera hangs nowhere: 1 m at least, in feet.
    EXPECT_FALSE(model.setData(model.index(1, ColDistance), QStringLiteral("3")));
    EXPECT_EQ(model.LastError(), "the distance must be from 3.28 to 3277.56 ft");
    EXPECT_FALSE(model.setData(model.index(0, ColDistance), QStringLiteral("-1")));
    EXPECT_EQ(model.LastError(), "the distance must be from 0 to 3277.56 ft");
    // The rounded text typed again keeps the metres as they were.
    const double yard = *document.Camera(2).Spec.DistanceM;
    ASSERT_TRUE(model.setData(model.index(2, ColDistance), text(2, ColDistance)));
    EXPECT_EQ(*document.Camera(2).Spec.DistanceM, yard);

    // The unit is an undo step of its own; undoing it computes nothing.
    const std::int64_t before = document.Evaluations();
    document.UndoStack()->undo();
    document.UndoStack()->undo();
    document.UndoStack()->undo();
    EXPECT_EQ(document.Unit(), LengthUnit::Metre);
    EXPECT_EQ(text(0, ColDistance), "15");
    EXPECT_EQ(text(0, ColDensity), "86 / 370");
    EXPECT_EQ(model.headerData(ColDensity, Qt::Horizontal).toString(), "Density (pix/m)");
    EXPECT_EQ(document.Evaluations(), before + 2);
}

} // namespace
