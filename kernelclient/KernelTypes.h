/*
 * Holds values only, no code. Each enumeration is stored in one byte and numbers its members from
 * 0 in the order listed, so that order is part of the channel's format.
 */
#pragma once

#include <cstdint>

// Enumerations and message codes of the channel between a module and the
// kernel. The values travel in the message record, so they are fixed.

enum class TConnectType : std::uint8_t {
    // ctLocal is 0 and ctLAN_T1 is 8.
    ctLocal,
    ctModem,
    ctISDN,
    ctDualISDN,
    ct192,
    ct384,
    ct512,
    ctDSL,
    ctLAN_T1
};

// mVideoSource is 0 and mRadarData 31, 32 members in all. mUnknown sits in the middle at 22.
// Adding members only at the end keeps every existing value.
enum class TLumModule : std::uint8_t {
    mVideoSource,
    mAudioSource,
    mDBFileSys,
    mMotion,
    mSurface,
    mVideoWriter,
    mAudioWriter,
    mExtended,
    mImageFilter,
    mWebInterface,
    mPlayer,
    mMessenger,
    mNetwork,
    mLiveViewer,
    mControlCenter,
    mDataWriter,
    mBackup,
    mMotionSearch,
    mDataSource,
    mStarter,
    mDataAnalyzer,
    mRemoteClient,
    mUnknown,
    mIOExternal,
    mVSSClient,
    mANPRClient,
    mUserSyncClient,
    mJPEGStreamer,
    mPeopleCounter,
    mCrosslineDetection,
    mEventHandler,
    mRadarData
};

// toNone is 0 and toSDKDemo is 6.
enum class TTypeOf : std::uint8_t {
    toNone,
    toAnalog,
    toIPCam,
    toFireWire,
    toDigital,
    toPVis,
    toSDKDemo
};

// 1 means no OEM edition, 2 the maker's own edition.
using TOEMVersion = std::uint8_t;
inline constexpr TOEMVersion DefaultOEMVersion = 2;

inline constexpr std::uint32_t Lum_OK = 33024;
inline constexpr std::uint32_t Lum_Connect = 33025;
inline constexpr std::uint32_t Lum_Disconnect = 33026;
inline constexpr std::uint32_t Lum_Connected = 33027;
inline constexpr std::uint32_t Lum_Disconnected = 33028;
inline constexpr std::uint32_t Lum_Ping = 33034;
inline constexpr std::uint32_t Lum_NetworkUserInfos = 33060;
// These two codes lie 110 apart, from 33280 to 33390. All other codes here lie outside that span.
inline constexpr std::uint32_t Lum_FirstDataMsg = 33280;
inline constexpr std::uint32_t Lum_LastDataMsg = 33390;
inline constexpr std::uint32_t Lum_NoError = 33792;
inline constexpr std::uint32_t Lum_Error = 33793;
inline constexpr std::uint32_t Lum_VersionError = 33797;
inline constexpr std::uint32_t Lum_FatalError = 33799;
inline constexpr std::uint32_t Lum_UnableSetSystime = 33800;
inline constexpr std::uint32_t Lum_Warning = 33801;
inline constexpr std::uint32_t Lum_KernelBufferOverflow = 33802;
inline constexpr std::uint32_t Lum_Unknown = 33891;
