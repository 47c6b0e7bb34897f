/*
 * Maps numbered settings to their registry place and reads Boolean ones. The Settings table,
 * indexed by setting number, gives each setting an area and a value name. place turns the area
 * into a root from cfgRootModules and a key path from the configuration constants. GetSettingInfo
 * combines both, and LookUpSettingBool opens the key and reads the value.
 */
#include "utilities/Settings.h"

#include "platform/registry/RegistryStore.h"
#include "utilities/ConfigConstants.h"
#include "utilities/Formatters.h"

namespace {

enum class Area {
    Kernel,
    MotionDetect,
    Messenger,
    VideoSource,
    AudioSource,
    LiveViewer,
    DBFileSys,
    VideoWriter,
    ProductRoot,
    RemoteServer
};

struct Setting {
    Area area;
    const char* name;
    bool takesSuffix;
};

constexpr int SettingCount = 31;
// The array position is the setting number, so an entry's position must not change. For example,
// number 15 with suffix "C" reads DRIVEC under cfgKeyDBFileSys in root position 11, while names
// such as MaxRecDays_ take no suffix and are read as written.
constexpr Setting Settings[SettingCount] = {
    {Area::Kernel, "WriteDebugInfo", false},
    {Area::Kernel, "PlayAlarmSound", false},
    {Area::Kernel, "EnablePing", false},
    {Area::Kernel, "IOActiveOneOnlyIfTimersStarted", false},
    {Area::Kernel, "AutoRebuild", false},
    {Area::Kernel, "WebServerPort", false},
    {Area::MotionDetect, "MotionFrameRate", false},
    {Area::Kernel, "ServerPort", false},
    {Area::Messenger, "LastReportDay", false},
    {Area::Messenger, "HangUpTime", false},
    {Area::VideoSource, "CaptureMethode", false},
    {Area::AudioSource, "BitsPerSample", false},
    {Area::AudioSource, "SampleFreq", false},
    {Area::LiveViewer, "HighQualityDecoding", false},
    {Area::LiveViewer, "ShowSize", false},
    {Area::DBFileSys, "DRIVE", true},
    {Area::VideoSource, "IPCamMaximumCount", true},
    {Area::VideoWriter, "LatencyTime", false},
    {Area::VideoSource, "UseGlobalDynFPS", false},
    {Area::DBFileSys, "MaxRecDays_", false},
    {Area::DBFileSys, "DelLockedVideos_", false},
    {Area::Kernel, "SysDateTime", false},
    {Area::ProductRoot, "AutoConfigDone", false},
    {Area::RemoteServer, "MaxSendQueueSize", false},
    {Area::Kernel, nullptr, false}, // there is no setting 24
    {Area::Kernel, "Enable_WM_NULL", false},
    {Area::ProductRoot, "DisableBeep", false},
    {Area::Kernel, "DisableWarnings", false},
    {Area::Kernel, "MaxDriveTemperature", false},
    {Area::RemoteServer, "MaxSendQueueTime", false},
    {Area::Kernel, "MDNSAutoScan", false},
};

void place(Area area, HKEY& root, QString& keyPath)
{
    switch (area) {
    case Area::Kernel:
        // Kernel, ProductRoot and RemoteServer all share root position 1.
        root = cfgRootModules[1];
        keyPath = cfgKeyKernel;
        break;
    case Area::ProductRoot:
        root = cfgRootModules[1];
        keyPath = cfgKeyGlobal;
        break;
    case Area::RemoteServer:
        root = cfgRootModules[1];
        keyPath = cfgKeyRemoteServer;
        break;
    case Area::VideoWriter:
        root = cfgRootModules[5];
        keyPath = cfgKeyVideoWriter;
        break;
    case Area::AudioSource:
        root = cfgRootModules[7];
        keyPath = cfgKeyAudioSource;
        break;
    case Area::Messenger:
        root = cfgRootModules[9];
        keyPath = cfgKeyMessenger;
        break;
    case Area::VideoSource:
        root = cfgRootModules[10];
        keyPath = cfgKeyVideoSource;
        break;
    case Area::DBFileSys:
        root = cfgRootModules[11];
        keyPath = cfgKeyDBFileSys;
        break;
    case Area::MotionDetect:
        root = cfgRootModules[12];
        keyPath = cfgKeyMotionDetect;
        break;
    case Area::LiveViewer:
        // LiveViewer alone ignores cfgRootModules and always uses the current user's hive.
        root = HKEY_CURRENT_USER;
        keyPath = cfgKeyLiveViewer;
        break;
    }
}

} // namespace

bool GetSettingInfo(int number, HKEY& root, QString& keyPath, const QString& suffix, QString& valueName)
{
    // Out-of-range numbers and the empty slot 24 return false and leave root, keyPath and
    // valueName untouched.
    if (number < 0 || number >= SettingCount || !Settings[number].name)
        return false;
    const Setting& s = Settings[number];
    place(s.area, root, keyPath);
    valueName = QString::fromLatin1(s.name);
    if (s.takesSuffix)
        valueName += suffix;
    return true;
}

registry::ReadResult<bool> LookUpSettingBool(int number, const QString& valueName)
{
    registry::ReadResult<bool> result;
    HKEY root{};
    QString keyPath;
    QString name;
    // An empty suffix is passed, so a suffix setting is looked up under its bare table name unless
    // valueName is given.
    if (!GetSettingInfo(number, root, keyPath, QString(), name))
        return result;
    const registry::Key::Found found = registry::Key::Find(root, keyPath);
    if (!found.key) {
        result.status = found.status;
        result.error = found.error;
        return result;
    }
    // A non-blank valueName replaces the table name entirely, suffix included.
    const QString given = TrimBlanks(valueName);
    const registry::ReadResult<registry::Value> value = found.key->Read(given.isEmpty() ? name : given);
    result.error = value.error;
    // A value of another kind is no Boolean setting: as good as not stored.
    if (value.failed() || (value.found() && value.value.kind == registry::rkInteger))
        result.status = value.status;
    // The value is true only for a stored, nonzero integer. It is filled in even when the status
    // marks the setting as absent, so callers decide by found(), as ReadSettingBool does.
    result.value = value.found() && value.value.integer != 0;
    return result;
}

bool ReadSettingBool(int number, bool defaultValue, const QString& valueName)
{
    const auto result = LookUpSettingBool(number, valueName);
    // Any outcome the lookup does not report as found, such as a missing key or a value of another
    // kind, gives defaultValue.
    return result.found() ? result.value : defaultValue;
}
