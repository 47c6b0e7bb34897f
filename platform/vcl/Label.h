#pragma once

#include <QColor>
#include <QLabel>

// A static text. Clicks and mouse-downs are reported as signals (OnClick,
// OnMouseDown); its font colour is the text colour of the palette.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    QColor FontColor() const;
    void SetFontColor(const QColor& color);

signals:
    void Click();
    void MouseDown(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
