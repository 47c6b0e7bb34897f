/*
 * Maps each customisation code to its enumerator name, its display name and the kind of value its
 * entry holds. A table indexed by code holds the names, and IsKnownCustomVarName is the check
 * every lookup goes through, so codes beyond the table or reserved rows give empty strings and
 * ckNone. CustomEntryKind assigns text, colour and picture codes explicitly, treats the range 80
 * to 89 as colours, and gives every other known code raw data.
 */
#include "customisation/CustomVarName.h"

#include <array>

namespace {

// Enumerator and display name by code; nullptr marks the reserved codes.
struct Names {
    // Together with display, this is null exactly for the reserved rows.
    const char* enumerator;
    const char* display;
};
// One row per code, with the row index equal to the code, so rows must stay in enum order: a
// missing or extra row shifts the names of every later code. The array size CustomVarNameLast + 1
// gives 92 rows, codes 0 to 91.
constexpr std::array<Names, CustomVarNameLast + 1> kNames = {{
    {"cvnCompanyName", "Name"}, // 0
    {"cvnCompanyStreet", "Street"}, // 1
    {"cvnCompanyPLZCity", "ZIPCity"}, // 2
    {"cvnCompanyEMail", "EMail"}, // 3
    {"cvnCompanyPhone", "Phone"}, // 4
    {"cvnCompanyFax", "Fax"}, // 5
    {"cvnCompanyWebsite", "Website"}, // 6
    {"cvnCopyRight", "CopyRight"}, // 7
    {"cvnProgramName", "ProgramName"}, // 8
    {"cvnVideoFolder", "VideoFolder"}, // 9
    {"cvnCommonFolder", "CommonFolder"}, // 10
    {"cvnCompanyLogo", "CompanyLogo"}, // 11
    {"cvnColTitleBegin", "Color Title begin"}, // 12
    {"cvnColTitleEnd", "Color Title end"}, // 13
    {"cvnColTitleTxt", "Color Title Text"}, // 14
    {"cvnSmallBackground", "Small Background"}, // 15
    {"cvnCameraLost", "Camera lost"}, // 16
    {"cvnCameraWait", "Camera wait"}, // 17
    {"cvnUpdateUrl", "Update Url (folder)"}, // 18
    {nullptr, nullptr}, // 19
    {nullptr, nullptr}, // 20
    {nullptr, nullptr}, // 21
    {"cvnBMPBlinkCam", "Blink Cam"}, // 22
    {"cvnBMPDisabledCam", "Disabled Cam"}, // 23
    {"cvnBMPDisconnectedCam", "Disconnected Cam"}, // 24
    {"cvnBMPFreeCam", "Free Cam"}, // 25
    {"cvnBMPHiddenCam", "Hidden Cam"}, // 26
    {"cvnBMPLockedCam", "Locked Cam"}, // 27
    {"cvnBMPLostCam", "Lost Cam"}, // 28
    {"cvnBMPUsedCam", "Used Cam"}, // 29
    {"cvnBMPMSLayouter", "Icon Layouter"}, // 30
    {"cvnBMPMSBorder", "Icon Border"}, // 31
    {"cvnBMPMSConfig", "Icon Configuration"}, // 32
    {"cvnBMPMSPlayer", "Icon Player"}, // 33
    {"cvnBMPMSConnect", "Icon Connect"}, // 34
    {"cvnBMPMSRecord", "Icon Record Timer"}, // 35
    {"cvnBMPMSRecordOn", "Icon Record Timer ON"}, // 36
    {"cvnBMPMSLock", "Icon Locked"}, // 37
    {"cvnBMPMSRemoteOpts", "Icon Remote Opts"}, // 38
    {"cvnBMPMSHidePanel", "Icon Hide Toolbar"}, // 39
    {"cvnBMPMSClose", "Icon Close MultiScreen"}, // 40
    {"cvnBMPMSInfo", "Icon Info MultiScreen"}, // 41
    {"cvnBMPMSMinimize", "Icon Minimize Multiscreen"}, // 42
    {"cvnBMPMSGlobal", "Config Global"}, // 43
    {"cvnBMPMSPicture", "Config Picture Settings"}, // 44
    {"cvnBMPMSVideo", "Config Video Settings"}, // 45
    {"cvnBMPMSMotion", "Config Motion Detection"}, // 46
    {"cvnBMPMSTimer", "Config Timer"}, // 47
    {"cvnBMPMSRingstorage", "Config Ringstorage"}, // 48
    {"cvnBMPMSUser", "Config User Management"}, // 49
    {"cvnBMPMSAudio", "Config Audio"}, // 50
    {"cvnBMPMSVideoout", "Config Video-Out"}, // 51
    {"cvnBMPMSAlarm", "Config Alarm Messaging"}, // 52
    {"cvnBMPMSIO", "Config IO-Boards"}, // 53
    {"cvnBMPMSCashR", "Config Cash Register"}, // 54
    {"cvnBMPMSHelp", "Icon Help"}, // 55
    {"cvnCameraNoUrl", "IP Camera No Url"}, // 56
    {"cvnColSetupBGBegin", "Setup BG Begin"}, // 57
    {"cvnColSetupBGEnd", "Setup BG End"}, // 58
    {"cvnColSetupBG", "Setup BG Default"}, // 59
    {"cvnColSetupTxt1", "Setup Text Color 1"}, // 60
    {"cvnColSetupTxt2", "Setup Text Color 2"}, // 61
    {"cvnColSetupTxtWarn", "Setup Text Warning"}, // 62
    {"cvnColSetupTxtHeader", "Setup Text Header"}, // 63
    {"cvnProgramNameShort", "ProgramName (Short)"}, // 64
    {"cvnJPGSurfaceConfig", "Image MultiScreen Global Settings"}, // 65
    {nullptr, nullptr}, // 66
    {"cvnJPGVideoOut", "Image Video Out (Slot)"}, // 67
    {"cvnOLDProgram", "OLD Program Name"}, // 68
    {"cvnOLDCompany", "OLD Company Name"}, // 69
    {"cvnOLDVideos", "OLD Videofolder"}, // 70
    {"cnvJPGHiddenLoss", "Hidden Loss Image"}, // 71
    {"cnvTrashMain", "Main Trashcan (54x70)"}, // 72
    {"cnvTrashCover", "Main Trashcan Cover (54x26)"}, // 73
    {"cnvCamProfileWhitelist", "CamProfiles WhiteList"}, // 74
    {nullptr, nullptr}, // 75
    {"cvnMaxCameras", "Cameras Maximum"}, // 76
    {"cvnSystemReportUrl", "SystemReport Url"}, // 77
    {"cvnSystemReportReceiver", "SystemReport Receiver"}, // 78
    {"cvnVideoCenterAlternativeTitle", "Alternative Title"}, // 79
    {"cvnVideoCenterColorBackground", "Color Background"}, // 80
    {"cvnVideoCenterColorBlock", "Color Block (Frame)"}, // 81
    {"cvnVideoCenterColorIdentText", "Color Ident Text"}, // 82
    {"cvnVideoCenterColorBlockBorder", "Color Block Border"}, // 83
    {"cvnVideoCenterColorBackgroundController", "Color Background Controller"}, // 84
    {"cvnVideoCenterColorBlockHover", "Color Block Hoverrectangle"}, // 85
    {"cvnVideoCenterColorToolbarBegin", "Color Toolbar Begin"}, // 86
    {"cvnVideoCenterColorToolbarEnd", "Color Toolbar End"}, // 87
    {"cvnVideoCenterControllerRoot", "Color Controller Roots"}, // 88
    {"cvnVideoCenterControllerText", "Color Controller Text"}, // 89
    {nullptr, nullptr}, // 90
    {"cvnColMSLayoutBlock", "Desktop Layout Button Background"}, // 91
}};

} // namespace

