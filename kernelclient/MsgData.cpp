/*
 * Helpers for TMsgData records. They clear the header and the payload tail separately, convert
 * GUIDs to and from their wire layout, and write and read the record's UTF-16 ident and its
 * length-prefixed short texts.
 */
#include "kernelclient/MsgData.h"

#include "utilities/AnsiCodePage.h"

#include <algorithm>
#include <cstring>

void ClearHeader(TMsgData& msg)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&msg);
    std::memset(bytes, 0, PayloadOffset);
    // Zeroes the trailing padding after the payload: MsgDataSize - PayloadOffset - MaxPayload =
    // 136188 - 185 - 136000 = 3 bytes.
    std::memset(bytes + PayloadOffset + MaxPayload, 0, MsgDataSize - PayloadOffset - MaxPayload);
}

void ClearPayloadFrom(TMsgData& msg, std::size_t used)
{
    // A used count above MaxPayload is clamped, so nothing is cleared rather than writing past the
    // payload.
    used = std::min(used, MaxPayload);
    std::memset(msg.Data.Data + used, 0, MaxPayload - used);
}

TWireGuid GuidToWire(const QUuid& guid)
{
    TWireGuid wire{};
    // The QUuid fields are copied in native byte order, which the header's static_assert fixes as
    // little-endian, matching the wire layout.
    std::memcpy(wire.data(), &guid.data1, 4);
    std::memcpy(wire.data() + 4, &guid.data2, 2);
    std::memcpy(wire.data() + 6, &guid.data3, 2);
    std::memcpy(wire.data() + 8, guid.data4, 8);
    return wire;
}

QUuid GuidFromWire(const TWireGuid& wire)
{
    QUuid guid;
    std::memcpy(&guid.data1, wire.data(), 4);
    std::memcpy(&guid.data2, wire.data() + 4, 2);
    std::memcpy(&guid.data3, wire.data() + 6, 2);
    std::memcpy(guid.data4, wire.data() + 8, 8);
    return guid;
}

void SetIdent(TMsgData& msg, const QString& text)
{
    std::fill(std::begin(msg.Ident), std::end(msg.Ident), u'\0');
    // At most 24 characters are copied, so Ident always keeps a terminator; a longer text is cut.
    const auto count = std::min<std::size_t>(text.size(), IdentChars - 1);
    std::memcpy(msg.Ident, text.utf16(), count * sizeof(char16_t));
}

QString GetIdent(const TMsgData& msg)
{
    const auto end = std::find(std::begin(msg.Ident), std::end(msg.Ident), u'\0');
    return QString::fromUtf16(msg.Ident, end - std::begin(msg.Ident));
}

void SetShortText(TShortText& field, const QString& text)
{
    field.fill(0);
    // One byte per character; what the code page lacks becomes "?".
    const QByteArray bytes = ansi::FromUnicode(text);
    const auto count = std::min<std::size_t>(bytes.size(), ShortTextChars);
    // The length byte counts bytes after code-page conversion, at most 25.
    field[0] = static_cast<std::uint8_t>(count);
    std::memcpy(field.data() + 1, bytes.constData(), count);
}

QString GetShortText(const TShortText& field)
{
    // A length byte above 25 in a damaged record is clamped to the field.
    const auto count = std::min<std::size_t>(field[0], ShortTextChars);
    return ansi::ToUnicode(QByteArrayView(field.data() + 1, static_cast<qsizetype>(count)));
}
