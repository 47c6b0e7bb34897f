#include "dialogs/MessageDialogs.h"

#include "dialogs/MsgDialogBuilder.h"
#include "dialogs/MyDialogComp.h"
#include "platform/shell/Shell.h"
#include "utilities/MessageHook.h"

#include <QCoreApplication>
#include <QThread>

int ShowMyMsgDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, std::uint32_t TimeOut,
                 const QStringList* DialogButtons, TColor background, TLumCustom* LumCustom, bool stayOnTop)
{
    TMsgDialogBuilder builder;
    builder.dialog(Msg, DlgType, Buttons, HelpCtx, TimeOut, DialogButtons)
        .withCustomProperties(background, LumCustom, stayOnTop);
    const std::unique_ptr<TMyDialogComp> dialog = builder.build();
    return dialog->Show();
}

namespace {

TMsgDlgType typeOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::mkInformation:
        return mtInformation;
    case TMessageKind::mkWarning:
        return mtWarning;
    case TMessageKind::mkError:
        return mtError;
    }
    return mtError;
}

} // namespace

void InstallMessageDialogHook(std::uint32_t timeOutMs)
{
    SetMessageHook([timeOutMs](TMessageKind kind, const QString& title, const QString& text) {
        const QString msg = title.isEmpty() ? text : title + QStringLiteral("\n\n") + text;
        auto show = [=] { ShowMyMsgDlg(msg, typeOf(kind), {mbOK}, 0, timeOutMs, nullptr, clNone, nullptr, false); };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            shell::OutputDebugString(msg);
            return;
        }
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    });
}
