#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// An edit field with a label above it. The label is a sub-control, not a
// component of the form: it sits beside the edit in the same parent and
// follows it, and carries its own caption, hint, character set and help
// keyword (vcl helpers on EditLabel()).
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    ~TLabeledEdit() override;

    enum TLabelPosition {
        lpAbove,
        lpLeft
    };

    QLabel* EditLabel() const { return m_label; }
    TLabelPosition LabelPosition() const { return m_position; }
    void SetLabelPosition(TLabelPosition position);
    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }

protected:
    bool event(QEvent* event) override;

private:
    void placeLabel();

    QPointer<QLabel> m_label;
    TLabelPosition m_position = lpAbove;
};
