#pragma once

#include <QColor>
#include <QPushButton>
#include <array>

// The styled push button of the suite: a vertical gradient from the face
// to the gradient colour, light and dark inner edges and a border, with a
// colour set for each of the normal, hovered, pressed and disabled states.
class TXiButton : public QPushButton {
    Q_OBJECT
public:
    // The colour properties, named as the button publishes them.
    enum TXiColor {
        ColorFace,
        ColorGrad,
        ColorDark,
        ColorLight,
        ColorBorder,
        ColorFocusRect,
        OverColorFace,
        OverColorGrad,
        OverColorDark,
        OverColorLight,
        OverColorBorder,
        DownColorFace,
        DownColorGrad,
        DownColorDark,
        DownColorLight,
        DownColorBorder,
        DisabledColorFace,
        DisabledColorGrad,
        DisabledColorDark,
        DisabledColorLight,
        DisabledColorBorder,
        TextColor,
        OverTextColor,
        DownTextColor,
        DisabledTextColor,
        XiColorCount
    };
    enum TColorScheme {
        csNeoDesert,
        csNeoSky,
        csNeoGrass,
        csNeoSilver,
        csNeoRose,
        csNeoSun
    };

    explicit TXiButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    QColor Color(TXiColor which) const { return m_colors.at(std::size_t(which)); }
    void SetColor(TXiColor which, const QColor& color);
    TColorScheme ColorScheme() const { return m_scheme; }
    // Sets all colours of the scheme.
    void SetColorScheme(TColorScheme scheme);
    // Corner radius in pixels; 0 is square.
    int Rounded() const { return m_rounded; }
    void SetRounded(int value);
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::array<QColor, XiColorCount> m_colors;
    TColorScheme m_scheme = csNeoSilver;
    int m_rounded = 0;
    int m_modalResult = 0;
    bool m_hover = false;
};
