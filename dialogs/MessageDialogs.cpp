/*
 * Shows message dialogs and routes the core libraries' messages and beeps to them. ShowMyMsgDlg
 * builds a dialog through TMsgDialogBuilder and shows it, and InstallMessageDialogHook installs
 * hooks that hand each message or beep to the GUI thread.
 */
#include "dialogs/MessageDialogs.h"

#include "dialogs/MsgDialogBuilder.h"
#include "dialogs/MyDialogComp.h"
#include "platform/shell/Shell.h"
#include "utilities/MessageHook.h"
#include "utilities/SettingsBeep.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>

int ShowMyMsgDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, std::uint32_t TimeOut,
                 const QStringList* DialogButtons, TColor background, TLumCustom* LumCustom, bool stayOnTop)
{
    TMsgDialogBuilder builder;
    builder.dialog(Msg, DlgType, Buttons, HelpCtx, TimeOut, DialogButtons)
        .withCustomProperties(background, LumCustom, stayOnTop);
    const std::unique_ptr<TMyDialogComp> dialog = builder.build();
    // The dialog is freed when the function returns, after Show's modal loop has ended.
    return dialog->Show();
}

namespace {

// Runs on the GUI thread: now when called there, later otherwise.
void onGuiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The caller must have checked that an application object exists. Off the GUI thread the work
    // is queued, so the caller does not wait and the dialog's result is lost.
    if (QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, work, Qt::QueuedConnection);
}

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
    // Any value outside the enumeration is shown as an error.
    return mtError;
}

} // namespace

void InstallMessageDialogHook(std::uint32_t timeOutMs)
{
    SetMessageHook([timeOutMs](TMessageKind kind, const QString& title, const QString& text) {
        // A title is joined to the text by a blank line.
        const QString msg = title.isEmpty() ? text : title + QStringLiteral("\n\n") + text;
        if (!QCoreApplication::instance()) {
            shell::OutputDebugString(msg);
            return;
        }
        onGuiThread([=] { ShowMyMsgDlg(msg, typeOf(kind), {mbOK}, 0, timeOutMs, nullptr, clNone, nullptr, false); });
    });
    SetBeepHook([](int frequency, int durationMs) {
        if (QCoreApplication::instance())
            onGuiThread([=] { SettingsBeep(frequency, durationMs); });
    });
}
