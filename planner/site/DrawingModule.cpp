// The drawings module (see DrawingModule.h): built on its own, linking
// Qt Svg and Qt Pdf.
#include "planner/site/DrawingModule.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Upper bound on either side of an SVG's size in its own units; a larger size is rejected before
// any image is allocated.
constexpr double MaxUnits = 1e9;

bool fail(QString* error, const QString& why)
{
    *error = why;
    return false;
}

// Only scales down and keeps the aspect ratio, so the longer side is at most maxSide and each side
// is at least 1 pixel: 2000 x 1000 units at maxSide 1000 give 1000 x 500, while 300 x 200 stays
// 300 x 200.
QSize drawnSize(const QSizeF& units, int maxSide)
{
    const double longer = std::max(units.width(), units.height());
    const double scale = longer > maxSide ? maxSide / longer : 1.0;
    return QSize(std::max(1, int(std::lround(units.width() * scale))),
                 std::max(1, int(std::lround(units.height() * scale))));
}

bool decodeSvg(const QByteArray& bytes, int maxSide, QImage* image, double* unitsPerPixel, QString* error)
{
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return fail(error, QStringLiteral(" is no SVG drawing that can be read"));
    QSizeF units = renderer.viewBoxF().size();
    // A drawing without a view box falls back to the renderer's default size.
    if (units.isEmpty())
        units = renderer.defaultSize();
    // Written as !(x > 0) so that NaN sizes fail along with zero and negative ones.
    if (!(units.width() > 0) || !(units.height() > 0) || units.width() > MaxUnits || units.height() > MaxUnits)
        return fail(error, QStringLiteral(" is an SVG drawing without a size"));
    const QSize size = drawnSize(units, maxSide);
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return fail(error, QStringLiteral(" is too large to draw"));
    // The white fill gives the transparent parts of the drawing a white ground.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    *image = std::move(drawn);
    *unitsPerPixel = units.width() / size.width();
    return true;
}

bool decodePdf(const QByteArray& bytes, int page, int maxSide, QImage* image, double* unitsPerPixel, int* pageCount,
               QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Loading from a device may finish later, so a local event loop waits until the status leaves
    // Loading or 30 seconds pass; the status is checked afterwards in either case.
    if (document.status() == QPdfDocument::Status::Loading) {
        QEventLoop loop;
        QObject::connect(&document, &QPdfDocument::statusChanged, &loop, [&loop](QPdfDocument::Status status) {
            if (status != QPdfDocument::Status::Loading)
                loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (document.status() != QPdfDocument::Status::Ready)
        return fail(error, QStringLiteral(" is no PDF document that can be read"));
    *pageCount = document.pageCount();
    // The page count has already been handed back, so the caller knows it even when the page asked
    // for is out of range.
    if (page < 1 || page > document.pageCount())
        return fail(error, QStringLiteral(" has no page %1 (it has %2)").arg(page).arg(document.pageCount()));
    const QSizeF points = document.pagePointSize(page - 1);
    if (!(points.width() > 0) || !(points.height() > 0))
        return fail(error, QStringLiteral(": page %1 has no size").arg(page));
    // Four pixels a point at most: an A4 landscape page of 842 x 595 points asks for 3368 x 2380,
    // which maxSide 2000 cuts to 2000 x 1413, so a pixel spans 0.421 points.
    const QSize size = drawnSize(points * 4, maxSide); // 288 dots an inch at most
    QImage drawn = document.render(page - 1, size);
    if (drawn.isNull())
        return fail(error, QStringLiteral(": page %1 could not be drawn").arg(page));
    *image = std::move(drawn);
    *unitsPerPixel = points.width() / size.width();
    return true;
}

} // namespace

extern "C" Q_DECL_EXPORT bool focimo_decode_drawing_page(const QByteArray* bytes, int kind, int page, int maxSide,
                                                         QImage* image, double* unitsPerPixel, int* pageCount,
                                                         QString* error)
{
    *pageCount = 1;
    // An SVG counts as one page; any kind other than Pdf is read as SVG, and page is then ignored.
    if (kind == int(planner::DrawingKind::Pdf))
        return decodePdf(*bytes, page, maxSide, image, unitsPerPixel, pageCount, error);
    return decodeSvg(*bytes, maxSide, image, unitsPerPixel, error);
}

extern "C" Q_DECL_EXPORT bool focimo_write_svg(QIODevice* device, const QSize* size, const QString* title,
                                               planner::DrawingModulePaint paint, void* context)
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setSize(*size);
    // A view box equal to the size makes one painter unit one SVG unit.
    svg.setViewBox(QRect(QPoint(0, 0), *size));
    svg.setTitle(*title);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    paint(&painter, context);
    // The result of ending the painter, which completes the output, is what the caller gets.
    return painter.end();
}
