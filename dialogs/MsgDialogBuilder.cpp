/*
 * Collects TMyDialogData through chained setters and turns it into a TMyDialogComp. dialog()
 * resets every field, so it must come before any with... call, whose values it would otherwise
 * discard.
 */
#include "dialogs/MsgDialogBuilder.h"

#include "dialogs/MyDialogComp.h"

namespace {

bool blankOrControl(QChar c)
{
    // Code 32 and below: the space and the C0 control characters.
    return c.unicode() <= 32;
}

// An empty text counts as blank.
bool isBlank(const QString& text)
{
    for (QChar c : text) {
        if (!blankOrControl(c))
            return false;
    }
    return true;
}

// At most n characters, never half of a surrogate pair.
QString cut(const QString& text, int n)
{
    if (text.size() <= n)
        return text;
    // Cutting at 5 when index 4 holds a high surrogate keeps 4 characters, so no lone half
    // remains.
    return text.left(n > 0 && text.at(n - 1).isHighSurrogate() ? n - 1 : n);
}

} // namespace

TMsgDialogBuilder& TMsgDialogBuilder::dialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                             int HelpCtx, std::uint32_t TimeOut, const QStringList* DialogButtons)
{
    data = TMyDialogData();
    // Blank means only spaces or control characters, so such a message is replaced instead of
    // being shown empty.
    data.Msg = isBlank(Msg) ? QStringLiteral("<no message>") : cut(Msg, TMyDialogData::MaxMsgLength);
    data.DlgType = DlgType;
    data.Buttons = Buttons;
    data.HelpCtx = HelpCtx;
    data.TimeOut = TimeOut;
    data.DlgButtons = DialogButtons;
    data.BGColor = clNone;
    data.LumCustom = nullptr;
    data.StayOnTop = false;
    data.Position = poMainFormCenter;
    data.Reason.Use = false;
    return *this;
}

TMsgDialogBuilder& TMsgDialogBuilder::withCustomProperties(TColor background, TLumCustom* LumCustom, bool stayOnTop)
{
    data.BGColor = background;
    data.LumCustom = LumCustom;
    data.StayOnTop = stayOnTop;
    return *this;
}

TMsgDialogBuilder& TMsgDialogBuilder::withPosition(TPosition position)
{
    data.Position = position;
    return *this;
}

TMsgDialogBuilder& TMsgDialogBuilder::withReason(const QString& reasonTitle, const QString& reasonText,
                                                 TMsgDlgButtons blockButtons)
{
    // Title and text are cut to the record's limits, which the dialog's entry also keeps.
    data.Reason.Use = true;
    data.Reason.Title = cut(reasonTitle, TMyDialogData::MaxReasonTitleLength);
    data.Reason.Text = cut(reasonText, TMyDialogData::MaxReasonTextLength);
    data.Reason.BlockBtn = blockButtons;
    return *this;
}

std::unique_ptr<TMyDialogComp> TMsgDialogBuilder::build() const
{
    return std::make_unique<TMyDialogComp>(data);
}
