#pragma once

#include "dialogs/MyDialogData.h"

#include <memory>

class TMyDialogComp;

// Collects a message dialog's settings; every with... call returns the
// builder, so calls chain. dialog() starts afresh and comes first.
class TMsgDialogBuilder {
public:
    TMsgDialogBuilder& dialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                              std::uint32_t TimeOut, const QStringList* DialogButtons);
    TMsgDialogBuilder& withCustomProperties(TColor background, TLumCustom* LumCustom, bool stayOnTop);
    TMsgDialogBuilder& withPosition(TPosition position);
    TMsgDialogBuilder& withReason(const QString& reasonTitle, const QString& reasonText, TMsgDlgButtons blockButtons);
    // A dialog from a copy of the settings; the caller owns it.
    std::unique_ptr<TMyDialogComp> build() const;

    const TMyDialogData& Data() const { return data; }

private:
    TMyDialogData data;
};
