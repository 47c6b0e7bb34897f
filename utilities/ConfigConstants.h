#pragma once

// The configuration constants of the current branding: registry key paths,
// root keys, file names and path templates. Process-wide; they start with the
// values of the default branding and are rebuilt from a customisation file
// at start-up (and by TLumCustom::FixConstValues), before any thread runs.

#include "platform/registry/RootKey.h"

#include <QString>
#include <array>

extern QString cfgLogFile;
extern QString cfgLogTextFile;
extern QString cfgProgramTitle;
extern QString cfgVideoFolder;
extern QString cfgCompanyName;
extern QString cfgProgramName;
extern QString cfgAppDataName;
extern QString cfgKeyCompany;
extern QString cfgKeyGlobal;

// Module keys, in their order of declaration.
extern QString cfgKeyConfig; // format with one string argument
extern QString cfgKeyShell;
extern QString cfgKeyDataLogging;
extern QString cfgKeyImageServer;
extern QString cfgKeyJPGImageServer;
extern QString cfgKeyIPCameraModule;
extern QString cfgKeyPlayer;
extern QString cfgKeyMultiScreen;
extern QString cfgKeyModuleIDs;
extern QString cfgKeyKernel;
extern QString cfgKeyModuleGroup;
extern QString cfgKeyLiveViewer;
extern QString cfgKeyBackupServer;
extern QString cfgKeyVideoWriter;
extern QString cfgKeyRadarData;
extern QString cfgKeyPellin;
extern QString cfgKeyAudioSource;
extern QString cfgKeyVideoWriterFlag;
extern QString cfgKeyMessenger;
extern QString cfgKeyVideoSource;
extern QString cfgKeyDBFileSys;
extern QString cfgKeyMotionDetect;
extern QString cfgKeyRemoteServer;
extern QString cfgKeyRemoteClient;
extern QString cfgKeyDesktopLogger;
extern QString cfgKeyServerWatch;
extern QString cfgKeyPeopleCounter;
extern QString cfgKeyCrosslineDetection;

// Drive letter, camera id, number, sub-folder, day.
extern QString cfgPathVideoDay;
// Drive letter, camera id.
extern QString cfgPathVideoCamera;

extern HKEY cfgRootConfig;

// The twelve module-group root keys, addressed by position 1..12 as the
// settings lookup and the tracer count them (1 kernel, 5 video writer,
// 7 audio source, 9 messenger, 10 video source, 11 database file system,
// 12 motion detection).
class TRootModules {
public:
    static constexpr int Count = 12;

    HKEY& operator[](int position) { return m_roots.at(static_cast<std::size_t>(position - 1)); }
    HKEY operator[](int position) const { return m_roots.at(static_cast<std::size_t>(position - 1)); }

    void Fill(HKEY root) { m_roots.fill(root); }

    auto begin() { return m_roots.begin(); }
    auto end() { return m_roots.end(); }
    auto begin() const { return m_roots.begin(); }
    auto end() const { return m_roots.end(); }

private:
    std::array<HKEY, Count> m_roots{HKEY_CURRENT_USER, HKEY_CURRENT_USER, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                                    HKEY_CURRENT_USER, HKEY_CURRENT_USER, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                                    HKEY_CURRENT_USER, HKEY_CURRENT_USER, HKEY_CURRENT_USER, HKEY_CURRENT_USER};
};

extern TRootModules cfgRootModules;
