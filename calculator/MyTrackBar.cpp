/*
 * Keeps a slider's range, position, steps, tick and selection settings in its own fields and
 * mirrors them into the native QSlider, which only draws and takes input. Each setter stores its
 * value and pushes it to the slider, and rebuild reapplies all of them after a change of style.
 * m_applying marks these programmatic pushes, so onNativeValue ignores their echo and Change fires
 * only for a user's move or for a setter asked to notify. paintEvent draws the selection band and
 * the ticks (from VisibleTicks) over the native drawing.
 */
#include "calculator/MyTrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

TMyTrackBar::TMyTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(150, 45);
    rebuild();
    // rebuild has just counted itself; zeroing afterwards makes RebuildCount report only rebuilds
    // after construction.
    m_rebuilds = 0;
    connect(this, &QSlider::valueChanged, this, &TMyTrackBar::onNativeValue);
}

void TMyTrackBar::rebuild()
{
    // Reapply every stored value to the native slider.
    ++m_rebuilds;
    m_applying = true;
    setOrientation(m_orientation == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    setRange(m_min, m_max);
    setSingleStep(m_lineSize);
    setPageStep(m_pageSize);
    setTickInterval(m_frequency);
    // Ticks are drawn by paintEvent so that manual ticks work the same way.
    setTickPosition(QSlider::NoTicks);
    setValue(m_position);
    m_applying = false;
    update();
}

void TMyTrackBar::applyThumb()
{
    m_applying = true;
    setValue(m_position);
    m_applying = false;
}

void TMyTrackBar::onNativeValue(int value)
{
    // Skips echoes of setValue calls made by this class and repeats of the stored value, so Change
    // is raised once per real move.
    if (m_applying || value == m_position)
        return;
    m_position = value;
    Changed();
}

void TMyTrackBar::Changed()
{
    emit Change(this);
}

void TMyTrackBar::setParams(int position, int min, int max, bool notify)
{
    // max(min, max) keeps the clamp's bounds ordered: with min 5 and max 2 the position becomes 5;
    // with 0..100 a position of 150 becomes 100.
    position = std::clamp(position, min, std::max(min, max));
    // The width is taken in qint64 because max minus min can overflow int; a range of exactly
    // AutoTickLimit (0..10000) still counts as small, 0..10001 as large.
    const bool wasLarge = qint64(m_max) - m_min > AutoTickLimit;
    const bool isLarge = qint64(max) - min > AutoTickLimit;
    if (wasLarge != isLarge) {
        m_min = min;
        m_max = max;
        rebuild();
    }
    if (min != m_min || max != m_max) {
        m_min = min;
        m_max = max;
        m_applying = true;
        setRange(m_min, m_max);
        m_applying = false;
    }
    // The thumb is reapplied even when the stored position is unchanged, since setRange may have
    // moved the native value and the two must agree again.
    if (position == m_position) {
        applyThumb();
        return;
    }
    m_position = position;
    applyThumb();
    if (notify)
        Changed();
}

void TMyTrackBar::SetMin(int value)
{
    // A minimum above the current maximum is ignored rather than clamped; SetMax likewise ignores
    // a maximum below the minimum.
    if (value <= m_max)
        setParams(m_position, value, m_max, true);
}

void TMyTrackBar::SetMax(int value)
{
    if (value >= m_min)
        setParams(m_position, m_min, value, true);
}

void TMyTrackBar::SetPosition(int value)
{
    setParams(value, m_min, m_max, true);
}

void TMyTrackBar::SetPositionOnly(int value)
{
    setParams(value, m_min, m_max, false);
}

void TMyTrackBar::SetLineSize(int value)
{
    m_lineSize = value;
    setSingleStep(value);
}

void TMyTrackBar::SetPageSize(int value)
{
    m_pageSize = value;
    setPageStep(value);
}

void TMyTrackBar::SetFrequency(int value)
{
    m_frequency = value;
    setTickInterval(value);
    update();
}

void TMyTrackBar::SetThumbLength(int value)
{
    m_thumbLength = value;
    update();
}

void TMyTrackBar::SetSliderVisible(bool value)
{
    if (value == m_sliderVisible)
        return;
    m_sliderVisible = value;
    rebuild();
}

void TMyTrackBar::SetSelStart(int value)
{
    m_selStart = value;
    update();
}

void TMyTrackBar::SetSelEnd(int value)
{
    m_selEnd = value;
    update();
}

void TMyTrackBar::SetOrientation(TMyTrackBarOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    if (!m_loading)
        resize(height(), width());
    rebuild();
}

void TMyTrackBar::SetTickMarks(TMyTickMark value)
{
    if (value == m_tickMarks)
        return;
    m_tickMarks = value;
    rebuild();
}

void TMyTrackBar::SetTickStyle(TMyTickStyle value)
{
    if (value == m_tickStyle)
        return;
    m_tickStyle = value;
    rebuild();
}

void TMyTrackBar::SetTick(int position)
{
    if (!m_ticks.contains(position))
        m_ticks.append(position);
    update();
}

bool TMyTrackBar::autoTicksShown() const
{
    return m_tickStyle == tsAuto && qint64(m_max) - m_min <= AutoTickLimit;
}

QList<int> TMyTrackBar::VisibleTicks() const
{
    QList<int> out;
    if (m_tickStyle == tsNone)
        return out;
    if (autoTicksShown() && m_frequency > 0) {
        // Auto ticks step from m_min by m_frequency, and m_max is added when the steps miss it:
        // 0..10 with frequency 3 gives 0, 3, 6, 9, 10.
        for (qint64 p = m_min; p <= m_max; p += m_frequency)
            out.append(int(p));
        if (out.isEmpty() || out.last() != m_max)
            out.append(m_max);
    }
    // Manual ticks outside the range are skipped and ones already present are not repeated; under
    // tsAuto they are drawn too.
    for (int t : m_ticks) {
        if (t >= m_min && t <= m_max && !out.contains(t))
            out.append(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void TMyTrackBar::paintEvent(QPaintEvent* event)
{
    if (m_sliderVisible) {
        QSlider::paintEvent(event);
    } else {
        // Channel only: draw the groove without the handle.
        QPainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls = QStyle::SC_SliderGroove;
        style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const bool horizontal = m_orientation == trHorizontal;
    const int span = horizontal ? groove.width() : groove.height();
    auto at = [&](int pos) {
        // Maps a value to a pixel along the groove; span - 1 puts m_max on the groove's last
        // pixel, and the max with 0 covers a groove with no size.
        const int px = QStyle::sliderPositionFromValue(m_min, m_max, pos, std::max(0, span - 1));
        return (horizontal ? groove.left() : groove.top()) + px;
    };
    // Both ends at zero mean no selection; otherwise a three-pixel band runs along the groove's
    // centre between the clamped ends, whichever comes first.
    if (m_selStart != 0 || m_selEnd != 0) {
        const int a = at(std::clamp(m_selStart, m_min, m_max));
        const int b = at(std::clamp(m_selEnd, m_min, m_max));
        const QColor band = palette().color(QPalette::Highlight);
        if (horizontal)
            p.fillRect(
                QRect(QPoint(std::min(a, b), groove.center().y() - 1), QPoint(std::max(a, b), groove.center().y() + 1)),
                band);
        else
            p.fillRect(
                QRect(QPoint(groove.center().x() - 1, std::min(a, b)), QPoint(groove.center().x() + 1, std::max(a, b))),
                band);
    }
    p.setPen(palette().color(QPalette::WindowText));
    const bool near = m_tickMarks == tmTopLeft || m_tickMarks == tmBoth;
    const bool far = m_tickMarks == tmBottomRight || m_tickMarks == tmBoth;
    for (int t : VisibleTicks()) {
        const int c = at(t);
        if (horizontal) {
            // Each tick is a four-pixel line at the widget's own edge, not the groove's, on the
            // side or sides TickMarks asks for.
            if (near)
                p.drawLine(c, 0, c, 3);
            if (far)
                p.drawLine(c, height() - 4, c, height() - 1);
        } else {
            if (near)
                p.drawLine(0, c, 3, c);
            if (far)
                p.drawLine(width() - 4, c, width() - 1, c);
        }
    }
}
