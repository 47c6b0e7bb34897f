#include "platform/vcl/Form.h"

#include "platform/vcl/Application.h"

#include <QApplication>
#include <QKeyEvent>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    Application::registerForm(this);
}

TForm::~TForm()
{
    if (m_keyPreview)
        qApp->removeEventFilter(this);
    Application::unregisterForm(this);
}

void TForm::SetKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TForm::SetFixedClientSize(int width, int height)
{
    setFixedSize(width, height);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QObject::eventFilter(watched, event);
    // An ignored key event travels on to the parents; the form sees it once.
    if (event == m_lastKeyEvent && m_lastKeyTarget && w->isAncestorOf(m_lastKeyTarget))
        return QObject::eventFilter(watched, event);
    m_lastKeyEvent = event;
    m_lastKeyTarget = w;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress)
        emit KeyDown(key);
    else
        emit KeyUp(key);
    return QObject::eventFilter(watched, event);
}
