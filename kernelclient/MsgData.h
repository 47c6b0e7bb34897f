#pragma once

#include "kernelclient/KernelTypes.h"
#include "utilities/ModuleVersion.h"

#include <QString>
#include <QUuid>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The message record between a module and the kernel, the same in both
// directions and in every buffer. The fields are laid out at their natural
// alignment so that the record is its own wire image on a little-endian
// machine; the static_asserts below hold the offsets.
static_assert(std::endian::native == std::endian::little, "the message record is little-endian on the wire");

inline constexpr std::size_t MsgDataSize = 136188;
inline constexpr std::size_t MaxPayload = 136000;
inline constexpr std::size_t IdentChars = 25; // 24 characters and the terminator
inline constexpr std::size_t ShortTextChars = 25;

// A GUID as it travels: 32-bit, 16-bit, 16-bit, 8 bytes, each little-endian.
using TWireGuid = std::array<std::uint8_t, 16>;

// Length byte and up to 25 single-byte characters.
using TShortText = std::array<std::uint8_t, 1 + ShortTextChars>;

struct TData {
    std::int32_t Size;
    std::uint8_t Compressed;
    std::uint8_t Data[MaxPayload];
};

struct TMsgData {
    TModuleVersion ModuleVers;
    std::uint32_t Msg;
    std::uint32_t ErrorMsg;
    TConnectType ConnectType;
    std::uint8_t Padding1[3];
    std::uint32_t ShortIP; // network byte order
    std::uint32_t Port;
    TWireGuid ModuleGUID;
    TLumModule ModuleTyp;
    TTypeOf TypeOfModule;
    TWireGuid RequestGUID;
    char16_t Ident[IdentChars];
    std::uint8_t Flag;
    TOEMVersion OEMVersion;
    TShortText Description;
    TShortText Name;
    std::int8_t Camera;
    std::uint8_t Padding2;
    TData Data;
};

// Copied to and from shared memory byte for byte.
static_assert(std::is_trivially_copyable_v<TMsgData>);
static_assert(sizeof(TMsgData) == MsgDataSize);
static_assert(offsetof(TMsgData, Msg) == 20);
static_assert(offsetof(TMsgData, ErrorMsg) == 24);
static_assert(offsetof(TMsgData, ConnectType) == 28);
static_assert(offsetof(TMsgData, ShortIP) == 32);
static_assert(offsetof(TMsgData, Port) == 36);
static_assert(offsetof(TMsgData, ModuleGUID) == 40);
static_assert(offsetof(TMsgData, ModuleTyp) == 56);
static_assert(offsetof(TMsgData, TypeOfModule) == 57);
static_assert(offsetof(TMsgData, RequestGUID) == 58);
static_assert(offsetof(TMsgData, Ident) == 74);
static_assert(offsetof(TMsgData, Flag) == 124);
static_assert(offsetof(TMsgData, OEMVersion) == 125);
static_assert(offsetof(TMsgData, Description) == 126);
static_assert(offsetof(TMsgData, Name) == 152);
static_assert(offsetof(TMsgData, Camera) == 178);
static_assert(offsetof(TMsgData, Data) == 180);
static_assert(offsetof(TMsgData, Data) + offsetof(TData, Compressed) == 184);
static_assert(offsetof(TMsgData, Data) + offsetof(TData, Data) == 185);

inline constexpr std::size_t PayloadOffset = offsetof(TMsgData, Data) + offsetof(TData, Data);

// A record is made in one pass over its 136188 bytes, not two: ClearHeader
// zeroes everything before the payload and the padding after it, the
// writer fills the header and the payload's first bytes, and ClearPayloadFrom
// zeroes the payload behind them. No byte of an earlier message remains.
void ClearHeader(TMsgData& msg);
void ClearPayloadFrom(TMsgData& msg, std::size_t used);

TWireGuid GuidToWire(const QUuid& guid);
QUuid GuidFromWire(const TWireGuid& wire);

// Texts of the record. The writers cut what does not fit; the readers stop
// at the field's end whether or not a terminator or a sound length came, so
// a damaged record cannot make them read past the field. Short texts are in
// the system's code page (utilities/AnsiCodePage.h), as the kernel's are.
void SetIdent(TMsgData& msg, const QString& text);
QString GetIdent(const TMsgData& msg);
void SetShortText(TShortText& field, const QString& text);
QString GetShortText(const TShortText& field);
