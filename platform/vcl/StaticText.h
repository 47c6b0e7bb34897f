#pragma once

#include <QLabel>

// A static text with a border-capable frame of its own (a window, unlike
// TLabel in the original).
class TStaticText : public QLabel {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};
