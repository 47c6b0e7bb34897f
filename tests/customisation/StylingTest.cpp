/*
 * Tests colour styling: luminance shifts in the HLS model, the colour schemes that TLumCustom
 * derives from two base colours for XiButtons and XiPanels, and the title colours of gradient
 * panels. Each window is a TForm whose child widgets are created through Qt parenting, so
 * destroying the form frees them. Styling with a form affects only that form's controls, including
 * nested ones, while a null form reaches every window with a non-empty object name.
 */
#include "customisation/ColorShift.h"
#include "customisation/LumCustom.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/XiButton.h"
#include "platform/vcl/XiPanel.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Luminance on the scale used by ColorRGBToHLS, where white is 240.
int luminance(const QColor& c)
{
    return ColorRGBToHLS(c).Luminance;
}

TEST(LuminanceShift, TurnsRoundAtWhiteAndBlack)
{
    // When L + delta leaves 0..240 the shift turns round: a light colour moves to L - |delta| and
    // a dark one to L + |delta|, clamped to 0..240; for example, L 202 with +60 gives 262, which
    // is out of range, so the result is 202 - 60 = 142.
    struct Case {
        QColor color;
        int delta;
        int expected; // luminance the result is made with
    } const cases[] = {
        {QColor(255, 255, 255), 20, 220}, // past white: darker instead
        {QColor(0, 0, 0), -30, 30}, // past black: lighter instead
        {QColor(0, 0, 0), 20, 20},
        {QColor(255, 255, 255), -20, 220},
        {QColor(128, 64, 32), 20, 75 + 20}, // L of this colour is 75
        {QColor(128, 64, 32), -200, 240}, // dark half: turns round upwards, at most white
        {QColor(128, 64, 32), -100, 75 + 100},
        {QColor(230, 210, 200), 60, 202 - 60}, // L 202, light half: turns round downwards
        {QColor(230, 210, 200), -240, 0}, // light half past black: black
        {QColor(20, 20, 20), 240, 240}, // dark half past white: white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.name().toStdString() + " " + std::to_string(c.delta));
        THLSColor hls = ColorRGBToHLS(c.color);
        const QColor shifted = ShiftLuminance(c.color, c.delta);
        hls.Luminance = c.expected;
        // Rebuilding the colour from the original hue and saturation with the expected luminance
        // must give exactly the shifted colour.
        EXPECT_EQ(shifted, ColorHLSToRGB(hls)) << "hue and saturation kept";
        EXPECT_NEAR(luminance(shifted), c.expected, 1) << "within the model's rounding";
    }
    // Pins the two sample luminances that the cases above are built on.
    EXPECT_EQ(luminance(QColor(128, 64, 32)), 75);
    EXPECT_EQ(luminance(QColor(230, 210, 200)), 202);
}

// Deltas outside -240..240 behave as if clamped to that range.
TEST(LuminanceShift, DeltasBeyond240ActAs240)
{
    for (const QColor c : {QColor(10, 200, 30), QColor(255, 255, 255), QColor(0, 0, 0), QColor(90, 90, 200)}) {
        EXPECT_EQ(ShiftLuminance(c, 300), ShiftLuminance(c, 240)) << c.name().toStdString();
        EXPECT_EQ(ShiftLuminance(c, -1000), ShiftLuminance(c, -240)) << c.name().toStdString();
    }
}

TEST(LuminanceShift, ColoursSurviveTheRoundTripThroughTheModel)
{
    // Converting to HLS and back rounds, so each channel may move by up to 2.
    for (const QColor c : {QColor(255, 0, 0), QColor(0, 128, 0), QColor(30, 60, 200), QColor(128, 128, 128)}) {
        const QColor back = ColorHLSToRGB(ColorRGBToHLS(c));
        EXPECT_NEAR(back.red(), c.red(), 2);
        EXPECT_NEAR(back.green(), c.green(), 2);
        EXPECT_NEAR(back.blue(), c.blue(), 2);
    }
}

// The raw pointers belong to form through Qt parenting and are deleted with it.
struct Window {
    std::unique_ptr<TForm> form;
    TXiButton* top;
    TXiButton* nested;
    TXiPanel* panel;
};

Window makeWindow(const QString& name)
{
    Window w;
    w.form = std::make_unique<TForm>();
    w.form->setObjectName(name);
    w.top = new TXiButton(w.form.get());
    w.top->setObjectName(QStringLiteral("XiButton1"));
    auto* holder = new TPanel(w.form.get());
    holder->setObjectName(QStringLiteral("Panel1"));
    // This button sits inside a panel, so styling must walk grandchildren as well as direct
    // children.
    w.nested = new TXiButton(holder);
    w.nested->setObjectName(QStringLiteral("XiButton2"));
    w.panel = new TXiPanel(w.form.get());
    w.panel->setObjectName(QStringLiteral("XiPanel1"));
    return w;
}

