#pragma once

// Reads an import text line by line as it comes, from a file or a pipe,
// holding one line in memory at a time. An import text is UTF-8 without NUL
// bytes (a byte-order mark at its start is passed over) within the limits
// below. A text that breaks a rule stops the reading where the rule is
// broken; the import that reads it then keeps nothing.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace registry {

// The longest line, in bytes without its line break: enough for the largest
// value an import takes (TRegistryHandler::MaxImportValueBytes) in any form,
// under the longest value name.
inline constexpr qint64 MaxImportLineBytes = 3 * 1024 * 1024;
// The longest text.
inline constexpr qint64 MaxImportTextBytes = 64 * 1024 * 1024;

class ImportReader {
public:
    // Reads from an open device, which must outlive the reader.
    explicit ImportReader(QIODevice* device);

    // The next line without its line break ("\n" or "\r\n"), and true; false
    // at the end of the text, and when the text cannot be read or breaks a
    // rule (Failed() then, and Error() says why).
    bool Next(QString* line);

    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // The number of the line Next gave last, or failed on; from 1.
    qint64 LineNumber() const { return m_lineNumber; }

private:
    bool fail(const QString& why);
    // Reads the next piece into the buffer; false at the end or on failure.
    bool fill();

    QIODevice* m_device;
    QByteArray m_buffer;
    qsizetype m_start = 0; // where the next line starts in m_buffer
    qsizetype m_scanned = 0; // up to here m_buffer holds no line break
    qint64 m_total = 0;
    qint64 m_lineNumber = 0;
    bool m_atEnd = false;
    QString m_error;
};

} // namespace registry
