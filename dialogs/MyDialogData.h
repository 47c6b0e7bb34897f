#pragma once

// The settings of a message dialog, as the builder collects them, and the
// toolkit's enumerations they use (same order and values as the system's).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

class TLumCustom;

// Colours $00BBGGRR; clNone keeps a control's default.
using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;

enum TMsgDlgType {
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
inline constexpr int MsgDlgBtnCount = 12;

// A set of buttons in two bytes, one bit per TMsgDlgBtn.
struct TMsgDlgButtons {
    std::uint16_t Bits = 0;

    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            Bits = std::uint16_t(Bits | (1u << b));
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (Bits >> b) & 1u; }
    constexpr bool Empty() const { return Bits == 0; }
    int Count() const;
    friend constexpr bool operator==(TMsgDlgButtons a, TMsgDlgButtons b) { return a.Bits == b.Bits; }
};

enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

// Modal results of the buttons; TimeOutResult when the time-out closed it.
inline constexpr int TimeOutResult = 99;

struct TMyDialogReason {
    bool Use = false;
    QString Title; // at most 100 characters; empty means no caption
    QString Text; // at most 250 characters
    TMsgDlgButtons BlockBtn;
};

struct TMyDialogData {
    static constexpr int MaxMsgLength = 1023;
    static constexpr int MaxReasonTitleLength = 100;
    static constexpr int MaxReasonTextLength = 250;

    QString Msg;
    TMsgDlgType DlgType = mtWarning;
    TMsgDlgButtons Buttons;
    std::int32_t HelpCtx = 0;
    std::uint32_t TimeOut = 0; // milliseconds, 0 = none
    const QStringList* DlgButtons = nullptr; // not owned
    TColor BGColor = 0;
    TLumCustom* LumCustom = nullptr; // not owned
    bool StayOnTop = false;
    TMyDialogReason Reason;
    TPosition Position = poDesigned;
};

// The default caption and modal result of a button.
QString DefaultButtonCaption(TMsgDlgBtn button);
int ButtonModalResult(TMsgDlgBtn button);