// Every derived colour in the scheme is L, D, or a luminance shift of one of them; the text colour
// and other windows stay as they were.
TEST(ControlStyling, ButtonsOfTheWindowGetTheSchemeOfTwoColours)
{
    TLumCustom custom;
    Window w = makeWindow(QStringLiteral("StyledForm"));
    Window other = makeWindow(QStringLiteral("OtherForm"));
    const QColor untouched = other.top->Color(TXiButton::ColorFace);
    const QColor text = w.top->Color(TXiButton::TextColor);
    const QColor L(200, 220, 240), D(40, 60, 120);
    custom.StyleXIButtons(w.form.get(), 6, L, D);

    const struct {
        TXiButton::TXiColor property;
        QColor expected;
    } table[] = {
        {TXiButton::ColorFace, L},
        {TXiButton::ColorGrad, D},
        {TXiButton::ColorDark, ShiftLuminance(D, -20)},
        {TXiButton::ColorLight, ShiftLuminance(L, 20)},
        {TXiButton::ColorBorder, ShiftLuminance(D, -60)},
        {TXiButton::ColorFocusRect, ShiftLuminance(D, 10)},
        {TXiButton::OverColorFace, ShiftLuminance(L, 30)},
        {TXiButton::OverColorGrad, ShiftLuminance(D, 30)},
        {TXiButton::OverColorDark, ShiftLuminance(D, 10)},
        {TXiButton::OverColorLight, ShiftLuminance(L, 50)},
        {TXiButton::OverColorBorder, ShiftLuminance(D, -60)},
        {TXiButton::DownColorFace, ShiftLuminance(L, -30)},
        {TXiButton::DownColorGrad, ShiftLuminance(D, -30)},
        {TXiButton::DownColorDark, L},
        {TXiButton::DownColorLight, ShiftLuminance(D, -50)},
        {TXiButton::DownColorBorder, ShiftLuminance(D, -60)},
        {TXiButton::DisabledColorFace, D},
        {TXiButton::DisabledColorGrad, D},
        {TXiButton::DisabledColorDark, ShiftLuminance(D, -20)},
        {TXiButton::DisabledColorLight, ShiftLuminance(D, -20)},
        {TXiButton::DisabledColorBorder, ShiftLuminance(D, -60)},
    };
    for (TXiButton* b : {w.top, w.nested}) {
        for (const auto& row : table)
            EXPECT_EQ(b->Color(row.property), row.expected) << b->objectName().toStdString() << " " << row.property;
        EXPECT_EQ(b->Rounded(), 6);
        EXPECT_EQ(b->Color(TXiButton::TextColor), text) << "text colours stay";
    }
    // The unstyled window keeps the default rounding of 0.
    EXPECT_EQ(other.top->Color(TXiButton::ColorFace), untouched) << "another window is not styled";
    EXPECT_EQ(other.top->Rounded(), 0);
}

TEST(ControlStyling, WithoutAWindowEveryNamedWindowOfTheApplicationIsStyled)
{
    TLumCustom custom;
    Window a = makeWindow(QStringLiteral("FirstForm"));
    Window b = makeWindow(QStringLiteral("SecondForm"));
    // An empty object name excludes this window when no form is given.
    Window unnamed = makeWindow(QString());
    const QColor before = unnamed.top->Color(TXiButton::ColorFace);
    custom.StyleXIButtons(nullptr, 4, QColor(250, 250, 250), QColor(100, 100, 100));
    for (const Window* w : {&a, &b}) {
        EXPECT_EQ(w->top->Color(TXiButton::ColorFace), QColor(250, 250, 250));
        EXPECT_EQ(w->nested->Color(TXiButton::ColorGrad), QColor(100, 100, 100));
    }
    EXPECT_EQ(unnamed.top->Color(TXiButton::ColorFace), before);

    custom.StyleXIPanel(nullptr, QColor(90, 100, 110), QColor(10, 20, 30));
    // XiPanel colour 0 takes the first colour and 1 the second; 2 is the first lightened by 30 and
    // 3 the second darkened by 30.
    EXPECT_EQ(a.panel->Color(0), QColor(90, 100, 110));
    EXPECT_EQ(b.panel->Color(1), QColor(10, 20, 30));
    EXPECT_EQ(b.panel->Color(2), ShiftLuminance(QColor(90, 100, 110), 30));
    EXPECT_EQ(b.panel->Color(3), ShiftLuminance(QColor(10, 20, 30), -30));
    // The unnamed window's panel keeps its own colours.
    EXPECT_NE(unnamed.panel->Color(0), QColor(90, 100, 110));
}

TEST(ControlStyling, GradientPanelsTakeTheTitleColours)
{
    TLumCustom custom;
    // The settings hold blue-green-red integers, so 0x0000FF is pure red after conversion.
    custom.Colors()->fColorTitleBegin = 0x0000FF; // red
    custom.Colors()->fColorTitleEnd = 0x00FF00; // green
    custom.Colors()->fColorTitleText = 0xFF0000; // blue
    TgradientPanel panel;
    custom.ChangeGradientPanel(&panel);
    EXPECT_EQ(panel.BeginColor(), QColor(255, 0, 0));
    EXPECT_EQ(panel.EndColor(), QColor(0, 255, 0));
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // grab() paints the panel now, which shows that the new colours take effect at the next
    // painting.
    const QImage image = panel.grab().toImage();
    // Row 0 holds the gradient's second colour (the first band is empty).
    EXPECT_EQ(image.pixelColor(300, 0), QColor(254, 1, 0)) << "shown at the next painting";
    // A null panel is accepted and changes nothing.
    custom.ChangeGradientPanel(nullptr); // nothing to colour
}

} // namespace
