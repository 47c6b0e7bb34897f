#pragma once

#include <QList>
#include <QToolBar>
#include <QToolButton>

// One button of a TToolBar: a caption and a hint of its own.
class TToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TToolButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

// A tool bar; its buttons in order are Buttons(0..ButtonCount()-1).
class TToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr);

    TToolButton* AddButton(const QString& name, const QString& caption, const QString& hint = QString());
    int ButtonCount() const { return int(m_buttons.size()); }
    TToolButton* Buttons(int index) const;

private:
    QList<TToolButton*> m_buttons;
};
