/*
 * Escapes control characters in two forms of text, UTF-8 bytes and UTF-16 code units, through the
 * shared isC0 test and hex digit table.
 */
#include "utilities/EscapeText.h"

namespace textescape {

namespace {

constexpr char Hex[] = "0123456789abcdef";

bool isC0(unsigned c)
{
    return c < 0x20 || c == 0x7f;
}

} // namespace

std::string EscapeControls(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (isC0(c)) {
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80
                   && static_cast<unsigned char>(utf8[i + 1]) <= 0x9f) {
            const auto d = static_cast<unsigned char>(utf8[++i]);
            out += "\\u00";
            out += Hex[d >> 4];
            out += Hex[d & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

QString EscapeControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // Works on UTF-16 code units, so surrogate halves lie outside both ranges and pass through
        // untouched.
        const char16_t c = ch.unicode();
        if (isC0(c))
            out += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
        else if (c >= 0x80 && c <= 0x9f)
            out += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

} // namespace textescape
