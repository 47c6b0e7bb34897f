/*
 * Paints a push button from a table of 25 colours: five for each of the normal, hovered, pressed
 * and disabled states, one for the focus rectangle and one text colour per state. A scheme fills
 * the whole table from six base colours, and SetColor then overrides single entries. Painting
 * picks the state and reads that state's five colours at fixed offsets from its first entry. Each
 * state's entries must therefore stay contiguous and in face, gradient, dark, light, border order.
 */
#include "platform/vcl/XiButton.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The six base colours of one scheme, as ARGB values.
struct SchemeColors {
    QRgb face, grad, dark, light, border, text;
};

// Normal face and gradient of each scheme; the other states derive from them.
SchemeColors schemeColors(TXiButton::TColorScheme scheme)
{
    switch (scheme) {
    case TXiButton::csNeoDesert:
        return {0xFFF2DCB4, 0xFFD9B77A, 0xFFB08D50, 0xFFFFF8EA, 0xFF8A6A30, 0xFF000000};
    case TXiButton::csNeoSky:
        return {0xFFD6E9FF, 0xFF8DB8EA, 0xFF5E8CC4, 0xFFF0F7FF, 0xFF3B6699, 0xFF000000};
    case TXiButton::csNeoGrass:
        return {0xFFDCF5C8, 0xFF96D270, 0xFF68A844, 0xFFF2FFE8, 0xFF467A28, 0xFF000000};
    case TXiButton::csNeoSilver:
        return {0xFFF7F7F7, 0xFFCDCDCD, 0xFFA8A8A8, 0xFFFFFFFF, 0xFF707070, 0xFF000000};
    case TXiButton::csNeoRose:
        return {0xFFFBE0E6, 0xFFE6A0B0, 0xFFC07080, 0xFFFFF2F5, 0xFF904858, 0xFF000000};
    case TXiButton::csNeoSun:
        return {0xFFFFF4C0, 0xFFF5D050, 0xFFD0A820, 0xFFFFFCE8, 0xFFA07C10, 0xFF000000};
    }
    // Reached only for a value outside the enumeration, which falls back to the silver scheme.
    return schemeColors(TXiButton::csNeoSilver);
}

} // namespace

TXiButton::TXiButton(QWidget* parent) : QPushButton(parent)
{
    // WA_Hover makes the widget receive hover enter and leave events, which event() turns into
    // m_hover.
    setAttribute(Qt::WA_Hover);
    SetColorScheme(csNeoSilver);
}

void TXiButton::SetColor(TXiColor which, const QColor& color)
{
    // Indices out of range, XiColorCount included, are ignored.
    if (which < 0 || which >= XiColorCount)
        return;
    m_colors.at(std::size_t(which)) = color;
    update();
}

void TXiButton::SetColorScheme(TColorScheme scheme)
{
    m_scheme = scheme;
    const SchemeColors s = schemeColors(scheme);
    const QColor face(s.face), grad(s.grad), dark(s.dark), light(s.light), border(s.border), text(s.text);
    // Entries follow TXiColor order: normal five; focus as the dark colour; hovered five with face
    // and gradient slightly lightened; pressed five with face and gradient swapped, so the fill
    // runs the other way; disabled five with face twice, giving a flat fill; then three text
    // colours and a grey disabled text.
    m_colors = {face,
                grad,
                dark,
                light,
                border,
                dark,
                face.lighter(105),
                grad.lighter(110),
                dark,
                light,
                border,
                grad,
                face,
                dark,
                light,
                border,
                face,
                face,
                light,
                light,
                grad,
                text,
                text,
                text,
                QColor(0x80, 0x80, 0x80)};
    update();
}

void TXiButton::SetRounded(int value)
{
    // A negative radius becomes 0, a square button.
    m_rounded = std::max(0, value);
    update();
}

bool TXiButton::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
        m_hover = true;
        update();
        break;
    case QEvent::HoverLeave:
        m_hover = false;
        update();
        break;
    default:
        break;
    }
    // The base class still receives every event, so its own click and focus handling runs.
    return QPushButton::event(e);
}

void TXiButton::paintEvent(QPaintEvent*)
{
    // The four states share one layout of five colours and a text colour.
    int first = ColorFace;
    int textColor = TextColor;
    // Disabled wins over pressed, and pressed wins over hovered.
    if (!isEnabled()) {
        first = DisabledColorFace;
        textColor = DisabledTextColor;
    } else if (isDown()) {
        first = DownColorFace;
        textColor = DownTextColor;
    } else if (m_hover) {
        first = OverColorFace;
        textColor = OverTextColor;
    }
    // Face, gradient, dark, light and border of the state, in that order.
    auto color = [&](int offset) { return m_colors.at(std::size_t(first + offset)); };

    QPainter p(this);
    // Antialiasing is used only for rounded corners, so square edges stay crisp.
    p.setRenderHint(QPainter::Antialiasing, m_rounded > 0);
    // Inset by half a pixel, so one-pixel lines fall on pixel centres and the border stays inside
    // the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Rounded acts as a corner diameter: Rounded 8 gives a radius of 4.
    const qreal radius = m_rounded / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);

    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, color(0));
    fill.setColorAt(1, color(1));
    p.fillPath(shape, fill);

    // The light inner edge goes on the top and left, the dark one on the bottom and right, one
    // pixel inside the border.
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    p.setPen(color(3));
    p.drawLine(inner.topLeft(), inner.topRight());
    p.drawLine(inner.topLeft(), inner.bottomLeft());
    p.setPen(color(2));
    p.drawLine(inner.bottomLeft(), inner.bottomRight());
    p.drawLine(inner.topRight(), inner.bottomRight());
    p.setPen(color(4));
    p.drawPath(shape);

    // The dotted focus rectangle is inset 3 pixels and drawn only on a button that is both focused
    // and enabled.
    if (hasFocus() && isEnabled()) {
        QPen focus(m_colors.at(ColorFocusRect));
        focus.setStyle(Qt::DotLine);
        p.setPen(focus);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
    // TextShowMnemonic underlines the character after an ampersand instead of showing the
    // ampersand.
    p.setPen(m_colors.at(std::size_t(textColor)));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
