/*
 * Tests TMyTrackBar's position, range, tick and key and mouse handling, counting its Change
 * signals with a QSignalSpy. The fixture raises Max to 100 and then clears the spy, so each
 * fixture test starts on the range 0..100 with no recorded signals. SetPosition clamps into the
 * range and fires only when the value moves, while SetPositionOnly moves without firing. Bounds
 * that would invert the range are refused, and narrowing the range drags the position along and
 * fires.
 */
#include "calculator/MyTrackBar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TrackBarTest : ::testing::Test {
    TMyTrackBar bar;
    // Members are built in declaration order, so bar exists before the spy connects to it.
    QSignalSpy changes{&bar, &TMyTrackBar::Change};
    void SetUp() override
    {
        bar.SetMax(100);
        // Clearing here makes every fixture test count from zero, whatever SetMax(100) emitted.
        changes.clear();
    }
};

TEST_F(TrackBarTest, PositionIsClampedAndFiresOnlyOnChange)
{
    // 150 clamps to Max 100 and fires once; 100 again moves nothing; -5 clamps to Min 0 and fires
    // the second time.
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(bar.value(), 100);
    EXPECT_EQ(changes.count(), 1);
    bar.SetPosition(100);
    EXPECT_EQ(changes.count(), 1);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(TrackBarTest, PositionOnlyMovesSilently)
{
    bar.SetPositionOnly(40);
    EXPECT_EQ(bar.Position(), 40);
    EXPECT_EQ(bar.value(), 40);
    bar.SetPosition(40);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(TrackBarTest, BoundsThatWouldInvertTheRangeAreIgnored)
{
    TMyTrackBar fresh;
    // A fresh bar spans 0..10, so Max -1 would fall below Min and Min 11 would rise above Max;
    // both calls leave the bounds as they were.
    fresh.SetMax(-1);
    EXPECT_EQ(fresh.Max(), 10);
    fresh.SetMin(11);
    EXPECT_EQ(fresh.Min(), 0);
}

TEST_F(TrackBarTest, NarrowingTheRangeMovesThePositionAndFires)
{
    bar.SetPosition(80);
    changes.clear();
    // Position 80 lies beyond the new Max of 50, so it is pulled to 50 and that move fires once.
    bar.SetMax(50);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(changes.count(), 1);
    bar.SetMin(60); // above Max: ignored
    EXPECT_EQ(bar.Min(), 0);
}

TEST(TrackBar, DefaultsAndOrientationSwap)
{
    TMyTrackBar bar;
    EXPECT_EQ(bar.size(), QSize(150, 45));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.LineSize(), 1);
    EXPECT_EQ(bar.PageSize(), 2);
    EXPECT_EQ(bar.ThumbLength(), 20);
    EXPECT_EQ(bar.TickStyle(), TMyTrackBar::tsAuto);
    bar.SetOrientation(TMyTrackBar::trVertical);
    EXPECT_EQ(bar.size(), QSize(45, 150));
    EXPECT_EQ(bar.orientation(), Qt::Vertical);

    TMyTrackBar loading;
    // While loading, the orientation change keeps the 150x45 size instead of swapping it to
    // 45x150.
    loading.SetLoading(true);
    loading.SetOrientation(TMyTrackBar::trVertical);
    EXPECT_EQ(loading.size(), QSize(150, 45));
}

TEST(TrackBar, AutomaticTicksStopAboveTheLimitAndStyleChangesRebuild)
{
    TMyTrackBar bar;
    bar.SetMax(20);
    bar.SetFrequency(5);
    EXPECT_EQ(bar.VisibleTicks(), QList<int>({0, 5, 10, 15, 20}));
    const int rebuilds = bar.RebuildCount();
    // At frequency 5, the range 0..20000 would need 4001 ticks, so the automatic ones vanish, and
    // the change costs exactly one rebuild.
    bar.SetMax(20000);
    EXPECT_EQ(bar.RebuildCount(), rebuilds + 1);
    EXPECT_TRUE(bar.VisibleTicks().isEmpty());
    bar.SetTick(7);
    EXPECT_EQ(bar.VisibleTicks(), QList<int>({7}));
    bar.SetTickStyle(TMyTrackBar::tsNone);
    EXPECT_EQ(bar.RebuildCount(), rebuilds + 2);
    EXPECT_TRUE(bar.VisibleTicks().isEmpty());
    bar.SetPosition(300);
    EXPECT_EQ(bar.value(), 300) << "a rebuild keeps the position";
}

TEST_F(TrackBarTest, UserInputFiresOnlyWhenThePositionMoves)
{
    bar.show();
    bar.setFocus();
    // Right steps by LineSize 1 (0 to 1), PageUp by PageSize 2 (1 to 3), Home goes to 0; the
    // second Home moves nothing, so the count stays at 3.
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.Position(), 1);
    EXPECT_EQ(changes.count(), 1);
    QTest::keyClick(&bar, Qt::Key_PageUp);
    EXPECT_EQ(bar.Position(), 3);
    QTest::keyClick(&bar, Qt::Key_Home);
    QTest::keyClick(&bar, Qt::Key_Home); // already at the start
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(TrackBarTest, ADragThatEndsWhereItStartedFiresNothing)
{
    bar.resize(150, 45);
    bar.show();
    // Press and release on the same point, with no move between them.
    const QPoint thumb = bar.rect().center();
    bar.SetPositionOnly(50);
    changes.clear();
    QTest::mousePress(&bar, Qt::LeftButton, {}, thumb);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, thumb);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
