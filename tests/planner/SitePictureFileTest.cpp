// The drawing under a site plan, loaded from a project's folder or from the
// project itself: each kind it may be, and each file it must refuse before
// it spends memory or time on it.
#include "planner/site/SitePictureFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using planner::SiteBackground;
using planner::SitePicture;

// Encodes the image with Qt's writer for the given format into a byte array in memory, so the
// bytes are a real PNG or JPEG file without a round trip to disk.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The ASSERT only leaves this helper when the file can't be opened, so the calling test goes on
// and fails later at the load.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A background given only by a file name relative to the project's folder, with every other member
// left at its default.
SiteBackground file(const QString& name)
{
    SiteBackground b;
    b.File = name;
    return b;
}

// Bitwise CRC-32 as PNG chunks carry it: start from all ones, shift the reflected polynomial in
// once per bit and invert at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real small PNG whose header says it is width x height.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // Starts from a genuine 2 x 2 PNG, so everything but the two header numbers stays a valid
    // file.
    QByteArray png = encoded(QImage(2, 2, QImage::Format_RGB32), "png");
    // PNG stores integers big-endian: the most significant byte goes first, at the lowest offset.
    const auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(v >> (24 - 8 * i));
    };
    put(16, width); // IHDR's data starts after the signature (8), length (4) and type (4)
    put(20, height);
    // The IHDR checksum covers the chunk type and its 13 data bytes, 4 + 13 = 17 bytes from offset
    // 12, and sits right after them at 8 + 4 + 4 + 13 = 29; recomputed, only the claimed size is
    // wrong.
    put(29, crc32(png.mid(12, 17)));
    return png;
}

TEST(SitePictureFileTest, EachKindOfDrawingLoads)
{
    QTemporaryDir dir;
    // The project file need not exist: only its folder is used, to resolve the drawing's relative
    // name.
    const QString project = dir.filePath(QStringLiteral("site.focimo-plan.json"));
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("drawings")));
    write(dir.filePath(QStringLiteral("drawings/site.png")), encoded(small, "png"));
    SitePicture picture;
    QString error;
    ASSERT_TRUE(planner::LoadSitePicture(project, file(QStringLiteral("drawings/site.png")), picture, &error))
        << error.toStdString();
    EXPECT_EQ(picture.Image.size(), QSize(300, 200));
    // A picture decoded at its full size keeps one unit per pixel.
    EXPECT_EQ(picture.UnitsPerPixel, 1);
    EXPECT_EQ(picture.Image.pixelColor(10, 10), QColor(Qt::blue));

    // A JPEG larger than a screen needs is decoded smaller; its units stay
    // the picture's pixels.
    QImage large(7000, 5000, QImage::Format_RGB32);
    // 7000 x 5000 is 35 million pixels, so it is decoded smaller; width times UnitsPerPixel still
    // gives 7000, so points in the drawing's units keep their places.
    large.fill(Qt::gray);
    write(dir.filePath(QStringLiteral("large.jpg")), encoded(large, "jpeg"));
    ASSERT_TRUE(planner::LoadSitePicture(project, file(QStringLiteral("large.jpg")), picture, &error))
        << error.toStdString();
    EXPECT_LE(qint64(picture.Image.width()) * picture.Image.height(), planner::ShownPicturePixels);
    EXPECT_NEAR(picture.Image.width() * picture.UnitsPerPixel, 7000, 1e-6);

    // SVG: its view box is its units.
    write(dir.filePath(QStringLiteral("plan.svg")),
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 800 600" width="80mm" height="60mm">)"
          R"(<rect x="0" y="0" width="800" height="600" fill="#00ff00"/></svg>)");
    // The SVG is 80 mm wide, yet the picture is 800 x 600: the size comes from the view box, not
    // the physical width.
    ASSERT_TRUE(planner::LoadSitePicture(project, file(QStringLiteral("plan.svg")), picture, &error))
        << error.toStdString();
    EXPECT_EQ(picture.Image.size(), QSize(800, 600));
    EXPECT_EQ(picture.Image.pixelColor(400, 300), QColor(Qt::green));

    // A page of a PDF, in points.
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
    {
        // In its own block, so the painter and writer are destroyed and the PDF is finished on
        // disk before it is loaded.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 1000, 1000), Qt::red);
    }
    SiteBackground page = file(QStringLiteral("plan.pdf"));
    ASSERT_TRUE(planner::LoadSitePicture(project, page, picture, &error)) << error.toStdString();
    // A4 is 210 mm wide: 210 / 25.4 x 72 = 595.3 points.
    EXPECT_NEAR(picture.Image.width() * picture.UnitsPerPixel, 595.3, 0.5) << "A4 is 595 points wide";
    page.Page = 2;
    EXPECT_FALSE(planner::LoadSitePicture(project, page, picture, &error));
    EXPECT_EQ(error, pdf + QStringLiteral(" has no page 2 (it has 1)"));

    // Embedded in the project: the same, without a file.
    SiteBackground embedded;
    // No file name at all; the project path is still passed but not needed.
    embedded.Embedded = encoded(small, "png");
    ASSERT_TRUE(planner::LoadSitePicture(project, embedded, picture, &error)) << error.toStdString();
    EXPECT_EQ(picture.Image.size(), QSize(300, 200));
}

