#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class TForm;
class TLumTranslator;

// Ctrl+T on a window starts its translator's editor: from whichever control
// has the focus (the form previews the keys), when the first of the two
// keys is let go, whichever that is, once per press. Any other key pressed
// meanwhile calls it off, a held T repeats without changing anything, and
// keys let go in another window never count.
class TTranslatorShortcut : public QObject {
    Q_OBJECT

public:
    TTranslatorShortcut(TForm* form, TLumTranslator* translator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyDown(QKeyEvent* key);
    void keyUp(QKeyEvent* key);

    QPointer<TLumTranslator> m_translator;
    bool m_armed = false;
};
