#pragma once

#include "customisation/CustomFileFormat.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <cstdint>

namespace customtest {

// A program folder of its own for each test: customisation files and the
// "Images" replacements go there.
class ProgramFolder {
public:
    ProgramFolder();
    QString Path() const { return m_dir.path() + QLatin1Char('/'); }
    QString File(const QString& name) const { return m_dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const;
    // A solid JPEG or BMP picture of one colour.
    void WritePicture(const QString& name, const QColor& color, const char* format = "JPEG",
                      QSize size = QSize(32, 24)) const;

private:
    QTemporaryDir m_dir;
};

QByteArray Picture(const QColor& color, const char* format, QSize size = QSize(32, 24));

// The colour in the middle of a picture, tolerant of JPEG rounding.
bool MostlyColor(const QImage& image, const QColor& color);

// The bytes of a file with N entries and an index as given; for damaged files.
struct RawEntry {
    int code;
    std::int64_t offset;
    std::int32_t size;
};
QByteArray RawFile(std::int16_t n, const QVector<RawEntry>& entries, const QByteArray& area);

} // namespace customtest
