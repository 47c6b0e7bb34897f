#pragma once

// The site plan as a picture for other programs: PNG (twice the pixels of
// its size, for print and high-density screens) or SVG (vector, the drawing
// under the plan embedded as a picture), chosen by the file's suffix. The
// whole plan fits in, with its legend below. Written as every file the
// program replaces (shell::ReplaceFile).

#include "planner/site/SitePainter.h"

#include <QSize>
#include <QString>

namespace planner {

inline constexpr QSize SiteExportSize{1200, 900};

// False with the reason (naming the file) in *error.
bool ExportSitePlan(const QString& path, const SiteDrawing& drawing, const DrawingStyle& style,
                    QString* error = nullptr, QSize size = SiteExportSize);

// Paints the whole plan and its legend into area (the report's page too).
void PaintSitePage(QPainter& painter, const QRectF& area, const SiteDrawing& drawing, const DrawingStyle& style);

} // namespace planner
