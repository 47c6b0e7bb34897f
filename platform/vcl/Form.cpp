#include "platform/vcl/Form.h"

#include "platform/vcl/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    Application::registerForm(this);
}

TForm::~TForm()
{
    // A modal loop still running for this window must not wait for ever.
    if (m_inModal)
        emit ModalClosed();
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

void TForm::CenterOnScreen()
{
    QScreen* screen = isVisible() && this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

int TForm::ShowModal()
{
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    QPointer<TForm> self(this);
    connect(this, &TForm::ModalClosed, &loop, &QEventLoop::quit);
    m_inModal = true;
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return mrCancel;
    m_inModal = false;
    hide();
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_inModal)
        close();
}

void TForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || !m_inModal)
        return;
    // Closed by the window's close box or by the program: that is Cancel.
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    m_inModal = false;
    emit ModalClosed();
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QObject::eventFilter(watched, event);
    // An ignored key event travels on to the parents; the form sees it once.
    // A new event at the address of the last one (events often live on the
    // stack) reaches its target again; a propagated one reaches a parent.
    if (event == m_lastKeyEvent && m_lastKeyTarget && w != m_lastKeyTarget && w->isAncestorOf(m_lastKeyTarget))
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
