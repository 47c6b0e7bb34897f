#include "utilities/AnsiCodePage.h"

#include <QHash>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ansi {

namespace {

// The kernel client's thread converts texts of the kernel's messages while
// the GUI thread reads language files: the code page and its table are
// looked at and replaced under this lock, and a conversion keeps the table
// it started with.
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

QByteArray& codePage()
{
    static QByteArray name = QByteArrayLiteral("WINDOWS-1252");
    return name;
}

// One iconv descriptor for one conversion, closed on leaving.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) { }
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns false at an unconvertible or
    // incomplete sequence (in left at its start), true when all is done.
    bool run(const char*& in, std::size_t& inLeft, std::vector<char>& out)
    {
        while (inLeft > 0) {
            const std::size_t used = m_used;
            if (out.size() - used < 64)
                out.resize(out.size() * 2 + 64);
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            char* inPtr = const_cast<char*>(in);
            const std::size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            m_used = std::size_t(outPtr - out.data());
            if (r != std::size_t(-1))
                continue;
            if (errno == E2BIG)
                continue;
            return false;
        }
        return true;
    }

    std::size_t used() const { return m_used; }
    void append(std::vector<char>& out, const char* bytes, std::size_t n)
    {
        if (out.size() - m_used < n)
            out.resize(out.size() * 2 + n);
        std::copy(bytes, bytes + n, out.data() + m_used);
        m_used += n;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
    }

private:
    iconv_t m_cd;
    std::size_t m_used = 0;
};

QString latin1Fallback(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// Single-byte code pages (Windows-1252 and its kin) are converted through a
// table that iconv fills once per code page: a byte at a time through iconv
// is far too slow for files of many thousand lines. Code pages with
// multi-byte characters take the plain iconv path.
struct ByteTable {
    QByteArray name;
    bool singleByte = false;
    char16_t toUnicode[256] = {};
    QHash<char16_t, char> fromUnicode; // characters above U+007F
};

// Windows-1252, the default, is built in: asking iconv for it loads two
// conversion modules, which cost every start of the program a noticeable
// part of applying its language. The five bytes the code page leaves
// undefined read as U+0080..U+009F, as they do through iconv.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void fillWindows1252(ByteTable& table)
{
    for (int b = 0; b < 256; ++b)
        table.toUnicode[b] = b >= 0x80 && b <= 0x9F ? Windows1252High[b - 0x80] : char16_t(b);
    table.singleByte = true;
}

// False when iconv does not know the code page.
bool fillFromIconv(ByteTable& table)
{
    iconv_t cd = iconv_open("UTF-16LE", table.name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool single = true;
    for (int b = 0; b < 256 && single; ++b) {
        char in = char(b);
        char out[8];
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const std::size_t produced = sizeof out - outLeft;
        if (r == std::size_t(-1) && errno == EINVAL) {
            single = false; // a lead byte: not a single-byte code page
        } else if (r == std::size_t(-1) || produced != 2) {
            table.toUnicode[b] = b >= 0x80 && b <= 0x9F ? char16_t(b) : char16_t(0xFFFD);
        } else {
            table.toUnicode[b] = char16_t(static_cast<unsigned char>(out[0])
                                          | (static_cast<unsigned char>(out[1]) << 8));
        }
    }
    iconv_close(cd);
    table.singleByte = single;
    return true;
}

std::shared_ptr<const ByteTable> makeByteTable(const QByteArray& name)
{
    auto table = std::make_shared<ByteTable>();
    table->name = name;
    if (table->name.compare("WINDOWS-1252", Qt::CaseInsensitive) == 0)
        fillWindows1252(*table);
    else if (!fillFromIconv(*table))
        return table;
    for (int b = 0x80; b < 256 && table->singleByte; ++b) {
        if (table->toUnicode[b] != 0xFFFD && !table->fromUnicode.contains(table->toUnicode[b]))
            table->fromUnicode.insert(table->toUnicode[b], char(b));
    }
    // ASCII must map to itself for the fast paths.
    for (int b = 0; b < 0x80 && table->singleByte; ++b)
        table->singleByte = table->toUnicode[b] == char16_t(b);
    return table;
}

// The table of the code page in force, made on first use after a change.
std::shared_ptr<const ByteTable> byteTable()
{
    static std::shared_ptr<const ByteTable> table;
    const std::lock_guard<std::mutex> guard(lock());
    if (!table || table->name != codePage())
        table = makeByteTable(codePage());
    return table;
}

// Narrows the ASCII units at the start of text into out, eight (or four)
// at a time; the number narrowed. Units beyond ASCII are left to the table.
qsizetype narrowAscii(const char16_t* text, qsizetype size, char* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
    }
#endif
    for (; i + 4 <= size; i += 4) {
        std::uint64_t chunk;
        std::memcpy(&chunk, text + i, sizeof chunk);
        if (chunk & 0xFF80FF80FF80FF80ull)
            break;
        for (qsizetype k = i; k < i + 4; ++k)
            out[k] = char(text[k]);
    }
    return i;
}

} // namespace

