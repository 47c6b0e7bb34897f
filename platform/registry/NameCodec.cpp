// The name codec: names to and from the UTF-8 bytes the tables hold.

#include "platform/registry/RegistryStoreInternal.h"

namespace registry::internal {

// Names are handed to SQLite as UTF-8 of our own making and read back the
// same way. SQLite's own conversions lose some: from UTF-16 it pairs a lone
// surrogate with whatever follows it, and back it reads U+FFFE, U+FFFF and
// surrogates as U+FFFD, so such a name was written but could never be found
// again by the name the store listed. Here every 16-bit unit survives: a
// surrogate pair becomes the four bytes of its character, any other unit
// (a lone surrogate too) the one to three bytes UTF-8 gives its value. Valid
// text gives the very bytes SQLite made of it, so stores written before read
// and compare as they did.
QByteArray nameBytes(QStringView name)
{
    QByteArray out;
    out.reserve(name.size() * 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The way back; a byte that starts no sequence nameBytes writes (which only
// a foreign writer could have stored) reads as U+FFFD.
QString nameFromBytes(const unsigned char* p, qsizetype n)
{
    QString out;
    out.reserve(n);
    const auto continuation = [&](qsizetype at) { return at < n && (p[at] & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t c = 0xFFFD;
        qsizetype length = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b < 0xE0 && continuation(i + 1)) {
            c = char32_t((b & 0x1F) << 6 | (p[i + 1] & 0x3F));
            length = 2;
        } else if (b >= 0xE0 && b < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            const char32_t v = char32_t((b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            if (v >= 0x800) {
                c = v;
                length = 3;
            }
        } else if (b >= 0xF0 && b < 0xF5 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            const char32_t v = char32_t((b & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6
                                        | (p[i + 3] & 0x3F));
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                length = 4;
            }
        }
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
        i += length;
    }
    return out;
}

} // namespace registry::internal
