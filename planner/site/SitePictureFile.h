#pragma once

// Loading the drawing under a site plan: a PNG or JPEG picture, an SVG
// drawing or a page of a PDF, from the file the project names (relative to
// its folder) or from the bytes embedded in it. Which it is, the bytes say,
// not the name. The file is opened as every file the program opens by name
// (no FIFO, device or folder; shell::ReadRegularFile), and what it holds is
// checked before memory is spent on it: a picture's size is read from its
// header and refused beyond MaxPicturePixels; a vector drawing is drawn
// into a picture at most MaxDrawnSidePx on its longer side. A large picture
// is decoded at a reduced size (JPEG decodes that fast), at most
// ShownPicturePixels, which a screen needs: UnitsPerPixel keeps the
// drawing's own units for the scale.

#include "planner/site/SitePainter.h"

#include <QString>

namespace planner {

inline constexpr qint64 MaxBackgroundFileBytes = 256LL * 1024 * 1024;
inline constexpr qint64 MaxPicturePixels = 100LL * 1000 * 1000;
inline constexpr qint64 ShownPicturePixels = 32LL * 1000 * 1000;
inline constexpr int MaxDrawnSidePx = 4096;

// projectFile: the project's own path, whose folder the background's path
// is relative to. False with the reason, naming the file, in *error.
bool LoadSitePicture(const QString& projectFile, const SiteBackground& background, SitePicture& picture,
                     QString* error = nullptr);

// The same for bytes already read (an embedded drawing, or a file's); name
// is what the messages call them.
bool DecodeSitePicture(const QByteArray& bytes, int page, const QString& name, SitePicture& picture,
                       QString* error = nullptr);

} // namespace planner
