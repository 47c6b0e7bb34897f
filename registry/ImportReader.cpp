/*
 * Reads a device in 64 KiB pieces into one buffer and cuts lines from it. Before each new piece,
 * the bytes of lines already given are dropped, so the buffer holds little more than the current
 * line. Next searches only bytes not yet searched for a line break, and checks each line's length,
 * NUL bytes and UTF-8 before returning it. The first failure is kept, and every later call returns
 * false.
 */
#include "registry/ImportReader.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace registry {

namespace {

constexpr qint64 PieceBytes = 64 * 1024;

QString mebibytes(qint64 bytes)
{
    // Whole mebibytes, rounded down: the 64 MiB text limit prints as "64 MiB".
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

} // namespace

ImportReader::ImportReader(QIODevice* device) : m_device(device)
{
    // A file's size is checked up front; a pipe has no size, so fill counts its bytes as they
    // arrive.
    if (!m_device || !m_device->isReadable())
        fail(QStringLiteral("the text cannot be read"));
    else if (!m_device->isSequential() && m_device->size() > MaxImportTextBytes)
        fail(QStringLiteral("the text is longer than %1").arg(mebibytes(MaxImportTextBytes)));
}

bool ImportReader::fail(const QString& why)
{
    // Only the first reason is kept; later failures return false without overwriting it.
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

bool ImportReader::fill()
{
    if (m_atEnd || Failed())
        return false;
    // What was given already goes, so that the buffer holds one line.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        // m_scanned shifts with the removed bytes, so the search resumes where it stopped.
        m_scanned -= m_start;
        m_start = 0;
    }
    const qsizetype before = m_buffer.size();
    // The buffer grows by a full piece, then shrinks to what was read; a read error leaves it at
    // its earlier size.
    m_buffer.resize(before + PieceBytes);
    const qint64 got = m_device->read(m_buffer.data() + before, PieceBytes);
    m_buffer.resize(before + std::max<qint64>(got, 0));
    if (got < 0)
        return fail(QStringLiteral("the text cannot be read: %1").arg(m_device->errorString()));
    // waitForReadyRead(-1) waits without a time limit; returning true makes Next search again.
    if (got == 0) {
        // A pipe may have nothing yet; only the end of the data ends it.
        if (m_device->isSequential() && !m_device->atEnd() && m_device->waitForReadyRead(-1))
            return true;
        m_atEnd = true;
        return false;
    }
    m_total += got;
    if (m_total > MaxImportTextBytes)
        return fail(QStringLiteral("the text is longer than %1").arg(mebibytes(MaxImportTextBytes)));
    return true;
}

bool ImportReader::Next(QString* line)
{
    if (Failed())
        return false;
    qsizetype end = -1;
    for (;;) {
        end = m_buffer.indexOf('\n', m_scanned);
        if (end >= 0)
            break;
        m_scanned = m_buffer.size();
        // Pending bytes may exceed the limit by one for a closing "\r", so a line of exactly
        // MaxImportLineBytes plus "\r" still waits for its "\n".
        if (m_scanned - m_start > MaxImportLineBytes + 1) { // a "\r" may still go
            ++m_lineNumber;
            return fail(QStringLiteral("the line is longer than %1").arg(mebibytes(MaxImportLineBytes)));
        }
        if (!fill()) {
            if (Failed()) {
                ++m_lineNumber;
                return false;
            }
            if (m_start >= m_buffer.size())
                return false; // the end, after a line break or of an empty text
            end = m_buffer.size(); // a last line without a line break
            break;
        }
    }
    ++m_lineNumber;
    const char* bytes = m_buffer.constData() + m_start;
    qsizetype size = end - m_start;
    // For a last line without a break, end equals the buffer size, so the start is capped there.
    m_start = std::min<qsizetype>(end + 1, m_buffer.size());
    m_scanned = m_start;
    if (size > 0 && bytes[size - 1] == '\r')
        --size;
    if (size > MaxImportLineBytes)
        return fail(QStringLiteral("the line is longer than %1").arg(mebibytes(MaxImportLineBytes)));
    if (m_lineNumber == 1 && size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    if (std::memchr(bytes, '\0', std::size_t(size)))
        return fail(QStringLiteral("a NUL byte: this is no text file"));
    // A decoder of its own for every line: a decoder remembers an error.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    *line = decoder.decode(QByteArrayView(bytes, size));
    // Any invalid sequence fails the whole read, not just this line.
    if (decoder.hasError())
        return fail(QStringLiteral("bytes that are no UTF-8 text"));
    return true;
}

} // namespace registry
