/*
 * Lays out a check box caption with word wrap and reports height for width, so a layout can grow
 * the box to as many lines as its width needs. The caption starts right of the style's indicator.
 * textRect measures it in a given width, and heightForWidth, sizeHint and paintEvent all use that
 * rectangle, so the painted lines match the measured ones.
 */
#include "dialogs/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
// Room enough for any caption when its height is measured.
constexpr int Unbounded = 1 << 20;

} // namespace

WrappingCheckBox::WrappingCheckBox(QWidget* parent) : QCheckBox(parent)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingCheckBox::indicatorSize() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return QSize(style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
                 style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
}

int WrappingCheckBox::textLeft() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return indicatorSize().width() + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

int WrappingCheckBox::firstLineHeight() const
{
    // The first line band is as tall as the taller of a text line and the indicator: an indicator
    // of 20 beside a 16-pixel line gives 20.
    return std::max(fontMetrics().height(), indicatorSize().height());
}

// Where the caption goes in a box of that width: right of the box, its first
// line centred on it.
QRect WrappingCheckBox::textRect(int width) const
{
    const int left = textLeft();
    const int top = (firstLineHeight() - fontMetrics().height()) / 2;
    // A width of at least 1 keeps measuring valid when the box is narrower than the indicator, and
    // the unbounded height lets every wrapped line fit.
    const QRect room(left, top, std::max(1, width - left), Unbounded);
    return fontMetrics().boundingRect(room, TextFlags, text());
}

int WrappingCheckBox::heightForWidth(int width) const
{
    // bottom() is the last pixel row, hence the +1; an empty caption still gets one band's height.
    return std::max(firstLineHeight(), textRect(width).bottom() + 1);
}

QSize WrappingCheckBox::sizeHint() const
{
    // One line as long as the caption; the layout of the owner narrows it.
    const int width = textLeft()
        + fontMetrics().boundingRect(QRect(0, 0, Unbounded, Unbounded), TextFlags & ~Qt::TextWordWrap, text()).width();
    return QSize(width, heightForWidth(width));
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    return QSize(textLeft(), firstLineHeight());
}

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    const QSize box = indicatorSize();
    // The indicator is centred in the same band as the first text line, so the two line up.
    indicator.rect = QRect(QPoint(0, (firstLineHeight() - box.height()) / 2), box);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const QRect text = textRect(width());
    painter.drawItemText(text, TextFlags, palette(), isEnabled(), option.text, QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame is one pixel wider on each side than the text, clipped so it never
        // leaves the widget.
        focus.rect = text.adjusted(-1, 0, 1, 0).intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    // The whole widget counts as the button, so clicks on the wrapped lines below the indicator
    // toggle too.
    return rect().contains(pos);
}
