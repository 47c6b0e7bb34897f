#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

// The small standard controls: each only adds the names the system reads
// and writes (Caption, Text, Checked).

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
};

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
};

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }
};

// A one-line edit field; its Caption is its content.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
};

// A static text with a border-capable frame of its own (a window, unlike
// TLabel in the original).
class TStaticText : public QLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

// An edit field with a label above it. The label is a sub-control, not a
// component of the form: it sits beside the edit in the same parent and
// follows it, and carries its own caption, hint, character set and help
// keyword (vcl helpers on EditLabel()).
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    ~TLabeledEdit() override;

    QLabel* EditLabel() const { return m_label; }
    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }

protected:
    bool event(QEvent* event) override;

private:
    void placeLabel();

    QPointer<QLabel> m_label;
};

// A panel: a raised frame with its caption drawn in the middle.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

// The gradient title panel. It keeps a hint text of its own, apart from
// the common hint; how it is drawn is the styling's business.
class TgradientPanel : public TPanel {
    Q_OBJECT
public:
    explicit TgradientPanel(QWidget* parent = nullptr);

    QString PanelHint() const { return m_panelHint; }
    void SetPanelHint(const QString& hint) { m_panelHint = hint; }

private:
    QString m_panelHint;
};
