// The calculator on a screen of twice the pixel density that is too small
// for it at that scale (the offscreen screen, 800 x 600 pixels, is 400 x 300
// at scale 2): the window fits the screen, its contents scroll so that the
// plan button can still be reached, and its pictures have twice the pixels.
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/SpeedButton.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

FOCIMO_CHILD_ROLE(calculatorOnASmallDenseScreen)
{
    TVodiDivovavezoForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QScreen* screen = form.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(form.devicePixelRatioF(), 2);
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(form.frameGeometry()))
        << "window " << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " on a screen of "
        << area.width() << "x" << area.height();
    auto* scroll = form.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Tab to the plan button brings it into view.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ButtonPlan->setFocus();
    scroll->ensureWidgetVisible(form.ButtonPlan);
    const QRect button(form.ButtonPlan->mapTo(&form, QPoint(0, 0)), form.ButtonPlan->size());
    EXPECT_TRUE(form.rect().contains(button));
    // The pictures are drawn for the screen.
    EXPECT_EQ(form.Image3->pixmap().devicePixelRatio(), 2);
    EXPECT_EQ(form.Image3->pixmap().size(), QSize(160, 130));
    testsupport::SayToParent("checked");
}

TEST(CalculatorScreenMultiProcess, OnASmallScreenAtScaleTwoTheWindowFitsAndScrolls)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    auto child = testsupport::StartChild(QStringLiteral("calculatorOnASmallDenseScreen"), {}, env);
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_TRUE(child->readAllStandardOutput().contains("checked"));
    EXPECT_EQ(child->exitCode(), 0);
}

} // namespace
