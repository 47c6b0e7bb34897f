#include "kernelclient/MsgData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

std::uint32_t le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

} // namespace

// Every field is written through the record and read back from the bytes at
// its wire offset, so that a moved field or a changed width shows.
TEST(MsgData, FieldsLieAtTheirWireOffsets)
{
    auto msg = std::make_unique<TMsgData>(); // value-initialised: all zero
    msg->ModuleVers = {1, 2, 3, 4, 5};
    msg->Msg = 33025;
    msg->ErrorMsg = 0x8400;
    msg->ConnectType = TConnectType::ctLAN_T1;
    msg->ShortIP = 0x0100007F;
    msg->Port = 0xA1B2C3D4;
    const QUuid module("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    const QUuid request("{FEDCBA98-7654-3210-FEDC-BA9876543210}");
    msg->ModuleGUID = GuidToWire(module);
    msg->ModuleTyp = TLumModule::mRadarData;
    msg->TypeOfModule = TTypeOf::toSDKDemo;
    msg->RequestGUID = GuidToWire(request);
    SetIdent(*msg, QStringLiteral("Ab\u00e9"));
    msg->OEMVersion = 3;
    SetShortText(msg->Description, QStringLiteral("desc"));
    SetShortText(msg->Name, QStringLiteral("NAME"));
    msg->Camera = -1;
    msg->Data.Size = 136000;
    msg->Data.Compressed = 1;
    msg->Data.Data[0] = 0x11;
    msg->Data.Data[MaxPayload - 1] = 0x22;

    const auto* b = reinterpret_cast<const std::uint8_t*>(msg.get());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(le32(b + 4 * i), std::uint32_t(i + 1)) << "version word " << i;
    EXPECT_EQ(le32(b + 20), 33025u);
    EXPECT_EQ(le32(b + 24), 0x8400u);
    EXPECT_EQ(b[28], 8);
    EXPECT_EQ(b[32], 0x7F); // network order: 127.0.0.1
    EXPECT_EQ(b[35], 0x01);
    EXPECT_EQ(le32(b + 36), 0xA1B2C3D4u);
    EXPECT_EQ(le32(b + 40), 0x01234567u);
    EXPECT_EQ(le16(b + 44), 0x89ABu);
    EXPECT_EQ(le16(b + 46), 0xCDEFu);
    EXPECT_EQ(b[48], 0x01);
    EXPECT_EQ(b[55], 0xEF);
    EXPECT_EQ(b[56], 31);
    EXPECT_EQ(b[57], 6);
    EXPECT_EQ(le32(b + 58), 0xFEDCBA98u);
    EXPECT_EQ(le16(b + 62), 0x7654u);
    EXPECT_EQ(le16(b + 64), 0x3210u);
    EXPECT_EQ(b[73], 0x10);
    EXPECT_EQ(le16(b + 74), u'A');
    EXPECT_EQ(le16(b + 76), u'b');
    EXPECT_EQ(le16(b + 78), 0xE9u);
    EXPECT_EQ(le16(b + 80), 0u);
    EXPECT_EQ(b[124], 0);
    EXPECT_EQ(b[125], 3);
    EXPECT_EQ(b[126], 4);
    EXPECT_EQ(std::memcmp(b + 127, "desc", 4), 0);
    EXPECT_EQ(b[152], 4);
    EXPECT_EQ(std::memcmp(b + 153, "NAME", 4), 0);
    EXPECT_EQ(b[178], 0xFF);
    EXPECT_EQ(le32(b + 180), 136000u);
    EXPECT_EQ(b[184], 1);
    EXPECT_EQ(b[185], 0x11);
    EXPECT_EQ(b[185 + MaxPayload - 1], 0x22);
    EXPECT_EQ(sizeof(TMsgData), 136188u);

    EXPECT_EQ(GuidFromWire(msg->ModuleGUID), module);
    EXPECT_EQ(GuidFromWire(msg->RequestGUID), request);
}

// Writers cut at the field's width; readers stop at the field's end even
// when the terminator or a sound length byte is missing.
TEST(MsgData, TextsAreCutAndReadWithinTheirFields)
{
    auto msg = std::make_unique<TMsgData>(); // value-initialised: all zero
    SetIdent(*msg, QString(40, QChar('x')));
    EXPECT_EQ(GetIdent(*msg), QString(24, QChar('x')));
    EXPECT_EQ(msg->Ident[24], u'\0');

    SetShortText(msg->Name, QString(40, QChar('n')));
    EXPECT_EQ(msg->Name[0], 25);
    EXPECT_EQ(GetShortText(msg->Name), QString(25, QChar('n')));

    // Damaged: no terminator, length byte beyond the field.
    std::fill(std::begin(msg->Ident), std::end(msg->Ident), u'y');
    msg->Flag = 'z';
    EXPECT_EQ(GetIdent(*msg), QString(25, QChar('y')));
    msg->Description.fill('d');
    msg->Description[0] = 255;
    EXPECT_EQ(GetShortText(msg->Description), QString(25, QChar('d')));
}

// The short texts are in the system's code page, Windows-1252, both ways: a
// euro sign is byte 0x80 and reads back as one. What the code page lacks
// goes out as "?" (a pair of surrogates as one), and the cut to 25 counts
// the bytes written. A byte the code page leaves undefined reads as the
// control character of its number, so that it survives a round trip.
TEST(MsgData, ShortTextsAreInTheSystemCodePage)
{
    struct Case {
        QString text;
        QByteArray bytes;
        QString readBack;
    };
    const Case cases[] = {
        {QStringLiteral("\u20ACuro \u00C4\u2013"), QByteArray("\x80uro \xC4\x96"),
         QStringLiteral("\u20ACuro \u00C4\u2013")},
        {QStringLiteral("\u03A9 \U0001F600"), QByteArray("? ?"), QStringLiteral("? ?")},
        {QString(24, u'x') + QStringLiteral("\u20AC\u20AC"), QByteArray(24, 'x') + '\x80',
         QString(24, u'x') + QStringLiteral("\u20AC")},
        {QStringLiteral("\u0081"), QByteArray("\x81"), QStringLiteral("\u0081")},
    };
    TShortText field{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SetShortText(field, c.text);
        ASSERT_EQ(field[0], c.bytes.size());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field.data() + 1), field[0]), c.bytes);
        EXPECT_EQ(GetShortText(field), c.readBack);
    }
}

// A record made over an earlier one keeps nothing of it but the payload
// bytes just written, whatever their count (none, some, all).
TEST(MsgData, ClearingLeavesOnlyTheWrittenPayload)
{
    auto msg = std::make_unique<TMsgData>();
    auto* bytes = reinterpret_cast<unsigned char*>(msg.get());
    for (const std::size_t used : {std::size_t(0), std::size_t(5), MaxPayload, MaxPayload + 7}) {
        SCOPED_TRACE(used);
        std::memset(bytes, 0xAB, sizeof(TMsgData));
        ClearHeader(*msg);
        ClearPayloadFrom(*msg, used);
        const std::size_t kept = std::min(used, MaxPayload);
        for (std::size_t i = 0; i < sizeof(TMsgData); ++i) {
            const bool payloadWritten = i >= PayloadOffset && i < PayloadOffset + kept;
            ASSERT_EQ(bytes[i], payloadWritten ? 0xAB : 0) << "byte " << i;
        }
    }
}
