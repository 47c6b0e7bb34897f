#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A language database file as text: its lines and the encoding it was read
// in, so that a rewrite keeps the encoding and byte-order mark.
enum class TLdbEncoding {
    Ansi,
    Utf8,
    Utf16LE,
    Utf16BE
};

struct TLdbText {
    QStringList Lines;
    TLdbEncoding Encoding = TLdbEncoding::Ansi;
};

// Decodes file bytes: a byte-order mark selects UTF-8, UTF-16 LE or BE;
// without one the bytes are ANSI. CR, LF and CR LF each end a line; a last
// line without an ending counts, an empty rest after the last ending not.
TLdbText DecodeLdbText(QByteArrayView bytes);

// The lines, each followed by CR LF, in the encoding with its mark (none
// for ANSI).
QByteArray EncodeLdbText(const TLdbText& text);

// Reads a whole file; false with a message when it cannot be read.
bool ReadLdbFile(const QString& fileName, TLdbText& text, QString* error = nullptr);

// Replaces the file atomically (temporary file, then rename): when writing
// fails the old file stays as it was. False with a message on failure.
bool WriteLdbFile(const QString& fileName, const TLdbText& text, QString* error = nullptr);
