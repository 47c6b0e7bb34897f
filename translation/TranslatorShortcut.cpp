#include "translation/TranslatorShortcut.h"

#include "platform/vcl/Form.h"
#include "translation/LumTranslator.h"

#include <QEvent>
#include <QKeyEvent>

TTranslatorShortcut::TTranslatorShortcut(TForm* form, TLumTranslator* translator)
    : QObject(form)
    , m_translator(translator)
{
    form->SetKeyPreview(true);
    connect(form, &TForm::KeyDown, this, &TTranslatorShortcut::keyDown);
    connect(form, &TForm::KeyUp, this, &TTranslatorShortcut::keyUp);
    form->installEventFilter(this);
}

bool TTranslatorShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !static_cast<QWidget*>(watched)->isActiveWindow())
        m_armed = false;
    return false;
}

void TTranslatorShortcut::keyDown(QKeyEvent* key)
{
    if (!key->isAutoRepeat())
        m_armed = key->key() == Qt::Key_T && (key->modifiers() & Qt::ControlModifier);
}

void TTranslatorShortcut::keyUp(QKeyEvent* key)
{
    if (key->isAutoRepeat() || !m_armed || (key->key() != Qt::Key_T && key->key() != Qt::Key_Control))
        return;
    m_armed = false;
    // Started from the event loop, not from inside this key event: the
    // editor runs until it is closed, and the window may go meanwhile.
    if (m_translator)
        QMetaObject::invokeMethod(m_translator, &TLumTranslator::Start, Qt::QueuedConnection);
}