QByteArray CodePage()
{
    const std::lock_guard<std::mutex> guard(lock());
    return codePage();
}
void SetCodePage(const QByteArray& iconvName)
{
    const std::lock_guard<std::mutex> guard(lock());
    codePage() = iconvName;
}

QString ToUnicode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    const std::shared_ptr<const ByteTable> table = byteTable();
    if (table->singleByte) {
        // ASCII maps to itself: the bytes are widened as Latin-1 (Qt does
        // that many at a time), then those with the top bit set are taken
        // from the table, eight bytes a step past those without.
        QString text = QString::fromLatin1(bytes.data(), bytes.size());
        auto* out = reinterpret_cast<char16_t*>(text.data());
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, sizeof chunk);
            if ((chunk & 0x8080808080808080ull) == 0)
                continue;
            for (qsizetype k = i; k < i + 8; ++k)
                out[k] = table->toUnicode[in[k]];
        }
        for (; i < n; ++i)
            out[i] = table->toUnicode[in[i]];
        return text;
    }
    Converter conv("UTF-16LE", table->name.constData());
    if (!conv.ok())
        return latin1Fallback(bytes);
    std::vector<char> out(std::size_t(bytes.size()) * 2 + 64);
    const char* in = bytes.data();
    std::size_t left = std::size_t(bytes.size());
    while (!conv.run(in, left, out)) {
        const auto b = static_cast<unsigned char>(*in);
        const char16_t c = b >= 0x80 && b <= 0x9F ? char16_t(b) : char16_t(0xFFFD);
        const char le[2] = {char(c & 0xFF), char(c >> 8)};
        conv.append(out, le, 2);
        ++in;
        --left;
    }
    return QString(reinterpret_cast<const QChar*>(out.data()), qsizetype(conv.used() / 2));
}

QByteArray FromUnicode(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const std::shared_ptr<const ByteTable> table = byteTable();
    if (table->singleByte) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char* out = bytes.data();
        const char16_t* units = text.utf16();
        qsizetype n = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype ascii = narrowAscii(units + i, text.size() - i, out + n);
            if (ascii > 0) {
                n += ascii;
                i += ascii - 1;
                continue;
            }
            const char16_t u = units[i];
            if (u < 0x80) {
                out[n++] = char(u);
            } else if (const auto it = table->fromUnicode.constFind(u); it != table->fromUnicode.cend()) {
                out[n++] = *it;
            } else {
                // Undefined bytes read as U+0080..U+009F go back as they
                // came; anything else is one substitute per character.
                out[n++] = u <= 0x9F ? char(u) : '?';
                if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(units[i + 1]))
                    ++i;
            }
        }
        bytes.truncate(n);
        return bytes;
    }
    Converter conv(table->name.constData(), "UTF-16LE");
    if (!conv.ok())
        return text.toLatin1();
    // Little-endian code units, whatever the host order.
    std::vector<char> units(std::size_t(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        units[std::size_t(i) * 2] = char(u & 0xFF);
        units[std::size_t(i) * 2 + 1] = char(u >> 8);
    }
    std::vector<char> out(std::size_t(text.size()) + 64);
    const char* in = units.data();
    std::size_t left = units.size();
    while (!conv.run(in, left, out)) {
        const std::size_t pos = std::size_t(in - units.data()) / 2;
        const char16_t u = text[qsizetype(pos)].unicode();
        std::size_t skip = 2;
        if (QChar::isHighSurrogate(u) && pos + 1 < std::size_t(text.size())
            && QChar::isLowSurrogate(text[qsizetype(pos + 1)].unicode()))
            skip = 4;
        if (left < skip)
            skip = left;
        // Undefined bytes read as U+0080..U+009F go back as they came.
        const char sub = u >= 0x80 && u <= 0x9F ? char(u) : '?';
        conv.append(out, &sub, 1);
        in += skip;
        left -= skip;
    }
    return QByteArray(out.data(), qsizetype(conv.used()));
}

} // namespace ansi
