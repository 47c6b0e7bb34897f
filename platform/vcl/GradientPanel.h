#pragma once

#include "platform/vcl/Panel.h"

#include <QString>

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
