#pragma once

#include <QImage>
#include <QPixmap>

// The window's pictures: the five scenario pictures (80 x 65), the three
// contact icons (16 x 16) and the application icon "ICON1" (32 x 32).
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

// The baked pictures.
QPixmap Picture(Scenario scenario);
QPixmap ApplicationIcon();

// The drawing behind them (needs a GUI application object for the text).
QImage Draw(Scenario scenario);
QImage DrawApplicationIcon(int size = 32);

} // namespace ScenarioPictures
