#pragma once

#include <QImage>
#include <QPixmap>

// The window's pictures: the five scenario pictures (80 x 65), the three
// contact icons (16 x 16) and the application icon "ICON1" (32 x 32), in
// logical pixels.
//
// They are drawn in code (Draw...), and the build bakes what that drawing
// gives into the program as pixel data (Picture, ApplicationIcon), so that
// the start pays nothing for drawing them.
namespace ScenarioPictures {

enum Scenario {
    Group,
    Person,
    Face,
    Details,
    Plate,
    MailIcon,
    PhoneIcon,
    WebIcon
};
inline constexpr Scenario AllPictures[] = {Group, Person, Face, Details, Plate, MailIcon, PhoneIcon, WebIcon};

// The picture for a screen of that device pixel ratio: the baked one at
// scale 1 and 2 (a pixmap of twice the pixels, drawn at that size), drawn
// for the screen at any other scale. Its logical size is the same at every
// scale.
QPixmap Picture(Scenario scenario, qreal devicePixelRatio = 1);
// The baked picture at scale 1 or 2.
QPixmap Baked(Scenario scenario, int scale);
QPixmap ApplicationIcon();

// The drawing behind them (needs a GUI application object for the text), at
// a scale of 0.25 to 16 (anything else draws at 1): an image of that many
// times the pixels with that device pixel ratio.
QImage Draw(Scenario scenario, qreal scale = 1);
QImage DrawApplicationIcon(int size = 32);

} // namespace ScenarioPictures
