#include "platform/vcl/SpinEdit.h"

#include "platform/shell/Beep.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit Change(); });
}

int TSpinEdit::MaxLength() const
{
    const int n = lineEdit()->maxLength();
    return n == 32767 ? 0 : n;
}

void TSpinEdit::SetMaxLength(int length)
{
    lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

QString TSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

int TSpinEdit::clamp(int value) const
{
    // A range of 0..0 means "no limits", as in the original control.
    if (m_max == 0 && m_min == 0)
        return value;
    return std::clamp(value, m_min, std::max(m_min, m_max));
}

int TSpinEdit::Value() const
{
    bool ok = false;
    const int v = Text().trimmed().toInt(&ok);
    return ok ? v : m_min;
}

void TSpinEdit::SetValue(int value)
{
    SetText(QString::number(clamp(value)));
}

void TSpinEdit::stepBy(int steps)
{
    SetValue(clamp(Value()) + steps * m_increment);
    lineEdit()->selectAll();
}

QValidator::State TSpinEdit::validate(QString&, int&) const
{
    // Typed characters are filtered key by key; what reaches the text stays.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1 || event->key() == Qt::Key_Delete) {
        // Keys without a character (arrows, Delete ...) work as usual.
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    QChar key = text.at(0);
    // Ctrl with a letter types the control character, as on the original
    // platform (Ctrl+C is 3), whatever the windowing system reports.
    if ((event->modifiers() & Qt::ControlModifier) && key.unicode() < 128 && key.isLetter())
        key = QChar(key.toUpper().unicode() - '@');
    const bool control = key.unicode() < 32 || key.unicode() == 127;
    const QString decimal = locale().decimalPoint();
    // Digits are 0-9 only: those of other scripts are refused like letters.
    const bool digit = key >= u'0' && key <= u'9';
    const bool own = digit || key == u'+' || key == u'-' || (decimal.size() == 1 && key == decimal.at(0))
        || (control && key.unicode() != 13);
    if (!own) {
        shell::MessageBeep();
        event->accept();
        return;
    }
    if (OnKeyPress)
        OnKeyPress(key);
    if (key.isNull()) {
        event->accept();
        return;
    }
    if (key.unicode() == 8 || key.unicode() == 13) {
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    if (control) {
        event->accept();
        return;
    }
    lineEdit()->insert(QString(key));
    event->accept();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    if (clamp(Value()) != Value())
        SetValue(Value());
}
