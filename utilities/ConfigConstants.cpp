/*
 * Defines the process-wide configuration values declared in the header with the default branding's
 * texts, and the registry roots they are read from. Every key path is a complete literal rather
 * than being built from cfgKeyGlobal or cfgCompanyName, so changing the branding means rewriting
 * each of them.
 */
#include "utilities/ConfigConstants.h"

// Initial values: the default branding, company name in lower case.

QString cfgLogFile = QStringLiteral("Lumora.log");
QString cfgLogTextFile = QStringLiteral("LumoraLog.txt");
QString cfgProgramTitle = QStringLiteral("Lumora Hybrid");
QString cfgVideoFolder = QStringLiteral("LumoraVideos");
// Besides appearing inside the key paths below, the company name is appended as a folder name by
// the folder lookups for company data and program files.
QString cfgCompanyName = QStringLiteral("corvane");
QString cfgProgramName = QStringLiteral("Lumora-Hybrid");
QString cfgAppDataName = QStringLiteral("CORVANE_APPDATA");
// Key paths end in a backslash, the registry's separator, so a value or subkey name can be
// appended directly.
QString cfgKeyCompany = QStringLiteral(R"(SOFTWARE\corvane\)");
QString cfgKeyGlobal = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\)");

QString cfgKeyConfig = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\CONFIG_%s\)");
QString cfgKeyShell = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Shell\)");
QString cfgKeyDataLogging = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\DataLogging\)");
QString cfgKeyImageServer = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\ImageServer\)");
QString cfgKeyJPGImageServer = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\JPGImageServer\)");
QString cfgKeyIPCameraModule = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\IPCameraModule\)");
QString cfgKeyPlayer = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Player\)");
QString cfgKeyMultiScreen = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\MultiScreen\)");
QString cfgKeyModuleIDs = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Module\IDs\)");
QString cfgKeyKernel = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Kernel\)");
QString cfgKeyModuleGroup = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\ModuleGroup\)");
QString cfgKeyLiveViewer = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\LiveViewer\)");
QString cfgKeyBackupServer = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\BackupServer\)");
QString cfgKeyVideoWriter = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\VideoWriter\)");
QString cfgKeyRadarData = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\RadarData\)");
QString cfgKeyPellin = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Pellin\)");
QString cfgKeyAudioSource = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\AudioSource\)");
QString cfgKeyVideoWriterFlag = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\VideoWriterFlag\)");
QString cfgKeyMessenger = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Messenger\)");
QString cfgKeyVideoSource = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\VideoSource\)");
QString cfgKeyDBFileSys = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\DBFileSys\)");
QString cfgKeyMotionDetect = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\MotionDetect\)");
QString cfgKeyRemoteServer = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\RemoteServer\)");
QString cfgKeyRemoteClient = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\RemoteClient\)");
// The subkey name here does not follow the variable's name; lookups go by the text WINDTL as
// written.
QString cfgKeyDesktopLogger = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\WINDTL\)");
QString cfgKeyServerWatch = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\ServerWatch\)");
QString cfgKeyPeopleCounter = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\PeopleCounter\)");
QString cfgKeyCrosslineDetection = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\CrosslineDetection\)");

// The templates use backslashes and a drive letter before the colon. The video folder name is
// repeated literally instead of being taken from cfgVideoFolder.
QString cfgPathVideoDay = QStringLiteral(R"(%s:\LumoraVideos\Camera%s\%d\%s\Day%s\)");
QString cfgPathVideoCamera = QStringLiteral(R"(%s:\LumoraVideos\Camera%s\)");

// Both roots start at the current user's hive; cfgRootModules gets all twelve positions set to
// HKEY_CURRENT_USER by its own member initialiser.
HKEY cfgRootConfig = HKEY_CURRENT_USER;
TRootModules cfgRootModules;
