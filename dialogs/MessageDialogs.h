#pragma once

#include "dialogs/MyDialogData.h"

#include <cstdint>

// Builds, shows and frees a message dialog in one call; the closing
// button's modal result, or TimeOutResult.
int ShowMyMsgDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, std::uint32_t TimeOut,
                 const QStringList* DialogButtons, TColor background, TLumCustom* LumCustom, bool stayOnTop);

// Makes the messages of the Qt-Core libraries (ShowMessage) appear in the
// message dialog, with an OK button and the given time-out, so that a
// program without anyone at the screen does not wait for ever. Messages from
// other threads are shown by the GUI thread, without waiting for them.
// Their beeps (HookedBeep) become SettingsBeep, likewise on the GUI thread.
void InstallMessageDialogHook(std::uint32_t timeOutMs = 5000);
