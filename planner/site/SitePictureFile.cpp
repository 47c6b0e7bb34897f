/*
 * Turns a site's drawing into a picture and chooses the decoder from the bytes themselves. "%PDF-"
 * at the start means a PDF, and "<svg" within the first 4096 bytes means an SVG; the drawing
 * module draws both. Anything else goes to Qt's image reader, which is held to PNG and JPEG.
 * LoadSitePicture uses embedded bytes first; otherwise it reads the named file once the file is
 * shown to lie within the project's folder. Every refusal returns false with a message naming the
 * input, and the caller's picture changes only on success.
 */
#include "planner/site/SitePictureFile.h"

#include "planner/site/DrawingModule.h"
#include "planner/site/SitePlanFile.h"
#include "platform/shell/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace planner {

namespace {

bool failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool decodeDrawing(const QByteArray& bytes, DrawingKind kind, int page, const QString& name, SitePicture& picture,
                   QString* error)
{
    QString why;
    // SVG and PDF need the drawing module; when it cannot be loaded, its reason ends the message.
    const DrawingModuleEntries* module = LoadDrawingModule(&why);
    if (!module)
        return failed(error, name + QStringLiteral(" cannot be read: ") + why);
    SitePicture drawn;
    if (!module->Decode(&bytes, int(kind), page, MaxDrawnSidePx, &drawn.Image, &drawn.UnitsPerPixel, &drawn.PageCount,
                        &why))
        return failed(error, name + why);
    picture = std::move(drawn);
    return true;
}

bool decodePicture(const QByteArray& bytes, const QString& name, SitePicture& picture, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return failed(error, name + QStringLiteral(" is no PNG or JPEG picture, SVG drawing or PDF document"));
    // The format and size come from the header, so a picture is refused before its pixels take any
    // memory.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return failed(error, name + QStringLiteral(" is a picture without a size"));
    // Counted in 64 bits, since two int sides can multiply past an int's range: 20000 x 15000 is
    // 300 million pixels, beyond the 100 million allowed.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > MaxPicturePixels)
        return failed(error,
                      name
                          + QStringLiteral(" is too large: %1 x %2 pixels, more than %3 million")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(MaxPicturePixels / 1000000));
    double scale = 1;
    if (pixels > ShownPicturePixels) {
        // Both sides shrink by the square root of the ratio, so the area meets the target. For
        // 8000 x 6000 (48 million), the scale is about 0.8165, giving 6531 x 4898, just under 32
        // million. std::max keeps a thin picture at least one pixel wide.
        scale = std::sqrt(double(ShownPicturePixels) / double(pixels));
        reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    // A PNG is decoded whole before it is made smaller: room for the
    // largest taken, four bytes a pixel, while this one is read.
    const int limit = QImageReader::allocationLimit();
    // The limit is in megabytes and holds for the whole process. 400 million bytes come to 381 MB,
    // plus 16 gives 397 MB, unless the limit already set is higher. It is put back right after the
    // read so other readers keep theirs.
    QImageReader::setAllocationLimit(int(std::max<qint64>(limit, MaxPicturePixels * 4 / (1024 * 1024) + 16)));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    if (image.isNull())
        return failed(error, name + QStringLiteral(" cannot be read: ") + reader.errorString());
    // Original pixels per decoded pixel: 8000 / 6531 ≈ 1.225 in the example above, and 1 when not
    // reduced. A scale measured in the picture's own pixels therefore still holds.
    picture.UnitsPerPixel = double(size.width()) / image.width();
    picture.Image = std::move(image);
    return true;
}

} // namespace

bool DecodeSitePicture(const QByteArray& bytes, int page, const QString& name, SitePicture& picture, QString* error)
{
    SitePicture decoded;
    bool ok = false;
    if (bytes.startsWith("%PDF-"))
        ok = decodeDrawing(bytes, DrawingKind::Pdf, page, name, decoded, error);
    else if (QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096)).contains("<svg"))
        ok = decodeDrawing(bytes, DrawingKind::Svg, page, name, decoded, error);
    else
        ok = decodePicture(bytes, name, decoded, error);
    if (ok)
        picture = std::move(decoded);
    return ok;
}

bool LoadSitePicture(const QString& projectFile, const SiteBackground& background, SitePicture& picture, QString* error)
{
    if (!background.Embedded.isEmpty())
        return DecodeSitePicture(background.Embedded, background.Page, QStringLiteral("The embedded drawing"), picture,
                                 error);
    const QString folder = QFileInfo(projectFile).absolutePath();
    if (!IsInsideProjectFolder(background.File))
        return failed(error, background.File + QStringLiteral(" lies outside the project's folder"));
    const QString path = QDir(folder).filePath(background.File);
    // Within the folder by name, and by where its links lead.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, which skips this check and leaves
    // the read to report it. The added '/' keeps a sibling folder such as /plans2 from passing for
    // /plans.
    if (!real.isEmpty() && !realFolder.isEmpty() && !real.startsWith(realFolder + u'/'))
        return failed(error, path + QStringLiteral(" leads outside the project's folder"));
    QByteArray bytes;
    QString why;
    if (!shell::ReadRegularFile(path, MaxBackgroundFileBytes, bytes, &why))
        return failed(error, shell::NamedReason(path, why));
    if (bytes.size() > MaxBackgroundFileBytes)
        return failed(error, path + QStringLiteral(" is too large: more than %1 MB").arg(MaxBackgroundFileBytes >> 20));
    return DecodeSitePicture(bytes, background.Page, path, picture, error);
}

} // namespace planner
