#include "utilities/StringCipher.h"

#include "platform/registry/RegistryStore.h"
#include "utilities/ConfigConstants.h"
#include "utilities/Formatters.h"

#include <QRandomGenerator>

const char BuiltInCipherKey[17] = "q7#Lm2$Vx9!Rt4&Z";

namespace {

// The key is cycled from its first character; only its low byte takes part,
// so that every enciphered character stays two digits.
class KeyCycle {
public:
    explicit KeyCycle(const QString& key) : m_key(key) { }
    int next()
    {
        if (m_key.isEmpty())
            return 0;
        m_k = m_k >= m_key.size() ? 1 : m_k + 1;
        return m_key.at(m_k - 1).unicode() & 0xff;
    }

private:
    const QString& m_key;
    qsizetype m_k = 0;
};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of one or two hex digits; nothing for no digits or a non-digit.
std::optional<int> hexAt(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + 2 && i < text.size(); ++i) {
        const int d = hexDigit(text.at(i));
        if (d < 0)
            return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

bool validKey(const QString& key)
{
    if (key.size() != 16)
        return false;
    for (QChar c : key) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

QString EncryptStr(const QString& text, const QString& key)
{
    if (text.isEmpty())
        return {};
    int seed = int(QRandomGenerator::global()->bounded(256));
    QString out = QStringLiteral("%1").arg(seed, 2, 16, QLatin1Char('0')).toUpper();
    KeyCycle k(key);
    for (QChar c : text) {
        const int v = ((c.unicode() + seed) % 255) ^ k.next();
        out += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        seed = v;
    }
    return out;
}

QString DecryptStr(const QString& text, const QString& key)
{
    const QString check = TrimBlanks(text).toLower();
    if (check.size() < 2)
        return text;
    for (QChar c : check) {
        if (hexDigit(c) < 0 || c.unicode() > u'f')
            return text;
    }
    // The digits are read from the text as given; blanks that the check
    // trimmed away end the decoding.
    const auto first = hexAt(text.left(2), 0);
    if (!first || text.size() < 2)
        return {};
    int seed = *first;
    QString out;
    KeyCycle k(key);
    qsizetype p = 2;
    do {
        const auto e = hexAt(text, p);
        if (!e)
            break;
        const int f = *e ^ k.next();
        const int code = seed < f ? f - seed : f - seed + 255;
        // 0 comes out only after seed 255, where it stands for 255 (ÿ): the
        // subtraction alone would turn that character into 0.
        out += QChar(char16_t(code == 0 ? 255 : code));
        seed = *e;
        p += 2;
    } while (p + 1 < text.size()); // the last digit of an odd-length text is not read
    return out;
}

QString CipherKey()
{
    if (const auto key = registry::Key::Open(cfgRootConfig, cfgKeyGlobal, false)) {
        const auto value = key->ReadString(QStringLiteral("CipherKey"));
        if (value && validKey(*value))
            return *value;
    }
    return QString::fromLatin1(BuiltInCipherKey);
}
