#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

// A status bar with text panels; the last panel takes the remaining width.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    int AddPanel(int width);
    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

private:
    QList<QLabel*> m_panels;
};
