#include "customisation/CustomVarName.h"

#include <array>

namespace {

// Display names by code; nullptr marks the reserved codes.
constexpr std::array<const char*, CustomVarNameLast + 1> kNames = {
    "Name",                      // 0
    "Street",                    // 1
    "ZIPCity",                   // 2
    "EMail",                     // 3
    "Phone",                     // 4
    "Fax",                       // 5
    "Website",                   // 6
    "CopyRight",                 // 7
    "ProgramName",               // 8
    "VideoFolder",               // 9
    "CommonFolder",              // 10
    "CompanyLogo",               // 11
    "Color Title begin",         // 12
    "Color Title end",           // 13
    "Color Title Text",          // 14
    "Small Background",          // 15
    "Camera lost",               // 16
    "Camera wait",               // 17
    "Update Url (folder)",       // 18
    nullptr,                     // 19
    nullptr,                     // 20
    nullptr,                     // 21
    "Blink Cam",                 // 22
    "Disabled Cam",              // 23
    "Disconnected Cam",          // 24
    "Free Cam",                  // 25
    "Hidden Cam",                // 26
    "Locked Cam",                // 27
    "Lost Cam",                  // 28
    "Used Cam",                  // 29
    "Icon Layouter",             // 30
    "Icon Border",               // 31
    "Icon Configuration",        // 32
    "Icon Player",               // 33
    "Icon Connect",              // 34
    "Icon Record Timer",         // 35
    "Icon Record Timer ON",      // 36
    "Icon Locked",               // 37
    "Icon Remote Opts",          // 38
    "Icon Hide Toolbar",         // 39
    "Icon Close MultiScreen",    // 40
    "Icon Info MultiScreen",     // 41
    "Icon Minimize Multiscreen", // 42
    "Config Global",             // 43
    "Config Picture Settings",   // 44
    "Config Video Settings",     // 45
    "Config Motion Detection",   // 46
    "Config Timer",              // 47
    "Config Ringstorage",        // 48
    "Config User Management",    // 49
    "Config Audio",              // 50
    "Config Video-Out",          // 51
    "Config Alarm Messaging",    // 52
    "Config IO-Boards",          // 53
    "Config Cash Register",      // 54
    "Icon Help",                 // 55
    "IP Camera No Url",          // 56
    "Setup BG Begin",            // 57
    "Setup BG End",              // 58
    "Setup BG Default",          // 59
    "Setup Text Color 1",        // 60
    "Setup Text Color 2",        // 61
    "Setup Text Warning",        // 62
    "Setup Text Header",         // 63
    "ProgramName (Short)",       // 64
    "Image MultiScreen Global Settings", // 65
    nullptr,                     // 66
    "Image Video Out (Slot)",    // 67
    "OLD Program Name",          // 68
    "OLD Company Name",          // 69
    "OLD Videofolder",           // 70
    "Hidden Loss Image",         // 71
    "Main Trashcan (54x70)",     // 72
    "Main Trashcan Cover (54x26)", // 73
    "CamProfiles WhiteList",     // 74
    nullptr,                     // 75
    "Cameras Maximum",           // 76
    "SystemReport Url",          // 77
    "SystemReport Receiver",     // 78
    "Alternative Title",         // 79
    "Color Background",          // 80
    "Color Block (Frame)",       // 81
    "Color Ident Text",          // 82
    "Color Block Border",        // 83
    "Color Background Controller", // 84
    "Color Block Hoverrectangle", // 85
    "Color Toolbar Begin",       // 86
    "Color Toolbar End",         // 87
    "Color Controller Roots",    // 88
    "Color Controller Text",     // 89
    nullptr,                     // 90
    "Desktop Layout Button Background", // 91
};

} // namespace

bool IsKnownCustomVarName(int code)
{
    return code >= 0 && code <= CustomVarNameLast && kNames[static_cast<std::size_t>(code)] != nullptr;
}

QString GetCVNameAsString(TCustomVarName varname)
{
    const int code = varname;
    if (!IsKnownCustomVarName(code))
        return QString();
    return QString::fromLatin1(kNames[static_cast<std::size_t>(code)]);
}

TCustomEntryKind CustomEntryKind(int code)
{
    if (!IsKnownCustomVarName(code))
        return TCustomEntryKind::ckNone;
    switch (code) {
    case cvnCompanyName: case cvnCompanyStreet: case cvnCompanyPLZCity: case cvnCompanyEMail:
    case cvnCompanyPhone: case cvnCompanyFax: case cvnCompanyWebsite: case cvnCopyRight:
    case cvnProgramName: case cvnVideoFolder: case cvnUpdateUrl: case cvnProgramNameShort:
    case cvnOLDProgram: case cvnOLDCompany: case cvnOLDVideos: case cnvCamProfileWhitelist:
    case cvnMaxCameras: case cvnSystemReportUrl: case cvnSystemReportReceiver:
    case cvnVideoCenterAlternativeTitle:
        return TCustomEntryKind::ckText;
    case cvnColTitleBegin: case cvnColTitleEnd: case cvnColTitleTxt:
    case cvnColSetupBGBegin: case cvnColSetupBGEnd: case cvnColSetupBG: case cvnColSetupTxt1:
    case cvnColSetupTxt2: case cvnColSetupTxtWarn: case cvnColSetupTxtHeader:
    case cvnColMSLayoutBlock:
        return TCustomEntryKind::ckColor;
    case cvnCompanyLogo: case cvnSmallBackground: case cvnCameraLost: case cvnCameraWait:
    case cvnCameraNoUrl: case cvnJPGSurfaceConfig: case cvnJPGVideoOut: case cnvJPGHiddenLoss:
        return TCustomEntryKind::ckPicture;
    default:
        break;
    }
    if (code >= cvnVideoCenterColorBackground && code <= cvnVideoCenterControllerText)
        return TCustomEntryKind::ckColor;
    // 10, 22 to 55, 72 and 73: kept for GetData and GetBitmap.
    return TCustomEntryKind::ckData;
}
