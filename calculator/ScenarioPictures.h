#pragma once

#include <QPixmap>

// The window's pictures, drawn in code so that they stay sharp and need no
// image files: the five scenario pictures (80 x 65), the three contact icons
// (16 x 16) and the application icon "ICON1".
namespace ScenarioPictures {

enum Scenario { Group, Person, Face, Details, Plate, MailIcon, PhoneIcon, WebIcon };

QPixmap Picture(Scenario scenario);
QPixmap ApplicationIcon(int size = 32);

} // namespace ScenarioPictures
