#pragma once

#include <QString>
#include <cstdint>

// Codes of the customisation values. The ordinal is the type byte of an entry
// in the customisation file, so the numbering is fixed. Codes 19, 20, 21, 66,
// 75 and 90 are reserved: no enumerator, no display name, ignored on load.
// Some enumerators are spelled "cnv"; files and callers know them so.
enum TCustomVarName : std::uint8_t {
    cvnCompanyName = 0,
    cvnCompanyStreet = 1,
    cvnCompanyPLZCity = 2,
    cvnCompanyEMail = 3,
    cvnCompanyPhone = 4,
    cvnCompanyFax = 5,
    cvnCompanyWebsite = 6,
    cvnCopyRight = 7,
    cvnProgramName = 8,
    cvnVideoFolder = 9,
    cvnCommonFolder = 10,
    cvnCompanyLogo = 11,
    cvnColTitleBegin = 12,
    cvnColTitleEnd = 13,
    cvnColTitleTxt = 14,
    cvnSmallBackground = 15,
    cvnCameraLost = 16,
    cvnCameraWait = 17,
    cvnUpdateUrl = 18,
    cvnBMPBlinkCam = 22,
    cvnBMPDisabledCam = 23,
    cvnBMPDisconnectedCam = 24,
    cvnBMPFreeCam = 25,
    cvnBMPHiddenCam = 26,
    cvnBMPLockedCam = 27,
    cvnBMPLostCam = 28,
    cvnBMPUsedCam = 29,
    cvnBMPMSLayouter = 30,
    cvnBMPMSBorder = 31,
    cvnBMPMSConfig = 32,
    cvnBMPMSPlayer = 33,
    cvnBMPMSConnect = 34,
    cvnBMPMSRecord = 35,
    cvnBMPMSRecordOn = 36,
    cvnBMPMSLock = 37,
    cvnBMPMSRemoteOpts = 38,
    cvnBMPMSHidePanel = 39,
    cvnBMPMSClose = 40,
    cvnBMPMSInfo = 41,
    cvnBMPMSMinimize = 42,
    cvnBMPMSGlobal = 43,
    cvnBMPMSPicture = 44,
    cvnBMPMSVideo = 45,
    cvnBMPMSMotion = 46,
    cvnBMPMSTimer = 47,
    cvnBMPMSRingstorage = 48,
    cvnBMPMSUser = 49,
    cvnBMPMSAudio = 50,
    cvnBMPMSVideoout = 51,
    cvnBMPMSAlarm = 52,
    cvnBMPMSIO = 53,
    cvnBMPMSCashR = 54,
    cvnBMPMSHelp = 55,
    cvnCameraNoUrl = 56,
    cvnColSetupBGBegin = 57,
    cvnColSetupBGEnd = 58,
    cvnColSetupBG = 59,
    cvnColSetupTxt1 = 60,
    cvnColSetupTxt2 = 61,
    cvnColSetupTxtWarn = 62,
    cvnColSetupTxtHeader = 63,
    cvnProgramNameShort = 64,
    cvnJPGSurfaceConfig = 65,
    cvnJPGVideoOut = 67,
    cvnOLDProgram = 68,
    cvnOLDCompany = 69,
    cvnOLDVideos = 70,
    cnvJPGHiddenLoss = 71,
    cnvTrashMain = 72,
    cnvTrashCover = 73,
    cnvCamProfileWhitelist = 74,
    cvnMaxCameras = 76,
    cvnSystemReportUrl = 77,
    cvnSystemReportReceiver = 78,
    cvnVideoCenterAlternativeTitle = 79,
    cvnVideoCenterColorBackground = 80,
    cvnVideoCenterColorBlock = 81,
    cvnVideoCenterColorIdentText = 82,
    cvnVideoCenterColorBlockBorder = 83,
    cvnVideoCenterColorBackgroundController = 84,
    cvnVideoCenterColorBlockHover = 85,
    cvnVideoCenterColorToolbarBegin = 86,
    cvnVideoCenterColorToolbarEnd = 87,
    cvnVideoCenterControllerRoot = 88,
    cvnVideoCenterControllerText = 89,
    cvnColMSLayoutBlock = 91,
};

// The highest code with an enumerator.
inline constexpr int CustomVarNameLast = cvnColMSLayoutBlock;

// The display name of a code; empty for reserved and unknown codes.
QString GetCVNameAsString(TCustomVarName varname);

// The enumerator's name ("cvnCompanyName"); empty for reserved codes.
QString EnumeratorName(int code);

// True when the code has an enumerator (not reserved, not beyond the table).
bool IsKnownCustomVarName(int code);

// How a customisation file's entry of this code is read.
enum class TCustomEntryKind {
    ckNone,
    ckText,
    ckColor,
    ckPicture,
    ckData
};
TCustomEntryKind CustomEntryKind(int code);
