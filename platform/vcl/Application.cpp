/*
 * Keeps the form list and main form in function-local statics made on first use; registerForm
 * appends in call order, unregisterForm removes every occurrence.
 */
#include "platform/vcl/Application.h"

#include "platform/vcl/Form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace Application {

namespace {
QList<TForm*>& forms()
{
    static QList<TForm*> list;
    return list;
}
QPointer<TForm>& mainForm()
{
    // QPointer, so MainForm reads null once that form is destroyed.
    static QPointer<TForm> form;
    return form;
}
} // namespace

QList<TForm*> Forms()
{
    return forms();
}
QString Title()
{
    return QGuiApplication::applicationDisplayName();
}
TForm* MainForm()
{
    return mainForm();
}
void SetMainForm(TForm* form)
{
    mainForm() = form;
}

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void registerForm(TForm* form)
{
    forms().append(form);
}
void unregisterForm(TForm* form)
{
    forms().removeAll(form);
}

} // namespace Application
