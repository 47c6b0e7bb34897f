#pragma once

#include <QString>

namespace shell {

// Opens a web or mail link (http, https, mailto) with the desktop's handler,
// never through a command shell. Other schemes are refused: links come from
// customisation files.
bool OpenLink(const QString& url);

} // namespace shell
