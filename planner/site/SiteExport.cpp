/*
 * Draws a site plan page, the plan with its legend in a strip beneath it, and exports that page as
 * SVG or PNG. PaintSitePage sizes the legend first and gives the plan the remaining height.
 * ExportSitePlan picks the format by the path's suffix and draws the whole page into memory. Only
 * then does it hand the bytes to shell::ReplaceFile, reporting any failure in *error.
 */
#include "planner/site/SiteExport.h"

#include "planner/site/DrawingModule.h"
#include "platform/shell/AtomicFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

namespace planner {

void PaintSitePage(QPainter& painter, const QRectF& area, const SiteDrawing& drawing, const DrawingStyle& style)
{
    const std::vector<LegendItem> legend = SiteLegend(drawing, style);
    // The legend is laid out 16 px narrower than the page, 8 px on each side, and given 12 px of
    // extra height. The plan takes what remains, at least 1 px.
    const double legendHeight = LegendHeight(legend, area.width() - 16, style.Font) + 12;
    const QRectF plan(area.left(), area.top(), area.width(), std::max(area.height() - legendHeight, 1.0));
    PaintSite(painter, SiteViewport::Showing(plan, drawing), drawing, style);
    painter.save();
    painter.fillRect(QRectF(area.left(), plan.bottom(), area.width(), legendHeight), style.Colours.Paper);
    PaintLegend(painter, QRectF(area.left() + 8, plan.bottom() + 6, area.width() - 16, legendHeight - 6), legend,
                style);
    painter.restore();
}

bool ExportSitePlan(const QString& path, const SiteDrawing& drawing, const DrawingStyle& style, QString* error,
                    QSize size)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (suffix == u"svg") {
        QString why;
        const DrawingModuleEntries* module = LoadDrawingModule(&why);
        struct Page {
            const QRectF& Area;
            const SiteDrawing& Drawing;
            const DrawingStyle& Style;
        } page{area, drawing, style};
        // A captureless lambda converts to a plain function pointer, so the page travels through
        // the void* context. Its references hold only for the WriteSvg call.
        const auto paint = [](QPainter* painter, void* context) {
            const Page& p = *static_cast<const Page*>(context);
            PaintSitePage(*painter, p.Area, p.Drawing, p.Style);
        };
        const QString title = QFileInfo(path).completeBaseName();
        if (!module || !module->WriteSvg(&buffer, &size, &title, paint, &page)) {
            if (error)
                *error = path + QStringLiteral(" could not be written: ")
                    + (why.isEmpty() ? QStringLiteral("the drawing could not be made") : why);
            return false;
        }
    } else if (suffix == u"png") {
        // Drawn at twice the pixels with a device pixel ratio of 2, the page keeps its logical
        // size at double resolution.
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(style.Colours.Paper);
        {
            // The painter is scoped so that it ends before the image is saved.
            QPainter painter(&image);
            PaintSitePage(painter, area, drawing, style);
        }
        image.save(&buffer, "png");
    } else {
        if (error)
            *error = path + QStringLiteral(" could not be written: a plan is exported as .png or .svg");
        return false;
    }
    QString why;
    // The file is written only here, after the page is complete in memory, so the earlier failures
    // leave an existing file untouched.
    if (!shell::ReplaceFile(path, bytes, &why)) {
        if (error)
            *error = path + QStringLiteral(" could not be written: ") + why;
        return false;
    }
    return true;
}

} // namespace planner
