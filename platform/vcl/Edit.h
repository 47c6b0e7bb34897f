#pragma once

#include <QLineEdit>

// A one-line edit field; its Caption is its content.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
};
