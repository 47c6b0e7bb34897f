/*
 * Builds the branded configuration constants: root keys, a key path for each module, video path
 * templates, log file names and the program title. ConfigurationStartup makes a temporary
 * TLumCustom and applies the root keys from it. It then reads only the strings of the
 * customisation file and, when the file was read, rewrites the constants from its company, program
 * and video folder names. Each name passes through SafeNamePart first. FixConstValues rewrites a
 * smaller set from an existing instance, chosen by the byFixConstValues flags.
 */
#include "customisation/ConfigStartup.h"

#include "customisation/LumCustom.h"
#include "customisation/LumCustomDefaults.h"
#include "utilities/ConfigConstants.h"
#include "utilities/WindowsVersion.h"

namespace {

// Each entry points at a global constant and gives its path tail. atStartup and byFixConstValues
// say which of the two rebuilds rewrites it.
struct ModuleKey {
    QString* constant;
    const char* part;
    bool atStartup;
    bool byFixConstValues;
};

// In the order of declaration. Two keys keep their default path for good,
// some are rebuilt only at start-up.
const ModuleKey kModuleKeys[] = {
    {&cfgKeyConfig, "\\CONFIG_%s\\", true, true},
    {&cfgKeyShell, "\\Shell\\", true, true},
    {&cfgKeyDataLogging, "\\DataLogging\\", true, true},
    {&cfgKeyImageServer, "\\ImageServer\\", true, true},
    {&cfgKeyJPGImageServer, "\\JPGImageServer\\", true, true},
    {&cfgKeyIPCameraModule, "\\IPCameraModule\\", false, false},
    {&cfgKeyPlayer, "\\Player\\", true, true},
    {&cfgKeyMultiScreen, "\\MultiScreen\\", true, true},
    {&cfgKeyModuleIDs, "\\Module\\IDs\\", true, true},
    {&cfgKeyKernel, "\\Kernel\\", true, true},
    {&cfgKeyModuleGroup, "\\ModuleGroup\\", true, true},
    {&cfgKeyLiveViewer, "\\LiveViewer\\", true, true},
    {&cfgKeyBackupServer, "\\BackupServer\\", true, true},
    {&cfgKeyVideoWriter, "\\VideoWriter\\", true, true},
    {&cfgKeyRadarData, "\\RadarData\\", true, false},
    {&cfgKeyPellin, "\\Pellin\\", true, false},
    {&cfgKeyAudioSource, "\\AudioSource\\", true, true},
    {&cfgKeyVideoWriterFlag, "\\VideoWriterFlag\\", true, true},
    {&cfgKeyMessenger, "\\Messenger\\", true, true},
    {&cfgKeyVideoSource, "\\VideoSource\\", true, true},
    {&cfgKeyDBFileSys, "\\DBFileSys\\", true, true},
    {&cfgKeyMotionDetect, "\\MotionDetect\\", true, true},
    {&cfgKeyRemoteServer, "\\RemoteServer\\", false, false},
    {&cfgKeyRemoteClient, "\\RemoteClient\\", true, true},
    {&cfgKeyDesktopLogger, "\\DesktopLogger\\", true, true},
    {&cfgKeyServerWatch, "\\ServerWatch\\", true, false},
    {&cfgKeyPeopleCounter, "\\PeopleCounter\\", true, false},
    {&cfgKeyCrosslineDetection, "\\CrosslineDetection\\", true, false},
};

// A branding value becomes one component of key paths, file names and
// format templates. Separators, format marks and control characters from a
// customisation file would move those paths or break the templates, so they
// are dropped; what is left empty (or only dots) falls back to the default.
QString SafeNamePart(const QString& value, const char* fallback)
{
    // Code points below 32 and DEL (127) are dropped along with these characters. For example, "
    // A/B:C " becomes "ABC" after trimming.
    static const QString forbidden = QStringLiteral("\"|><\\/:*^?%");
    QString cleaned;
    cleaned.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() >= 32 && c.unicode() != 127 && !forbidden.contains(c))
            cleaned += c;
    }
    cleaned = cleaned.trimmed();
    // The flag starts true, so an empty result also counts and falls back. "..." or "/" alone
    // gives the default name.
    bool onlyDots = true;
    for (const QChar c : std::as_const(cleaned))
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots)
        return QString::fromUtf8(fallback);
    return cleaned;
}

