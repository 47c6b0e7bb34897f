#pragma once

#include <QPointer>
#include <QWidget>

// A top-level window of the system. Its stored class name is "T" + its Name,
// which the subclasses get by being named so (TVodiDivovavezoForm ...).
// Forms register with the application's form list while they live.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Key preview: the form sees key events before the focused control.
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on);

    // Client area size as the window definition gives it; the border is fixed.
    void SetFixedClientSize(int width, int height);

signals:
    // Key events seen first by the form while KeyPreview is on.
    void KeyDown(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_keyPreview = false;
    const QEvent* m_lastKeyEvent = nullptr;
    QPointer<QWidget> m_lastKeyTarget;
};
