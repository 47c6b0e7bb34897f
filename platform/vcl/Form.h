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

    // Moves the window into the middle of the screen it is on (the primary
    // screen before it is shown).
    void CenterOnScreen();

    // Modal results, as the system numbers them.
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Shows the window modally and returns its modal result once it closes:
    // what SetModalResult set, or mrCancel when it was closed otherwise.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    // A result other than mrNone closes a modally shown window.
    void SetModalResult(int result);

signals:
    // Key events seen first by the form while KeyPreview is on.
    void KeyDown(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);

signals:
    void ModalClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_keyPreview = false;
    bool m_inModal = false;
    int m_modalResult = mrNone;
    const QEvent* m_lastKeyEvent = nullptr;
    QPointer<QWidget> m_lastKeyTarget;
};