bool IsKnownCustomVarName(int code)
{
    // The range check comes first, so indexing kNames never goes past its end; -1, 19 and 92 all
    // give false. Only display is tested, which works because in every row the two names are
    // either both set or both null.
    return code >= 0 && code <= CustomVarNameLast && kNames[static_cast<std::size_t>(code)].display != nullptr;
}

QString GetCVNameAsString(TCustomVarName varname)
{
    // Any byte cast to TCustomVarName can be passed; values above 91 yield an empty string rather
    // than an out-of-range read.
    const int code = varname;
    if (!IsKnownCustomVarName(code))
        return QString();
    // The table names are plain ASCII, so Latin-1 conversion keeps them unchanged.
    return QString::fromLatin1(kNames[static_cast<std::size_t>(code)].display);
}

QString EnumeratorName(int code)
{
    if (!IsKnownCustomVarName(code))
        return QString();
    // Relies on the same both-set-or-both-null rule as IsKnownCustomVarName, so enumerator is
    // never null here.
    return QString::fromLatin1(kNames[static_cast<std::size_t>(code)].enumerator);
}

TCustomEntryKind CustomEntryKind(int code)
{
    if (!IsKnownCustomVarName(code))
        return TCustomEntryKind::ckNone;
    // Codes listed explicitly take priority; known codes not listed fall through to the range test
    // and then to ckData.
    switch (code) {
    case cvnCompanyName:
    case cvnCompanyStreet:
    case cvnCompanyPLZCity:
    case cvnCompanyEMail:
    case cvnCompanyPhone:
    case cvnCompanyFax:
    case cvnCompanyWebsite:
    case cvnCopyRight:
    case cvnProgramName:
    case cvnVideoFolder:
    case cvnUpdateUrl:
    case cvnProgramNameShort:
    case cvnOLDProgram:
    case cvnOLDCompany:
    case cvnOLDVideos:
    case cnvCamProfileWhitelist:
    // The camera maximum is kept as a text entry, so a description writes the number as plain
    // text.
    case cvnMaxCameras:
    case cvnSystemReportUrl:
    case cvnSystemReportReceiver:
    case cvnVideoCenterAlternativeTitle:
        return TCustomEntryKind::ckText;
    case cvnColTitleBegin:
    case cvnColTitleEnd:
    case cvnColTitleTxt:
    case cvnColSetupBGBegin:
    case cvnColSetupBGEnd:
    case cvnColSetupBG:
    case cvnColSetupTxt1:
    case cvnColSetupTxt2:
    case cvnColSetupTxtWarn:
    case cvnColSetupTxtHeader:
    case cvnColMSLayoutBlock:
        return TCustomEntryKind::ckColor;
    // All picture codes come out as ckPicture; BuildFromDescription then checks the company logo
    // as BMP and the rest as JPEG.
    case cvnCompanyLogo:
    case cvnSmallBackground:
    case cvnCameraLost:
    case cvnCameraWait:
    case cvnCameraNoUrl:
    case cvnJPGSurfaceConfig:
    case cvnJPGVideoOut:
    case cnvJPGHiddenLoss:
        return TCustomEntryKind::ckPicture;
    default:
        break;
    }
    // Codes 80 to 89 are all colours, including 88 and 89, whose enumerator names have no "Color"
    // in them.
    if (code >= cvnVideoCenterColorBackground && code <= cvnVideoCenterControllerText)
        return TCustomEntryKind::ckColor;
    // 10, 22 to 55, 72 and 73: kept for GetData and GetBitmap.
    return TCustomEntryKind::ckData;
}
