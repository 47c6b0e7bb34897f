#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system's ANSI code page: files without a byte-order mark are read and
// written in it, and so are the single-byte texts of the kernel's messages.
// Windows-1252 unless set otherwise (an iconv name). Safe to use from any
// thread.
namespace ansi {

QByteArray CodePage();
void SetCodePage(const QByteArray& iconvName);

// Bytes the code page does not define become U+0080..U+009F for 0x80..0x9F
// (as Windows maps them, so they survive a round trip) and U+FFFD otherwise.
QString ToUnicode(QByteArrayView bytes);

// Characters the code page cannot hold become its substitute character "?".
QByteArray FromUnicode(QStringView text);

} // namespace ansi
