#pragma once

// Input quoted in a message, made harmless for a terminal: a control
// character copied to standard error as it is (ESC, BEL, a carriage return)
// can clear the screen, retitle the window or hide the rest of the line.
// C0 controls and DEL become \xHH, C1 controls (U+0080 to U+009F, which
// some terminals obey as ESC sequences) \u00HH; everything else, invalid
// UTF-8 included, is kept.

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace textescape {

std::string EscapeControls(std::string_view utf8);
QString EscapeControls(QStringView text);

} // namespace textescape
