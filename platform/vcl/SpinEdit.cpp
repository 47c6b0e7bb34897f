#include "platform/vcl/SpinEdit.h"

#include "platform/shell/Beep.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <memory>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit Change(); });
    // The middle button pastes the selection into the editor itself.
    lineEdit()->installEventFilter(this);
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

bool TSpinEdit::filterTyped(QChar& key)
{
    const bool control = key.unicode() < 32 || key.unicode() == 127;
    const QString decimal = locale().decimalPoint();
    // Digits are 0-9 only: those of other scripts are refused like letters.
    const bool digit = key >= u'0' && key <= u'9';
    const bool own = digit || key == u'+' || key == u'-' || (decimal.size() == 1 && key == decimal.at(0))
        || (control && key.unicode() != 13);
    if (!own) {
        shell::MessageBeep();
        return false;
    }
    if (OnKeyPress)
        OnKeyPress(key);
    return !key.isNull();
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The editing shortcuts act as the context menu lists them; were they
    // typed as control characters, the owner's filter would drop them.
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            paste(QClipboard::Clipboard);
        event->accept();
        return;
    }
    for (const auto shortcut :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::SelectAll}) {
        if (event->matches(shortcut)) {
            QAbstractSpinBox::keyPressEvent(event);
            return;
        }
    }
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
    event->accept();
    if (!filterTyped(key))
        return;
    if (key.unicode() == 8 || key.unicode() == 13) {
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    if (key.unicode() < 32 || key.unicode() == 127)
        return;
    lineEdit()->insert(QString(key));
}

bool TSpinEdit::acceptsAsWhole(const QString& text) const
{
    const int maxLength = MaxLength();
    if (text.isEmpty() || (maxLength > 0 && text.size() > maxLength))
        return false;
    // Only the digits 0-9, after a minus sign at most: no blanks, no plus,
    // no decimals, no digits of other scripts.
    const qsizetype first = text.startsWith(u'-') ? 1 : 0;
    if (first == text.size())
        return false;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && clamp(value) == value;
}

QString TSpinEdit::textWith(const QString& inserted) const
{
    const QLineEdit* edit = lineEdit();
    QString result = edit->text();
    if (edit->hasSelectedText())
        return result.replace(edit->selectionStart(), edit->selectionLength(), inserted);
    return result.insert(edit->cursorPosition(), inserted);
}

void TSpinEdit::paste(QClipboard::Mode mode)
{
    // A spreadsheet cell comes with a line break: blanks around the text do
    // not count.
    const QString pasted = QGuiApplication::clipboard()->text(mode).trimmed();
    if (!acceptsAsWhole(textWith(pasted))) {
        shell::MessageBeep();
        return;
    }
    lineEdit()->insert(pasted);
}

void TSpinEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The editor's own menu would paste past the field's rule; this one
    // holds the same entries, in the toolkit's words, and pastes through it.
    QLineEdit* edit = lineEdit();
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&](const char* context, const char* text, QKeySequence::StandardKey key, bool enabled, auto act) {
        QString caption = QCoreApplication::translate(context, text);
        if (key != QKeySequence::UnknownKey)
            caption += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(caption);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, act);
    };
    const bool writable = !isReadOnly();
    const bool selected = edit->hasSelectedText();
    add("QLineEdit", "&Undo", QKeySequence::Undo, writable && edit->isUndoAvailable(), [edit] { edit->undo(); });
    add("QLineEdit", "&Redo", QKeySequence::Redo, writable && edit->isRedoAvailable(), [edit] { edit->redo(); });
    menu->addSeparator();
    add("QLineEdit", "Cu&t", QKeySequence::Cut, writable && selected, [edit] { edit->cut(); });
    add("QLineEdit", "&Copy", QKeySequence::Copy, selected, [edit] { edit->copy(); });
    add("QLineEdit", "&Paste", QKeySequence::Paste, writable && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(QClipboard::Clipboard); });
    add("QLineEdit", "Delete", QKeySequence::UnknownKey, writable && selected, [edit] { edit->del(); });
    menu->addSeparator();
    add("QAbstractSpinBox", "&Select All", QKeySequence::SelectAll,
        !edit->text().isEmpty() && edit->selectedText() != edit->text(), [this] { selectAll(); });
    menu->addSeparator();
    const StepEnabled steps = stepEnabled();
    add("QAbstractSpinBox", "&Step up", QKeySequence::UnknownKey, writable && (steps & StepUpEnabled),
        [this] { stepBy(1); });
    add("QAbstractSpinBox", "Step &down", QKeySequence::UnknownKey, writable && (steps & StepDownEnabled),
        [this] { stepBy(-1); });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(rect().center());
    menu->exec(at);
    event->accept();
}

bool TSpinEdit::event(QEvent* event)
{
    if (event->type() == QEvent::InputMethod)
        return inputMethod(static_cast<QInputMethodEvent*>(event));
    return QAbstractSpinBox::event(event);
}

bool TSpinEdit::inputMethod(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty())
        return QAbstractSpinBox::event(event);
    // One character is a key typed through the input method; several at
    // once are text put in whole, as a paste is.
    QString kept;
    if (commit.size() == 1) {
        QChar key = commit.at(0);
        if (filterTyped(key) && key.unicode() >= 32 && key.unicode() != 127)
            kept = key;
    } else if (acceptsAsWhole(textWith(commit))) {
        kept = commit;
    } else {
        shell::MessageBeep();
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    if (!kept.isEmpty())
        filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QAbstractSpinBox::event(&filtered);
    event->accept();
    return true;
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton
        && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            lineEdit()->deselect();
            paste(QClipboard::Selection);
        }
        return true;
    }
    return QAbstractSpinBox::eventFilter(watched, event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    if (clamp(Value()) != Value())
        SetValue(Value());
}
