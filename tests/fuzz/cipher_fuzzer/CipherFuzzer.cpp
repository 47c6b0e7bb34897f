// DecryptStr over any text (enciphered texts come from customisation files
// and the registry), and the round trip for texts it must survive.
#include "utilities/StringCipher.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString key = QString::fromLatin1(BuiltInCipherKey);
    const auto* chars = reinterpret_cast<const char*>(data);
    const QString latin = QString::fromLatin1(chars, qsizetype(size));
    const QString wide = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));

    for (const QString& text : {latin, wide}) {
        const QString plain = DecryptStr(text, key);
        // Either the text unchanged or one character per two digits at most.
        if (plain != text && plain.size() > text.size() / 2)
            std::abort();
    }
    // Texts of codes 1..255 come back unchanged.
    QString clean = latin;
    clean.remove(QChar(0));
    if (DecryptStr(EncryptStr(clean, key), key) != clean)
        std::abort();
    return 0;
}
