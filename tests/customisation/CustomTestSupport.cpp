/*
 * Helpers for the customisation tests: a temporary program folder to write files into,
 * single-colour encoded pictures, a centre-pixel colour check with a small tolerance, and raw file
 * bytes laid out by hand so that tests can build damaged indexes.
 */
#include "tests/customisation/CustomTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <cstdlib>

namespace customtest {

ProgramFolder::ProgramFolder() = default;

void ProgramFolder::Write(const QString& name, const QByteArray& bytes) const
{
    const QString path = File(name);
    // Names may include subfolders such as "Images/...", so the parent folders are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void ProgramFolder::WritePicture(const QString& name, const QColor& color, const char* format, QSize size) const
{
    Write(name, Picture(color, format, size));
}

QByteArray Picture(const QColor& color, const char* format, QSize size)
{
    // RGB32 has no alpha channel, so the colour stays solid after saving as JPEG or BMP.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool MostlyColor(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return false;
    // Only the centre pixel is checked, and a difference under 12 on each channel absorbs JPEG
    // rounding.
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(c.red() - color.red()) < 12 && std::abs(c.green() - color.green()) < 12
        && std::abs(c.blue() - color.blue()) < 12;
}

QByteArray RawFile(std::int16_t n, const QVector<RawEntry>& entries, const QByteArray& area)
{
    // The layout is a 2-byte count followed by 13 bytes per entry: a one-byte code, an 8-byte
    // offset and a 4-byte size, all little-endian. Two entries, for example, take 28 bytes before
    // the data area.
    QByteArray bytes(2 + 13 * entries.size(), '\0');
    // n is written separately from entries.size(), so a test can claim more or fewer entries than
    // are really present.
    qToLittleEndian(n, bytes.data());
    for (int i = 0; i < entries.size(); ++i) {
        char* at = bytes.data() + 2 + 13 * i;
        // Only the low byte of the code is kept.
        at[0] = char(std::uint8_t(entries[i].code));
        qToLittleEndian(entries[i].offset, at + 1);
        qToLittleEndian(entries[i].size, at + 9);
    }
    return bytes + area;
}

} // namespace customtest
