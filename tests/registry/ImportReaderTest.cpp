// Import texts read line by line: line breaks, the byte-order mark, and
// every kind of input that is no text or too long.
#include "registry/ImportReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QStringList>

#include <cstring>

using registry::ImportReader;

namespace {

struct Read {
    QStringList lines; // kept only when asked for
    qint64 count = 0;
    QString error;
    qint64 failedLine = 0;
};

Read readAll(QIODevice* device, bool keep = true)
{
    Read r;
    ImportReader reader(device);
    QString line;
    while (reader.Next(&line)) {
        ++r.count;
        if (keep)
            r.lines << line;
    }
    if (reader.Failed()) {
        r.error = reader.Error();
        r.failedLine = reader.LineNumber();
    }
    return r;
}

Read readBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAll(&buffer);
}

// A pipe that gives a long text piece by piece, never holding it whole.
class Generated : public QIODevice {
public:
    Generated(QByteArray line, qint64 total) : m_line(std::move(line)), m_left(total) { open(ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        qint64 n = 0;
        while (n < max && m_left > 0) {
            data[n++] = m_line[m_at];
            m_at = (m_at + 1) % m_line.size();
            --m_left;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_line;
    qsizetype m_at = 0;
    qint64 m_left;
};

TEST(ImportReaderTest, TextLinesComeAsTheyAre)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n\r\n", {"a", "b", ""}},
        {"a\r\rb\n", {"a\r\rb"}},
        {"\xEF\xBB\xBF[x]\n", {"[x]"}},
        {"x\n\xEF\xBB\xBFy", {"x", QChar(0xFEFF) + QString("y")}}, // only at the start
        {"n\xEF\xBF\xBF=\"\xEF\xBF\xBE\"", {"n" + QString(QChar(0xFFFF)) + "=\"" + QChar(0xFFFE) + "\""}},
        {"Stra\xC3\x9F"
         "e \xF0\x9F\x98\x80",
         {QString::fromUtf8("Straße 😀")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const Read r = readBytes(c.bytes);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.lines, c.lines);
    }
}

TEST(ImportReaderTest, WhatIsNoTextStopsWhereItIs)
{
    struct Case {
        QByteArray bytes;
        qint64 line;
    };
    const Case cases[] = {
        {QByteArray("a\nb\0c\n", 6), 2},
        {QByteArray("\xFF\xFE[\0H\0]\0", 8), 1}, // UTF-16
        {"a\nStra\xDF"
         "e\n",
         2}, // Latin-1
        {"a\n\xED\xA0\x80\n", 2}, // a surrogate in UTF-8's form
        {"\xC0\xAF", 1}, // too long a form
        {"a\nb\xE2\x82", 2}, // cut short
        {"\xF4\x90\x80\x80", 1}, // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const Read r = readBytes(c.bytes);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.failedLine, c.line);
        EXPECT_EQ(r.lines.size(), c.line - 1);
    }
}

TEST(ImportReaderTest, LinesAndTextsBeyondTheirLimitsStop)
{
    const QByteArray longest(registry::MaxImportLineBytes, 'x');
    Read r = readBytes("a\n" + longest + "\r\nb");
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.lines.size(), 3);
    r = readBytes("a\n" + longest + "x\nb");
    EXPECT_EQ(r.failedLine, 2);
    EXPECT_TRUE(r.error.contains("3 MiB")) << r.error.toStdString();

    // A pipe: read until the limit is passed, a line at a time.
    Generated exactly(QByteArray(1023, '-') + '\n', registry::MaxImportTextBytes);
    r = readAll(&exactly, false);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.count, registry::MaxImportTextBytes / 1024);
    Generated beyond(QByteArray(1023, '-') + '\n', registry::MaxImportTextBytes + 1);
    r = readAll(&beyond, false);
    EXPECT_TRUE(r.error.contains("64 MiB")) << r.error.toStdString();
    // One line with no end: stopped at the line's limit, not read on.
    Generated endless(QByteArray(1, 'x'), registry::MaxImportTextBytes);
    r = readAll(&endless, false);
    EXPECT_EQ(r.failedLine, 1);
    EXPECT_TRUE(r.error.contains("3 MiB")) << r.error.toStdString();

    // A file whose size says it at once: refused before its first line.
    QBuffer big;
    big.setData(QByteArray(registry::MaxImportTextBytes + 1, '\n'));
    big.open(QIODevice::ReadOnly);
    r = readAll(&big);
    EXPECT_EQ(r.failedLine, 0);
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_TRUE(r.error.contains("64 MiB")) << r.error.toStdString();
}

} // namespace