struct BrandNames {
    QString company;
    QString program;
    QString videos;
};

BrandNames Names(const TLumCustom& custom)
{
    return {SafeNamePart(custom.fCompanyName, lumdefaults::CompanyName),
            SafeNamePart(custom.fProgramName, lumdefaults::ProgramName),
            SafeNamePart(custom.fVideoFolder, "LumoraVideos")};
}

// The constants both rebuilds share; `startup` selects the module keys.
void RebuildCommon(const BrandNames& n, bool startup)
{
    // Company "A" and program "B" give cfgKeyGlobal "SOFTWARE\A\B\", and the shell key becomes
    // "SOFTWARE\A\B\Shell\". The CONFIG part keeps its %s for later formatting.
    const QString global = QStringLiteral("SOFTWARE\\") + n.company + QLatin1Char('\\') + n.program;
    cfgKeyGlobal = global + QLatin1Char('\\');
    for (const ModuleKey& key : kModuleKeys) {
        // A key whose flag is false for this rebuild keeps the path it already holds.
        if (startup ? key.atStartup : key.byFixConstValues)
            *key.constant = global + QLatin1String(key.part);
    }
    // The %s and %d marks are filled in later, which is why a name may not carry its own % into
    // these templates.
    cfgPathVideoDay = QStringLiteral("%s:\\") + n.videos + QStringLiteral("\\Camera%s\\%d\\%s\\Day%s\\");
    cfgPathVideoCamera = QStringLiteral("%s:\\") + n.videos + QStringLiteral("\\Camera%s\\");
    cfgLogFile = n.program + QStringLiteral(".log");
    cfgLogTextFile = n.program + QStringLiteral("Log.txt");
    cfgProgramTitle = n.program;
}

} // namespace

HKEY TLumCustom::ConfigHKEY() const
{
    return GetConfigRootKey();
}

void TLumCustom::FixConstValues() const
{
    // Unlike ApplyConfigBrandingRule, this leaves cfgProgramName and cfgKeyCompany unchanged.
    const BrandNames n = Names(*this);
    cfgVideoFolder = n.videos;
    cfgCompanyName = n.company;
    RebuildCommon(n, false);
}

void ApplyConfigRootRule(const TLumCustom& custom)
{
    // The same root goes into the configuration root and fills the module roots.
    const HKEY root = custom.ConfigHKEY();
    cfgRootConfig = root;
    cfgRootModules.Fill(root);
}

void ApplyConfigBrandingRule(const TLumCustom& custom)
{
    const BrandNames n = Names(custom);
    cfgVideoFolder = n.videos;
    cfgCompanyName = n.company;
    cfgProgramName = n.program;
    cfgKeyCompany = QStringLiteral("SOFTWARE\\") + n.company + QLatin1Char('\\');
    RebuildCommon(n, true);
}

void ConfigurationStartup(const QString& programFolder)
{
    // The temporary instance is freed on every way out.
    TLumCustom custom;
    if (!programFolder.isEmpty()) {
        custom.fAppPath = programFolder;
        // fAppPath is later joined directly to file names, so it needs the trailing slash.
        if (!custom.fAppPath.endsWith(QLatin1Char('/')))
            custom.fAppPath += QLatin1Char('/');
    }
    // The root keys are set even when no customisation file exists. The branding rule runs only
    // when LoadCustomFile reports that a file was read. The load is strings-only, so pictures are
    // skipped and the file's bytes are not kept.
    ApplyConfigRootRule(custom);
    if (!custom.LoadCustomFile(QString(), true))
        return;
    ApplyConfigBrandingRule(custom);
}
