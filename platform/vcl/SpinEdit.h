#pragma once

#include <QAbstractSpinBox>
#include <QClipboard>
#include <functional>

// An integer field with up and down buttons.
//
// Its text is what the user typed, not a clamped value: a number beyond
// MaxValue stays as typed until the field is left, then it is clamped. Typed
// characters pass the field's own rule first (digits, signs, the decimal
// separator and control characters other than Enter; anything else is
// dropped with the warning beep), then the owner's KeyPress filter, which
// may drop the character by setting it to 0.
//
// Pasted text (Ctrl+V, Shift+Insert, the context menu, the middle button's
// selection, several characters at once from an input method) is taken only
// when the whole text it makes is a whole number within MinValue..MaxValue
// that fits MaxLength; otherwise it is refused whole with the warning beep
// and the text stays. The editing shortcuts the context menu lists (undo,
// redo, cut, copy, paste, select all) work as listed: they never reach the
// KeyPress filter as control characters.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return m_min; }
    void SetMinValue(int value) { m_min = value; }
    int MaxValue() const { return m_max; }
    void SetMaxValue(int value) { m_max = value; }
    int Increment() const { return m_increment; }
    void SetIncrement(int value) { m_increment = value; }
    int MaxLength() const;
    void SetMaxLength(int length);

    QString Text() const;
    void SetText(const QString& text);

    // The text as a number (MinValue when it is not one), as typed. Setting it
    // clamps into MinValue..MaxValue and shows the number; leaving the field
    // clamps what was typed.
    int Value() const;
    void SetValue(int value);

    // The owner's key filter: receives each typed character and may set it
    // to QChar(0) to drop it.
    std::function<void(QChar& key)> OnKeyPress;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    void Change();

protected:
    bool event(QEvent* event) override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int clamp(int value) const;
    // A typed character through the field's rule and the owner's filter;
    // false when it is dropped.
    bool filterTyped(QChar& key);
    // Whether text may stand in the field as pasted: a whole number within
    // MinValue..MaxValue that fits MaxLength.
    bool acceptsAsWhole(const QString& text) const;
    // The field's text with inserted in place of the selection or at the
    // cursor.
    QString textWith(const QString& inserted) const;
    void paste(QClipboard::Mode mode);
    bool inputMethod(QInputMethodEvent* event);

    int m_min = 0;
    int m_max = 0;
    int m_increment = 1;
};