TEST(SitePictureFileTest, WhatIsNoDrawingOfThisProjectIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString project = dir.filePath(QStringLiteral("site.focimo-plan.json"));
    // A valid PNG in another folder, so its refusal can only rest on where it lies.
    write(elsewhere.filePath(QStringLiteral("secret.png")), encoded(QImage(4, 4, QImage::Format_RGB32), "png"));
    // A link inside the project's folder pointing out of it: its name looks inside, its target
    // isn't.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.filePath(QStringLiteral("secret.png"))).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("link.png"))).constData()),
              0);
    // Opening a FIFO for reading blocks until a writer appears, which is why each case is timed
    // below.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.png")));
    write(dir.filePath(QStringLiteral("notes.png")), "these are notes, not a picture");
    // The header claims 40000 x 25000 = 1 000 000 000 pixels, ten times the 100 million limit,
    // though the file itself holds only 2 x 2.
    write(dir.filePath(QStringLiteral("huge.png")), pngClaiming(40000, 25000));

    const struct {
        const char* name;
        QString problem;
    } cases[] = {
        {"../secret.png", QStringLiteral("../secret.png lies outside the project's folder")},
        {"link.png", dir.filePath(QStringLiteral("link.png")) + QStringLiteral(" leads outside the project's folder")},
        {"fifo.png", dir.filePath(QStringLiteral("fifo.png")) + QStringLiteral(" is a FIFO (named pipe), not a file")},
        {"folder.png", dir.filePath(QStringLiteral("folder.png")) + QStringLiteral(" is a folder, not a file")},
        {"missing.png", dir.filePath(QStringLiteral("missing.png")) + QStringLiteral(" does not exist")},
        {"notes.png",
         dir.filePath(QStringLiteral("notes.png"))
             + QStringLiteral(" is no PNG or JPEG picture, SVG drawing or PDF document")},
        {"huge.png",
         dir.filePath(QStringLiteral("huge.png"))
             + QStringLiteral(" is too large: 40000 x 25000 pixels, more than 100 million")},
    };
    for (const auto& c : cases) {
        SitePicture picture;
        // 7 is a marker: any refused load must leave the picture as it was.
        picture.UnitsPerPixel = 7;
        QString error;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(planner::LoadSitePicture(project, file(QString::fromUtf8(c.name)), picture, &error)) << c.name;
        EXPECT_LT(timer.elapsed(), 1000) << c.name << ": refused at once, not waited for";
        EXPECT_EQ(error.toStdString(), c.problem.toStdString());
        EXPECT_EQ(picture.UnitsPerPixel, 7) << "a refused drawing changes nothing";
    }
}

} // namespace
